#include "orvex/update/apply/worker_threads.h"

#include <algorithm>
#include <system_error>

namespace orvex {

namespace {

// Enough to hide the disk's waits without crowding a machine that runs the
// game as well.
constexpr unsigned kMostThreads = 4;

} // namespace

WorkerThreads::WorkerThreads(const std::function<void()>& body)
{
    const unsigned wanted = std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
    for (unsigned i = 0; i < wanted; ++i) {
        // The library's own failure to start a thread: go on with fewer.
        try {
            threads_.emplace_back(body);
        } catch (const std::system_error&) {
            break;
        }
    }
}

WorkerThreads::~WorkerThreads()
{
    join();
}

void WorkerThreads::join()
{
    for (std::thread& thread : threads_) {
        if (thread.joinable()) {
            thread.join();
        }
    }
    threads_.clear();
}

void run_on_workers(const std::function<void()>& body)
{
    WorkerThreads workers(body);
    if (workers.none()) {
        body();
    }
}

} // namespace orvex
