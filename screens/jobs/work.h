#ifndef SCREENS_JOBS_WORK_H
#define SCREENS_JOBS_WORK_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "games/meter.h"

namespace sdlfe::own {

// What a background job reports.
struct Progress {
    std::string stage;     // what is being done, in the player's words
    double fraction = 0;   // 0 to 1 over the whole job; 0 means unknown
    std::string detail;    // a second line, often empty
};

// What a background job returns.
struct Result {
    bool ok = false;
    bool canceled = false;
    std::string message;
    std::string detail;
    std::vector<std::string> words;
    std::string place;
};

} // namespace sdlfe::own

namespace sdlfe {

// The one background job of the launcher. The job thread writes its progress
// and result under `mutex`; the main thread reads them under it, and reads
// `done`, `bytes` and `meter_mode` as atomics. `done` is set only after the
// whole result is in place.
struct Work {
    // The callback a job reports through; false asks it to stop.
    using Report = std::function<bool(const own::Progress&)>;
    // A job: runs on the job thread and returns its result.
    using Job = std::function<own::Result(const Report&)>;

    std::thread thread;
    std::mutex mutex;
    own::Progress last_progress;
    own::Result result;
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    // Upper case, as the work screen shows it.
    std::string title;
    std::string part;
    std::string setup_part;
    std::atomic<std::uint64_t> bytes{0};
    // 0 not fed, 1 sized (bytes), 2 unsized (stage only), 3 setup share.
    std::atomic<int> meter_mode{0};
    int kind = 0;

    // Keeps the title, logs it and runs the job on the record's thread.
    // Called once per record. A thread that cannot be made ends the job at
    // once with a failed result.
    void start(const std::string& job_title, Job job);
    // The thread's body: the job's result goes into `result`, then `done` is
    // set. An exception that escapes the job becomes a failed result.
    void run(Job job);
    // The job's report: logs a new stage, keeps the report (its fraction
    // held to 0..1), and answers false once the job is canceled.
    bool progress(const own::Progress& report);
    // The hooks for the game-management code, bound to this record.
    games::Meter meter();
};

Work* new_work();
// Cancels the job, waits for its thread and frees the record; null is fine.
void delete_work(Work* work);

} // namespace sdlfe

#endif
