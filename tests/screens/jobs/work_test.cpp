/*
 * Tests the Work record that runs one job on its own thread. A test makes it with new_work, calls
 * start with a title and a job, spins on the atomic done flag, then reads result, last_progress
 * and the meter fields before passing it to delete_work. The job talks back through a Report
 * callable whose bool answer turns false once cancel is set, and stage changes are printed to
 * stdout, which the tests capture. Other cases cover fraction clamping, how thrown exceptions end
 * up in the result, the wait inside delete_work, and the atomic meter counters read by the main
 * thread while the job writes them.
 */
#include "screens/jobs/work.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <latch>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using sdlfe::Work;
using sdlfe::own::Progress;
using sdlfe::own::Result;
using Strings = std::vector<std::string>;

// Spins with yield until the job thread sets done, with no timeout, so a job that never finishes
// hangs the test rather than failing it.
void wait_done(const Work& work)
{
    while (!work.done.load()) {
        std::this_thread::yield();
    }
}

// Starts the job on a new record, waits until it is done and hands back the
// record (still to be deleted) with what the run printed.
struct Ran {
    Work* work = nullptr;
    std::string log;
};

// Capture starts before start so the title line is caught, and it stops only after done so no line
// printed by the job thread is lost.
Ran run_job(Work::Job job, const std::string& title = "TITLE")
{
    Ran ran;
    ran.work = sdlfe::new_work();
    ::testing::internal::CaptureStdout();
    ran.work->start(title, std::move(job));
    wait_done(*ran.work);
    ran.log = ::testing::internal::GetCapturedStdout();
    return ran;
}

// Only a change of stage prints a line; a new fraction or detail under the same stage prints
// nothing, yet last_progress still keeps the whole last report.
TEST(Work, StageLinesFollowTheStageOnly)
{
    struct Case {
        const char* name;
        std::vector<Progress> reports;
        // The stage lines expected after the title line, in order.
        Strings logged_stages;
    };
    // For example, "A, B, A" logs three lines because each stage differs from the one before.
    // "fraction or detail alone" stays on the empty stage and logs none. "back to no stage" shows
    // that a return to the empty stage is itself logged.
    const std::vector<Case> cases = {
        {"one stage, rising fractions",
         {{"Downloading", 0.1, ""}, {"Downloading", 0.5, ""}, {"Downloading", 0.9, "12 MB"}},
         {"Downloading"}},
        {"A, B, A", {{"A", 0, ""}, {"B", 0, ""}, {"A", 0, ""}}, {"A", "B", "A"}},
        {"fraction or detail alone", {{"", 0.2, ""}, {"", 0.4, "d"}, {"", 0.4, "e"}}, {}},
        {"a stage that only grows", {{"Unpack", 0, ""}, {"Unpacking", 0, ""}}, {"Unpack", "Unpacking"}},
        {"back to no stage", {{"A", 0.5, ""}, {"", 0.5, ""}}, {"A", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The job captures c by reference, which holds because run_job waits for done before the
        // loop moves on.
        Ran ran = run_job([&](const Work::Report& report) {
            Result result;
            for (const Progress& progress : c.reports) {
                // Each answer is kept so the test can show that no report was refused when nothing
                // set cancel.
                result.words.push_back(report(progress) ? "go on" : "stop");
            }
            result.ok = true;
            return result;
        });
        std::string expected = "kv3: launcher: work: TITLE\n";
        for (const std::string& stage : c.logged_stages) {
            expected += "kv3: launcher: work stage: " + stage + "\n";
        }
        EXPECT_EQ(ran.log, expected);
        EXPECT_EQ(ran.work->title, "TITLE");
        EXPECT_EQ(ran.work->result.words, Strings(c.reports.size(), "go on"));
        // The last report is kept even when it printed nothing, as in "fraction or detail alone".
        EXPECT_EQ(ran.work->last_progress.stage, c.reports.back().stage);
        EXPECT_EQ(ran.work->last_progress.fraction, c.reports.back().fraction);
        EXPECT_EQ(ran.work->last_progress.detail, c.reports.back().detail);
        sdlfe::delete_work(ran.work);
    }
}

// Calls progress directly on a Work built on the stack, with no thread: NaN and anything below
// zero become 0, and anything above one becomes 1.
TEST(Work, FractionsAreHeldWithinZeroToOne)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // strtod overflows "1e999" to infinity, so that case takes the same path as inf, while 0.25
    // shows that an in-range value passes unchanged.
    const std::vector<std::pair<double, double>> cases = {
        {nan, 0}, {-1, 0}, {-inf, 0}, {5, 1}, {inf, 1}, {std::strtod("1e999", nullptr), 1}, {0.25, 0.25}, {1, 1}, {0, 0},
    };
    for (const auto& [fraction, held] : cases) {
        Work work;
        work.progress(Progress{"s", fraction, ""});
        EXPECT_EQ(work.last_progress.fraction, held) << fraction;
    }
}

TEST(Work, CancelIsSeenAtTheNextReportAndTheJobStillReturnsItsOwn)
{
    // Two latches form a handshake: the job reports once, then blocks until the main thread has
    // set cancel.
    std::latch reported(1);
    std::latch canceled(1);
    Work* work = sdlfe::new_work();
    ::testing::internal::CaptureStdout();
    work->start("CANCELING", [&](const Work::Report& report) {
        Result result;
        result.words.push_back(report(Progress{"A", 0.1, ""}) ? "go on" : "stop");
        reported.count_down();
        canceled.wait();
        result.words.push_back(report(Progress{"A", 0.2, ""}) ? "go on" : "stop");
        result.words.push_back(report(Progress{"A", 0.3, ""}) ? "go on" : "stop");
        result.ok = true;
        result.message = "finished its own way";
        return result;
    });
    reported.wait();
    // exchange returns the previous value, so false also proves nothing had set cancel before this
    // point.
    EXPECT_FALSE(work->cancel.exchange(true));
    canceled.count_down();
    wait_done(*work);
    ::testing::internal::GetCapturedStdout();
    {
        std::lock_guard<std::mutex> hold(work->mutex);
        // The first report came before cancel; both later reports see it and answer false, yet the
        // job keeps going and its own result is stored as returned.
        EXPECT_EQ(work->result.words, (Strings{"go on", "stop", "stop"}));
        EXPECT_TRUE(work->result.ok);
        EXPECT_EQ(work->result.message, "finished its own way");
    }
    sdlfe::delete_work(work);
}

TEST(Work, AJobThatNeverReportsRunsToItsEnd)
{
    std::latch go(1);
    Work* work = sdlfe::new_work();
    ::testing::internal::CaptureStdout();
    work->start("QUIET", [&](const Work::Report&) {
        go.wait();
        Result result;
        result.message = "ran to the end";
        return result;
    });
    // cancel is set while the job is still blocked; only Report reads it, and this job never calls
    // Report.
    work->cancel = true;
    // 50 ms would be enough for a job that cancel could stop to finish, so done still being false
    // shows it was not stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(work->done.load()) << "a cancel interrupts nothing";
    go.count_down();
    wait_done(*work);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(work->result.message, "ran to the end");
    sdlfe::delete_work(work);
}

TEST(Work, DeleteWaitsForTheRunningJob)
{
    std::latch started(1);
    std::latch go(1);
    // Each side takes the next number as it returns, so 1 for the job and 2 for the delete prove
    // their order.
    std::atomic<int> order{0};
    std::atomic<int> job_returned_as{0};
    std::atomic<int> delete_returned_as{0};
    std::atomic<bool> saw_cancel{false};
    Work* work = sdlfe::new_work();
    ::testing::internal::CaptureStdout();
    work->start("LONG", [&](const Work::Report& report) {
        started.count_down();
        go.wait();
        // By now delete_work has set cancel, so this report answers false.
        saw_cancel = !report(Progress{"still here", 0, ""});
        job_returned_as = ++order;
        return Result{};
    });
    started.wait();
    // delete_work runs on another thread because it blocks until the job returns.
    std::thread deleter([&] {
        sdlfe::delete_work(work);
        delete_returned_as = ++order;
    });
    // After 100 ms with the job held on go, the delete must still be waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(delete_returned_as.load(), 0) << "delete_work must wait for the job";
    go.count_down();
    deleter.join();
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(saw_cancel.load()) << "delete_work cancels first";
    EXPECT_EQ(job_returned_as.load(), 1);
    EXPECT_EQ(delete_returned_as.load(), 2);
}

TEST(Work, ARecordNeverStartedIsFreedWithoutAJoin)
{
    Work* work = sdlfe::new_work();
    // No thread was started, so delete_work has nothing to join; it also accepts nullptr.
    EXPECT_FALSE(work->thread.joinable());
    EXPECT_FALSE(work->done.load());
    EXPECT_FALSE(work->cancel.load());
    EXPECT_EQ(work->meter_mode.load(), 0);
    EXPECT_EQ(work->bytes.load(), 0u);
    EXPECT_EQ(work->kind, 0);
    EXPECT_TRUE(work->title.empty() && work->part.empty() && work->setup_part.empty());
    sdlfe::delete_work(work);
    sdlfe::delete_work(nullptr);
}

TEST(Work, NothingIsThrownAcrossTheThread)
{
    struct Case {
        const char* name;
        Work::Job job;
        std::string detail;
    };
    // A std::exception gives its what() text as detail, any other thrown value gives "unknown",
    // and calling an empty Job gives "bad_function_call".
    const std::vector<Case> cases = {
        {"a standard exception", [](const Work::Report&) -> Result { throw std::runtime_error("disk on fire"); },
         "disk on fire"},
        {"something else", [](const Work::Report&) -> Result { throw 7; }, "unknown"},
        {"no job at all", Work::Job(), "bad_function_call"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ran ran = run_job(c.job);
        EXPECT_TRUE(ran.work->done.load());
        EXPECT_FALSE(ran.work->result.ok);
        // The message is the same for every cause, and only detail and the log line tell the
        // causes apart.
        EXPECT_EQ(ran.work->result.message, "It stopped on an unexpected error.");
        EXPECT_EQ(ran.work->result.detail, c.detail);
        EXPECT_NE(ran.log.find("kv3: launcher: work: the job ended with an exception: " + c.detail + "\n"),
                  std::string::npos)
            << ran.log;
        sdlfe::delete_work(ran.work);
    }
}

// The main thread spins on `done` and then finds every field the job
// returned, also for jobs that end at once (run this under ThreadSanitizer
// too).
TEST(Work, ThousandsOfShortJobsHandOverWholeResults)
{
    ::testing::internal::CaptureStdout();
    // Each job returns at once, which tests that done is seen only after every field of the result
    // is in place.
    for (int i = 0; i < 2000; ++i) {
        Work* work = sdlfe::new_work();
        const std::string n = std::to_string(i);
        work->start("SHORT", [n, i](const Work::Report&) {
            Result result;
            // ok and canceled vary on their own: for example, i = 3 gives ok false and canceled
            // true, and i = 6 gives both true.
            result.ok = i % 2 == 0;
            result.canceled = i % 3 == 0;
            result.message = "job " + n;
            result.detail = "detail " + n;
            result.words = {"first " + n, "second " + n};
            result.place = "/place/" + n;
            return result;
        });
        wait_done(*work);
        Result seen;
        {
            // The result is copied under the record's mutex.
            std::lock_guard<std::mutex> hold(work->mutex);
            seen = work->result;
        }
        ASSERT_EQ(seen.ok, i % 2 == 0) << i;
        ASSERT_EQ(seen.canceled, i % 3 == 0) << i;
        ASSERT_EQ(seen.message, "job " + n);
        ASSERT_EQ(seen.detail, "detail " + n);
        ASSERT_EQ(seen.words, (Strings{"first " + n, "second " + n}));
        ASSERT_EQ(seen.place, "/place/" + n);
        sdlfe::delete_work(work);
    }
    ::testing::internal::GetCapturedStdout();
}

TEST(Work, MeterHooksFromTheJobThreadWhileTheMainThreadReads)
{
    constexpr std::uint64_t last = 300000;
    Work* work = sdlfe::new_work();
    // The meter is taken before start; its hooks write only the atomic bytes and meter_mode
    // fields.
    const sdlfe::games::Meter meter = work->meter();
    std::latch go(1);
    ::testing::internal::CaptureStdout();
    work->start("METERED", [&](const Work::Report&) {
        go.wait();
        // sized(i) stores i and sets mode 1, every 1000th step unsized sets mode 2 without
        // touching bytes, and setup at the end sets mode 3.
        for (std::uint64_t i = 1; i <= last; ++i) {
            meter.sized(i);
            if (i % 1000 == 0) {
                meter.unsized();
            }
        }
        meter.setup();
        return Result{};
    });
    go.count_down();
    std::uint64_t seen = 0;
    long long reads = 0;
    // Reads without a lock while the job writes: bytes must never go down and mode must stay
    // within 0 to 3.
    while (!work->done.load()) {
        const std::uint64_t bytes = work->bytes.load();
        const int mode = work->meter_mode.load();
        ASSERT_GE(bytes, seen) << "the byte count only grows";
        ASSERT_TRUE(mode >= 0 && mode <= 3) << mode;
        seen = bytes;
        ++reads;
    }
    ::testing::internal::GetCapturedStdout();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(work->bytes.load(), last);
    EXPECT_EQ(work->meter_mode.load(), 3);
    sdlfe::delete_work(work);

    // Each hook on its own.
    Work other;
    const sdlfe::games::Meter hooks = other.meter();
    // sized(42) sets bytes to 42 and mode to 1, unsized then changes only the mode to 2, and setup
    // sets it to 3.
    hooks.sized(42);
    EXPECT_EQ(other.bytes.load(), 42u);
    EXPECT_EQ(other.meter_mode.load(), 1);
    hooks.unsized();
    EXPECT_EQ(other.meter_mode.load(), 2);
    EXPECT_EQ(other.bytes.load(), 42u);
    hooks.setup();
    EXPECT_EQ(other.meter_mode.load(), 3);
}

} // namespace
