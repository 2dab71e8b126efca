#ifndef SCREENS_CHECKS_FIRST_FRAME_GATE_H
#define SCREENS_CHECKS_FIRST_FRAME_GATE_H

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace sdlfe {

// Holds the start's background network work (its child programs) back
// until the window's first frame is on screen: started beside the window's
// making, they slow it down, and nothing of theirs can be shown before that
// frame. A gate is open unless closed; waiting is bounded, so a run that
// never shows a frame still goes on.
class FirstFrameGate {
public:
    // How long a waiting thread holds back at most.
    static constexpr std::chrono::milliseconds most_wait{2000};

    // A window run closes it before its set-up starts the work.
    void close();
    // The first frame was shown, or the run ends without one. Any thread.
    void open();
    // Returns once the gate is open or `bound` has passed. Any thread.
    void wait(std::chrono::milliseconds bound = most_wait) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable opened_;
    bool closed_ = false;
};

} // namespace sdlfe

#endif
