// A few threads that share one piece of work, for the copies and removals of
// whole game folders, which wait on the disk and the kernel more than on
// this process.
#ifndef ORVEX_UPDATE_APPLY_WORKER_THREADS_H
#define ORVEX_UPDATE_APPLY_WORKER_THREADS_H

#include <functional>
#include <thread>
#include <vector>

namespace orvex {

// Starts `body` on up to 4 threads (fewer on a machine with fewer cores,
// none when the system refuses them all); they are joined by join() or on
// destruction. The body takes its pieces of the work itself.
class WorkerThreads {
public:
    explicit WorkerThreads(const std::function<void()>& body);
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    bool none() const { return threads_.empty(); }
    void join();

private:
    std::vector<std::thread> threads_;
};

// Runs `body` on the worker threads and waits for them; on the caller's
// thread when no thread could start.
void run_on_workers(const std::function<void()>& body);

} // namespace orvex

#endif
