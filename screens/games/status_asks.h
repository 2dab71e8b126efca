// Keeping each game's status fresh: the asks on the calling thread, the
// start-up batch and the later asks, whose answers act on the games' records.
#ifndef SCREENS_GAMES_STATUS_ASKS_H
#define SCREENS_GAMES_STATUS_ASKS_H

namespace sdlfe {

class Launcher;

// Asks the games' programs for their status and takes their answers into
// the games' records and the found installs; the threads and their records
// are the checks'. Main thread only.
class StatusAsks {
public:
    explicit StatusAsks(Launcher& launcher);
    StatusAsks(const StatusAsks&) = delete;
    StatusAsks& operator=(const StatusAsks&) = delete;

    // Logs the game's status: "ready", "incomplete" or "missing", or why it
    // did not answer.
    void log_status(int game) const;
    // Asks the game's status again on a detached thread; false when the game
    // has no program. A press to go on with and the offer of its setup are
    // kept, also when an ask is pending already.
    bool ask_later(int game, int press = 0, bool offer = false);
    // Asks the game's status now, or on its status thread in the start-up
    // batch; nothing while a later ask is pending.
    void kit_refresh(int game);
    // kit_refresh unless the status was read in this pass, a later ask is
    // pending or the last ask failed.
    void refresh_when_needed(int game);
    // Takes the later asks that answered: at start (act false) only their
    // answers, in every pass also the press or the setup they wait for.
    void take_later_asks(bool act);
    // True while a detached status ask or copies ask has not finished.
    bool later_asks_pending() const;
    // The main game still has its movies to convert before its first run.
    bool movies_pending();

private:
    Launcher& launcher;
};

} // namespace sdlfe

#endif
