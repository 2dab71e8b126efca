// The seam through which tests set the background checks' state that only
// their threads and the run's own steps write otherwise.
#ifndef TESTS_SCREENS_CHECKS_CHECKS_TEST_SEAM_H
#define TESTS_SCREENS_CHECKS_CHECKS_TEST_SEAM_H

#include "screens/checks/background_checks.h"

namespace sdlfe {

// As a nested struct of BackgroundChecks, the seam reaches its private members. Each accessor
// returns a reference, so a test can both read and assign the field in place.
struct BackgroundChecks::TestSeam {
    static std::unique_ptr<GamesCheck>& games_check(BackgroundChecks& checks) { return checks.games_check_; }
    static std::unique_ptr<SelfCheck>& self_check(BackgroundChecks& checks) { return checks.self_check_; }
    static std::thread& catalog_fetch_thread(BackgroundChecks& checks) { return checks.catalog_fetch_thread_; }
    static bool& catalog_fetch_running(BackgroundChecks& checks) { return checks.catalog_fetch_running_; }
    // These two are atomics because the fetch thread writes them. Tests use load() and assignment
    // on them.
    static std::atomic<bool>& catalog_fetch_done(BackgroundChecks& checks) { return checks.catalog_fetch_done_; }
    static std::atomic<bool>& catalog_fetch_newer(BackgroundChecks& checks) { return checks.catalog_fetch_newer_; }
    static int& self_state(BackgroundChecks& checks) { return checks.self_state_; }
    static std::shared_ptr<upgrades::update::Verdict>& launcher_update(BackgroundChecks& checks)
    {
        return checks.launcher_update_;
    }
    static int& later_ask_looks(BackgroundChecks& checks) { return checks.later_ask_looks_; }
    static std::uint32_t& later_ask_look_ms(BackgroundChecks& checks) { return checks.later_ask_look_ms_; }
    // The caller picks the game by index into the per-game asks, and no range check happens here.
    static std::shared_ptr<LaterAsk>& later_ask(BackgroundChecks& checks, std::size_t game)
    {
        return checks.asks_[game].later_ask;
    }
    // This is the game's status thread handle, so a test can join it or check whether it is
    // joinable.
    static std::thread& status_thread(BackgroundChecks& checks, std::size_t game)
    {
        return checks.status_threads_[game];
    }
    // This is read-only: the answer the game's status thread left for the run to take.
    static const StatusAnswer& thread_answer(const BackgroundChecks& checks, std::size_t game)
    {
        return checks.asks_[game].thread_answer;
    }
};

} // namespace sdlfe

#endif
