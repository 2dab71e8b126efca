/*
 * Tests the launcher's per-frame job tick: how it copies a running job's progress into the job
 * meter, when it logs the meter line, when it writes the closing line and drops the meter, and
 * when it presses the scripted cancel. The fixture installs a two-part meter with a
 * 40,000,000-byte game part and a size-less setup part. It also owns a HeldJob whose worker keeps
 * running until teardown. Each test points the launcher's work at that job and writes progress
 * fields by hand. It then calls tick with a chosen clock in milliseconds and reads what the tick
 * printed.
 */
#include "screens/launcher.h"
#include "screens/jobs/work.h"
#include "tests/screens/screen_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace {

using sdlfe::JobMeter;
using sdlfe::Launcher;

// A running job that waits until the test lets it end; the test writes its
// progress fields as the job's thread would.
class HeldJob {
public:
    HeldJob()
    {
        work = sdlfe::new_work();
        // The body ignores its report callback and polls go once a millisecond, so the work stays
        // unfinished for every tick a test makes. Once go is set, the body returns an empty
        // Result.
        work->start("HELD", [this](const sdlfe::Work::Report&) {
            while (!go) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return sdlfe::own::Result{};
        });
    }
    ~HeldJob()
    {
        // go is set before delete_work so the worker's loop can end while the work is being
        // deleted; with go still false the loop would spin forever.
        go = true;
        sdlfe::delete_work(work);
    }
    // The worker lambda holds this and the object owns work, so a copy would run delete_work twice
    // on one pointer and leave the worker reading the first object's flag.
    HeldJob(const HeldJob&) = delete;
    HeldJob& operator=(const HeldJob&) = delete;

    // stage and fraction sit together in last_progress and are written under the work's mutex;
    // bytes and meter_mode are atomics written after the lock is released. bytes defaults to 0 for
    // modes that carry no byte count.
    void report(const std::string& stage, double fraction, int mode, std::uint64_t bytes = 0)
    {
        {
            std::lock_guard<std::mutex> hold(work->mutex);
            work->last_progress.stage = stage;
            work->last_progress.fraction = fraction;
        }
        work->bytes.exchange(bytes);
        work->meter_mode.exchange(mode);
    }

    std::atomic<bool> go{false};
    sdlfe::Work* work = nullptr;
};

class JobTick : public screentest::ScreenTest {
protected:
    JobTick()
    {
        // The game part is sized at 40,000,000 bytes and has the setup flag false. The setup part
        // has size 0 and the setup flag true, so it is fed by a fraction rather than by bytes.
        launcher.jobs.testing_meter() = std::make_unique<JobMeter>(
            "Korvath 3", std::vector<JobMeter::Item>{{"game:kv3", "the game", 40'000'000, false},
                                                     {"setup:kv3", "setting up", 0, true}});
    }
    // This body runs before the HeldJob member is destroyed, so the launcher no longer points at
    // the work when delete_work frees it.
    ~JobTick() override { launcher.jobs.testing_work() = nullptr; }

    // Whatever job_tick_at prints is captured and returned, so an empty string means the tick
    // logged nothing.
    std::string tick(std::uint64_t ms)
    {
        testing::internal::CaptureStdout();
        launcher.job_ends.job_tick_at(ms);
        return testing::internal::GetCapturedStdout();
    }

    static int count(const std::string& log, const std::string& piece)
    {
        int n = 0;
        // The search resumes one character past each hit, so overlapping matches are counted too;
        // count("a\nb\n", "\n") gives 2.
        for (std::size_t at = log.find(piece); at != std::string::npos; at = log.find(piece, at + 1)) {
            ++n;
        }
        return n;
    }

    HeldJob job;
};

TEST_F(JobTick, EachMeterModeFeedsItsPart)
{
    struct Case {
        const char* name;
        int mode;
        const char* part;
        double fraction;
        std::uint64_t bytes;
        std::uint64_t game_done;  // the game part's bytes after the tick (a later stage completes it)
        double setup_fraction;    // the setup part's own fraction after it
        const char* stage;        // the meter's stage text after it
    };
    // Mode 0 leaves the game part at 0 even with 5,000,000 bytes reported, and mode 1 copies the
    // bytes (12,000,000) into it. Modes 2 and 3 show it full at 40,000,000 and set the stage text.
    // In mode 3 the setup fraction is rescaled from 0.6..1.0 onto 0..1, so 0.8 becomes (0.8 - 0.6)
    // / 0.4 = 0.5, and 0.6 or less stays 0.
    const Case cases[] = {
        {"none yet", 0, "game:kv3", 0.5, 5'000'000, 0, 0, ""},
        {"sized", 1, "game:kv3", 0.5, 12'000'000, 12'000'000, 0, ""},
        {"unsized", 2, "game:kv3", 0.5, 0, 40'000'000, 0, "Unpacking"},
        // A game's setup reports 0.6 to 1.0: below 0.6 is nothing yet.
        {"setup at 0.3", 3, "setup:kv3", 0.3, 0, 40'000'000, 0, "Unpacking"},
        {"setup at 0.6", 3, "setup:kv3", 0.6, 0, 40'000'000, 0, "Unpacking"},
        {"setup at 0.8", 3, "setup:kv3", 0.8, 0, 40'000'000, 0.5, "Unpacking"},
        {"setup at 1.0", 3, "setup:kv3", 1.0, 0, 40'000'000, 1, "Unpacking"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh meter for each case keeps one case's game bytes or setup fraction from carrying
        // into the next.
        launcher.jobs.testing_meter() = std::make_unique<JobMeter>(
            "Korvath 3", std::vector<JobMeter::Item>{{"game:kv3", "the game", 40'000'000, false},
                                                     {"setup:kv3", "setting up", 0, true}});
        launcher.jobs.testing_work() = job.work;
        // part and setup_part name the meter items this tick feeds, matched against the item names
        // in the meter.
        job.work->part = "game:kv3";
        job.work->setup_part = "setup:kv3";
        job.report("Unpacking", c.fraction, c.mode, c.bytes);
        tick(1000);
        ASSERT_NE(launcher.jobs.meter(), nullptr);
        EXPECT_EQ(launcher.jobs.meter()->parts[0].done, c.game_done);
        EXPECT_DOUBLE_EQ(launcher.jobs.meter()->parts[1].fraction, c.setup_fraction);
        EXPECT_EQ(launcher.jobs.meter()->stage_text, c.stage);
    }
}

TEST_F(JobTick, NoMeterNothingHappensEvenWhileAJobRuns)
{
    // With no meter, a running job with bytes still produces no log line, and the tick does not
    // create a meter.
    launcher.jobs.testing_meter().reset();
    launcher.jobs.testing_work() = job.work;
    job.work->part = "game:kv3";
    job.report("Downloading", 0.5, 1, 1000);
    EXPECT_EQ(tick(5000), "");
    EXPECT_EQ(launcher.jobs.meter(), nullptr);
}

TEST_F(JobTick, ASteadyLineIsLoggedOncePerSettingAChangingOneEveryFrame)
{
    launcher.jobs.testing_work() = job.work;
    job.work->part = "game:kv3";
    job.report("Unpacking", 0.1, 2);
    const std::string first = tick(1000);
    // rfind at position 0 returns 0 only when the log starts with this prefix, so the line's
    // opening is checked while its counter text is left free.
    EXPECT_EQ(first.rfind("kv3: launcher: job: Korvath 3 | Korvath 3: Unpacking (", 0), 0u) << first;
    EXPECT_EQ(count(first, "\n"), 1) << first;
    // An unchanged line is held back at 1016 and 1999 ms and logged again at 2000 ms, 1000 ms
    // after the first.
    EXPECT_EQ(tick(1016), "");
    EXPECT_EQ(tick(1999), "");
    EXPECT_EQ(tick(2000), first);
    EXPECT_EQ(tick(2016), "");

    std::string every_frame;
    for (int frame = 1; frame <= 5; ++frame) {
        // A new stage text each frame changes the line, so all five frames are logged even though
        // they fall 16 ms apart, from 2032 to 2096 ms.
        job.report("Unpacking file " + std::to_string(frame), 0.1, 2);
        every_frame += tick(2016 + static_cast<std::uint64_t>(frame) * 16);
    }
    EXPECT_EQ(count(every_frame, "kv3: launcher: job: Korvath 3 | Korvath 3: Unpacking file "), 5) << every_frame;
}

TEST_F(JobTick, TheClosingLineWaitsForTheQueueAndUpdateAllThenComesOnce)
{
    launcher.jobs.testing_work() = job.work;
    job.work->part = "game:kv3";
    // Mode 1 with 9,500,000 bytes against the 40,000,000-byte part is what the closing line
    // reports as 9.5 of 40 MB.
    job.report("Downloading", 0.1, 1, 9'500'000);
    tick(1000);
    // Clearing the work is what the next ticks take as the job having ended.
    launcher.jobs.testing_work() = nullptr;

    // While the install queue has entries, or update_all is in state 2, the closing line is held
    // back and the meter is kept.
    launcher.actions.kept.install_queue = {4};
    EXPECT_EQ(tick(1100).find("ended at"), std::string::npos);
    EXPECT_NE(launcher.jobs.meter(), nullptr);
    launcher.actions.kept.install_queue.clear();
    launcher.view.update_all.state = 2;
    EXPECT_EQ(tick(1200).find("ended at"), std::string::npos);
    EXPECT_NE(launcher.jobs.meter(), nullptr);

    launcher.view.update_all.state = 3;
    // State 3 lets the closing line through. The meter is then dropped, so the tick at 1400 ms
    // prints nothing and the line appears only once.
    const std::string log = tick(1300);
    EXPECT_EQ(count(log, "kv3: launcher: job: ended at 9.5 of 40 MB: Korvath 3 | "), 1) << log;
    EXPECT_EQ(launcher.jobs.meter(), nullptr);
    EXPECT_EQ(tick(1400), "");
}

TEST_F(JobTick, TheScriptedCancelPressesOnceOnTheNamedDownloadWithBytes)
{
    // cancel_at names the one part whose download the scripted cancel may press.
    launcher.options.script.cancel_at = "game:kv3";
    launcher.jobs.testing_work() = job.work;
    struct Step {
        const char* name;
        const char* part;
        int mode;
        std::uint64_t bytes;
        bool pressed;
    };
    // A press needs the named part, mode 1 and a nonzero byte count. After the first press,
    // cancel_at_pressed stays set, so the 2000-byte step does not press again even though cancel
    // was reset.
    const Step steps[] = {
        {"another part", "launcher", 1, 1000, false},
        {"no byte yet", "game:kv3", 1, 0, false},
        {"unsized", "game:kv3", 2, 1000, false},
        {"the part with bytes", "game:kv3", 1, 1000, true},
        {"once a run", "game:kv3", 1, 2000, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // cancel is cleared before each step so that step's expectation sees only the press from
        // its own tick.
        job.work->cancel = false;
        job.work->part = s.part;
        job.report("Downloading", 0.1, s.mode, s.bytes);
        const std::string log = tick(1000);
        EXPECT_EQ(job.work->cancel.load(), s.pressed);
        EXPECT_EQ(count(log, "kv3: launcher: CANCEL pressed during game:kv3\n"), s.pressed ? 1 : 0) << log;
    }
    EXPECT_TRUE(launcher.jobs.cancel_at_pressed());
}

} // namespace
