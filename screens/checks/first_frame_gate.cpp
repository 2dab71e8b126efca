/*
 * Holds threads back on a mutex-guarded flag: close raises it, open lowers it and wakes all
 * waiters, and wait returns once it is lowered or the bound passes.
 */
#include "screens/checks/first_frame_gate.h"

namespace sdlfe {

void FirstFrameGate::close()
{
    const std::lock_guard<std::mutex> hold(mutex_);
    closed_ = true;
}

void FirstFrameGate::open()
{
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        if (!closed_) {
            return;
        }
        closed_ = false;
    }
    opened_.notify_all();
}

void FirstFrameGate::wait(std::chrono::milliseconds bound) const
{
    std::unique_lock<std::mutex> hold(mutex_);
    // With the predicate, a gate opened before this wait returns at once.
    opened_.wait_for(hold, bound, [this] { return !closed_; });
}

} // namespace sdlfe
