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

void Launcher::picked(int purpose, const std::string& path)
{
    switch (purpose) {
    case id_game_files_picked:
        if (files_game < 0) {
            look_at(path);
        } else {
            kit_look(path);
        }
        break;
    case id_add_from_disc:
        add_from_disc(path);
        break;
    case id_place_picker:
        pick_place(path);
        break;
    case id_move_elsewhere: {
        const std::string name = selected_game == 1 ? "Quillmoor Data" : "Korvath 3 Data";
        ask_move_data(orvex::data_move_destination(path, selected_usual_folder(), name));
        break;
    }
    case id_install_from_file:
        check_picked_release(path);
        break;
    case id_link_copy:
        link_copy(path);
        break;
    default:
        // The patch's pick, among others, is not acted on.
        build_screen();
        break;
    }
}

void Launcher::pick_place(const std::string& path)
{
    const bool place_question = confirm_kind == ConfirmKind::place;
    const int game = place_question ? place_game : (files_game >= 0 ? files_game : selected_game);
    if (!game_of_run(game)) {
        build_screen();
        return;
    }
    const std::string folder = games::install_folder_in(path, game);
    log_line("kv3: launcher: %s goes into %s\n", row_of(game).name, folder);
    if (place_question) {
        picked_place = folder;
    } else {
        main_place_folder = folder;
        found_texts();
    }
    status.clear();
    build_screen();
}

void Launcher::link_copy(const std::string& path)
{
    const int g = page_game;
    if (!game_of_run(g)) {
        build_screen();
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
            notice("That is a copy the launcher installed: there is nothing to link.");
        } else if (!set_cfg_key(options.write_dir, "link_" + key, program) ||
                   !set_cfg_key(options.write_dir, "unlinked_" + key, "")) {
            // Said, not shown as linked: the next start would not find it.
            problem("Could not link: " + options.write_dir + " cannot be written.");
            log_line("kv3: launcher: games: %s: not linked: %s cannot be written\n", key, options.write_dir);
        } else {
            keep_catalog_entry(catalog_store, key);
            find_game(g, true);
            notice("Linked " + upgrades::update::version_of_tag(version) +
                   (games[static_cast<std::size_t>(g)].install_kind == install_linked
                        ? ": PLAY starts it."
                        : ". The launcher's own copy is newer, so PLAY starts that one."));
        }
        log_line("kv3: launcher: %s\n", status);
        build_screen();
        return;
    }
    // Not a copy of the game: for a catalog game that sets up its own game
    // files, the pick may be the original game.
    if (g >= 2 && status_read(g) && games[static_cast<std::size_t>(g)].status.setup >= 1 &&
        !games[static_cast<std::size_t>(g)].program.empty()) {
        open_kit_files(g, false);
        if (screen == ScreenKind::find) {
            kit_look(path);
        }
        return;
    }
    problem("That isn't the refashioned " + std::string(row.name) + ". For your own copy of the original game, use GAME FILES.");
    build_screen();
}

} // namespace sdlfe
