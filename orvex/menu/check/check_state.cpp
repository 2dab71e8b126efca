/*
 * Destroying the state cancels its worker and joins it, so the state outlives its thread.
 */
#include "orvex/menu/check/check_state.h"

namespace orvex::sdl {

CheckState::~CheckState()
{
    cancel.store(true);
    if (thread.joinable()) {
        thread.join();
    }
}

} // namespace orvex::sdl
