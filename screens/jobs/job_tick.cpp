// Once a pass: the running job's last report goes into the job meter, the
// meter's line into the run log at a bounded rate, and the meter ends once
// the job and every job queued after it are over.
#include "screens/launcher.h"

#include <SDL3/SDL_timer.h>

#include <cstdio>
#include <string>

#include "startup/settings.h"

namespace sdlfe {

namespace {

// "12 MB" -> "12": the closing line names the unit once, after the total.
std::string without_unit(std::string text)
{
    const std::string unit = " MB";
    if (text.size() >= unit.size() && text.compare(text.size() - unit.size(), unit.size(), unit) == 0) {
        text.resize(text.size() - unit.size());
    }
    return text;
}

} // namespace

void Launcher::job_tick() { job_tick_at(SDL_GetTicks()); }

void Launcher::job_tick_at(std::uint64_t ticks)
{
    if (!meter) {
        return;
    }
    const double now = static_cast<double>(ticks) / 1000.0;
    if (work != nullptr) {
        own::Progress last;
        {
            std::lock_guard<std::mutex> hold(work->mutex);
            last = work->last_progress;
        }
        const int mode = work->meter_mode.load();
        const std::uint64_t bytes = work->bytes.load();
        switch (mode) {
        case 1:
            meter->bytes(work->part, bytes, now);
            break;
        case 2:
            meter->stage(work->part, last.stage, 0, now);
            break;
        case 3:
            // A game's setup reports 0.6 to 1.0 of its whole job: that span
            // fills the setup part.
            meter->stage(work->setup_part, last.stage, (last.fraction - 0.6) / 0.4, now);
            break;
        default:
            break;
        }
        const JobMeter::Status status = meter->status(now);
        const double every = own::setting(own::SettingId::log_progress_seconds);
        if (status.line != meter_line_logged || now >= meter_logged_at + every) {
            std::printf("kv3: launcher: job: %s | %s (%.3f)\n", meter->label.c_str(), status.line.c_str(),
                        status.fraction);
            std::fflush(stdout);
            meter_line_logged = status.line;
            meter_logged_at = now;
        }
        const std::optional<std::string>& cancel_at = options.script.cancel_at;
        if (cancel_at && mode == 1 && bytes > 0 && work->part == *cancel_at && !cancel_at_pressed) {
            cancel_at_pressed = true;
            std::printf("kv3: launcher: CANCEL pressed during %s\n", cancel_at->c_str());
            std::fflush(stdout);
            actions.activate(id_cancel);
        }
        return;
    }
    if (!install_queue.empty() || update_all_state == 2) {
        // More jobs of the same run follow: the bar and its speed go on.
        return;
    }
    const JobMeter::Status status = meter->status(now);
    const std::string done = without_unit(megabytes_text(meter->done_bytes()));
    const std::string total = megabytes_text(meter->total_bytes());
    std::printf("kv3: launcher: job: ended at %s of %s: %s | %s (%.3f)\n", done.c_str(), total.c_str(),
                meter->label.c_str(), status.line.c_str(), status.fraction);
    std::fflush(stdout);
    meter.reset();
}

} // namespace sdlfe
