// Lays out the current screen's buttons, focus and panels in the launcher's
// screen state, by the screen's kind, from what the launcher's parts hold.
#ifndef SCREENS_VIEW_SCREEN_BUILDER_H
#define SCREENS_VIEW_SCREEN_BUILDER_H

#include "screens/view/game_cards.h"

#include <string>

namespace upgrades::update {
struct CatalogGame;
}

namespace sdlfe {

class Launcher;

// The two lines of the game page's GAME FILES panel.
struct FilesLines {
    bool shown = false;  // false: the page has no GAME FILES panel
    std::string first;
    std::string second;
};

// Building a screen writes the screen state (`view`) and opens the menu
// sounds at the first build, so it holds the launcher itself. Main thread
// only.
class ScreenBuilder {
public:
    explicit ScreenBuilder(Launcher& launcher) : cards(launcher), launcher(launcher) {}
    ScreenBuilder(const ScreenBuilder&) = delete;
    ScreenBuilder& operator=(const ScreenBuilder&) = delete;

    // Builds the current screen's buttons, focus and panels anew from the
    // launcher's state.
    void build_screen();
    // Opens the game's page, on WHAT'S NEW when the game was updated since
    // its notes were last offered.
    void open_game_page(int game);
    // The launcher update screen's notes, from the chosen update.
    void update_notes();
    // The found confirm's text and found_folder, where the game files go;
    // logs that folder.
    void found_texts();

    // The screen of each kind; build_screen calls the one of the current kind.
    void build_main_screen();
    void build_game_page();
    void build_other_screen();
    void build_find_screen();
    void build_confirm_screen();
    void build_notes_screen();
    void build_data_screen();
    void build_copies_screen();

    // CHANGE FOLDER, the go button (the default focus) and BACK, in "go".
    void add_go_pair(int id, const std::string& label);
    // The game page's SETTINGS and WHAT'S NEW tabs.
    void add_tabs();
    // A "flat" button of the last game-page panel.
    void add_row_button(int id, const std::string& label, const std::string& name);
    // The game page's GAME FILES lines of the game.
    FilesLines game_files_lines(int game) const;
    // The panel of the launcher's own install, and of the linked copy with
    // its state words ("linked", "linked, not in use").
    void add_own_panel(const std::string& title);
    void add_linked_panel(const std::string& title, const std::string& state);
    // The main screen's panel of one game at position p, with its buttons.
    void add_game_panel(const upgrades::update::CatalogGame& entry, const Card& card, int game, int p,
                        const std::string& last_section);

    // The main screen's cards, one per game.
    GameCards cards;

private:
    Launcher& launcher;
};

} // namespace sdlfe

#endif
