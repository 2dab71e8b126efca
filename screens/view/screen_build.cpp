// The frame that every screen build shares: it empties the button list,
// opens the menu sounds once, builds the current kind's screen and logs it.
#include "screens/launcher.h"

#include "ui/menu_sounds.h"
#include "upgrades/run_games.h"

#include <cstdio>

namespace sdlfe {

const char* screen_kind_name(Launcher::ScreenKind kind)
{
    static const char* const names[] = {"main", "find", "confirm", "work", "notes", "data", "update", "copies", "game"};
    const auto index = static_cast<std::size_t>(kind);
    return index < sizeof names / sizeof names[0] ? names[index] : "";
}

void Launcher::build_screen()
{
    if (view.screen == ScreenKind::main || view.screen == ScreenKind::game_page) {
        files_game = -1;
    }
    if (view.screen == ScreenKind::main) {
        view.return_page = -1;
    } else if (view.update_all.state != 2) {
        // Only a running UPDATE ALL keeps its box while another screen shows.
        view.update_all.state = 0;
    }
    view.buttons.clear();
    view.dirty = true;
    view.build_focus = -1;

    open_menu_sounds_once(sounds, sounds_allowed, sounds_opened, options.script.mute);

    switch (view.screen) {
    case ScreenKind::main:
        build_main_screen();
        break;
    case ScreenKind::game_page:
        build_game_page();
        break;
    default:
        build_other_screen();
        break;
    }

    std::string names;
    for (std::size_t i = 0; i < view.buttons.size(); ++i) {
        const Button& button = view.buttons[i];
        names += (i == 0 ? "" : ", ") + (button.name.empty() ? button.label : button.name);
    }
    std::printf("kv3: launcher: screen %s: %s\n", screen_kind_name(view.screen), names.c_str());
    const int game = queries.screen_game();
    if (game_of_run(game)) {
        std::printf("kv3: launcher: header %s\n",
                    upgrades::update::catalog_game(upgrades::update::to_game(game)).heading.c_str());
    }
    std::fflush(stdout);

    view.hover = -1;
    view.pointer_mode = false;
    view.focus = view.build_focus;
}

} // namespace sdlfe
