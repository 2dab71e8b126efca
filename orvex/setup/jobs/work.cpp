/*
 * Runs one setup job on its own thread and shares its state with the window. start wraps the job
 * in run_game_step, so a hook that throws becomes a result, and gives the job report as its
 * progress callback. Under the mutex it then copies the outcome before it sets done. report stores
 * the clamped progress and relays cancel. The destructor sets cancel and joins, so the thread does
 * not outlive the record.
 */
#include "orvex/setup/jobs/work.h"

#include "orvex/sdl/thread_start.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvex::sdl {

double kept_fraction(double fraction)
{
    // NaN or an infinity, such as 0/0 from an unknown size, gives 0 here, because std::clamp
    // cannot order NaN.
    if (!std::isfinite(fraction)) {
        return 0;
    }
    return std::clamp(fraction, -1000.0, 1000.0);
}

const char* job_kind_name(JobKind kind)
{
    switch (kind) {
    case JobKind::look:
        return "look";
    case JobKind::install:
        return "install";
    case JobKind::download:
        return "download";
    case JobKind::shared_copy:
        return "shared_copy";
    case JobKind::need_install:
        return "need_install";
    }
    // This is reached only for a value outside the listed enumerators, such as an integer that was
    // cast to JobKind.
    return "unknown";
}

Work::~Work()
{
    cancel.exchange(true);
    if (thread.joinable()) {
        thread.join();
    }
}

void Work::start(Job job)
{
    std::string why;
    // The lambda captures this, so the Work must stay alive until the thread is joined, which the
    // destructor's join ensures.
    const bool started = start_thread(thread, [this, job = std::move(job)] {
        InstallResult outcome;
        std::string what;
        // The jobs call the game's own hooks (probe checks, copying, the
        // game folder, playing in place, a need's install).
        const bool returned = run_game_step(
            [&] { outcome = job([this](const Progress& news) { return report(news); }); }, &what);
        const std::lock_guard<std::mutex> lock(mutex);
        if (!returned) {
            result = InstallResult{false, false, kGameStepFailed + what, {}, {}};
            thrown = what;
        } else {
            result.ok = outcome.ok;
            result.stopped = outcome.stopped;
            result.message = std::move(outcome.message);
            result.folder = std::move(outcome.folder);
            result.detail = std::move(outcome.detail);
        }
        // done is set last, while the lock is still held, so a window that sees done reads a
        // finished result.
        done.exchange(true);
    }, &why);
    if (!started) {
        // Taken like any failed job: the player reads why, and can try again.
        const std::lock_guard<std::mutex> lock(mutex);
        result = InstallResult{false, false, kJobCouldNotStart + why, {}, {}};
        done.exchange(true);
    }
}

bool Work::report(const Progress& news)
{
    const std::lock_guard<std::mutex> lock(mutex);
    progress = news;
    progress.fraction = kept_fraction(news.fraction);
    // cancel is read on every report, so a stop takes effect at the job's next report.
    return !cancel.load();
}

} // namespace orvex::sdl
