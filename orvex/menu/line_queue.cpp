/*
 * Hands log lines from any thread to the game's thread under one mutex: add queues a line, take
 * drains the queue, and close sends any later line straight to standard output. At most kMostLines
 * wait; further lines are only counted and reported once, on the next take.
 */
#include "orvex/menu/line_queue.h"

#include <cstdio>
#include <utility>

namespace orvex::sdl {

void LineQueue::add(const std::string& line)
{
    const std::lock_guard<std::mutex> hold(mutex_);
    if (closed_) {
        std::printf("orvex: %s\n", line.c_str());
        std::fflush(stdout);
    } else if (lines_.size() < kMostLines) {
        lines_.push_back(line);
    } else {
        ++left_out_;
    }
}

std::vector<std::string> LineQueue::take()
{
    const std::lock_guard<std::mutex> hold(mutex_);
    std::vector<std::string> taken = std::exchange(lines_, {});
    if (left_out_ != 0) {
        taken.push_back("settings: " + std::to_string(std::exchange(left_out_, 0)) + " more lines left out");
    }
    return taken;
}

void LineQueue::close()
{
    const std::lock_guard<std::mutex> hold(mutex_);
    closed_ = true;
}

} // namespace orvex::sdl
