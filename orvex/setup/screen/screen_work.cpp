#include "orvex/setup/screen/screen.h"

#include <mutex>
#include <string>
#include <utility>

namespace orvex::sdl {

namespace {

// A game hook threw inside the job: the player sees the job's message, the
// log also says which job it was.
void log_thrown(const Screen& screen, const std::string& title, const std::string& thrown)
{
    if (!thrown.empty()) {
        screen.log("%s: %s", title, kGameStepFailed + thrown);
    }
}

} // namespace

void Screen::end_work()
{
    if (!work) {
        return;
    }
    work->cancel.exchange(true);
    if (work->thread.joinable()) {
        work->thread.join();
    }
    // Joined: nothing writes the Work any more.
    log_thrown(*this, work->title, work->thrown);
    work.reset();
}

void Screen::start_work(std::unique_ptr<Work> next, Job job)
{
    end_work();
    work = std::move(next);
    log("work: %s", work->title);
    work->start(std::move(job));
    state = State::work;
    lay_out();
    if (!nav_install.empty() && work->kind != JobKind::look) {
        const std::string steps = std::move(nav_install);
        nav_install.clear();
        follow_nav(steps);
    }
}

void Screen::take_work()
{
    if (!work || !work->done.load()) {
        return;
    }
    InstallResult taken;
    std::string thrown;
    {
        const std::lock_guard<std::mutex> lock(work->mutex);
        taken = work->result;
        thrown = work->thrown;
    }
    if (work->thread.joinable()) {
        work->thread.join();
    }
    const JobKind kind = work->kind;
    const std::uint64_t need_index = work->need_index;
    const std::string title = work->title;
    work.reset();
    log_thrown(*this, title, thrown);
    // The take-over asked of this job is answered with its result: pressed
    // as the job ended anyway, it must not reach the jobs that follow (a
    // finished install goes on to the needed games' downloads).
    const bool pick_other_asked = pick_other_request;
    pick_other_request = false;
    take_result(kind, taken, pick_other_asked, need_index);
}

} // namespace orvex::sdl
