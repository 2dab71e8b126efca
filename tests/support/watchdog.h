// A watchdog for a test of something that must not wait on what it reads
// (a FIFO, a device): when the code under test waits after all, the
// watchdog lets it go, so that the test fails instead of hanging.
#ifndef TESTS_SUPPORT_WATCHDOG_H
#define TESTS_SUPPORT_WATCHDOG_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

namespace kv3test {

class Watchdog {
public:
    // Calls `release` on a thread of its own once `limit` has passed,
    // unless the watchdog is dropped first.
    Watchdog(std::chrono::milliseconds limit, std::function<void()> release);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // The limit passed and `release` ran.
    bool fired() const { return fired_.load(); }

private:
    std::mutex mutex_;
    std::condition_variable dropped_;
    bool done_ = false;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

// Lets a reader that waits to open the FIFO at `fifo` go on: a writer opens
// it and closes it again, and the reader reads its end.
void release_fifo(const std::filesystem::path& fifo);

} // namespace kv3test

#endif
