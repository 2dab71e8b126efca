// A virtual X server of the benchmark's own, for the runs that measure the
// launcher where a player's X server would be.
#ifndef BENCH_SUPPORT_XVFB_H
#define BENCH_SUPPORT_XVFB_H

#include <string>

#include <sys/types.h>

namespace bench {

class Xvfb {
public:
    // Starts Xvfb (1920 x 1080, 24 bits) on a display it finds free, and
    // points SDL_VIDEO_DRIVER (x11) and DISPLAY of this process at it, so that
    // child_environment hands them on. Ends the benchmark with a message
    // when it does not start.
    Xvfb();
    // Ends the server.
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace bench

#endif
