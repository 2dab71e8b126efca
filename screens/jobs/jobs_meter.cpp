// The job meter: its plan, the parts a run leaves out, and once a pass the
// running job's last report into it, its line into the run log at a bounded
// rate, and its end once the job and every job queued after it are over.
#include "screens/jobs/jobs.h"

#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "startup/settings.h"
#include "upgrades/run_games.h"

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

// The index names a game of this run's games table.
bool in_run(int game)
{
    return game >= 0 && static_cast<std::size_t>(game) < upgrades::update::most_run_games &&
           static_cast<std::size_t>(game) < upgrades::update::game_count();
}

} // namespace

void Jobs::start_job_meter(const std::string& label, std::vector<JobMeter::Item> items)
{
    std::string list;
    for (const JobMeter::Item& item : items) {
        if (!list.empty()) {
            list += ", ";
        }
        list += item.name;
        if (item.size > 0) {
            list += " " + megabytes_text(item.size);
        }
    }
    meter_ = std::make_unique<JobMeter>(label, std::move(items));
    meter_line_logged_.clear();
    meter_logged_at_ = 0;
    std::printf("kv3: launcher: job: %s: %s (%s in all)\n", label.c_str(), list.c_str(),
                megabytes_text(meter_->total_bytes()).c_str());
}

void Jobs::leave_out_originals(int game, const std::string& reason)
{
    if (!meter_ || !in_run(game)) {
        return;
    }
    const std::string key = upgrades::update::catalog_game(upgrades::update::to_game(game)).key;
    if (!meter_->counted("original:" + key)) {
        return;
    }
    meter_->leave_out("original:" + key, reason);
    meter_->leave_out("setup:" + key, reason);
    std::printf("kv3: launcher: job: original:%s left out: %s (%s in all)\n", key.c_str(), reason.c_str(),
                megabytes_text(meter_->total_bytes()).c_str());
}

bool Jobs::tick_at(std::uint64_t ticks, bool more_follow)
{
    if (!meter_) {
        return false;
    }
    const double now = static_cast<double>(ticks) / 1000.0;
    if (work_ != nullptr) {
        return feed_meter(now);
    }
    if (!more_follow) {
        end_meter(now);
    }
    return false;
}

bool Jobs::feed_meter(double now)
{
    own::Progress last;
    {
        std::lock_guard<std::mutex> hold(work_->mutex);
        last = work_->last_progress;
    }
    const int mode = work_->meter_mode.load();
    const std::uint64_t bytes = work_->bytes.load();
    switch (mode) {
    case 1:
        meter_->bytes(work_->part, bytes, now);
        break;
    case 2:
        meter_->stage(work_->part, last.stage, 0, now);
        break;
    case 3:
        // A game's setup reports 0.6 to 1.0 of its whole job: that span
        // fills the setup part.
        meter_->stage(work_->setup_part, last.stage, (last.fraction - 0.6) / 0.4, now);
        break;
    default:
        break;
    }
    const JobMeter::Status status = meter_->status(now);
    const double every = own::setting(own::SettingId::log_progress_seconds);
    if (status.line != meter_line_logged_ || now >= meter_logged_at_ + every) {
        std::printf("kv3: launcher: job: %s | %s (%.3f)\n", meter_->label.c_str(), status.line.c_str(),
                    status.fraction);
        std::fflush(stdout);
        meter_line_logged_ = status.line;
        meter_logged_at_ = now;
    }
    const std::optional<std::string>& cancel_at = options_.script.cancel_at;
    if (cancel_at && mode == 1 && bytes > 0 && work_->part == *cancel_at && !cancel_at_pressed_) {
        cancel_at_pressed_ = true;
        std::printf("kv3: launcher: CANCEL pressed during %s\n", cancel_at->c_str());
        std::fflush(stdout);
        return true;
    }
    return false;
}

void Jobs::end_meter(double now)
{
    const JobMeter::Status status = meter_->status(now);
    const std::string done = without_unit(megabytes_text(meter_->done_bytes()));
    const std::string total = megabytes_text(meter_->total_bytes());
    std::printf("kv3: launcher: job: ended at %s of %s: %s | %s (%.3f)\n", done.c_str(), total.c_str(),
                meter_->label.c_str(), status.line.c_str(), status.fraction);
    std::fflush(stdout);
    meter_.reset();
}

} // namespace sdlfe
