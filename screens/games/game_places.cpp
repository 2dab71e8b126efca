// Which copy of a game is in use and where the launcher keeps its copies:
// the queries built on what discovery found.
#include "screens/games/game_queries.h"

#include "screens/launcher.h"

#include "games/games_folder.h"
#include "games/kv3_cfg.h"
#include "orvex/files/paths/path_kind.h"
#include "upgrades/run_games.h"

#include <filesystem>
#include <system_error>

namespace sdlfe {

namespace fs = std::filesystem;

// Gives empty for a game outside this run. Otherwise the order is: the picked folder; then the
// shared games folder when there is no family folder; then the family folder if it holds a record;
// then the shared games folder if it does; else the family folder, for a new install.
std::string GameQueries::games_folder_for(int game) const
{
    if (!game_of_run(game)) {
        return "";
    }
    const auto i = static_cast<std::size_t>(game);
    if (!launcher.games[i].picked_folder.empty()) {
        return launcher.games[i].picked_folder;
    }
    const std::string& family = launcher.games[i].family_folder;
    if (family.empty()) {
        return launcher.games_folder;
    }
    // A copy in the older games folder stays in use until it is handed
    // over; new installs go to the family folder.
    if (games::read_install_record(family, game, nullptr, nullptr)) {
        return family;
    }
    if (games::read_install_record(launcher.games_folder, game, nullptr, nullptr)) {
        return launcher.games_folder;
    }
    return family;
}

// Only games 0 and 1 qualify, and only when exactly one of a link and a record exists. There must
// also be no given program, no kv1 program, and no unlinked_<key> that names a path still on disk.
// The found original folder must hold kv3-install.txt.
std::string GameQueries::unlinked_install(int game) const
{
    if ((game != 0 && game != 1) || !game_of_run(game)) {
        return "";
    }
    const auto i = static_cast<std::size_t>(game);
    const bool linked = !launcher.games[i].linked_program.empty();
    if (linked == launcher.games[i].record_found || launcher.games[i].program_given ||
        !launcher.games[2].program.empty()) {
        return "";
    }
    const std::string key = upgrades::update::game_row(upgrades::update::to_game(game)).key;
    const std::string unlinked = read_cfg_key(launcher.options.write_dir, "unlinked_" + key);
    if (!unlinked.empty() && orvex::path_exists(unlinked)) {
        return "";
    }
    const std::string folder = game == 1                             ? launcher.installs.expansion_folder
                               : launcher.installs.kv3_install.found ? launcher.installs.kv3_install.folder
                                                                     : "";
    if (folder.empty()) {
        return "";
    }
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(folder) / "kv3-install.txt", ec)) {
        return "";
    }
    // Both sides go through weakly_canonical, so two spellings of one folder compare equal. The
    // folder is returned only when it is <candidate>/install for the picked folder, the family
    // folder or the write folder. Any filesystem error gives empty.
    const fs::path canonical = fs::weakly_canonical(folder, ec);
    if (ec) {
        return "";
    }
    const std::string write_folder = game == 1 ? expansion_write_folder() : launcher.options.write_dir;
    for (const std::string* candidate :
         {&launcher.games[i].picked_folder, &launcher.games[i].family_folder, &write_folder}) {
        if (candidate->empty()) {
            continue;
        }
        std::error_code candidate_ec;
        const fs::path place = fs::weakly_canonical(fs::path(*candidate) / "install", candidate_ec);
        if (!candidate_ec && place == canonical) {
            return folder;
        }
    }
    return "";
}

} // namespace sdlfe
