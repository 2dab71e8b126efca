/*
 * Checks a newly installed copy before the launcher's older copy of the same game is removed, and
 * carries over what the player kept in the older one. `take_over_older_copy` settles the older
 * path, asks the new copy's program for its status, and requires a file list in the older copy. It
 * then copies each entry from `folder_inventory` and `unlisted_in_shipped` into the new folder,
 * unless an identical one is already there. Only after every entry is in place is the older copy
 * moved aside and removed, and its games folder dropped if only its marker is left. Each refusal
 * returns a `HandOver` whose message says the older copy stays.
 */
#include "games/install/older_copy.h"

#include "games/install/found_copies.h"
#include "games/programs/game_messages.h"
#include "games/programs/game_status.h"
#include "games/games_folder.h"
#include "games/programs/program_asks.h"
#include "games/programs/program_files.h"
#include "games/install/swap_tools.h"
#include "orvex/files/file_steps.h"
#include "orvex/files/paths/path_kind.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace sdlfe::games {

namespace {

// The folder as a path without a trailing separator, so that its name and
// parent are the folder's own.
fs::path plain(const std::string& folder)
{
    fs::path path = fs::path(folder).lexically_normal();
    // For example, "/g/Foo/" keeps its trailing separator after normalizing, so its filename is
    // empty and its parent "/g/Foo" is taken.
    if (path.filename().empty() && path.has_parent_path()) {
        path = path.parent_path();
    }
    return path;
}

bool is_regular(const fs::path& path)
{
    std::error_code ec;
    // `symlink_status` makes a link to a file not count, and an error gives false.
    return fs::is_regular_file(fs::symlink_status(path, ec));
}

// The older copy's games folder, once the copy went: removed when it holds
// nothing but its marker (and a Finder file), and is no game's own folder.
void drop_emptied_games_folder(const fs::path& games)
{
    // Only a folder with the games marker qualifies, and it must not also carry a game folder's
    // own marker.
    if (!is_regular(games / "rewrought-games.txt") || orvex::name_taken(games / "rewrought-game-folder.txt")) {
        return;
    }
    std::error_code ec;
    fs::directory_iterator it(games, ec);
    if (ec) {
        return;
    }
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        const fs::path name = it->path().filename();
        if (name != "rewrought-games.txt" && name != ".DS_Store") {
            return;
        }
    }
    // An error while listing leaves `ec` set, and the folder is kept.
    if (ec) {
        return;
    }
    // Each removal's error is overwritten by the next; whether the folder went is checked by name
    // afterwards.
    orvex::step_remove(games / "rewrought-games.txt", ec);
    orvex::step_remove(games / ".DS_Store", ec);
    orvex::step_remove(games, ec);
    if (!orvex::name_taken(games)) {
        std::printf("kv3: launcher: games: the older games folder %s, empty now, removed\n", games.c_str());
    }
}
} // namespace

HandOver take_over_older_copy(const std::string& fresh, upgrades::update::Game game, const std::string& older,
                              const InstallMoved& install_moved)
{
    HandOver result;
    const std::string key = upgrades::update::game_row(game).key;
    const fs::path n = plain(fresh);
    fs::path o = older.empty() ? fs::path() : plain(older);
    // If the given older folder no longer holds the game and sits directly inside the new folder,
    // the copy at `<fresh>/.rewrought-older` is taken instead.
    if (!o.empty() && !holds_copy_of(o.string(), game) && o.parent_path() == n &&
        holds_copy_of((n / ".rewrought-older").string(), game)) {
        o = n / ".rewrought-older";
    }
    if (o.empty() || !holds_copy_of(o.string(), game)) {
        result.message = "no older copy of the launcher's to remove";
        return result;
    }
    const std::string stays = ": the older one at " + o.string() + " stays";
    if (!holds_copy_of(n.string(), game)) {
        result.message = "the new copy is not in " + n.string() + stays;
        return result;
    }
    orvex::GameStatus status;
    std::string reason;
    if (!ask_status(find_program(n.string(), game), status, {}, 20, &reason)) {
        result.message = "the new copy did not answer its status (" + reason + ")" + stays;
        return result;
    }
    if (!status_names_game(status, game)) {
        result.message = "the new copy's status names " + status.game + stays;
        return result;
    }
    // Only state 1 goes on; any other is named through `state_name` in the refusal.
    if (status.files_state != 1) {
        result.message = std::string("the new copy's files are ") + orvex::state_name(status.files_state) + stays;
        return result;
    }
    // Without its file list the older copy's files cannot be told from the
    // player's, and whatever is taken for the program's would be lost.
    if (!has_file_list(o)) {
        result.message = "the older copy at " + o.string() +
                         " has no usable file list, so what the player keeps in it cannot be told: it stays";
        return result;
    }

    std::vector<std::string> entries;
    // Top-level entries come from `folder_inventory`; paths the shipped list does not name come
    // from `unlisted_in_shipped`.
    for (const fs::path& name : folder_inventory(o, n)) {
        entries.push_back(name.string());
    }
    for (const std::string& path : unlisted_in_shipped(o)) {
        entries.push_back(path);
    }
    std::string install_from;
    std::string install_to;
    for (const std::string& entry : entries) {
        const fs::path from = o / entry;
        const fs::path to = n / entry;
        if (orvex::name_taken(to)) {
            // An entry already present passes only when its tree hashes the same. A difference
            // refuses at once, and entries copied before it stay in the new folder.
            if (hash_tree(from) == hash_tree(to)) {
                continue;
            }
            result.message = to.string() + " is there already and differs from the older copy's: the older copy at " +
                             o.string() + " stays, with its " + entry;
            return result;
        }
        std::error_code ec;
        // Parents are made for nested paths. An error here is ignored and shows up as a failed
        // `copy_verified`.
        fs::create_directories(to.parent_path(), ec);
        std::string why;
        if (!copy_verified(from, to, &why)) {
            result.message = "its " + entry + " could not be copied into " + n.string() + " (" + why +
                             "): the older copy at " + o.string() + " stays";
            return result;
        }
        std::printf("kv3: launcher: games: %s: %s copied into %s and checked\n", key.c_str(), from.c_str(),
                    n.c_str());
        result.carried.push_back(entry);
        // Only the "install" entry's paths are kept, for the callback.
        if (entry == "install") {
            install_from = from.string();
            install_to = to.string();
        }
    }
    result.install_from = install_from;
    result.install_to = install_to;
    // The callback runs only when "install" was copied in this call, not when an identical one was
    // already there, and before the older copy moves.
    if (!install_from.empty() && install_moved) {
        install_moved(install_from, install_to);
    }

    // For example, "/g/Foo" is moved aside to "/g/.Foo.old".
    const fs::path aside = o.parent_path() / ("." + o.filename().string() + ".old");
    std::string why;
    if (!clear_aside(aside, &why)) {
        result.message = why + ": the older copy at " + o.string() + " stays";
        return result;
    }
    std::error_code ec;
    if (!move_aside_to_remove(o, aside, ec)) {
        result.message = "the older copy at " + o.string() + " could not be moved aside (" + ec.message() + ")";
        return result;
    }
    // `removed` is set once the move succeeded, whatever `remove_work_folder` returns.
    remove_work_folder(aside);
    result.removed = true;
    // When the older copy was `.rewrought-older`, its parent is the new copy's folder and is left
    // alone.
    if (o.parent_path() != n) {
        drop_emptied_games_folder(o.parent_path());
    }
    result.message = "the older copy at " + o.string() + " removed (the new one in " + n.string() +
                     " answered, its files ready";
    if (!result.carried.empty()) {
        result.message += "; carried over and checked first: ";
        for (std::size_t i = 0; i < result.carried.size(); ++i) {
            result.message += (i == 0 ? "" : ", ") + result.carried[i];
        }
    }
    result.message += ")";
    return result;
}

} // namespace sdlfe::games
