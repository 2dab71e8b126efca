// What a picked or dropped path does, by the purpose the picker was asked
// for: a look, an add from a disc, the place of a game, the data folder's
// new place, a downloaded package to check, or a copy to link.
#include "screens/launcher.h"
#include "screens/log_line.h"

#include "games/install/found_copies.h"
#include "games/games_folder.h"
#include "games/removal/how_to_remove.h"
#include "games/kv3_cfg.h"
#include "games/programs/program_files.h"
#include "orvex/data/data_move.h"
#include "upgrades/catalog/catalog_cache.h"
#include "upgrades/run_games.h"
#include "upgrades/versions.h"

#include <cstdio>

namespace sdlfe {

namespace {

const upgrades::update::GameRow& row_of(int game)
{
    return upgrades::update::game_row(upgrades::update::to_game(game));
}

} // namespace

void Actions::picked(int purpose, const std::string& path)
{
    switch (purpose) {
    case Launcher::id_game_files_picked:
        if (kept.files_game < 0) {
            look_at(path);
        } else {
            launcher.job_ends.kit_look(path);
        }
        break;
    case Launcher::id_add_from_disc:
        add_from_disc(path);
        break;
    case Launcher::id_place_picker:
        pick_place(path);
        break;
    case Launcher::id_move_elsewhere: {
        const std::string name = launcher.selected_game == 1 ? "Quillmoor Data" : "Korvath 3 Data";
        ask_move_data(orvex::data_move_destination(path, launcher.selected_usual_folder(), name));
        break;
    }
    case Launcher::id_install_from_file:
        check_picked_release(path);
        break;
    case Launcher::id_link_copy:
        link_copy(path);
        break;
    default:
        // The patch's pick, among others, is not acted on.
        launcher.builder.build_screen();
        break;
    }
}

void Actions::pick_place(const std::string& path)
{
    const bool place_question = launcher.view.confirm_kind == Launcher::ConfirmKind::place;
    const int game = place_question ? kept.place_game
                                    : (kept.files_game >= 0 ? kept.files_game
                                                                             : launcher.selected_game);
    if (!game_of_run(game)) {
        launcher.builder.build_screen();
        return;
    }
    const std::string folder = games::install_folder_in(path, game);
    log_line("kv3: launcher: %s goes into %s\n", row_of(game).name, folder);
    if (place_question) {
        kept.picked_place = folder;
    } else {
        launcher.main_place_folder = folder;
        launcher.builder.found_texts();
    }
    launcher.view.status.clear();
    launcher.builder.build_screen();
}

void Actions::link_copy(const std::string& path)
{
    const int g = launcher.view.page.game;
    if (!game_of_run(g)) {
        launcher.builder.build_screen();
        return;
    }
    const upgrades::update::GameRow& row = row_of(g);
    const std::string key = row.key;
    const std::string program = games::program_in(path, g);
    // Asked as the search for a linked copy asks it, so that what is linked
    // here is found again at the next start.
    const std::string version =
        program.empty() ? std::string() : games::copy_version(program, g, games::may_ask_copy(program, g));
    log_line("kv3: launcher: games: %s: link %s: %s\n", key, path,
             version.empty() ? std::string("not this game") : program + " " + version);
    if (!version.empty()) {
        if (games::has_game_record(program)) {
            launcher.notice("That is a copy the launcher installed: there is nothing to link.");
        } else if (!set_cfg_key(launcher.options.write_dir, "link_" + key, program) ||
                   !set_cfg_key(launcher.options.write_dir, "unlinked_" + key, "")) {
            // Said, not shown as linked: the next start would not find it.
            launcher.problem("Could not link: " + launcher.options.write_dir + " cannot be written.");
            log_line("kv3: launcher: games: %s: not linked: %s cannot be written\n", key, launcher.options.write_dir);
        } else {
            keep_catalog_entry(launcher.catalog_store, key);
            launcher.finder.find_game(g, true);
            launcher.notice("Linked " + upgrades::update::version_of_tag(version) +
                   (launcher.games[static_cast<std::size_t>(g)].install_kind == Launcher::install_linked
                        ? ": PLAY starts it."
                        : ". The launcher's own copy is newer, so PLAY starts that one."));
        }
        log_line("kv3: launcher: %s\n", launcher.view.status);
        launcher.builder.build_screen();
        return;
    }
    // Not a copy of the game: for a catalog game that sets up its own game
    // files, the pick may be the original game.
    if (g >= 2 && launcher.queries.status_read(g) && launcher.games[static_cast<std::size_t>(g)].status.setup >= 1 &&
        !launcher.games[static_cast<std::size_t>(g)].program.empty()) {
        launcher.job_ends.open_kit_files(g, false);
        if (launcher.view.screen == Launcher::ScreenKind::find) {
            launcher.job_ends.kit_look(path);
        }
        return;
    }
    launcher.problem("That isn't the refashioned " + std::string(row.name) +
                     ". For your own copy of the original game, use GAME FILES.");
    launcher.builder.build_screen();
}

} // namespace sdlfe
