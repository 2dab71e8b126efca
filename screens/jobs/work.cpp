/*
 * Runs one launcher job on its own thread and hands its progress and result to the main thread.
 * start keeps the title and spawns run. run calls the job with a Report bound to progress, turns
 * any escaping exception into a failed result, then stores the result under the mutex and sets
 * done. meter gives callbacks that feed bytes and meter_mode as atomics. delete_work sets cancel,
 * joins the thread and frees the record.
 */
#include "screens/jobs/work.h"

#include "orvex/text/saturating.h"

#include <cstdio>
#include <exception>
#include <system_error>
#include <utility>

namespace sdlfe {

namespace {

own::Result failed_by_exception(const char* what)
{
    std::printf("kv3: launcher: work: the job ended with an exception: %s\n", what);
    own::Result result;
    result.message = "It stopped on an unexpected error.";
    result.detail = what;
    return result;
}

} // namespace

void Work::start(const std::string& job_title, Job job)
{
    title = job_title;
    std::printf("kv3: launcher: work: %s\n", title.c_str());
    try {
        // The job is moved into the thread. If the thread cannot be made, the handler fills result
        // and sets done, so the main thread sees a job that has ended.
        thread = std::thread(&Work::run, this, std::move(job));
    } catch (const std::system_error& error) {
        std::printf("kv3: launcher: work: no thread for the job: %s\n", error.what());
        own::Result failed;
        failed.message = "It could not start; try again.";
        failed.detail = error.what();
        std::lock_guard<std::mutex> hold(mutex);
        result = std::move(failed);
        done.exchange(true);
    }
}

void Work::run(Job job)
{
    const Report report = [this](const own::Progress& progress_now) { return progress(progress_now); };
    own::Result returned;
    try {
        returned = job(report);
    } catch (const std::exception& error) {
        returned = failed_by_exception(error.what());
    } catch (...) {
        returned = failed_by_exception("unknown");
    }
    std::lock_guard<std::mutex> hold(mutex);
    result = std::move(returned);
    // done is set under the lock and after the result is stored, so a reader that sees it true
    // finds the whole result.
    done.exchange(true);
}

bool Work::progress(const own::Progress& report)
{
    std::lock_guard<std::mutex> hold(mutex);
    if (report.stage != last_progress.stage) {
        std::printf("kv3: launcher: work stage: %s\n", report.stage.c_str());
        last_progress.stage = report.stage;
    }
    last_progress.fraction = orvex::fraction_0_to_1(report.fraction);
    last_progress.detail = report.detail;
    // The answer tells the job whether to go on: false once cancel is set, by delete_work or
    // elsewhere.
    return !cancel.load();
}

games::Meter Work::meter()
{
    games::Meter hooks;
    hooks.sized = [this](std::uint64_t received) {
        // Each hook writes only atomics, so it may run on the job thread without taking the mutex.
        bytes.exchange(received);
        meter_mode.exchange(1);
    };
    hooks.unsized = [this] { meter_mode.exchange(2); };
    hooks.setup = [this] { meter_mode.exchange(3); };
    return hooks;
}

Work* new_work() { return new Work(); }

void delete_work(Work* work)
{
    if (work == nullptr) {
        return;
    }
    // cancel is set before the join so a job that reads its reports' answers stops, and the join
    // can end.
    work->cancel = true;
    if (work->thread.joinable()) {
        work->thread.join();
    }
    delete work;
}

} // namespace sdlfe
