/*
 * Runs a step and turns any exception it throws into false with a message. An exception with an
 * empty what() also gets "an unknown error".
 */
#include "orvex/setup/jobs/game_step.h"

#include <exception>

namespace orvex::sdl {

bool run_game_step(const std::function<void()>& step, std::string* what)
{
    std::string said;
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        said = e.what();
    } catch (...) {
    }
    if (said.empty()) {
        said = "an unknown error";
    }
    if (what != nullptr) {
        *what = said;
    }
    return false;
}

} // namespace orvex::sdl
