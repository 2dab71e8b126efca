// The launcher's work in the background: the games' and its own release
// checks, the catalog fetch and the games' status asks, with the threads
// they run on, what those leave for the main thread, and their end.
#ifndef SCREENS_CHECKS_BACKGROUND_CHECKS_H
#define SCREENS_CHECKS_BACKGROUND_CHECKS_H

#include "games/programs/game_status.h"
#include "screens/checks/first_frame_gate.h"
#include "screens/max_games.h"
#include "upgrades/releases/game_verdict.h"
#include "upgrades/self_update/verdict.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>

namespace sdlfe {

struct CatalogStore;

// Each check's record is written by its thread only, and read by the main
// thread once the thread said it is done; the main thread starts, takes and
// ends them all. The threads point into this object, so it never moves.
class BackgroundChecks {
public:
    // A status ask on a detached thread. The thread and the launcher share
    // the record, so it outlives whichever lets go first; `done` is written
    // last and must stay the first member.
    struct LaterAsk {
        std::atomic<bool> done{false};
        std::string program;
        std::string reason;
        orvex::GameStatus answer;
        bool ok = false;
    };

    // The games' release check under way; freed on the main thread only,
    // after its thread was joined.
    struct GamesCheck {
        std::thread thread;
        std::atomic<bool> done{false};
        std::array<upgrades::update::GameVerdict, max_games> slots{};
    };

    // The launcher's own release check under way; freed like GamesCheck.
    struct SelfCheck {
        std::thread thread;
        std::atomic<bool> done{false};
        upgrades::update::Verdict verdict;
    };

    // What a start-up status thread answered: the status, whether it holds
    // an answer, and why not.
    struct StatusAnswer {
        orvex::GameStatus status;
        bool ok = false;
        std::string reason;
    };

    // A finished later ask, taken with the press to go on with (0 none) and
    // whether the game's setup is offered when it failed.
    struct TakenAsk {
        std::string program;
        orvex::GameStatus answer;
        bool ok = false;
        std::string reason;
        int press = 0;
        bool offer = false;
    };

    struct TestSeam;

    BackgroundChecks() = default;
    BackgroundChecks(const BackgroundChecks&) = delete;
    BackgroundChecks& operator=(const BackgroundChecks&) = delete;
    // The end of a run joins every thread first (end_games_check, ...).
    ~BackgroundChecks() = default;

    // ---- the gate that holds the threads back until the first frame ----
    FirstFrameGate& first_frame_gate() { return first_frame_gate_; }

    // ---- the games' release check ----

    // The check under way or finished and not yet taken; null when none.
    const GamesCheck* games_check() const { return games_check_.get(); }
    // Starts the check on its own thread, once the gate opens: each wanted
    // game is asked with its installed version. A check still running is
    // waited for first.
    void start_games_check(const std::array<std::string, max_games>& installed,
                           const std::array<bool, max_games>& wanted);
    // The finished check, its thread joined; null while none has finished.
    std::unique_ptr<GamesCheck> take_finished_games_check();
    // The first games check came back.
    bool games_check_taken() const { return games_check_taken_; }
    // Takes the check record out, waits for its thread and frees it.
    void end_games_check();

    // ---- the launcher's own release check ----

    const SelfCheck* self_check() const { return self_check_.get(); }
    // Starts the check of this launcher's version on its own thread, once
    // the gate opens; a check still running is waited for first.
    void start_self_check();
    // The finished check's verdict, its thread joined; none while none has
    // finished.
    std::optional<upgrades::update::Verdict> take_finished_self_check();
    void end_self_check();
    // Takes the self check's verdict: its state and message, and a newer
    // launcher when it offers one.
    void take_self_check(const upgrades::update::Verdict& verdict);
    // The last self-check verdict taken: its state (0 an update is out, 1
    // the newest, 2 could not check) and its message.
    int self_state() const { return self_state_; }
    const std::string& self_message() const { return self_message_; }
    // The latest verdict that offered a newer launcher; a later verdict of
    // another state leaves it. Null while none did (one more UPDATE ALL row
    // when set).
    const std::shared_ptr<upgrades::update::Verdict>& launcher_update() const { return launcher_update_; }
    // The size of the launcher package the known update offers for this
    // computer; 0 when none is offered.
    std::uint64_t launcher_package_size() const;

    // CHECK FOR UPDATES is under way: its summary is still due.
    bool updates_asked() const { return updates_asked_; }
    void set_updates_asked(bool asked) { updates_asked_ = asked; }

    // ---- the catalog fetch ----

    // A fetch thread was started and not yet joined.
    bool catalog_fetch_running() const { return catalog_fetch_running_; }
    // Starts a fetch of the store's catalog on its own thread, once the gate
    // opens, unless one runs, the store has no write folder or this run
    // fetches none; logs the reason. Arms the next periodic fetch.
    void start_catalog_fetch(const char* reason, const CatalogStore& store, bool check_run);
    // Joins a finished fetch; a newer catalog it brought then waits.
    void take_catalog_fetch();
    // When the periodic fetch is due, in SDL_GetTicks milliseconds; 0 never.
    std::uint64_t next_catalog_fetch() const { return next_catalog_fetch_; }
    void set_next_catalog_fetch(std::uint64_t ticks) { next_catalog_fetch_ = ticks; }
    // A newer cached catalog waits to be put in use.
    bool catalog_waits() const { return catalog_waits_; }
    // The newer catalog was put in use: nothing waits, no reason holds.
    void catalog_taken();
    // Keeps why the newer catalog waits; true when the reason is new, so
    // that each is logged once while it lasts.
    bool catalog_wait_reason_changed(const std::string& reason);
    const std::string& catalog_wait_reason() const { return catalog_wait_reason_; }
    // The fetch's thread, for the end of a run to join.
    std::thread* catalog_fetch_thread() { return &catalog_fetch_thread_; }

    // ---- the games' status asks ----

    // The start-up batch: every refresh starts its game's status thread.
    bool asks_in_parallel() const { return asks_in_parallel_; }
    void set_asks_in_parallel(bool parallel) { asks_in_parallel_ = parallel; }
    // Starts the game's status thread of the start-up batch, which fills
    // its answer with `ask`; a thread the game had is joined first.
    void start_status_thread(std::size_t game, std::function<void(StatusAnswer&)> ask);
    // The game's status thread is started and not yet joined.
    bool status_thread_joinable(std::size_t game) const { return status_threads_[game].joinable(); }
    // Joins the game's status thread and gives its answer; none without
    // a thread.
    std::optional<StatusAnswer> take_status_thread(std::size_t game);
    // The start-up batch's threads, for the end of a run to join.
    std::span<std::thread> status_threads() { return status_threads_; }

    // The game's pending ask on a detached thread; null when none.
    const LaterAsk* later_ask(std::size_t game) const { return asks_[game].later_ask.get(); }
    // A later ask of the game has not finished; false for an index out of
    // the table.
    bool later_ask_pending(int game) const;
    // Some later ask has not finished.
    bool later_asks_pending() const;
    // Keeps a press to go on with (not 0) and the offer of the game's setup
    // (when true) for the game's later ask.
    void keep_press(std::size_t game, int press, bool offer);
    int pending_press(std::size_t game) const { return asks_[game].pending_press; }
    bool offer_setup(std::size_t game) const { return asks_[game].offer_setup; }
    // Asks the game's program on a detached thread that holds its own
    // reference to the record: `ask` fills it, and `done` is set after.
    void start_later_ask(std::size_t game, const std::string& program, std::function<void(LaterAsk&)> ask);
    // The game's finished later ask, with its press and offer, which are
    // then cleared; none while it runs or without one.
    std::optional<TakenAsk> take_later_ask(std::size_t game);
    // How long the end of a run gives unfinished later asks: this many
    // looks, this far apart.
    int later_ask_looks() const { return later_ask_looks_; }
    std::uint32_t later_ask_look_ms() const { return later_ask_look_ms_; }

    // The game's status holds an answer.
    bool status_answered(std::size_t game) const { return asks_[game].status_answered; }
    void set_status_answered(std::size_t game, bool answered) { asks_[game].status_answered = answered; }

    // ---- the offline rule and the download folder, which the launcher's
    // check steps (check_steps.h) keep and the screens read ----

    // No checked game's release list could be asked.
    bool offline = false;
    // The notice shown while offline with no game's program known.
    std::string no_internet_notice;
    // Why nothing can be downloaded this run, in the player's words, when
    // this user's private temporary folder is refused; empty when it is not.
    std::string download_block;

private:
    // One game's asks: the start-up thread's answer (written by that thread
    // only, read after joining it), the pending later ask with the press and
    // offer it carries, and whether the game's status holds an answer.
    struct StatusAsk {
        StatusAnswer thread_answer;
        std::shared_ptr<LaterAsk> later_ask;
        int pending_press = 0;
        bool offer_setup = false;
        bool status_answered = false;
    };

    FirstFrameGate first_frame_gate_;

    std::unique_ptr<GamesCheck> games_check_;
    bool games_check_taken_ = false;
    std::unique_ptr<SelfCheck> self_check_;
    int self_state_ = 2;
    std::string self_message_;
    std::shared_ptr<upgrades::update::Verdict> launcher_update_;
    bool updates_asked_ = false;

    bool catalog_fetch_running_ = false;
    // Written by the fetch thread: its result, then, as its last step, done.
    std::atomic<bool> catalog_fetch_done_{false};
    std::atomic<bool> catalog_fetch_newer_{false};
    bool catalog_waits_ = false;
    std::uint64_t next_catalog_fetch_ = 0;
    std::string catalog_wait_reason_;
    std::thread catalog_fetch_thread_;

    bool asks_in_parallel_ = false;
    std::array<StatusAsk, max_games> asks_{};
    // The threads apart from the records: the end of a run joins them
    // together, after the window is gone.
    std::array<std::thread, max_games> status_threads_{};
    int later_ask_looks_ = 100;
    std::uint32_t later_ask_look_ms_ = 10;
};

} // namespace sdlfe

#endif
