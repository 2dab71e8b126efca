// One card per game of the run: the state lines of its panel on the main
// screen, its main button and what that button still needs.
#ifndef SCREENS_VIEW_GAME_CARDS_H
#define SCREENS_VIEW_GAME_CARDS_H

#include <string>
#include <vector>

namespace sdlfe {

class Launcher;

// What one game's panel on the main screen shows.
struct Card {
    std::vector<std::string> lines;
    std::vector<int> keeps;     // one per line
    int id = 0;                 // the main button's action
    std::string label = "PLAY";
    std::string title;          // the catalog game's button text
    bool enabled = true;
    bool dim = false;           // the panel is off
    int game = -1;              // the game when it has an installed program
    std::string missing;        // "Missing: ..." of files_card
};

// What a game lacks before it can be played, and the button that gets it.
struct FilesCard {
    int id = 0;  // 0: nothing is missing
    std::string label;
    std::string missing;
};

// The cards read the launcher's state; all they keep is whether the entry
// lines were logged. Main thread only.
class GameCards {
public:
    explicit GameCards(const Launcher& launcher) : launcher(launcher) {}
    GameCards(const GameCards&) = delete;
    GameCards& operator=(const GameCards&) = delete;

    // One card per game of this run, in run order; logs the entry lines once.
    std::vector<Card> fill_cards();
    FilesCard files_card(int game) const;

private:
    void fill_main_card(Card& card, int game) const;
    void fill_expansion_card(Card& card, int game) const;
    int take_files_card(Card& card, int game) const;
    void fill_original_card(Card& card, int game, bool found, const std::string& folder,
                            const std::string& version) const;
    void fill_kv1_card(Card& card, int game) const;
    void fill_installed_card(Card& card, int game) const;
    void fill_download_card(Card& card, int game) const;
    void apply_files_card(Card& card, int game) const;
    void add_update_line(Card& card, int game) const;

    const Launcher& launcher;
    // The first main screen's entry lines, and the later kv1 ones, were logged.
    bool entries_logged_ = false;
    bool kv1_entries_logged_ = false;
};

} // namespace sdlfe

#endif
