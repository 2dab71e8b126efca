// Finding each game's copy and the player's original installs: at start for
// every game, and again for one game after every change.
#ifndef SCREENS_GAMES_GAME_FINDER_H
#define SCREENS_GAMES_GAME_FINDER_H

#include <string>

namespace sdlfe {

class Launcher;

// Fills the games' records and the found installs (launcher.installs) from the
// install records on disk, kv3.cfg's keys and the programs' statuses; asks
// the selected main game's program for its copies. Main thread only.
class GameFinder {
public:
    explicit GameFinder(Launcher& launcher);
    GameFinder(const GameFinder&) = delete;
    GameFinder& operator=(const GameFinder&) = delete;

    void find_games();
    void find_kv3_install();
    void find_expansion_install();
    void check_expansion_contents();
    void check_kv3_contents();
    // Fills the program and program_given of the six fixed games from the
    // program paths given at start.
    void take_given_programs();
    // Finds that game's copy, sets its install kind and program, logs it
    // and asks its status again; `again` after a change in this run.
    void find_game(int game, bool again);
    // Steps of find_game: the launcher's copy right in the game's folder
    // takes over from its older copy; the linked copy from kv3.cfg or the
    // family's records; what a change in this run updates beside.
    void hand_over_older_copy(int game, const std::string& copy, const std::string& chosen);
    void find_linked_copy(int game);
    void after_game_found(int game);
    // The game's copy in use is gone from the disk: looks for it again and
    // says so in the status line. False when nothing changed.
    bool look_again_if_gone(int game);

    // ---- the copies of the selected main game (copies.cpp) ----

    // The copies list anew: asked of the selected main game's program when
    // it serves setup and play (copies_served), else empty.
    void find_copies();
    bool copies_served() const;
    // Asks the selected main game's program "--copies" on this thread (at
    // most copies_seconds) and lists each copy as it comes; a failed ask
    // keeps what it listed and logs why.
    void find_copies_served();
    static constexpr int copies_seconds = 60;
    // The copies screen for a press: the same ask as find_copies, on a
    // thread of its own while the window goes on drawing and answering;
    // the screen opens once its answer is in (take_copies_ask), when the
    // player is still on the screen that asked. A press while it runs
    // waits for the same answer.
    void open_copies_when_asked();
    // Every pass: takes a finished copies ask.
    void take_copies_ask();

private:
    Launcher& launcher;
};

} // namespace sdlfe

#endif
