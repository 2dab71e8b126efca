// A step that calls the game's own hooks (probe checks, copying, describing
// a copy, asking first, starting the launcher): an exception leaving a hook
// must not leave the thread that called it, or the game ends.
#ifndef ORVEX_SETUP_JOBS_GAME_STEP_H
#define ORVEX_SETUP_JOBS_GAME_STEP_H

#include <functional>
#include <string>

namespace orvex::sdl {

// The start of the words of a step whose game hook threw.
inline constexpr const char* kGameStepFailed = "The game's own step failed: ";

// Runs `step`. False when it threw: `what` then holds what the exception
// said, or "an unknown error" for one that is not a std::exception.
bool run_game_step(const std::function<void()>& step, std::string* what);

} // namespace orvex::sdl

#endif
