// The presses of a game's page: its tabs, linking and unlinking a copy, and
// the uninstall panel.
#include "screens/actions/actions.h"

#include "games/kv3_cfg.h"
#include "screens/launcher.h"
#include "screens/log_line.h"
#include "upgrades/run_games.h"

namespace sdlfe {

namespace {

using enum Launcher::ActionId;

// The uninstall panel shows, about the game's own copy or its linked copy.
void show_uninstall(Launcher& launcher, bool linked)
{
    launcher.view.page.uninstall = true;
    launcher.view.page.knows_removal = linked;
    launcher.view.status.clear();
    launcher.builder.build_screen();
}

void show_tab(Launcher& launcher, bool whats_new)
{
    launcher.view.page.whats_new = whats_new;
    launcher.builder.build_screen();
}

} // namespace

void Actions::page_back()
{
    if (launcher.view.page.uninstall) {
        launcher.view.page.uninstall = false;
    } else {
        launcher.view.screen = Launcher::ScreenKind::main;
        launcher.view.status.clear();
    }
    launcher.builder.build_screen();
}

void Actions::pick_copy_to_link()
{
    launcher.want_picker(id_link_copy, nullptr, 0);
}

void Actions::unlink_page_game()
{
    const int g = launcher.view.page.game;
    if (!game_of_run(g) || static_cast<std::size_t>(g) >= max_games) {
        return;
    }
    const std::string linked = launcher.games[static_cast<std::size_t>(g)].linked_program;
    if (linked.empty()) {
        return;
    }
    const std::string key = upgrades::update::game_row(upgrades::update::to_game(g)).key;
    const std::string& write_dir = launcher.options.write_dir;
    // The unlinked key holds the program, as the link did: the search
    // compares programs, so a folder here would let it link the copy again.
    const bool cleared = set_cfg_key(write_dir, "link_" + key, "");
    if (!cleared || !set_cfg_key(write_dir, "unlinked_" + key, linked)) {
        launcher.problem("Could not unlink: " + write_dir + " cannot be written.");
        log_line("kv3: launcher: games: %s: not unlinked: %s cannot be written\n", key, write_dir);
        launcher.builder.build_screen();
        return;
    }
    log_line("kv3: launcher: games: %s: unlinked %s\n", key, linked);
    launcher.finder.find_game(g, true);
    launcher.notice("Unlinked. Nothing was deleted.");
    launcher.builder.build_screen();
}

void Actions::open_uninstall()
{
    show_uninstall(launcher, false);
}

void Actions::open_uninstall_linked()
{
    show_uninstall(launcher, true);
}

void Actions::change_files()
{
    open_game_files(launcher.view.page.game);
}

void Actions::page_settings()
{
    show_tab(launcher, false);
}

void Actions::page_whats_new()
{
    show_tab(launcher, true);
}

void Actions::uninstall()
{
    uninstall_go(false);
}

void Actions::uninstall_remove()
{
    uninstall_go(true);
}

void Actions::close_panel()
{
    launcher.view.page.uninstall = false;
    launcher.builder.build_screen();
}

} // namespace sdlfe
