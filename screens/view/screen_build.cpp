// The frame that every screen build shares: it empties the button list,
// opens the menu sounds once, builds the current kind's screen and logs it.
#include "screens/view/screen_builder.h"

#include "screens/launcher.h"

#include "ui/menu_sounds.h"
#include "upgrades/run_games.h"

#include <cstdio>

namespace sdlfe {

// Maps a screen kind to a name by its numeric value. A value past the nine names gives an empty
// string.
const char* screen_kind_name(Launcher::ScreenKind kind)
{
    static const char* const names[] = {"main", "find", "confirm", "work", "notes", "data", "update", "copies", "game"};
    const auto index = static_cast<std::size_t>(kind);
    return index < sizeof names / sizeof names[0] ? names[index] : "";
}

void ScreenBuilder::build_screen()
{
    // files_game is reset on the main screen and the game page, so a find screen opened later
    // starts with no particular game.
    if (launcher.view.screen == ScreenKind::main || launcher.view.screen == ScreenKind::game_page) {
        launcher.actions.kept.files_game = -1;
    }
    if (launcher.view.screen == ScreenKind::main) {
        launcher.view.return_page = -1;
    } else if (launcher.view.update_all.state != 2) {
        // Only a running UPDATE ALL keeps its box while another screen shows.
        launcher.view.update_all.state = 0;
    }
    // The list is cleared and build_focus set to -1 before the kind's builder runs. A builder that
    // picks no default focus therefore leaves no button focused.
    launcher.view.buttons.clear();
    launcher.view.dirty = true;
    launcher.view.build_focus = -1;

    open_menu_sounds_once(launcher.audio.sounds, launcher.audio.sounds_allowed, launcher.audio.sounds_opened,
                          launcher.options.script.mute);

    switch (launcher.view.screen) {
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

    // Logs each button in order by its name, or by its label when it has no name.
    std::string names;
    for (std::size_t i = 0; i < launcher.view.buttons.size(); ++i) {
        const Button& button = launcher.view.buttons[i];
        names += (i == 0 ? "" : ", ") + (button.name.empty() ? button.label : button.name);
    }
    std::printf("kv3: launcher: screen %s: %s\n", screen_kind_name(launcher.view.screen), names.c_str());
    const int game = launcher.queries.screen_game();
    if (game_of_run(game)) {
        std::printf("kv3: launcher: header %s\n",
                    upgrades::update::catalog_game(upgrades::update::to_game(game)).heading.c_str());
    }
    std::fflush(stdout);

    // Set last, so a focus chosen by the builder takes effect and any hover from the previous
    // screen is dropped.
    launcher.view.hover = -1;
    launcher.view.pointer_mode = false;
    launcher.view.focus = launcher.view.build_focus;
}

} // namespace sdlfe
