// The job record's life: a new job in place of the last one, its collection
// once it is done, and the end of a run's job.
#include "screens/jobs/jobs.h"

#include <mutex>
#include <string>
#include <utility>

namespace sdlfe {

Jobs::Jobs(const LauncherOptions& options)
    : options_(options)
{
}

Jobs::~Jobs() { end_job(); }

Work& Jobs::new_job(int kind)
{
    // The record being replaced is freed before the new one is made, so a Work reference from an
    // earlier new_job must not be used after this call.
    delete_work(work_);
    work_ = new_work();
    work_->kind = kind;
    return *work_;
}

Jobs::Finished Jobs::take_finished()
{
    Finished finished;
    {
        // The result is copied under the record's mutex, since the job's thread may still write
        // it; the join comes after, with the lock released.
        std::lock_guard<std::mutex> hold(work_->mutex);
        finished.result = work_->result;
    }
    if (work_->thread.joinable()) {
        work_->thread.join();
    }
    finished.kind = work_->kind;
    // Meter parts are finished only when the job went well; a failed or canceled job leaves them
    // as they stand.
    if (meter_ && finished.result.ok) {
        if (!work_->part.empty()) {
            meter_->finish(work_->part);
        }
        if (!work_->setup_part.empty()) {
            meter_->finish(work_->setup_part);
        }
    }
    delete_work(work_);
    work_ = nullptr;
    // served_pending_ is cleared once read, so a later collection reports served only if a new
    // served job sets it again.
    finished.served = served_pending_;
    finished.served_game = served_game_;
    served_pending_ = false;
    return finished;
}

void Jobs::end_job()
{
    delete_work(work_);
    work_ = nullptr;
}

std::string Jobs::work_progress_text() const
{
    const std::string getting = "Getting its game files";
    if (work_ == nullptr) {
        return getting;
    }
    std::string stage;
    double fraction = 0;
    {
        std::lock_guard<std::mutex> hold(work_->mutex);
        stage = work_->last_progress.stage;
        fraction = work_->last_progress.fraction;
    }
    std::string text = stage.empty() ? getting : stage;
    if (fraction > 0) {
        // Rounds half up: a fraction of 0.456 gives 45.6 + 0.5, shown as 46%; a fraction of 0
        // shows no percent.
        text += " \u00b7 " + std::to_string(static_cast<long long>(fraction * 100 + 0.5)) + "%";
    }
    return text;
}

} // namespace sdlfe
