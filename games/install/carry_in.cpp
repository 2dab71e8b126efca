// The carry: in the games folder each copy is a whole folder, replaced by
// renaming the installed one aside and the staged one in.
#include "games/games_folder.h"
#include "games/install/swap_in.h"
#include "games/install/swap_tools.h"
#include "orvex/files/file_steps.h"
#include "orvex/files/paths/path_kind.h"
#include "upgrades/run_games.h"

#include <cstdio>
#include <system_error>

namespace fs = std::filesystem;

namespace sdlfe::games {

bool put_back_carry(const std::string& games_folder, int game, std::string* error)
{
    const std::string key = upgrades::update::game_row(game).key;
    const fs::path dest = fs::path(games_folder) / key;
    const fs::path aside = fs::path(games_folder) / ("." + key + ".old");
    std::error_code ec;
    // A removal inside the copy's folder (where the player's entries stay),
    // cut short, is put back or finished first.
    if (fs::is_directory(fs::symlink_status(dest, ec))) {
        put_back_swap(dest, game);
    }
    // An aside copy marked as a work folder was on its way out (a removal,
    // or an older copy handed over): it goes, never back; so does the empty
    // folder such a removal leaves when stopped before its last step.
    if (fs::is_directory(fs::symlink_status(aside, ec)) &&
        (orvex::name_taken(aside / staging_marker) || is_empty_real_folder(aside)) && !remove_work_folder(aside)) {
        set_error(error, "an earlier removal's " + aside.string() + " could not all go yet (" + first_left(aside) +
                             " stayed): close the game and try again");
        return false;
    }
    if (holds_copy_of(dest.string(), game)) {
        // A carry stopped after its last rename: the copy in place is no
        // work folder, so its staging marker goes.
        orvex::step_remove(dest / staging_marker, ec);
        return true;
    }
    if (!fs::is_directory(fs::symlink_status(aside, ec)) || !holds_copy_of(aside.string(), game)) {
        return true;
    }
    if (is_empty_real_folder(dest)) {
        orvex::step_remove(dest, ec);
    }
    if (orvex::name_taken(dest) || !orvex::step_rename(aside, dest, ec)) {
        set_error(error, "an earlier try's " + aside.string() + " could not be put back as " + dest.string() +
                             (ec ? " (" + ec.message() + ")" : std::string(": move what is there and try again")));
        return false;
    }
    std::printf("kv3: launcher: games: %s: a stopped update's %s put back as %s\n", key.c_str(), aside.c_str(),
                dest.c_str());
    return true;
}

bool carry_into_new_copy(const std::string& games_folder, int game, const fs::path& staged, std::string* error)
{
    const std::string key = upgrades::update::game_row(game).key;
    const fs::path dest = fs::path(games_folder) / key;
    const fs::path aside = fs::path(games_folder) / ("." + key + ".old");
    if (!put_back_carry(games_folder, game, error)) {
        return false;
    }
    // An aside copy is a plain leftover only beside a whole installed copy.
    if (holds_copy_of(dest.string(), game) || !orvex::name_taken(aside)) {
        if (!clear_leftover(aside, "rewrought-game.txt", error)) {
            return false;
        }
    } else {
        set_error(error, aside.string() + " is in the way and is not the launcher's: move it and try again");
        return false;
    }

    std::error_code ec;
    bool installed = false;
    if (orvex::name_taken(dest)) {
        if (!fs::is_directory(fs::symlink_status(dest, ec)) || !orvex::path_exists(dest / "rewrought-game.txt")) {
            set_error(error, dest.string() + " is not a game the launcher installed: move it and try again");
            return false;
        }
        installed = true;
        // What stays with the game's folder never comes with a new copy: it
        // would take the player's place (a first install may bring a
        // player's backup, which is then theirs).
        for (const fs::path& name : folder_entries(staged)) {
            if (is_kept_name(name.string()) && name != ".DS_Store") {
                set_error(error, "the new copy holds " + name.string() +
                                     ", which stays with the game's folder (no release ships it)");
                return false;
            }
        }
        const std::vector<fs::path> kept = folder_inventory(dest, staged);
        std::vector<std::string> inside;
        for (const std::string& path : unlisted_in_shipped(dest)) {
            if (!both_ship_link(dest, staged, path)) {
                inside.push_back(path);
            }
        }
        // Every refusal comes before the first copy: nothing is changed then.
        for (const fs::path& name : kept) {
            if (orvex::name_taken(staged / name)) {
                set_error(error, "the new copy holds " + name.string() +
                                     ", which the installed one keeps as its own: nothing was changed");
                return false;
            }
        }
        for (const std::string& path : inside) {
            if (!place_is_free(staged, path)) {
                set_error(error, "the new copy holds " + path +
                                     ", which the installed one keeps as its own: nothing was changed");
                return false;
            }
        }
        std::vector<fs::path> carried(kept.begin(), kept.end());
        carried.insert(carried.end(), inside.begin(), inside.end());
        for (const fs::path& name : carried) {
            fs::create_directories((staged / name).parent_path(), ec);
            std::string why;
            if (!copy_verified(dest / name, staged / name, &why)) {
                set_error(error, "its " + name.string() + " could not be carried over (" + why +
                                     "): nothing was changed");
                return false;
            }
            std::printf("kv3: launcher: games: %s: %s carried into the new copy and checked\n", key.c_str(),
                        (dest / name).c_str());
        }
        if (!orvex::step_rename(dest, aside, ec)) {
            set_error(error, "the installed copy could not be moved aside (" + ec.message() +
                                 "): close the game and try again");
            return false;
        }
    }
    if (!orvex::step_rename(staged, dest, ec)) {
        std::string ending;
        if (installed) {
            std::error_code ignored;
            orvex::step_rename(aside, dest, ignored);
            ending = "; the installed one is kept";
        }
        set_error(error, "the new copy could not be put in place (" + ec.message() + ")" + ending);
        return false;
    }
    std::error_code ignored;
    orvex::step_remove(dest / staging_marker, ignored);
    if (installed) {
        orvex::step_remove_all(aside, ignored);
    }
    return true;
}

} // namespace sdlfe::games
