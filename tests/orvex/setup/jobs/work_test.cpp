// The setup window's job thread: jobs that end at once, wait, never report,
// throw or report odd fractions, a job started over a running one, and the
// ORVEX_SETUP_NAV_INSTALL steps that follow the first job that is not a
// look.
#include "orvex/setup/jobs/work.h"

#include "orvex/setup/screen/screen.h"
#include "tests/orvex/setup/screen_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using orvex::sdl::InstallResult;
using orvex::sdl::JobKind;
using orvex::sdl::Progress;
using orvex::sdl::ProgressCallback;
using orvex::sdl::Screen;
using orvex::sdl::Work;
using setup_screen_test::Gate;
using setup_screen_test::wait_until;

class SetupWork : public setup_screen_test::ScreenTest {
protected:
    // Starts `job` as a Work of `kind` titled `title`.
    void start(JobKind kind, const std::string& title, orvex::sdl::Job job)
    {
        // The Work carries only kind and title here; start_work takes ownership of it together
        // with the job.
        auto work = std::make_unique<Work>();
        work->kind = kind;
        work->title = title;
        screen->start_work(std::move(work), std::move(job));
    }

    // False once take_work has dropped the Work, and false while the job's atomic `done` flag is
    // still unset.
    bool work_done() const { return screen->work && screen->work->done.load(); }

    // The lines before the first screen is laid out again: what taking a
    // job logs of its own.
    std::vector<std::string> taken_lines() const
    {
        // Lines are collected up to the first "screen " line, which begins the relaid-out screen's
        // own log.
        std::vector<std::string> own;
        for (const std::string& line : lines) {
            if (line.starts_with("screen ")) {
                break;
            }
            own.push_back(line);
        }
        return own;
    }
};

// One job, what the window does while it runs, and what is taken.
struct WorkCase {
    const char* name;
    // The kind chooses how a result is logged: a stopped download, for example, logs "original:
    // not downloaded: " before the message.
    JobKind kind;
    // The job; `started` is opened by it, `release` by the test.
    std::function<InstallResult(const ProgressCallback&, Gate& started, Gate& release)> job;
    bool cancel;                // CANCEL once the job has started, before its release
    InstallResult result;       // in the Work once done
    std::vector<std::string> log;  // the lines from the job's end on, to the next screen
};

// Not ok, stopped, with kStoppedMessage, whose text the logs show as "Stopped. Nothing was
// changed.".
InstallResult stopped()
{
    return {false, true, orvex::sdl::kStoppedMessage, {}, {}};
}

TEST_F(SetupWork, AJobEndsAndItsResultIsTakenWhateverItDid)
{
    const WorkCase cases[] = {
        {"returning at once", JobKind::look,
         [](const ProgressCallback&, Gate& started, Gate&) {
             started.open();
             return InstallResult{true, false, "found", "/games/sample", "the hook's words"};
         },
         // No look_at made a Found for it to fill: it counts as nothing found.
         false, {true, false, "found", "/games/sample", "the hook's words"}, {"found"}},
        {"waiting on a latch, then CANCEL", JobKind::download,
         [](const ProgressCallback& progress, Gate& started, Gate& release) {
             started.open();
             release.wait();
             // The test sets cancel before opening `release`, so this single progress call returns
             // false and the job returns stopped().
             return progress({"Getting", 0.5, "", ""}) ? InstallResult{true, false, "went on", {}, {}} : stopped();
         },
         true, stopped(), {"original: not downloaded: Stopped. Nothing was changed."}},
        {"never calling progress: CANCEL acts at its end", JobKind::install,
         [](const ProgressCallback&, Gate& started, Gate& release) {
             started.open();
             release.wait();
             // This job never calls progress, so the cancel set before its release has no effect
             // and its result is taken as returned.
             return InstallResult{true, false, "installed anyway", "/games/sample", {}};
         },
         true, {true, false, "installed anyway", "/games/sample", {}}, {"installed anyway"}},
        {"throwing std::runtime_error", JobKind::look,
         [](const ProgressCallback&, Gate& started, Gate&) -> InstallResult {
             started.open();
             // The Work turns the exception into "The game's own step failed: " followed by
             // what(), logged under the title "WORK".
             throw std::runtime_error("the probe broke");
         },
         false, {false, false, "The game's own step failed: the probe broke", {}, {}},
         {"WORK: The game's own step failed: the probe broke",
          "The game's own step failed: the probe broke"}},
        {"throwing an int", JobKind::need_install,
         [](const ProgressCallback&, Gate& started, Gate&) -> InstallResult {
             started.open();
             // A thrown value that is not a std::exception has no what(), so the message says "an
             // unknown error".
             throw 7;
         },
         true, {false, false, "The game's own step failed: an unknown error", {}, {}},
         {"WORK: The game's own step failed: an unknown error"}},
        {"an empty job", JobKind::install, nullptr, false,
         {false, false, "The game's own step failed: bad_function_call", {}, {}},
         {"WORK: The game's own step failed: bad_function_call", "The game's own step failed: bad_function_call"}},
    };
    for (const WorkCase& c : cases) {
        SCOPED_TRACE(c.name);
        make_screen();
        Gate started;
        Gate release;
        orvex::sdl::Job job;
        // For the empty case the job stays empty and the test opens `started` itself, since no job
        // exists to open it; calling the empty std::function gives the bad_function_call message.
        if (c.job) {
            job = [&c, &started, &release](const ProgressCallback& progress) {
                return c.job(progress, started, release);
            };
        } else {
            started.open();
        }
        start(c.kind, "WORK", job);
        EXPECT_EQ(screen->state, Screen::State::work);
        // Waiting until the job has started makes the cancel land while the job is inside its
        // call, not before it runs.
        ASSERT_TRUE(started.wait());
        if (c.cancel) {
            screen->work->cancel.exchange(true);
        }
        release.open();
        ASSERT_TRUE(wait_until([this] { return work_done(); }));
        {
            // The job thread writes the result under the Work's mutex, so the test reads it under
            // the same lock.
            const std::lock_guard<std::mutex> lock(screen->work->mutex);
            const InstallResult& result = screen->work->result;
            EXPECT_EQ(result.ok, c.result.ok);
            EXPECT_EQ(result.stopped, c.result.stopped);
            EXPECT_EQ(result.message, c.result.message);
            EXPECT_EQ(result.folder, c.result.folder);
            EXPECT_EQ(result.detail, c.result.detail);
        }
        // Clearing the log leaves only what take_work writes when it takes the result.
        lines.clear();
        screen->take_work();
        EXPECT_EQ(screen->work, nullptr);
        EXPECT_EQ(taken_lines(), c.log);
    }
}

TEST_F(SetupWork, NothingIsTakenBeforeTheJobIsDone)
{
    make_screen();
    // With no Work, take_work logs nothing and does nothing.
    screen->take_work();
    EXPECT_TRUE(lines.empty());

    Gate release;
    start(JobKind::look, "LOOKING AT YOUR GAME", [&release](const ProgressCallback&) {
        release.wait();
        return InstallResult{true, false, "found", {}, {}};
    });
    lines.clear();
    // Before `done` is set, take_work leaves the Work in place and logs nothing; the result is
    // taken only after the release.
    screen->take_work();
    EXPECT_NE(screen->work, nullptr);
    EXPECT_TRUE(lines.empty());
    release.open();
    ASSERT_TRUE(wait_until([this] { return work_done(); }));
    screen->take_work();
    EXPECT_EQ(screen->work, nullptr);
    EXPECT_EQ(taken_lines(), std::vector<std::string>{"found"});
}

TEST_F(SetupWork, StartingOverARunningWorkCancelsAndJoinsItFirst)
{
    make_screen();
    Gate first_reported;
    std::atomic<bool> first_ended{false};
    // The first job reports 0.1 again and again until progress returns false, which only a cancel
    // causes.
    start(JobKind::download, "FIRST", [&](const ProgressCallback& progress) {
        while (progress({"Getting", 0.1, "", ""})) {
            first_reported.open();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Only a cancel ends it.
        first_ended = true;
        return stopped();
    });
    // Waiting for the first report makes sure the first job is running when the second is started.
    ASSERT_TRUE(first_reported.wait());

    lines.clear();
    // start_work must cancel the running job and join its thread before it starts this one;
    // first_ended shows that the join happened.
    start(JobKind::install, "SECOND", [](const ProgressCallback&) { return InstallResult{true, false, "done", {}, {}}; });
    // Joined before the second one started.
    EXPECT_TRUE(first_ended.load());
    EXPECT_EQ(lines_starting("work:"), std::vector<std::string>{"work: SECOND"});
    // The second job's "done" is logged only when its result is taken, not when start_work
    // returns.
    EXPECT_TRUE(lines_starting("done").empty());

    ASSERT_TRUE(wait_until([this] { return work_done(); }));
    lines.clear();
    screen->take_work();
    EXPECT_EQ(lines, std::vector<std::string>{"done"});
    EXPECT_TRUE(screen->finished);
}

TEST_F(SetupWork, AJobThatThrewIsLoggedAlsoWhenNobodyTakesIt)
{
    make_screen();
    // This job throws and its result is never taken; destroying the screen still logs the title
    // with the failure message.
    start(JobKind::look, "LOOKING AT YOUR GAME",
          [](const ProgressCallback&) -> InstallResult { throw std::runtime_error("no disc"); });
    ASSERT_TRUE(wait_until([this] { return work_done(); }));
    lines.clear();
    screen.reset();
    EXPECT_EQ(lines, std::vector<std::string>{"LOOKING AT YOUR GAME: The game's own step failed: no disc"});
}

struct FractionCase {
    const char* name;
    double reported;
    double kept;
};

TEST_F(SetupWork, ProgressIsKeptWithAFractionTheBarCanDraw)
{
    const double infinity = std::numeric_limits<double>::infinity();
    // Non-finite fractions become 0 and huge ones are clamped to ±1000; finite values in that
    // range, even outside 0 to 1, are kept as given.
    const FractionCase cases[] = {
        {"NaN, as 0/0 for an unknown size", std::nan(""), 0},
        {"infinity", infinity, 0},
        {"minus infinity", -infinity, 0},
        {"1e300", 1e300, 1000},
        {"-1e300", -1e300, -1000},
        {"1.3", 1.3, 1.3},
        {"-0.2", -0.2, -0.2},
        {"0.42", 0.42, 0.42},
    };
    make_screen();
    for (const FractionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Gate reported;
        Gate release;
        start(JobKind::download, "GETTING THE ORIGINAL GAME FILES", [&](const ProgressCallback& progress) {
            // The fields are, in order: title, fraction, line and detail, as the checks below read
            // them back.
            const bool go_on = progress({"Downloading", c.reported, "263 of 625 MB", "From the catalog"});
            reported.open();
            release.wait();
            return go_on ? InstallResult{true, false, "got it", {}, {}} : stopped();
        });
        // The kept progress is read after the job has reported but before its release, so the Work
        // still holds it.
        ASSERT_TRUE(reported.wait());
        {
            const std::lock_guard<std::mutex> lock(screen->work->mutex);
            const Progress& progress = screen->work->progress;
            EXPECT_EQ(progress.fraction, c.kept);
            EXPECT_EQ(progress.title, "Downloading");
            EXPECT_EQ(progress.line, "263 of 625 MB");
            EXPECT_EQ(progress.detail, "From the catalog");
        }
        release.open();
        ASSERT_TRUE(wait_until([this] { return work_done(); }));
        screen->take_work();
    }
    // Every case's job went on to "got it", so no fraction, NaN included, made progress return
    // false.
    EXPECT_EQ(lines_starting("original: downloaded got it").size(), std::size(cases));
}

TEST_F(SetupWork, NavInstallStepsFollowTheFirstJobThatIsNotALook)
{
    make_screen();
    // Steps run after the first job that is not a look: "next" moves focus to CANCEL and "press"
    // presses it, which sets the Work's cancel flag.
    screen->nav_install = "next,press";
    bool cancelled = false;
    const auto run = [this, &cancelled](JobKind kind) {
        Gate release;
        lines.clear();
        start(kind, "JOB", [&release](const ProgressCallback&) {
            release.wait();
            return InstallResult{true, false, {}, {}, {}};
        });
        const std::vector<std::string> seen = lines;
        // The flag is read while the job is still blocked, so it shows only what starting the job
        // did.
        cancelled = screen->work->cancel.load();
        release.open();
        EXPECT_TRUE(wait_until([this] { return work_done(); }));
        screen->take_work();
        return seen;
    };
    // The lines logged by starting any job, with no navigation steps.
    const std::vector<std::string> shown = {"work: JOB", "screen work: CANCEL", "header SAMPLE QUEST", "status (none)"};

    // A look leaves the steps unused for a later job.
    EXPECT_EQ(run(JobKind::look), shown);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(screen->nav_install, "next,press");

    std::vector<std::string> with_steps = shown;
    with_steps.insert(with_steps.end(), {"focus CANCEL"});
    // The first install runs the steps, presses CANCEL and clears nav_install.
    EXPECT_EQ(run(JobKind::install), with_steps);
    EXPECT_TRUE(cancelled) << "CANCEL was pressed";
    EXPECT_EQ(screen->nav_install, "");

    // Once cleared, the steps do not apply to a second install.
    EXPECT_EQ(run(JobKind::install), shown);
    EXPECT_FALSE(cancelled);
}

} // namespace
