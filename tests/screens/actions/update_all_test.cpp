// UPDATE ALL over its rows: the box as it opens, and whole runs with
// stand-ins for the jobs' starters whose jobs end as each case says.
#include "screens/launcher.h"
#include "screens/jobs/work.h"
#include "tests/screens/screen_fixture.h"
#include "tests/screens/checks/checks_test_seam.h"
#include "tests/support/text_lines.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The cases name only the fields that differ from their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using sdlfe::BackgroundChecks;
using sdlfe::Launcher;

// What a started job ends with.
struct Outcome {
    // ok, canceled and message are handed to update_all_row_done in this order. A false ok with an
    // empty message reads back as "failed: it did not finish".
    bool ok = true;
    bool canceled = false;
    std::string message;
};

// The plain success: each row that should end reading "done" is given this.
const Outcome done{true, false, "Updated."};

// The log's UPDATE ALL lines alone.
std::string update_all_lines(const std::string& log)
{
    // Keeps only the UPDATE ALL lines, so the box-opening test compares them whole without the
    // rest of the launcher's output.
    return kv3test::lines_starting(log, "kv3: launcher: update all: ");
}

// Swaps the launcher's update-all starter for a recorder, so no download begins. started and
// fail_start let each test see which rows got a job and steer which rows fail to start.
class UpdateAll : public screentest::ScreenTest {
public:
    using screentest::ScreenTest::launcher;

    void SetUp() override
    {
        // The starter records each row's game, with -1 for the launcher's row, and opens a job
        // unless that game is in fail_start. Without a job, the run treats the row as one that
        // could not start, as the fail_start case below expects.
        launcher.actions.kept.update_all_starter = [this](const Launcher::UpdateAllRow& row) {
            started.push_back(row.game);
            if (fail_start.count(row.game) == 0) {
                // A negative game number marks the launcher's own row, so it gets the
                // launcher-update job kind. Game rows get an install job.
                launcher.jobs.new_job(row.game < 0 ? Launcher::job_launcher_update : Launcher::job_install);
            }
        };
    }
    void TearDown() override
    {
        // run_game stores the address of a static int as a process. It is cleared from every slot
        // here before the fixture's launcher goes away.
        for (sdlfe::RunningGame& slot : launcher.running.testing_slots()) {
            slot.process = nullptr;
        }
    }

    // The game was installed by the launcher at 1.0, and 1.1 is out.
    void updatable(int game)
    {
        // The game is recorded as installed by the launcher at tag v1.0, with a check result
        // offering v1.1. The box shows these as from "1.0" to "1.1", without the leading v, as the
        // first test expects.
        const auto i = static_cast<std::size_t>(game);
        launcher.games[i].install_kind = Launcher::install_record;
        launcher.games[i].record.tag = "v1.0";
        launcher.games[i].check = screentest::checked(3, "v1.1", game, 1000000);
    }
    void launcher_update_out()
    {
        // A verdict with a newer tag goes straight into the checks through the test seam. That is
        // what puts the launcher's row at the end of the box.
        auto verdict = std::make_shared<upgrades::update::Verdict>();
        verdict->release.tag = "v2.5.0";
        BackgroundChecks::TestSeam::launcher_update(launcher.checks) = verdict;
    }
    // A non-null process in a game's slot makes its row a running one. Such a row opens unticked
    // and reads "running: close it to update".
    void run_game(int game) { launcher.running.testing_slot(static_cast<std::size_t>(game)).process = fake_process(); }
    static SDL_Process* fake_process()
    {
        // Only the address matters: it gives a stable, non-null pointer for each call.
        static int stand_in = 0;
        return reinterpret_cast<SDL_Process*>(&stand_in);
    }
    // The job of the row at work ends as finish_work would hand it on.
    void finish(const Outcome& outcome)
    {
        // The work is deleted and its slot cleared before the row is reported. This way no job is
        // at work when update_all_row_done moves on, and the next row's job can start.
        sdlfe::delete_work(launcher.jobs.work());
        launcher.jobs.testing_work() = nullptr;
        launcher.actions.update_all_row_done(outcome.ok, outcome.canceled, outcome.message);
    }
    std::vector<std::string> words() const
    {
        std::vector<std::string> all;
        // One word per row, in row order, from update_all_row_state. An empty word belongs to a
        // ticked row that has not run yet, like row 0 right after opening.
        for (const Launcher::UpdateAllRow& row : launcher.view.update_all.rows) {
            all.push_back(launcher.update_all_row_state(row));
        }
        return all;
    }

    // The games the starter was called for, in call order, with -1 for the launcher's row.
    std::vector<int> started;
    // Games for which the starter records the call but opens no job.
    std::set<int> fail_start;
};

TEST_F(UpdateAll, TheBoxOpensWithARowPerUpdateAndTheLauncherLast)
{
    // Games 3 and 4 get update rows. Game 5 is up to date and is left out. Game 4 runs, so there
    // are three rows, with the launcher's last.
    updatable(3);
    updatable(4);
    launcher.games[5].check = screentest::checked(4, "v1.0", 5);  // up to date: no row
    launcher_update_out();
    run_game(4);
    // Set beforehand so the test sees opening the box clear it.
    launcher.actions.kept.launcher_anyway = true;
    testing::internal::CaptureStdout();
    launcher.actions.open_update_all();
    const std::string log = update_all_lines(testing::internal::GetCapturedStdout());

    ASSERT_EQ(launcher.view.update_all.rows.size(), 3u);
    const Launcher::UpdateAllRow& first = launcher.view.update_all.rows[0];
    EXPECT_EQ(first.game, 3);
    EXPECT_EQ(first.name, "Korvath 1");
    EXPECT_EQ(first.from, "1.0");
    EXPECT_EQ(first.to, "1.1");
    EXPECT_TRUE(first.ticked);
    EXPECT_FALSE(launcher.view.update_all.rows[1].ticked);
    EXPECT_TRUE(launcher.view.update_all.rows[1].running);
    const Launcher::UpdateAllRow& last = launcher.view.update_all.rows[2];
    EXPECT_EQ(last.game, -1);
    EXPECT_EQ(last.name, "Hexfall launcher");
    EXPECT_EQ(last.from, "2.4.1");
    EXPECT_EQ(last.to, "2.5.0");
    EXPECT_EQ(words(), (std::vector<std::string>{"", "running: close it to update", "last: it restarts"}));
    // State 1 with current -1 means the box is open and no row is at work yet.
    EXPECT_EQ(launcher.view.update_all.state, 1);
    EXPECT_EQ(launcher.view.update_all.current, -1);
    EXPECT_FALSE(launcher.actions.kept.launcher_anyway);
    EXPECT_EQ(log,
              "kv3: launcher: update all: Korvath 1 1.1\n"
              "kv3: launcher: update all: Osric 1.1 (running: can't be ticked)\n"
              "kv3: launcher: update all: Hexfall launcher 2.5.0\n");

    // A running row keeps its tick; the others flip.
    launcher.actions.activate(Launcher::id_tick_base + 1);
    EXPECT_FALSE(launcher.view.update_all.rows[1].ticked);
    // Row 0 opened ticked, so the same activation that left the running row alone unticks it.
    launcher.actions.activate(Launcher::id_tick_base + 0);
    EXPECT_FALSE(launcher.view.update_all.rows[0].ticked);
}

// One run: the box opens over the updatable games (and the launcher's own
// update), rows are unticked, something changes before UPDATE ALL is
// pressed, and each started job ends with the next outcome.
struct Case {
    const char* what;
    std::vector<int> games;
    // Whether launcher_update_out runs, adding the launcher's row after the game rows.
    bool launcher_row = true;
    std::vector<int> unticked;             // row indexes
    std::function<void(UpdateAll&)> before;  // before the box opens
    std::function<void(UpdateAll&)> then;    // after the box opened
    std::set<int> fail_start;              // games whose job does not start
    std::vector<Outcome> outcomes;         // of the jobs in the order they start
    bool update_launcher = false;          // UPDATE LAUNCHER after the end, then more outcomes
    std::vector<Outcome> after;
    // Expected games passed to the starter, in order.
    std::vector<int> started;
    // Expected word for each row at the end, in row order.
    std::vector<std::string> words;
    // Expected box state at the end. 3 is used by every case that starts a run; the case with
    // nothing ticked expects 1, the state the box opened with.
    int state = 3;
    std::string ended;                     // the end line; empty: none logged
    const char* meter = "Updates";         // the run's meter; null for none
    std::vector<std::string> not_counted;  // its parts that stopped counting
};

// Drives one Case the way a player would. It prepares the games, opens the box, unticks rows,
// applies then, presses UPDATE ALL, and ends each started job in turn.
class UpdateAllRuns : public UpdateAll, public testing::WithParamInterface<Case> {
public:
    void run(const Case& c)
    {
        if (c.before) {
            c.before(*this);
        }
        for (const int game : c.games) {
            updatable(game);
        }
        if (c.launcher_row) {
            launcher_update_out();
        }
        // Copied before the box opens, so the starter already sees it when UPDATE ALL starts the
        // first row.
        fail_start = c.fail_start;
        launcher.actions.open_update_all();
        // Each activation flips one row's tick. With a launcher row, {0, 1} unticks both games and
        // leaves row 2, the launcher's, ticked.
        for (const int r : c.unticked) {
            launcher.actions.activate(Launcher::id_tick_base + r);
        }
        if (c.then) {
            c.then(*this);
        }
        launcher.actions.activate(Launcher::id_update_all);
        std::size_t next = 0;
        // Outcomes are fed only while a job is at work. A row that could not start, or was
        // skipped, leaves none. The loop stops when the run ends or the outcomes run out.
        while (launcher.jobs.work() != nullptr && next < c.outcomes.size()) {
            finish(c.outcomes[next++]);
        }
        // Fails if the run ended with outcomes left over. Example: after a cancel on the second of
        // three games, no third job may start to use a third outcome.
        EXPECT_EQ(next, c.outcomes.size()) << "every outcome was used";
        // For a launcher row held back by a failed start: after the run, UPDATE LAUNCHER must
        // start a job for each outcome in after.
        if (c.update_launcher) {
            launcher.actions.activate(Launcher::id_update_launcher);
            for (const Outcome& outcome : c.after) {
                ASSERT_NE(launcher.jobs.work(), nullptr);
                finish(outcome);
            }
        }
        // No job may be left at work when a case is over.
        EXPECT_EQ(launcher.jobs.work(), nullptr);
    }
};

// The cases' outcomes: a failure with a reason, one without, a cancel.
const Outcome failed{false, false, "Nothing was installed: the download failed. "};
// A failure with an empty message. Its row reads "failed: it did not finish".
const Outcome silent{false, false, ""};
// With canceled set, this row and every later ticked row read "skipped: canceled", and no further
// job starts.
const Outcome canceled{false, true, "The download was canceled. Nothing was installed."};
// Designated initializers leave the other fields at their defaults: launcher row on, end state 3,
// meter "Updates". Worked example: the failed outcome's message "Nothing was installed: the
// download failed. " comes back as the word "failed: nothing was installed: the download failed".
// Its first letter is lowered and the trailing ". " is gone. The launcher's row after it then
// reads "not yet: it restarts".
const std::vector<Case> cases = {
    {.what = "three games and the launcher",
     .games = {3, 4, 5},
     .outcomes = {done, done, done, done},
     .started = {3, 4, 5, -1},
     .words = {"done", "done", "done", "done"},
     .ended = "Korvath 1 1.1: done; Osric 1.1: done; Osric Mod 1.1: done; Hexfall launcher 2.5.0: done"},
    {.what = "a game running when the box opened",
     .games = {3, 4},
     .launcher_row = false,
     .then = [](UpdateAll& t) { t.run_game(4); },
     .outcomes = {done},
     .started = {3},
     .words = {"done", "skipped: it's running"},
     .ended = "Korvath 1 1.1: done; Osric 1.1: skipped: it's running"},
    {.what = "a game started after the box opened",
     .games = {3, 4},
     .launcher_row = false,
     .then =
         [](UpdateAll& t) {
             // The box is opened again before game 3 starts. Row 0 is therefore still ticked when
             // UPDATE ALL is pressed, and is only skipped when its turn comes, because its game
             // runs by then.
             t.launcher.actions.open_update_all();
             t.run_game(3);
         },
     .outcomes = {done},
     .started = {4},
     .words = {"skipped: it's running", "done"},
     .ended = "Korvath 1 1.1: skipped: it's running; Osric 1.1: done",
     .not_counted = {"game:kv1r"}},
    {.what = "a game updated by other means meanwhile",
     .games = {3, 4},
     .then = [](UpdateAll& t) { t.launcher.games[4].check.state = 4; },
     .outcomes = {done, done},
     .started = {3, -1},
     .words = {"done", "skipped: it's up to date already", "done"},
     .ended = "Korvath 1 1.1: done; Osric 1.1: skipped: it's up to date already; Hexfall launcher 2.5.0: done",
     .not_counted = {"game:osr"}},
    {.what = "a job that does not start holds the launcher back until UPDATE LAUNCHER",
     .games = {3, 4},
     .fail_start = {3},
     .outcomes = {done},
     .update_launcher = true,
     .after = {done},
     .started = {3, 4, -1},
     .words = {"failed: it could not start", "done", "done"},
     .ended = "Korvath 1 1.1: failed: it could not start; Osric 1.1: done; Hexfall launcher 2.5.0: done",
     .not_counted = {"game:kv1r"}},
    {.what = "a failed job's message, lowered",
     .games = {3},
     .outcomes = {failed},
     .started = {3},
     .words = {"failed: nothing was installed: the download failed", "not yet: it restarts"},
     .ended = "Korvath 1 1.1: failed: nothing was installed: the download failed; "
              "Hexfall launcher 2.5.0: not yet: it restarts",
     .not_counted = {"game:kv1r"}},
    {.what = "a job that ends without a word",
     .games = {3, 4},
     .launcher_row = false,
     .outcomes = {silent, done},
     .started = {3, 4},
     .words = {"failed: it did not finish", "done"},
     .ended = "Korvath 1 1.1: failed: it did not finish; Osric 1.1: done"},
    {.what = "a cancel on the second of three games",
     .games = {3, 4, 5},
     .outcomes = {done, canceled},
     .started = {3, 4},
     .words = {"done", "skipped: canceled", "skipped: canceled", "skipped: canceled"},
     .ended = "Korvath 1 1.1: done; Osric 1.1: skipped: canceled; Osric Mod 1.1: skipped: canceled; "
              "Hexfall launcher 2.5.0: skipped: canceled",
     .not_counted = {"game:osr"}},
    {.what = "only the launcher's row ticked",
     .games = {3, 4},
     .unticked = {0, 1},
     .outcomes = {done},
     .started = {-1},
     .words = {"left for now", "left for now", "done"},
     .ended = "Korvath 1 1.1: left for now; Osric 1.1: left for now; Hexfall launcher 2.5.0: done",
     .meter = nullptr},
    {.what = "nothing ticked",
     .games = {3},
     .unticked = {0, 1},
     .words = {"left for now", "left for now"},
     .state = 1,
     .meter = nullptr},
};

TEST_P(UpdateAllRuns, EachRowEndsAsItsJobOrItsGameSays)
{
    const Case& c = GetParam();
    testing::internal::CaptureStdout();
    run(c);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(started, c.started);
    EXPECT_EQ(words(), c.words);
    EXPECT_EQ(launcher.view.update_all.state, c.state);
    EXPECT_EQ(launcher.view.update_all.current, -1);
    // When an end line is expected, it must appear whole with its newline. An empty ended means no
    // end line may appear at all.
    const std::string ended = "kv3: launcher: update all: ended: ";
    if (c.ended.empty()) {
        EXPECT_EQ(log.find(ended), std::string::npos) << log;
    } else {
        EXPECT_NE(log.find(ended + c.ended + "\n"), std::string::npos) << log;
    }
    // A null meter in a case means none may exist. The part checks below are then skipped.
    if (c.meter == nullptr) {
        EXPECT_EQ(launcher.jobs.meter(), nullptr);
        return;
    }
    ASSERT_NE(launcher.jobs.meter(), nullptr);
    EXPECT_EQ(launcher.jobs.meter()->label, c.meter);
    // not_counted lists meter parts the case expects to be left out of the count. The part names
    // come from the launcher.
    for (const std::string& part : c.not_counted) {
        EXPECT_FALSE(launcher.jobs.meter()->counted(part)) << part;
    }
}

// Makes gtest print the case's description instead of the struct's bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

// Test names are case0, case1 and so on, by index. A case's name therefore moves if cases are
// reordered.
INSTANTIATE_TEST_SUITE_P(Rows, UpdateAllRuns, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

TEST_F(UpdateAll, TheLauncherRowPressesUpdateWithItsVerdictAndNotes)
{
    launcher_update_out();
    // The release notes put into the verdict should reach launcher_notes_lines.
    launcher.checks.launcher_update()->release.body = "Faster starts.";
    launcher.actions.open_update_all();
    launcher.actions.activate(Launcher::id_update_all);
    ASSERT_EQ(started, (std::vector<int>{-1}));
    // Compared by pointer: the launcher's row hands on the very verdict held by the checks.
    EXPECT_EQ(launcher.actions.kept.chosen_update, launcher.checks.launcher_update());
    EXPECT_FALSE(launcher.launcher_notes_lines.empty());
    // current 0 and state 2: the first row is at work and the run is under way, while the screen
    // stays main.
    EXPECT_EQ(launcher.view.update_all.current, 0);
    EXPECT_EQ(launcher.view.update_all.state, 2);
    EXPECT_EQ(launcher.view.screen, Launcher::ScreenKind::main);
}

TEST_F(UpdateAll, ABookingWithNoRowAtWorkChangesNothing)
{
    updatable(3);
    launcher.actions.open_update_all();
    // A report while the box is open but no row was started is ignored. Row 0 stays at state 0 and
    // the box at 1.
    launcher.actions.update_all_row_done(false, false, "Late.");
    EXPECT_EQ(launcher.view.update_all.rows[0].state, 0);
    EXPECT_EQ(launcher.view.update_all.state, 1);
}

} // namespace
