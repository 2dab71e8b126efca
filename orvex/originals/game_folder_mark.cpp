#include "orvex/originals/game_folder_mark.h"

#include "orvex/text/control_bytes.h"
#include "orvex/files/file_text.h"
#include "orvex/files/path_kind.h"
#include "orvex/originals/shared_original.h"

#include <filesystem>
#include <system_error>

namespace orvex {

namespace fs = std::filesystem;

namespace {

constexpr const char* kGamesMarkText = "# A rewrought's games. Each folder is one game it installed.\n";

bool is_regular(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// An emptiness test that fails counts as not empty.
bool is_empty_folder(const fs::path& path)
{
    std::error_code error;
    if (!fs::is_directory(path, error)) {
        return false;
    }
    const bool empty = fs::is_empty(path, error);
    return !error && empty;
}

} // namespace

std::string game_folder_mark_text(const std::string& key)
{
    return "# A game's folder, made by a rewrought's launcher or the game's setup: its program and its game "
           "files.\ngame=" +
           key + "\n";
}

bool is_markable_key(const std::string& key)
{
    return !key.empty() && !has_control_byte(key);
}

bool is_game_folder_of(const std::string& folder, const std::string& key)
{
    const fs::path mark = fs::path(folder) / kGameFolderMarkName;
    if (!is_regular(mark)) {
        return false;
    }
    return read_file_text(mark.string()).find("game=" + key + "\n") != std::string::npos;
}

bool claim_game_folder(const std::string& folder, const std::string& key, std::string& message)
{
    if (folder.empty()) {
        message = "there is no folder";
        return false;
    }
    // A line feed in the key would write a mark naming two games.
    if (!is_markable_key(key)) {
        message = "that is not a game's key";
        return false;
    }
    const fs::path place(folder);
    const fs::path mark = place / kGameFolderMarkName;
    if (is_regular(mark)) {
        if (is_game_folder_of(folder, key)) {
            return true;
        }
        message = folder + " is another game's folder: pick another";
        return false;
    }
    if (path_exists(place) && !is_empty_folder(place)) {
        message = folder + " holds files that are not this game's: pick an empty folder";
        return false;
    }
    std::error_code error;
    fs::create_directories(place, error);
    const fs::path games_mark = place / kGamesMarkName;
    if (!path_exists(games_mark)) {
        if (!fs::is_directory(place, error)) {
            message = "the folder " + folder + " could not be made";
            return false;
        }
        if (!is_empty_folder(place)) {
            message = folder + " holds files that are not the game's: move them and try again";
            return false;
        }
        if (!write_text_file(games_mark.string(), kGamesMarkText)) {
            message = "the folder " + folder + " could not be written to";
            return false;
        }
    }
    if (!write_text_file(mark.string(), game_folder_mark_text(key))) {
        message = folder + " could not be written to";
        return false;
    }
    return true;
}

} // namespace orvex
