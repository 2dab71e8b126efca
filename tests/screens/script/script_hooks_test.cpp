// The scripted-run hooks driven in process on a launcher whose screen is set
// up by hand; the log lines are what a script reads back.
#include "screens/script/script_hooks.h"

#include "screens/launcher.h"
#include "screens/jobs/work.h"
#include "tests/screens/screen_fixture.h"
#include "tests/screens/checks/checks_test_seam.h"

#include <gtest/gtest.h>

#include <optional>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using sdlfe::BackgroundChecks;
using sdlfe::Launcher;

// Each test gets its own empty folder and a screen of five buttons set by hand; the destructor
// empties the running slots and removes the folder.
class ScriptHooks : public screentest::ScreenTest {
protected:
    ScriptHooks()
    {
        // The process id and the test name together keep the folder apart from other test
        // processes and from the other tests of this one.
        folder = fs::temp_directory_path() / ("kv3-script-hooks-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clearing first matters because a leftover file from an earlier run, such as "go" or
        // "late", would meet a waiting hook's condition before the test creates it.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Five buttons; the second and the fourth take no presses, HELP does
        // nothing when pressed.
        launcher.view.buttons = {button(6, "play", true), button(11, "data", false), button(5, "", true, "HELP"),
                            button(13, "play", false), button(14, "quit", true)};
    }
    // Some tests put the address of a local int into a slot's process pointer, which is no process
    // at all, so every slot is set back to a default before the base class's launcher is destroyed
    // after this body.
    ~ScriptHooks() override
    {
        for (sdlfe::RunningGame& game : launcher.running.testing_slots()) {
            game = sdlfe::RunningGame{};
        }
        fs::remove_all(folder);
    }

    // The script word goes into `name`; a button with an empty name is known by its label in the
    // log and to the press hook. For example, button(5, "", true, "HELP") logs "focus HELP" and is
    // pressed by "HELP".
    static Launcher::Button button(int id, const std::string& script, bool enabled, const std::string& label = "X")
    {
        Launcher::Button made;
        made.id = id;
        made.name = script;
        made.enabled = enabled;
        made.label = label;
        return made;
    }

    // The log lines of `step`.
    template <typename Step>
    std::string log_of(Step step)
    {
        // Everything the step prints to standard output, including lines of screens built on the
        // way, ends up in the returned text.
        testing::internal::CaptureStdout();
        step();
        return testing::internal::GetCapturedStdout();
    }

    // The "pressed" lines of a log, without the lines of the screens built on the way.
    static std::string presses_of(const std::string& log)
    {
        std::string presses;
        std::size_t start = 0;
        while (start < log.size()) {
            std::size_t end = log.find('\n', start);
            // Each line keeps its newline, and a last line without one runs to the end of the log.
            end = end == std::string::npos ? log.size() : end + 1;
            const std::string line = log.substr(start, end - start);
            // `rfind` from position 0 only matches at the very start, so this is a starts-with
            // test.
            if (line.rfind("kv3: launcher: pressed ", 0) == 0) {
                presses += line;
            }
            start = end;
        }
        return presses;
    }

    fs::path folder;
};

// Words match whole and case-sensitively, with no trimming: "checks, running" misses "running"
// because of the space, a null list holds nothing, and an empty word matches an empty item ("" or
// the gap in "a,,b").
TEST(ListHasWord, MatchesWholeCommaSeparatedWordsExactly)
{
    struct Case {
        const char* list;
        const char* word;
        bool expected;
    };
    const Case cases[] = {
        {nullptr, "checks", false},       {"checks", "checks", true},      {"checks,running", "running", true},
        {"running,checks", "checks", true}, {"checks, running", "running", false}, {"Checks", "checks", false},
        {"checkss", "checks", false},     {"", "", true},                  {"a,,b", "", true},
        {"running", "run", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sdlfe::list_has_word(c.list, c.word), c.expected)
            << (c.list ? c.list : "(null)") << " / " << c.word;
    }
}

// One step runs up to the first ';' and is cut from the script along with the ';', even when it is
// empty. A lone number gives only x, with y left at 0. A step with no point is unusable. A word is
// kept to 15 characters, so "averyveryverylongword" becomes "averyveryverylo" and the step is
// unusable.
TEST(TakeMouseStep, CutsOneStepAndReadsItsWordAndPoint)
{
    struct Case {
        std::string script;
        std::string text;
        std::string word;
        float x;
        float y;
        bool usable;
        std::string rest;
    };
    const std::vector<Case> cases = {
        {"click 427,240;up 1,2", "click 427,240", "click", 427, 240, true, "up 1,2"},
        {"wheel -3", "wheel -3", "wheel", -3, 0, true, ""},
        {"down 1.5,2.5;", "down 1.5,2.5", "down", 1.5f, 2.5f, true, ""},
        {"click;move 5,6", "click", "click", 0, 0, false, "move 5,6"},
        {";click 1,1", "", "", 0, 0, false, "click 1,1"},
        {"averyveryverylongword 3,4", "averyveryverylongword 3,4", "averyveryverylo", 0, 0, false, ""},
    };
    for (const Case& c : cases) {
        std::string script = c.script;
        const sdlfe::MouseStep step = sdlfe::take_mouse_step(script);
        EXPECT_EQ(step.text, c.text) << c.script;
        EXPECT_EQ(step.word, c.word) << c.script;
        EXPECT_FLOAT_EQ(step.x, c.x) << c.script;
        EXPECT_FLOAT_EQ(step.y, c.y) << c.script;
        EXPECT_EQ(step.usable, c.usable) << c.script;
        EXPECT_EQ(script, c.rest) << c.script;
    }
}

// Focus starts at -1. "next" goes to play (0), then skips disabled data to HELP (2). "Next" is not
// a word the hook knows, so HELP is logged again. The following "next" skips the disabled play (3)
// to quit (4), and the last one wraps round to play, leaving focus 0.
TEST_F(ScriptHooks, NavWordsStepOverButtonsThatTakeNoPresses)
{
    const std::string log = log_of([&] { launcher.navigate_words("next,next,Next,next,next"); });
    EXPECT_EQ(log, "kv3: launcher: focus play\n"
                   "kv3: launcher: focus HELP\n"
                   "kv3: launcher: focus HELP\n"
                   "kv3: launcher: focus quit\n"
                   "kv3: launcher: focus play\n");
    EXPECT_EQ(launcher.view.focus, 0);
}

// Two buttons are named play: the last one, at index 3, is disabled, so the press falls on the one
// at index 0.
TEST_F(ScriptHooks, PressHookPressesTheLastButtonOfThatNameThatTakesPresses)
{
    launcher.options.script.press = "play";
    EXPECT_EQ(log_of([&] { sdlfe::run_pass_hooks(launcher); }), "kv3: launcher: pressed play\n");
    EXPECT_TRUE(launcher.script.script_pressed);
    // Once a run.
    EXPECT_EQ(log_of([&] { sdlfe::run_pass_hooks(launcher); }), "");
}

// A refused press leaves `script_pressed` false, so the hook keeps trying. Once `press_when` is
// set, the press needs that file to exist and the main screen to be showing.
TEST_F(ScriptHooks, PressHookWaitsForItsButtonItsScreenAndItsFile)
{
    const fs::path when = folder / "go";
    launcher.options.script.press = "data";
    // data takes no presses: never pressed.
    EXPECT_EQ(log_of([&] { sdlfe::run_pass_hooks(launcher); }), "");
    EXPECT_FALSE(launcher.script.script_pressed);

    launcher.options.script.press = "HELP";
    launcher.options.script.press_when = when.string();
    EXPECT_EQ(log_of([&] { sdlfe::run_pass_hooks(launcher); }), "");
    // Writing one character is enough to create the file.
    std::ofstream(when).put('x');
    launcher.view.screen = Launcher::ScreenKind::find;
    EXPECT_EQ(log_of([&] { sdlfe::run_pass_hooks(launcher); }), "");
    launcher.view.screen = Launcher::ScreenKind::main;
    EXPECT_EQ(log_of([&] { sdlfe::run_pass_hooks(launcher); }), "kv3: launcher: pressed HELP\n");
}

// With a fetch that no press started and work under way, the press line names the work's progress
// card. `rfind` at 0 requires the log to begin with that line.
TEST_F(ScriptHooks, PressDuringAnAutomaticFetchNamesItsCard)
{
    launcher.options.script.press = "quit";
    launcher.script.fetched_without_press = true;
    launcher.jobs.testing_work() = sdlfe::new_work();
    const std::string log = log_of([&] { sdlfe::run_pass_hooks(launcher); });
    EXPECT_EQ(log.rfind("kv3: launcher: pressed quit (its card: " + launcher.jobs.work_progress_text() + ")\n", 0), 0u)
        << log;
}

// With `nav_late` set, the start hooks leave focus at -1. The list is then stepped on a later pass
// only when the file exists and no games check is running, and it is stepped once only.
TEST_F(ScriptHooks, NavLateWaitsForItsFileThenStepsOnce)
{
    const fs::path late = folder / "late";
    launcher.options.script.nav = "next,next";
    launcher.options.script.nav_late = late.string();
    sdlfe::run_start_hooks(launcher);
    EXPECT_EQ(launcher.view.focus, -1);
    EXPECT_EQ(log_of([&] { sdlfe::run_pass_hooks(launcher); }), "");
    std::ofstream(late).put('x');
    // An empty `GamesCheck` put in through the seam counts as a running check.
    BackgroundChecks::TestSeam::games_check(launcher.checks) = std::make_unique<BackgroundChecks::GamesCheck>();
    EXPECT_EQ(log_of([&] { sdlfe::run_pass_hooks(launcher); }), "");
    BackgroundChecks::TestSeam::games_check(launcher.checks).reset();
    EXPECT_EQ(log_of([&] { sdlfe::run_pass_hooks(launcher); }),
              "kv3: launcher: focus play\nkv3: launcher: focus HELP\n");
    EXPECT_EQ(log_of([&] { sdlfe::run_pass_hooks(launcher); }), "");
}

// Without `nav_late`, the list is stepped inside the start hooks. "prev" from -1 lands on the last
// button that takes presses, quit at index 4.
TEST_F(ScriptHooks, StartHooksStepTheNavListAtOnceWithoutNavLate)
{
    launcher.options.script.nav = "prev";
    EXPECT_EQ(log_of([&] { sdlfe::run_start_hooks(launcher); }), "kv3: launcher: focus quit\n");
    EXPECT_FALSE(launcher.run_exit.quit);
}

// The run ends only when nothing is pending: no picker notice, no work, and no game in any slot.
// Each case sets all three, and the game case needs only a non-null process pointer.
TEST_F(ScriptHooks, EndWhenIdleWaitsForPickerJobAndGames)
{
    int stand_in = 0;
    launcher.script.end_when_idle = true;
    struct Case {
        const char* what;
        bool picker_notice;
        bool job;
        bool game;
        bool quits;
    };
    const Case cases[] = {
        {"a picker about to open", true, false, false, false},
        {"a job", false, true, false, false},
        {"a game running", false, false, true, false},
        {"idle", false, false, false, true},
    };
    for (const Case& c : cases) {
        launcher.run_exit.quit = false;
        launcher.view.picker_notice = c.picker_notice;
        launcher.jobs.testing_work() = c.job ? sdlfe::new_work() : nullptr;
        launcher.running.testing_slot(3).process = c.game ? reinterpret_cast<SDL_Process*>(&stand_in) : nullptr;
        sdlfe::run_pass_hooks(launcher);
        EXPECT_EQ(launcher.run_exit.quit, c.quits) << c.what;
        // The case's work is freed and the slot cleared, so the next case starts with no work.
        sdlfe::delete_work(launcher.jobs.work());
        launcher.jobs.testing_work() = nullptr;
    }
}

// A limit of 0 never ends the run. Otherwise it ends at frames_drawn equal to the limit, for
// example 10 of 10, but not 9 of 10. The words in `frames_hold` hold the end while a matching
// activity runs: "running" for a game, "checks" for a check. A pending launcher verdict with
// `update_all` also holds the end until UPDATE ALL is pressed.
TEST_F(ScriptHooks, EndTestHoldsForFramesBusyAndUpdates)
{
    int stand_in = 0;
    struct Case {
        const char* what;
        long limit;
        std::uint64_t frames;
        const char* hold;
        bool game;
        bool checks;
        bool update_all;
        bool quits;
    };
    const Case cases[] = {
        {"no limit", 0, 100, nullptr, false, false, false, false},
        {"before the limit", 10, 9, nullptr, false, false, false, false},
        {"at the limit", 10, 10, nullptr, false, false, false, true},
        {"a game runs, held", 10, 10, "running", true, false, false, false},
        {"the game ended", 10, 11, "running", false, false, false, true},
        {"a game runs, not held", 10, 10, "checks", true, false, false, true},
        {"a check runs, held", 10, 10, "running,checks", false, true, false, false},
        {"a check runs, not held", 10, 10, "running", false, true, false, true},
        {"UPDATE ALL not pressed yet", 10, 10, nullptr, false, false, true, false},
    };
    for (const Case& c : cases) {
        // An empty optional means that no hold list is given.
        launcher.options.script.frames_hold = c.hold != nullptr ? std::optional<std::string>(c.hold) : std::nullopt;
        launcher.options.script.update_all = c.update_all;
        launcher.run_exit.quit = false;
        launcher.frames.frame_limit = c.limit;
        launcher.frames.frames_drawn = c.frames;
        // Both seams are set on every case, so a check or verdict from the previous case never
        // carries over.
        BackgroundChecks::TestSeam::games_check(launcher.checks) =
            c.checks ? std::make_unique<BackgroundChecks::GamesCheck>() : nullptr;
        BackgroundChecks::TestSeam::launcher_update(launcher.checks) =
            c.update_all ? std::make_shared<upgrades::update::Verdict>() : nullptr;
        launcher.running.testing_slot(0).process = c.game ? reinterpret_cast<SDL_Process*>(&stand_in) : nullptr;
        sdlfe::run_end_test(launcher);
        EXPECT_EQ(launcher.run_exit.quit, c.quits) << c.what;
    }
}

// The hook presses UPDATE ALL and then the box's own button, ticking only rows whose game is below
// 0. Going by the expected rows, that is the launcher's own row.
TEST_F(ScriptHooks, UpdateGoRunsTheBoxWithTheLauncherRowAlone)
{
    launcher.options.script.update_go = true;
    BackgroundChecks::TestSeam::launcher_update(launcher.checks) = std::make_shared<upgrades::update::Verdict>();
    const std::string log = presses_of(log_of([&] { sdlfe::run_update_all_hooks(launcher); }));
    EXPECT_EQ(log, "kv3: launcher: pressed UPDATE ALL (1)\nkv3: launcher: pressed UPDATE ALL (the box's)\n");
    for (const Launcher::UpdateAllRow& row : launcher.view.update_all.rows) {
        EXPECT_EQ(row.ticked, row.game < 0) << row.game;
    }
    // With the box's state back at 0, a second call presses nothing; the test expects an empty
    // log.
    launcher.view.update_all.state = 0;
    EXPECT_EQ(log_of([&] { sdlfe::run_update_all_hooks(launcher); }), "");
}

// The box's state 3 alone is not enough: button 78 must also take presses. The disabled 78 stays
// in the list when an enabled one is appended after it, and once that press is made the hook stays
// silent.
TEST_F(ScriptHooks, UpdateLauncherPressesItsButtonOnceTheBoxIsDone)
{
    launcher.options.script.update_launcher = true;
    launcher.view.buttons.push_back(button(78, "", false));
    launcher.view.update_all.state = 3;
    EXPECT_EQ(log_of([&] { sdlfe::run_update_all_hooks(launcher); }), "");
    launcher.view.buttons.push_back(button(78, "", true));
    EXPECT_EQ(log_of([&] { sdlfe::run_update_all_hooks(launcher); }), "kv3: launcher: pressed UPDATE LAUNCHER\n");
    EXPECT_EQ(log_of([&] { sdlfe::run_update_all_hooks(launcher); }), "");
}

// With nothing to wait for, the kv1 start ends the run at once. With a picker notice pending, it
// keeps running and hands the ending over to `end_when_idle`.
TEST_F(ScriptHooks, Kv1StartGoesOnOnlyWhileSomethingIsLeftToWaitFor)
{
    launcher.options.launcher_kv1 = true;
    sdlfe::run_start_hooks(launcher);
    EXPECT_TRUE(launcher.run_exit.quit);
    EXPECT_FALSE(launcher.script.end_when_idle);

    launcher.run_exit.quit = false;
    launcher.view.picker_notice = true;
    sdlfe::run_start_hooks(launcher);
    EXPECT_FALSE(launcher.run_exit.quit);
    EXPECT_TRUE(launcher.script.end_when_idle);
}

// Game index 2 is kv1 in the fixed table. An answered status that is set up is accepted when its
// files state is 2, or when its state is 1 with exactly the note "found by the search, not set up
// yet". Setup 0 or an unanswered status is refused.
TEST_F(ScriptHooks, Kv1PickAcceptsAFoundCopyThatIsNotReady)
{
    struct Case {
        bool answered;
        int setup;
        int files_state;
        std::string note;
        bool accepts;
    };
    const std::vector<Case> cases = {
        {true, 1, 1, "", false},
        {true, 1, 1, "found by the search, not set up yet", true},
        {true, 1, 2, "", true},
        {true, 0, 2, "", false},
        {false, 1, 2, "", false},
    };
    // The picked path lies inside the test's folder.
    launcher.options.script.pick = (folder / "kv1").string();
    for (const Case& c : cases) {
        launcher.options.launcher_kv1 = true;
        launcher.installs.kv3_install.found = true;
        launcher.script.found_accept = false;
        launcher.checks.set_status_answered(2, c.answered);
        launcher.games[2].status.setup = c.setup;
        launcher.games[2].status.files_state = c.files_state;
        launcher.games[2].status.note = c.note;
        sdlfe::run_start_hooks(launcher);
        EXPECT_EQ(launcher.script.found_accept, c.accepts) << c.setup << " " << c.files_state << " " << c.note;
    }
}

// Without the kv1 option, a pick sets all three go-on flags and does not end the run.
TEST_F(ScriptHooks, PickWithoutTheMainGameLeavesGoOnFlags)
{
    launcher.options.script.pick = (folder / "game").string();
    sdlfe::run_start_hooks(launcher);
    EXPECT_TRUE(launcher.script.found_accept);
    EXPECT_TRUE(launcher.script.notes_accept);
    EXPECT_TRUE(launcher.script.play_expansion_when_ready);
    EXPECT_FALSE(launcher.run_exit.quit);
}

// The qm start ends the run unless a copy has been offered and `go` is set; only that case plays
// the expansion once it is ready.
TEST_F(ScriptHooks, QmStartEndsWithNothingToPlay)
{
    struct Case {
        bool copy_found;
        bool go;
        bool quits;
        bool when_ready;
    };
    const Case cases[] = {{false, false, true, false}, {true, false, true, false}, {true, true, false, true}};
    for (const Case& c : cases) {
        launcher.options.script.go = c.go;
        launcher.options.launcher_qm = true;
        launcher.run_exit.quit = false;
        launcher.script.play_expansion_when_ready = false;
        // A non-empty path means that a copy was found.
        launcher.installs.expansion_offered = c.copy_found ? "/found/qm" : "";
        sdlfe::run_start_hooks(launcher);
        EXPECT_EQ(launcher.run_exit.quit, c.quits) << c.copy_found << c.go;
        EXPECT_EQ(launcher.script.play_expansion_when_ready, c.when_ready) << c.copy_found << c.go;
    }
}

} // namespace
