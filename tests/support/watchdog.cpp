/*
 * Runs a timer thread that calls a release function once the limit passes, unless the destructor
 * signals it first. It also lets a reader blocked opening a FIFO go on.
 */
#include "tests/support/watchdog.h"

#include <fcntl.h>
#include <unistd.h>

namespace kv3test {

Watchdog::Watchdog(std::chrono::milliseconds limit, std::function<void()> release)
{
    thread_ = std::thread([this, limit, release = std::move(release)] {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate covers early wake-ups and a drop before the wait began; false means the
        // limit passed with done_ unset.
        if (!dropped_.wait_for(lock, limit, [this] { return done_; })) {
            fired_.store(true);
            lock.unlock();
            release();
        }
    });
}

Watchdog::~Watchdog()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    dropped_.notify_all();
    thread_.join();
}

void release_fifo(const std::filesystem::path& fifo)
{
    // Without a reader waiting this open fails (ENXIO), and nothing is to
    // be released.
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
    }
}

} // namespace kv3test
