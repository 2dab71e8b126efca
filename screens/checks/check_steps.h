// What the launcher does with its background checks: starting them, taking
// their verdicts into the games, the offline rule and CHECK FOR UPDATES.
#ifndef SCREENS_CHECKS_CHECK_STEPS_H
#define SCREENS_CHECKS_CHECK_STEPS_H

#include <cstdint>

namespace sdlfe {

class Launcher;

// The launcher's side of the checks that BackgroundChecks runs on their
// threads; main thread only.
class CheckSteps {
public:
    explicit CheckSteps(Launcher& launcher) : launcher(launcher) {}
    CheckSteps(const CheckSteps&) = delete;
    CheckSteps& operator=(const CheckSteps&) = delete;

    void start_games_check();
    void start_self_check();
    void take_games_check();
    void check_for_updates();
    // After CHECK FOR UPDATES, once every check is back: the summary line.
    void updates_summary();
    // Keeps checks.no_internet_notice true to the offline state.
    void no_internet_text();
    // Once a run, at start: when the private temporary folder that every
    // download and ask goes through is refused, sets checks.download_block
    // and says so in the status line and the log.
    void check_download_folder();
    // Judges the game's kept release check again by its installed version
    // (installed or updated since); a check that could not run stays.
    void judge_check_again(int game);

private:
    Launcher& launcher;
};

} // namespace sdlfe

#endif
