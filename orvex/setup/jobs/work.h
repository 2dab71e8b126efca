// The setup window's one background job at a time: a look, an install, a
// download, a copy from another game or another game's files. The job runs
// on a thread of its own and reports through a progress callback; the
// window polls `done` once a frame and then takes the result.
#ifndef ORVEX_SETUP_JOBS_WORK_H
#define ORVEX_SETUP_JOBS_WORK_H

#include "orvex/setup/jobs/game_step.h"
#include "orvex/setup/setup_records.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace orvex::sdl {

// What a job is; it decides how its result is taken.
enum class JobKind : std::int32_t {
    look = 0,
    install = 1,
    download = 2,
    shared_copy = 3,
    need_install = 4,
};

// "look", "install", "download", "shared_copy" or "need_install".
const char* job_kind_name(JobKind kind);

// A job: it calls the callback whenever it has news and stops early, with
// `stopped` set, once the callback answers false.
using Job = std::function<InstallResult(const ProgressCallback& progress)>;

// A job's fraction as the window keeps and shows it: a size that is
// unknown makes 0/0, and a job may report anything, so a fraction that is
// not finite gives 0 and others are held within -1000 to 1000.
double kept_fraction(double fraction);

// The start of the message of a job that got no thread to run on.
inline constexpr const char* kJobCouldNotStart = "This step could not start: ";

// One job and what it shares with the window. The window's thread owns the
// record; the job thread writes `progress`, `result` and `thrown` under
// `mutex` and then sets `done`.
struct Work {
    Work() = default;
    // Asks the job to stop and waits for its thread.
    ~Work();
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;

    // Starts the job on `thread`; a Work starts once. Whatever the job does,
    // `done` is set at its end: a job that throws (a game hook the job
    // called) ends not ok and not stopped, with kGameStepFailed and what it
    // said as its message, and what it said in `thrown`. When the system
    // gives no thread the job never runs: `done` is set at once, not ok and
    // not stopped, with kJobCouldNotStart and the system's words.
    void start(Job job);

    // The progress callback's body, on the job thread: keeps `progress`
    // (a fraction that is not finite as 0, others held within -1000 to
    // 1000) and answers false once `cancel` is set.
    bool report(const Progress& news);

    std::thread thread;
    // Guards progress, result and thrown.
    std::mutex mutex;
    Progress progress;
    InstallResult result;
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    // The heading while the job runs, and the line under it.
    std::string title;
    std::string subtitle;
    JobKind kind = JobKind::look;
    // For need_install: the needs row the job serves.
    std::uint64_t need_index = 0;
    // What a job that threw said, for the window's log; empty otherwise.
    std::string thrown;
};

} // namespace orvex::sdl

#endif
