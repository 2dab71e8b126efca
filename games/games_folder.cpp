/*
 * Decides where games are installed and checks or marks those folders. A games folder is known by
 * one marker file, and a game's folder by another that names the game's key. An installed copy is
 * known by an install record whose game matches. folder_fits, make_game_folder and
 * install_folder_in build on these checks and on holds_only_user_data. KV3_GAMES_DIR overrides
 * every default place. Failures return false with a sentence for the player in message.
 */
#include "games/games_folder.h"

#include "games/programs/program_files.h"
#include "orvex/data/config_paths.h"
#include "orvex/data/family_root.h"
#include "orvex/files/io/file_text.h"
#include "orvex/files/folders/foreign_entries.h"
#include "orvex/originals/game_folder_mark.h"
#include "orvex/originals/game_records.h"
#include "orvex/data/older_family_folder.h"
#include "orvex/files/paths/path_kind.h"
#include "orvex/data/portable.h"
#include "upgrades/run_games.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace sdlfe::games {

namespace fs = std::filesystem;

namespace {

constexpr const char* games_marker = "rewrought-games.txt";
constexpr const char* game_marker = "rewrought-game-folder.txt";
constexpr const char* install_record = "rewrought-game.txt";

std::string key_of(int i) { return upgrades::update::game_row(i).key; }

std::string name_of(int i) { return upgrades::update::game_row(i).name; }

std::string in(const std::string& folder, const std::string& name) { return (fs::path(folder) / name).string(); }

// Uses symlink_status, so a symlink to a file is not regular, and an error reads as not regular.
bool is_regular(const std::string& path)
{
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(path, error));
}

// Follows symlinks, unlike is_regular. An error reads as not a folder.
bool is_folder(const std::string& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

// An emptiness test that fails counts as not empty.
bool is_empty_folder(const std::string& folder)
{
    std::error_code error;
    const bool empty = fs::is_empty(folder, error);
    return !error && empty;
}

} // namespace

// Without XDG_DATA_HOME and HOME there is no default place: the kit's own
// lookup would ask the user database too.
std::string data_home()
{
    // An empty variable counts as unset. HOME=/h with no XDG_DATA_HOME gives /h/.local/share.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && *data != '\0') {
        return data;
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        return std::string(home) + "/.local/share";
    }
    return {};
}

std::string default_games_folder(bool hidden)
{
    // The override wins even when hidden is set, and even when it is empty, which returns an empty
    // path.
    if (const char* given = std::getenv("KV3_GAMES_DIR")) {
        return given;
    }
    if (hidden) {
        return {};
    }
    const std::string home = data_home();
    return home.empty() ? std::string() : home + "/Hexfall/games";
}

std::string move_games_folder(const std::string& games_folder, const std::string& config_file)
{
    // A path given by the override, or no path at all, is never moved.
    if (games_folder.empty() || std::getenv("KV3_GAMES_DIR") != nullptr) {
        return games_folder;
    }
    // Goes two levels up, so .../share/Hexfall/games gives .../share, where the older
    // Tallowsoft/Hexfall/games folder is looked for.
    const fs::path data_home = fs::path(games_folder).parent_path().parent_path();
    const std::string old_folder = (data_home / "Tallowsoft" / "Hexfall" / "games").string();
    if (!is_folder(old_folder)) {
        return games_folder;
    }
    const orvex::OldFolderMove moved = orvex::move_old_family_folder(old_folder, games_folder, {games_marker});
    // Outcome 2 keeps the old folder in use and returns it. Outcome 1 rewrites the config's paths
    // and prunes the emptied parents. Any other outcome returns the new folder unchanged.
    if (moved.outcome == 2) {
        std::fprintf(stderr, "kv3: the games folder: %s; %s stays in use\n", moved.message.c_str(),
                     old_folder.c_str());
        return old_folder;
    }
    if (moved.outcome == 1) {
        orvex::rewrite_moved_paths(config_file, {{old_folder, games_folder}});
        orvex::remove_empty_folders((data_home / "Tallowsoft" / "Hexfall").string(), 2);
        std::printf("kv3: the games folder: %s moved to %s\n", old_folder.c_str(), games_folder.c_str());
    }
    return games_folder;
}

std::string games_folder_of_game(int i, bool hidden, std::string* note)
{
    // Cleared first, so the early returns never leave a stale note.
    if (note != nullptr) {
        note->clear();
    }
    if (const char* given = std::getenv("KV3_GAMES_DIR")) {
        // An empty setting would make a bare relative name: installs would
        // land in whatever the working folder is.
        return *given == '\0' ? std::string() : in(given, name_of(i));
    }
    if (hidden) {
        return {};
    }
    const orvex::PortableState& portable = orvex::portable_state();
    // In portable mode a game goes in the parent of the portable folder, named after the game.
    if (portable.on) {
        return in(fs::path(portable.folder).parent_path().string(), name_of(i));
    }
    std::string family_note;
    const std::string family = orvex::family_folder_for(false, family_note);
    if (note != nullptr) {
        *note = family_note;
    }
    return family.empty() ? std::string() : in(family, name_of(i));
}

void record_family_folder(const std::string& games_folder, bool hidden)
{
    // Records only a games folder whose parent is the family folder, and never with the override
    // or when hidden.
    if (hidden || std::getenv("KV3_GAMES_DIR") != nullptr || games_folder.empty() ||
        !orvex::parent_is_family_folder(games_folder, false)) {
        return;
    }
    const std::string family = fs::path(games_folder).parent_path().string();
    orvex::FamilyRoot record;
    // Reading first means the record is written only when its root differs, not on every run.
    if (orvex::read_family_root(record) && record.root == family) {
        return;
    }
    record = {family, "user", "launcher", ""};
    std::string error;
    if (orvex::write_family_root(record, error)) {
        std::printf("kv3: launcher: games: the family folder recorded: %s\n", family.c_str());
    } else {
        std::printf("kv3: launcher: games: the family folder could not be recorded: %s\n", error.c_str());
    }
}

// The result of create_directories is ignored: the checks after it decide. An existing marker
// counts as made, whatever else the folder holds. A folder holding only user data gets the marker
// written.
bool make_games_folder(const std::string& folder, std::string& message)
{
    if (folder.empty()) {
        message = "there is no games folder";
        return false;
    }
    std::error_code error;
    fs::create_directories(folder, error);
    if (orvex::name_taken(in(folder, games_marker))) {
        return true;
    }
    if (is_folder(folder)) {
        if (!holds_only_user_data(folder)) {
            message = folder + " holds files that are not the launcher's: move them and try again";
            return false;
        }
        if (orvex::replace_file_text(
                in(folder, games_marker),
                "# The Korvath 3 Rewrought launcher's games. Each folder is one game it installed.\n")) {
            return true;
        }
        message = "the games folder " + folder + " could not be written to";
        return false;
    }
    message = "the games folder " + folder + " could not be made";
    return false;
}

// A folder already marked for this game is accepted at once. A folder marked for another game is
// refused.
bool make_game_folder(const std::string& folder, int i, std::string& message)
{
    if (is_regular(in(folder, game_marker))) {
        if (folder_names_game(folder, i)) {
            return true;
        }
        message = folder + " is another game's folder: pick another";
        return false;
    }
    std::error_code error;
    const fs::file_status status = fs::symlink_status(folder, error);
    // Any existing entry must be a folder holding at most user-data. A plain file, or a folder
    // with other entries, is refused.
    if (!error && fs::exists(status) && !(is_folder(folder) && holds_only_user_data(folder))) {
        message = folder + " holds files that are not this game's: pick an empty folder";
        return false;
    }
    // The game's folder is made and marked like a games folder first, so it holds both markers.
    // remove_emptied_folder removes both.
    if (!make_games_folder(folder, message)) {
        return false;
    }
    const std::string text = "# A game's folder, made by the Korvath 3 Rewrought launcher or the game's setup: "
                             "its program and its game files.\ngame=" +
                             key_of(i) + "\n";
    if (orvex::replace_file_text(in(folder, game_marker), text)) {
        return true;
    }
    message = folder + " could not be written to";
    return false;
}

// Checks run in order, and the first decisive one answers. A missing path fits. A file does not. A
// folder of only user data fits. Otherwise the folder needs this game's marker and no other game's
// record. A copy of this game fits. Otherwise no key-named entry or foreign entry may appear.
bool folder_fits(const std::string& folder, int i, std::string& message)
{
    if (folder.empty()) {
        message = "there is no folder for it";
        return false;
    }
    std::error_code error;
    const fs::file_status status = fs::symlink_status(folder, error);
    if (error || !fs::exists(status)) {
        return true;
    }
    if (!fs::is_directory(status)) {
        message = folder + " is a file, not a folder";
        return false;
    }
    if (holds_only_user_data(folder)) {
        return true;
    }
    if (!is_regular(in(folder, game_marker))) {
        message = folder + " holds files that are not this game's";
        return false;
    }
    if (!folder_names_game(folder, i)) {
        message = folder + " is another game's folder";
        return false;
    }
    // The record's name is taken but it names no copy of this game, for example another game's
    // record.
    if (orvex::name_taken(in(folder, install_record)) && !holds_copy_of(folder, i)) {
        message = folder + " holds another game the launcher installed";
        return false;
    }
    if (holds_copy_of(folder, i)) {
        return true;
    }
    const std::string key = key_of(i);
    // An entry named after the key that is not a launcher copy is refused.
    if (orvex::name_taken(in(folder, key)) && !holds_copy_of(in(folder, key), i)) {
        message = folder + " holds " + key + ", which is not the launcher's (a copy installed another way)";
        return false;
    }
    bool unreadable = false;
    // Names outside this list are reported as foreign. An unreadable folder fails rather than
    // passing.
    const std::string foreign = orvex::foreign_entries(
        folder, "", {"install", "music", "video", "user-data", ".rewrought-part", ".rewrought-old", ".rewrought-older", key},
        &unreadable);
    if (unreadable) {
        message = folder + " could not be read through";
        return false;
    }
    if (!foreign.empty()) {
        message = folder + " holds " + foreign + ", which is not the launcher's (a copy installed another way)";
        return false;
    }
    return true;
}

bool folder_names_game(const std::string& folder, int i)
{
    return orvex::is_game_folder_of(folder, key_of(i));
}

bool holds_copy_of(const std::string& folder, int i)
{
    const std::string record = in(folder, install_record);
    // Only a regular file is read, so a symlinked record gives false.
    if (!is_regular(record)) {
        return false;
    }
    upgrades::update::InstallMarker marker;
    return upgrades::update::read_install_marker(orvex::read_small_file(record), marker) && marker.game == key_of(i);
}

std::string copy_folder_of(const std::string& base, int i)
{
    if (base.empty()) {
        return {};
    }
    // Tried in order: the base itself, base/KEY, then base/.rewrought-older. The first one holding
    // a copy wins, and the base is the fallback.
    for (const std::string& place : {base, in(base, key_of(i)), in(base, ".rewrought-older")}) {
        if (holds_copy_of(place, i)) {
            return place;
        }
    }
    return base;
}

std::string install_folder_in(const std::string& folder, int i)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(folder, error);
    // A missing, empty or this-game folder is used as is. Anything else gets a subfolder named
    // after the game, e.g. F becomes F/NAME.
    if (error || !fs::exists(status) || is_empty_folder(folder)) {
        return folder;
    }
    if (is_regular(in(folder, game_marker)) && folder_names_game(folder, i)) {
        return folder;
    }
    return in(folder, name_of(i));
}

bool read_install_record(const std::string& base, int i, upgrades::update::InstallMarker* record,
                         std::string* program)
{
    if (base.empty()) {
        return false;
    }
    const std::string copy = copy_folder_of(base, i);
    const std::string file = in(copy, install_record);
    upgrades::update::InstallMarker marker;
    if (!is_regular(file) || !upgrades::update::read_install_marker(orvex::read_small_file(file), marker) ||
        marker.game != key_of(i)) {
        return false;
    }
    // A record without a findable program counts as no install. Neither output is touched unless
    // both are found.
    const std::string found = find_program(copy, i);
    if (found.empty()) {
        return false;
    }
    if (record != nullptr) {
        *record = marker;
    }
    if (program != nullptr) {
        *program = found;
    }
    return true;
}

bool holds_only_user_data(const std::string& folder)
{
    std::error_code error;
    // An error reads as false. An empty folder is true. Otherwise the folder needs a user-data
    // folder and nothing else readable or foreign.
    const bool empty = fs::is_empty(folder, error);
    if (error) {
        return false;
    }
    if (empty) {
        return true;
    }
    if (!fs::is_directory(fs::path(folder) / "user-data", error)) {
        return false;
    }
    bool unreadable = false;
    return orvex::foreign_entries(folder, "", {"user-data"}, &unreadable).empty() && !unreadable;
}

bool is_kept_name(const std::string& name)
{
    static const char* const kept[] = {"install",          "music",          "video",
                                       "user-data",        game_marker,      games_marker,
                                       ".rewrought-part",  ".rewrought-old", ".rewrought-gone",
                                       ".rewrought-older", ".DS_Store"};
    if (std::find(std::begin(kept), std::end(kept), name) != std::end(kept)) {
        return true;
    }
    // Any orvex-*.txt name is kept too, e.g. "orvex-log.txt". A bare "orvex-" has no .txt suffix
    // and is not kept.
    return name.starts_with("orvex-") && name.ends_with(".txt");
}

void remove_emptied_folder(const std::string& folder)
{
    // Acts only on a folder carrying the game marker.
    if (folder.empty() || !is_regular(in(folder, game_marker))) {
        return;
    }
    std::error_code error;
    fs::directory_iterator it(folder, error);
    // Any entry besides the two markers and .DS_Store stops the removal, and so does an iteration
    // error.
    for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name != game_marker && name != games_marker && name != ".DS_Store") {
            return;
        }
    }
    if (error) {
        return;
    }
    for (const char* name : {game_marker, games_marker, ".DS_Store"}) {
        fs::remove(in(folder, name), error);
    }
    // Removing a folder that is still not empty fails into error and leaves it in place.
    fs::remove(folder, error);
}

} // namespace sdlfe::games
