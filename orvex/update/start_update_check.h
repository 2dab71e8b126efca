// The update work of a game's start: the repair of an update that stopped
// part way, at once, then on a thread of its own the report of the update
// before this start, the update check when one is due, and the start count.
#ifndef ORVEX_UPDATE_START_UPDATE_CHECK_H
#define ORVEX_UPDATE_START_UPDATE_CHECK_H

#include "orvex/update/update_source.h"
#include "orvex/update/catalog/update_verdict.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace orvex::sdl {

// Owned by the in-game menu from its construction to its destruction. The
// game's thread constructs it, polls running(), takes the results once and
// destroys it; destroying it cancels a transfer under way at its next
// progress call and waits for the thread.
class StartUpdateCheck {
public:
    // What the start-up thread shares with the game's thread; the thread
    // keeps its own reference, so the state lives as long as either side.
    struct State {
        std::mutex mutex;
        std::atomic<bool> stop{false};  // set by the destructor: every transfer of the thread stops
        std::atomic<bool> done{false};  // the start-up work has ended (or never started)
        bool taken = false;             // mutex: the results were handed out
        orvex::UpdateCheck check;       // mutex: the verdict; state 0 when no check ran
        std::string counts_address;     // mutex: the fetched catalog's counts address
        std::string unfinished;         // mutex: the version an update that did not finish was to bring
        std::string finished;           // mutex: "<from> to <to> (github|mirror)" of an update that finished
        std::thread thread;             // the start-up work
    };

    // `user_folder` holds the game's notes, update.log and its settings
    // file. The kit settings are started (the program's folder and the user
    // folder), and their catalogs replace the source's unless the source
    // allows file addresses. A folder copy is then put right (an update that
    // stopped part way, an old copy left beside it), its notes printed as
    // update lines. The thread starts only when the source has a repo,
    // catalogs and keys and the user folder is known; otherwise the object
    // is done at once and nothing of the user folder is touched.
    // The thread: the finished-update report; the update check when an update
    // did not finish, or else when the game was not started by the launcher
    // and the player's choices make it due (its time is written first, so a
    // failed check waits for the next due time too); the start count. Nothing
    // goes to the network in a test run (HEXFALL_KIT_TEST).
    StartUpdateCheck(UpdateSource source, std::string user_folder);
    ~StartUpdateCheck();
    StartUpdateCheck(const StartUpdateCheck&) = delete;
    StartUpdateCheck& operator=(const StartUpdateCheck&) = delete;

    // True while the start-up work goes on.
    bool running() const;

    // Once the work is done, the first call copies out the verdict, the
    // counts address and, when their pointers are not null, the unfinished
    // version and the finished text, and gives true. False while running
    // and on every later call.
    bool take(orvex::UpdateCheck& check, std::string& counts_address, std::string* unfinished,
              std::string* finished);

private:
    std::shared_ptr<State> state_;
};

}  // namespace orvex::sdl

#endif
