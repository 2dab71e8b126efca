#include "orvex/originals/game_folder_mark.h"

#include "orvex/text/control_bytes.h"
#include "orvex/files/io/fd_io.h"
#include "orvex/files/io/file_handle.h"
#include "orvex/files/file_steps.h"
#include "orvex/files/paths/path_kind.h"
#include "orvex/originals/shared_original.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace orvex {

namespace fs = std::filesystem;

namespace {

constexpr const char* kGamesMarkText = "# A rewrought's games. Each folder is one game it installed.\n";

bool is_regular(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// What a claim of this kit leaves in a folder before its mark is in place:
// its games marker, and the temporary files of its writes.
bool is_own_claim_leftover(const fs::path& folder, const std::string& name)
{
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(folder / name, error))) {
        return false;
    }
    if (name == kGamesMarkName) {
        return read_file_text((folder / name).string()) == kGamesMarkText;
    }
    return name == std::string(kGamesMarkName) + ".part" || name == std::string(kGameFolderMarkName) + ".part";
}

// Empty, or holding nothing but what a claim of this kit that stopped (or
// is still under way) left: such a folder is claimed as an empty one. An
// emptiness test that fails counts as not empty.
bool is_empty_or_half_claimed(const fs::path& path)
{
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(path, error))) {
        return false;
    }
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        if (!is_own_claim_leftover(path, it->path().filename().string())) {
            return false;
        }
    }
    return !error;
}

// Puts a new file in place whole and in one step, never over one that
// stands there already (EEXIST then): through an unnamed file linked into
// place, or where the file system has none, through "<name>.part". A stop
// at any moment leaves the file whole or missing.
bool publish_new_file(const fs::path& mark, const std::string& text, std::error_code& error)
{
    error.clear();
    if (const int refused = file_step(FileStep::write, mark); refused != 0) {
        error.assign(refused, std::generic_category());
        return false;
    }
    const FileHandle unnamed(::open(mark.parent_path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644));
    if (unnamed.get() < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            error.assign(errno, std::generic_category());
            return false;
        }
        // Only a leftover of a claim's own can stand under this name.
        const fs::path part = mark.string() + ".part";
        ::unlink(part.c_str());
        FileHandle out(::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        const bool written = out.get() >= 0 && write_whole(out.get(), text.data(), text.size()) &&
                             ::fsync(out.get()) == 0 && out.close();
        if (!written) {
            error.assign(errno != 0 ? errno : EIO, std::generic_category());
            ::unlink(part.c_str());
            return false;
        }
        if (!step_rename_no_replace(part, mark, error)) {
            std::error_code ignored;
            step_remove(part, ignored);
            return false;
        }
        sync_path(mark.parent_path());
        return true;
    }
    if (!write_whole(unnamed.get(), text.data(), text.size()) || ::fsync(unnamed.get()) != 0) {
        error.assign(errno, std::generic_category());
        return false;
    }
    const std::string fd_path = "/proc/self/fd/" + std::to_string(unnamed.get());
    if (::linkat(AT_FDCWD, fd_path.c_str(), AT_FDCWD, mark.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        error.assign(errno, std::generic_category());
        return false;
    }
    sync_path(mark.parent_path());
    return true;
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
    if (path_exists(place) && !is_empty_or_half_claimed(place)) {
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
        if (!is_empty_or_half_claimed(place)) {
            message = folder + " holds files that are not the game's: move them and try again";
            return false;
        }
        // Another claim may put its marker there meanwhile: that one is as
        // good as ours.
        if (!publish_new_file(games_mark, kGamesMarkText, error) && error != std::errc::file_exists) {
            message = "the folder " + folder + " could not be written to";
            return false;
        }
    }
    // One step, never over another claim's mark: two claims of one new
    // folder both see the other's games marker as a half-made claim, and
    // the first mark in place decides.
    if (!publish_new_file(mark, game_folder_mark_text(key), error)) {
        if (error == std::errc::file_exists && is_regular(mark)) {
            if (is_game_folder_of(folder, key)) {
                return true;
            }
            message = folder + " is another game's folder: pick another";
            return false;
        }
        message = folder + " could not be written to";
        return false;
    }
    return true;
}

} // namespace orvex
