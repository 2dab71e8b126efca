// The counts of installs and updates still to send, and the threads that
// send them.
#ifndef SCREENS_GAMES_COUNTS_H
#define SCREENS_GAMES_COUNTS_H

#include "screens/checks/first_frame_gate.h"

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sdlfe {

// A count waiting to be sent.
struct PendingCount {
    std::string kind;
    std::string from;
    std::string to;
    std::string src;
    std::string via;
};

class PendingCounts {
public:
    // Each sending thread waits at `gate` before it sends; `check_run` says
    // that no player is at this run, when no count goes out unless
    // KV3_COUNTS_TO names where. Both must outlive the counts.
    PendingCounts(const FirstFrameGate& gate, const bool& check_run) : gate_(gate), check_run_(check_run) {}
    PendingCounts(const PendingCounts&) = delete;
    PendingCounts& operator=(const PendingCounts&) = delete;

    // Keeps a count of the launcher's own until send_counts.
    void add(PendingCount count) { pending_counts_.push_back(std::move(count)); }
    const std::vector<PendingCount>& pending_counts() const { return pending_counts_; }
    // Sends the pending counts, unless none is pending or, without `force`,
    // the catalog in use names no counting address yet.
    void send_counts(bool force);
    // Decides on one count and starts its thread; a count not sent is
    // logged with why and forgotten.
    void count_update(const std::string& kind, const std::string& game, const std::string& from,
                      const std::string& to, const std::string& src, const std::string& via);
    // Counts still being sent.
    int counts_sending() const { return counts_sending_.load(); }
    // The sending threads; the end of the run joins them.
    std::vector<std::thread>& count_threads() { return count_threads_; }

private:
    const FirstFrameGate& gate_;
    const bool& check_run_;
    std::vector<std::thread> count_threads_;
    std::atomic<int> counts_sending_{0};
    std::vector<PendingCount> pending_counts_;
};

} // namespace sdlfe

#endif
