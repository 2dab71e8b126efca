// Log lines written on other threads, kept for the game's thread: every hook
// of the game, its log hook too, runs on the thread that runs its events.
#ifndef ORVEX_MENU_LINE_QUEUE_H
#define ORVEX_MENU_LINE_QUEUE_H

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace orvex::sdl {

class LineQueue {
public:
    // The most lines kept waiting; further ones are only counted.
    static constexpr std::size_t kMostLines = 256;

    // From any thread. Once the queue is closed, the line goes to standard
    // output as "orvex: <line>" instead, nobody being left to take it.
    void add(const std::string& line);

    // The lines waiting, oldest first, then "settings: N more lines left
    // out" when some were only counted; the queue is empty after.
    std::vector<std::string> take();

    // Nobody takes lines any more.
    void close();

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
    std::size_t left_out_ = 0;
    bool closed_ = false;
};

} // namespace orvex::sdl

#endif
