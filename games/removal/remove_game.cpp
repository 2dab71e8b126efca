/*
 * Removes a copy that the launcher installed, either from a folder that is itself the copy or from
 * <games folder>/<key>. remove_game first puts back any stopped swap in the given folder, then
 * picks one of the two paths. Both paths require the copy's file list and log every entry they
 * keep. Both build the list of entries to delete with removal_list and add_removal, which descend
 * into folders only where the player's entries sit. remove_from_folder does the deleting, and
 * say_outcome turns its result into the error text and the name of what was left. A copy with
 * nothing to keep is instead moved aside whole and then removed.
 */
#include "games/removal/remove_game.h"

#include "games/games_folder.h"
#include "games/install/swap_in.h"
#include "games/install/swap_tools.h"
#include "orvex/files/paths/path_kind.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace sdlfe::games {

namespace {

bool contains(const std::vector<fs::path>& names, const fs::path& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// What goes of `path` (relative to `copy`): the whole entry, or, for a
// folder holding some of the player's entries, its other entries one by one.
void add_removal(const fs::path& copy, const fs::path& path, const std::vector<fs::path>& inside,
                 std::vector<fs::path>& names)
{
    // The trailing slash makes only entries below the folder count: "music/a.ogg" is below
    // "music", but "musicbox" is not.
    const std::string below = path.generic_string() + "/";
    const bool holds_players = std::any_of(inside.begin(), inside.end(), [&](const fs::path& one) {
        return one.generic_string().rfind(below, 0) == 0;
    });
    std::error_code ec;
    // symlink_status keeps a link to a folder from being descended into, so the link goes as one
    // entry.
    if (!holds_players || !fs::is_directory(fs::symlink_status(copy / path, ec))) {
        names.push_back(path);
        return;
    }
    // Names stay relative to the copy. With inside = {"data/mine.txt"} and path "data", mine.txt
    // is skipped, while an entry such as data/base.pak holds nothing of the player's and is added
    // whole by the recursive call.
    for (const fs::path& name : folder_entries(copy / path)) {
        if (!contains(inside, path / name)) {
            add_removal(copy, path / name, inside, names);
        }
    }
}

// The program's entries of the copy, the install record first: every entry
// a swap would move out but the kept ones, and inside its folders all but
// the player's entries.
std::vector<fs::path> removal_list(const fs::path& copy, const std::vector<fs::path>& kept,
                                   const std::vector<fs::path>& inside)
{
    std::vector<fs::path> names;
    for (const fs::path& name : move_list(copy)) {
        if (!contains(kept, name)) {
            add_removal(copy, name, inside, names);
        }
    }
    return names;
}

void log_kept(const char* key, const fs::path& path)
{
    std::printf("kv3: launcher: games: %s: %s kept (not the program's)\n", key, path.c_str());
}

bool say_outcome(FolderRemoval outcome, const fs::path& folder, const std::error_code& ec, const std::string& left,
                 std::string& error, std::string* stayed)
{
    switch (outcome) {
    case FolderRemoval::done:
        return true;
    case FolderRemoval::in_the_way:
        error = (folder / ".rewrought-old").string() + " is in the way";
        return false;
    case FolderRemoval::not_marked:
        error = folder.string() + " could not be written to";
        return false;
    case FolderRemoval::not_moved:
        error = "it could not be removed (" + ec.message() + "): close the game and try again";
        return false;
    // Only not_all_gone falls through to here, so `stayed` is filled in that case alone.
    case FolderRemoval::not_all_gone:
        break;
    }
    if (stayed != nullptr) {
        *stayed = left;
    }
    error = "it could not all be removed (" + left + " stayed): close the game and try again";
    return false;
}

std::string no_list_words(const fs::path& copy)
{
    return "the copy's file list " + (copy / "rewrought-files.sha256").string() +
           " is missing or unreadable, so its files cannot be told from the player's";
}

std::vector<fs::path> as_paths(const std::vector<std::string>& texts)
{
    return std::vector<fs::path>(texts.begin(), texts.end());
}

// The copy is the folder itself: its entries sit beside the folder's own.
bool remove_own_folder(const fs::path& folder, upgrades::update::Game game, std::string& error, std::string* stayed)
{
    const char* key = upgrades::update::game_row(game).key;
    if (!has_file_list(folder)) {
        error = no_list_words(folder);
        return false;
    }
    // The kept list is the folder's own inventory; names that is_kept_name accepts are kept
    // without a log line, and the rest are logged as not the program's.
    const std::vector<fs::path> kept = folder_inventory(folder, folder);
    const std::vector<fs::path> inside = as_paths(unlisted_in_shipped(folder));
    for (const fs::path& name : kept) {
        if (!is_kept_name(name.string())) {
            log_kept(key, folder / name);
        }
    }
    for (const fs::path& path : inside) {
        log_kept(key, folder / path);
    }
    std::error_code ec;
    std::string left;
    const FolderRemoval outcome = remove_from_folder(folder, removal_list(folder, kept, inside), ec, left);
    if (!say_outcome(outcome, folder, ec, left, error, stayed)) {
        return false;
    }
    // This runs only after a done outcome; every other outcome has returned above.
    remove_emptied_folder(folder.string());
    return true;
}

// The copy is <games folder>/<key>, a folder of its own.
bool remove_from_games_folder(const fs::path& games, upgrades::update::Game game, std::string& error,
                              std::string* stayed)
{
    const char* key = upgrades::update::game_row(game).key;
    const fs::path copy = games / key;
    const fs::path aside = games / ("." + std::string(key) + ".old");
    // An empty games folder returns at once with the not-installed words. Otherwise put_back_carry
    // must succeed before the copy is checked, and its failure returns with the error it set.
    if (games.empty() || !put_back_carry(games.string(), game, &error)) {
        if (games.empty()) {
            error = copy.string() + " is not a game the launcher installed";
        }
        return false;
    }
    if (!holds_copy_of(copy.string(), game)) {
        error = copy.string() + " is not a game the launcher installed";
        return false;
    }
    // The .<key>.old name must be cleared before the copy can be moved there.
    if (!clear_aside(aside, &error)) {
        return false;
    }
    if (!has_file_list(copy)) {
        error = no_list_words(copy);
        return false;
    }
    std::vector<fs::path> kept;
    // Empty real folders are not kept, so a copy whose only extras are empty folders still takes
    // the whole-folder path below.
    for (const fs::path& name : folder_inventory(copy, copy)) {
        if (!is_empty_real_folder(copy / name)) {
            kept.push_back(name);
        }
    }
    const std::vector<fs::path> inside = as_paths(unlisted_in_shipped(copy));
    std::error_code ec;
    // Anything to keep means deleting entry by entry, and the copy's folder stays in place.
    if (!kept.empty() || !inside.empty()) {
        for (const fs::path& name : kept) {
            log_kept(key, copy / name);
        }
        for (const fs::path& path : inside) {
            log_kept(key, copy / path);
        }
        std::string left;
        const FolderRemoval outcome = remove_from_folder(copy, removal_list(copy, kept, inside), ec, left);
        return say_outcome(outcome, copy, ec, left, error, stayed);
    }
    // Otherwise the whole copy is first renamed to the aside name; when that fails, the copy stays
    // as it was.
    if (!move_aside_to_remove(copy, aside, ec)) {
        error = "it could not be removed (" + ec.message() + "): close the game and try again";
        return false;
    }
    if (!remove_work_folder(aside)) {
        // first_left names the first entry that stayed in the aside folder, for `stayed` and for
        // the message.
        const std::string left = first_left(aside);
        if (stayed != nullptr) {
            *stayed = left;
        }
        error = "it could not all be removed (" + left + " stayed): close the game and try again";
        return false;
    }
    return true;
}

} // namespace

bool remove_game(const std::string& folder, upgrades::update::Game game, std::string& error, std::string* left)
{
    // Cleared first, so every failure except a partial removal leaves `left` empty.
    if (left != nullptr) {
        left->clear();
    }
    if (!folder.empty()) {
        // A stopped swap, or a stopped removal, in the folder itself first:
        // it holds the whole copy again (or none) after this.
        std::error_code ec;
        // symlink_status means a link standing in as the folder is not treated as a folder here.
        if (fs::is_directory(fs::symlink_status(folder, ec))) {
            put_back_swap(folder, game);
        }
        // A folder that is not a copy itself is taken as a games folder; an empty folder string
        // also goes there and fails with the not-installed words.
        if (holds_copy_of(folder, game)) {
            return remove_own_folder(folder, game, error, left);
        }
    }
    return remove_from_games_folder(folder, game, error, left);
}

} // namespace sdlfe::games
