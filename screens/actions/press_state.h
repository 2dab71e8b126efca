// What the presses leave for the presses, picks and job ends that follow
// them: the questions under way, the place picked, the install queue.
#ifndef SCREENS_ACTIONS_PRESS_STATE_H
#define SCREENS_ACTIONS_PRESS_STATE_H

#include "screens/view/screen_state.h"
#include "upgrades/self_update/verdict.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sdlfe {

// A game whose install waits until the release check has judged every
// game it needs (-1 for none), and whether it then asks about them.
struct NeedsWaiting {
    int game = -1;
    bool ask = false;
};

// Kept between presses by the actions; the screens and the jobs' ends read it.
struct PressState {
    // the games whose find screen and needs question are current
    int files_game = -1;
    int needs_game = -1;
    // the place question's game and the place picked
    int place_game = -1;
    std::string picked_place;
    // The games the needs question installs, and whether the question came
    // from a press on a game's card.
    std::vector<int> needs;
    bool needs_from_press = false;
    // The needs question installs only the needed games, not the asking one.
    bool needs_only = false;
    NeedsWaiting needs_waiting;
    // The bytes behind the needs question's "Up to".
    std::uint64_t needs_bytes = 0;
    // The games to install one after another.
    std::vector<int> install_queue;
    // UPDATE LAUNCHER was pressed after UPDATE ALL ended.
    bool launcher_anyway = false;
    // The launcher update the update screen shows and UPDATE downloads.
    std::shared_ptr<upgrades::update::Verdict> chosen_update;
    // Where the move question moves the data folder, and the folder a move
    // left behind.
    std::string move_to;
    std::string old_data_folder;
    // The original files' fetch was started from a card.
    bool originals_on_card = false;
    // The find screen was opened through GAME FILES.
    bool files_from_button = false;
    // The package picked to install from a file.
    std::string picked_file;
    // Starts the job of a row instead of install_game_now (or UPDATE for
    // the launcher's row) when set: tests put a stand-in here.
    std::function<void(const UpdateAllRow& row)> update_all_starter;
};

} // namespace sdlfe

#endif
