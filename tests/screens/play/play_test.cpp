/*
 * Tests the play flow of a screentest launcher whose games are test programs. main_game() sets
 * game 0's status in memory and writes a kv3 program that answers status with the same fields as
 * JSON, runs a first-run setup that touches movies-converted, and then runs; qm only runs. Each
 * test presses play, notes OK or the expansion's play through launcher.actions. It then checks the
 * screen, any job, whether a process started, what kv3.cfg kept and what was logged. end_game()
 * and finish_job() wait for a started game or job, and TearDown deletes leftover work and ends
 * running games.
 */
#include "tests/screens/screen_fixture.h"
#include "screens/play/notes_hash.h"

#include "startup/vulkan_check.h"
#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_game.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL3/SDL_process.h>
#include <SDL3/SDL_timer.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using sdlfe::Launcher;
using sdlfe::RunningGame;
using Strings = std::vector<std::string>;
using Screen = Launcher::ScreenKind;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(NotesHash, IsTheCrcOfTheLinesEachWithALineEnd)
{
    // The empty list hashes to all zeros, and splitting "abc" into "ab" and "c" gives a different
    // hash, so line breaks count.
    EXPECT_EQ(sdlfe::notes_hash({"abc"}), "959c7752");
    EXPECT_EQ(sdlfe::notes_hash({}), "00000000");
    EXPECT_NE(sdlfe::notes_hash({"ab", "c"}), sdlfe::notes_hash({"abc"}));
}

class Play : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp.path().empty());
        tmpdir.emplace("TMPDIR", at("tmp"));
        // KV3_VULKAN_CHECK is given no value here; VulkanIsCheckedAgainOnlyWhileItFails sets its
        // own.
        vulkan.emplace("KV3_VULKAN_CHECK", std::nullopt);
        fs::create_directories(at("tmp"));
        fs::create_directories(at("write"));
        fs::create_directories(at("originals/kv3"));
        fs::create_directories(at("originals/qm"));
        launcher.options.write_dir = at("write");
        launcher.options.qm_write_dir = at("qm-write");
        launcher.installs.kv3_install.found = true;
        launcher.installs.kv3_install.folder = at("originals/kv3");
        launcher.games[0].program = at("bin/kv3");
        launcher.games[1].program = at("bin/qm");
        // By default the main game has one unseen note, so a first play press opens the notes
        // page; tests that want a straight start store its hash in kv3_notes first.
        main_game({"Read me first."}, 1, {}, 1);
        kv3test::make_test_game(at("bin/qm"), "ask run\nexit 0\n");
    }
    void TearDown() override
    {
        sdlfe::delete_work(launcher.jobs.work());
        launcher.jobs.testing_work() = nullptr;
        screentest::end_running_games(launcher);
    }

    std::string at(const std::string& relative) const { return (temp.path() / relative).string(); }

    // The main game's program answering its status so, and its kept answer
    // the same, fresh.
    void main_game(const Strings& notes, int notes_once, const Strings& pending, int play)
    {
        orvex::GameStatus& status = launcher.games[0].status;
        // Reset first so fields from an earlier call, such as files_missing, do not carry over.
        status = {};
        status.files_state = 1;
        status.files_where = at("originals/kv3");
        status.setup = 1;
        status.notes = notes;
        status.notes_once = notes_once;
        status.first_run_pending = pending;
        status.play = play;
        // Marked answered and asked in this pass, as if the program had just answered.
        launcher.checks.set_status_answered(0, true);
        launcher.games[0].asked_this_pass = true;
        // Notes and pending steps go in unescaped, so they must hold no quotes or backslashes.
        std::string json = R"({"kit": 1, "files": {"state": "ready", "where": ")" + at("originals/kv3") +
                           R"("}, "setup": 1, "play": )" + std::to_string(play) + R"(, "notes": [)";
        for (std::size_t i = 0; i < notes.size(); ++i) {
            json += (i ? ", \"" : "\"") + notes[i] + "\"";
        }
        json += R"(], "notes_once": )" + std::to_string(notes_once) + R"(, "first_run": {"pending": [)";
        for (std::size_t i = 0; i < pending.size(); ++i) {
            json += (i ? ", \"" : "\"") + pending[i] + "\"";
        }
        json += "]}}";
        // Script order matters: status, then the first-run setup, which touches movies-converted
        // (found under bin by the movies test), then run.
        kv3test::make_test_game(at("bin/kv3"),
                                "ask status\nstatus " + json +
                                    "\nask setup first-run\ntouch movies-converted\n"
                                    R"(setup {"done": true, "ok": true, "summary": "The movies are ready."})"
                                    "\nask run\nexit 0\n");
    }

    // What the main game's program was asked, by section.
    Strings asks() const
    {
        Strings keys;
        // One entry per recorded call.
        for (const kv3test::GameCall& call : kv3test::test_game_calls(at("bin/kv3"))) {
            keys.push_back(call.ask);
        }
        return keys;
    }

    void end_game(std::size_t slot)
    {
        RunningGame& game = launcher.running.testing_slot(slot);
        ASSERT_NE(game.process, nullptr);
        SDL_WaitProcess(game.process, true, nullptr);
        SDL_DestroyProcess(game.process);
        game = RunningGame{};
    }

    void finish_job()
    {
        // Polls the done flag every 5 ms at most 3000 times, about 15 seconds, then hands the work
        // to finish_work whether or not it is done.
        for (int i = 0; i < 3000 && launcher.jobs.work() != nullptr && !launcher.jobs.work()->done.load(); ++i) {
            SDL_Delay(5);
        }
        ASSERT_NE(launcher.jobs.work(), nullptr);
        launcher.job_ends.finish_work();
    }

    kv3test::TempFolder temp;
    std::optional<kv3test::EnvVar> tmpdir;
    std::optional<kv3test::EnvVar> vulkan;
};

TEST_F(Play, NotesShowOncePerDistinctText)
{
    struct Step {
        const char* what;
        Strings notes;
        bool shown;
        std::string kept;
    };
    // Steps run in order on one launcher, and each depends on the hash kept by the step before:
    // the repeat is not shown, and no notes keep the last hash.
    const std::vector<Step> steps = {
        {"new notes", {"abc"}, true, "959c7752"},
        {"the same twice", {"abc"}, false, "959c7752"},
        {"one changed character", {"abd"}, true, sdlfe::notes_hash({"abd"})},
        {"no notes", {}, false, sdlfe::notes_hash({"abd"})},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        launcher.view.screen = Screen::main;
        launcher.view.notes_then_play = false;
        testing::internal::CaptureStdout();
        // The kept hash is passed as the option it is stored in, with the key it is written under
        // in kv3.cfg.
        const bool shown = launcher.play_flow.show_notes_once(step.notes, launcher.options.kv3_notes, "kv3_notes");
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(shown, step.shown);
        EXPECT_EQ(launcher.options.kv3_notes, step.kept);
        EXPECT_EQ(launcher.view.screen, step.shown ? Screen::notes : Screen::main);
        EXPECT_EQ(launcher.view.notes_then_play, step.shown);
        EXPECT_EQ(log.find("kv3: launcher: Korvath 3's notes shown\n") != std::string::npos, step.shown) << log;
        if (step.shown) {
            EXPECT_EQ(launcher.view.notes, step.notes);
        }
        // One line, replaced in place.
        EXPECT_EQ(kv3test::read_file(at("write/kv3.cfg")), "kv3_notes=" + step.kept + "\n");
    }
}

TEST_F(Play, TheNotesPageComesFirstAndOkStartsTheGame)
{
    main_game({"Read me first.", "Every run."}, 1, {}, 1);
    testing::internal::CaptureStdout();
    // With notes_once 1, only the first of the two notes reaches the notes page, and no game
    // starts yet.
    launcher.actions.activate(Launcher::id_play_main);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(launcher.view.screen, Screen::notes);
    EXPECT_EQ(launcher.view.notes, Strings{"Read me first."});
    EXPECT_EQ(launcher.running[0].process, nullptr);
    EXPECT_THAT(log, HasSubstr("kv3: launcher: Found Korvath 3 at " + at("originals/kv3") + ".\n"));
    EXPECT_THAT(log, HasSubstr("kv3: launcher: note: Read me first.\n"));

    // OK leaves the notes page and starts the game.
    launcher.actions.activate(Launcher::id_notes_ok);
    EXPECT_EQ(launcher.view.screen, Screen::main);
    ASSERT_NE(launcher.running[0].process, nullptr);
    EXPECT_EQ(launcher.view.status, "Starting Korvath 3...");
    end_game(0);

    // The same notes again: straight to the start.
    launcher.actions.activate(Launcher::id_play_main);
    EXPECT_NE(launcher.running[0].process, nullptr);
    EXPECT_EQ(launcher.view.screen, Screen::main);
}

TEST_F(Play, AScriptedRunPressesOkOnTheNotesAtOnce)
{
    // The scripted OK is used up once pressed, and the hash is kept just as if the player had
    // pressed it.
    launcher.script.notes_accept = true;
    launcher.actions.activate(Launcher::id_play_main);
    EXPECT_FALSE(launcher.script.notes_accept);
    EXPECT_EQ(launcher.options.kv3_notes, sdlfe::notes_hash({"Read me first."}));
    EXPECT_NE(launcher.running[0].process, nullptr);
}

TEST_F(Play, TheMoviesAreConvertedOnceARunThenTheGameStarts)
{
    main_game({}, 0, {"movies"}, 1);
    // A pending movies step with play 1 starts a first-run job instead of the game; the game
    // starts only after finish_job.
    launcher.actions.activate(Launcher::id_play_main);
    ASSERT_NE(launcher.jobs.work(), nullptr);
    EXPECT_EQ(launcher.jobs.work()->kind, Launcher::job_first_run);
    EXPECT_EQ(launcher.jobs.work()->title, "CONVERTING THE MOVIES");
    EXPECT_EQ(launcher.view.screen, Screen::work);
    EXPECT_TRUE(launcher.play_flow.movies_offered);
    finish_job();
    EXPECT_TRUE(fs::exists(at("bin/movies-converted")));
    ASSERT_NE(launcher.running[0].process, nullptr);
    const std::vector<kv3test::GameCall> calls = kv3test::test_game_calls(at("bin/kv3"));
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().ask, "setup first-run");
    // The first call is the setup run with --first-run movies and the launcher's write folder.
    EXPECT_EQ(calls.front().args,
              (Strings{at("bin/kv3"), "--setup", "--first-run", "movies", "--write-dir", at("write")}));
    end_game(0);

    // The status still lists the movies: not offered again in this run.
    launcher.actions.activate(Launcher::id_play_main);
    EXPECT_EQ(launcher.jobs.work(), nullptr);
    EXPECT_NE(launcher.running[0].process, nullptr);
}

TEST_F(Play, MoviesThatCannotBeConvertedHereLetTheStartGoOn)
{
    // Either way the movies are not converted and the game still starts: play 0 marks them offered
    // without a job, while a running job leaves them unoffered.
    struct Case {
        const char* what;
        int play;
        bool job;
        bool offered;
    };
    const std::vector<Case> cases = {
        {"the program plays no first-run steps", 0, false, true},
        {"a job runs", 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        main_game({}, 0, {"movies"}, c.play);
        // Cleared so each case starts with the movies not yet offered.
        launcher.play_flow.movies_offered = false;
        sdlfe::Work* other = nullptr;
        if (c.job) {
            sdlfe::Work& job = launcher.jobs.new_job(Launcher::job_uninstall);
            // A job whose body returns a default Result, there only to hold jobs.work.
            job.start("A JOB", [](const sdlfe::Work::Report&) { return sdlfe::own::Result{}; });
            other = launcher.jobs.work();
        }
        launcher.actions.activate(Launcher::id_play_main);
        EXPECT_EQ(launcher.play_flow.movies_offered, c.offered);
        EXPECT_EQ(launcher.jobs.work(), other);  // no job replaced, none started
        EXPECT_FALSE(fs::exists(at("bin/movies-converted")));
        end_game(0);
        // The job is freed by hand and the pointer cleared so the next case starts with no work.
        sdlfe::delete_work(launcher.jobs.work());
        launcher.jobs.testing_work() = nullptr;
    }
}

TEST_F(Play, VulkanIsCheckedAgainOnlyWhileItFails)
{
    kv3test::EnvVar missing("KV3_VULKAN_CHECK", "noloader");
    // The notes hash is stored first so the notes page does not stop the press before the Vulkan
    // check.
    launcher.options.kv3_notes = sdlfe::notes_hash({"Read me first."});
    // Starting from 2, the press checks again and, with KV3_VULKAN_CHECK set as above, stores 1
    // and asks on the confirm screen.
    launcher.vulkan_result = 2;
    testing::internal::CaptureStdout();
    launcher.actions.activate(Launcher::id_play_main);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(launcher.vulkan_result, 1);
    EXPECT_EQ(launcher.view.screen, Screen::confirm);
    EXPECT_EQ(launcher.view.confirm_kind, Launcher::ConfirmKind::vulkan);
    EXPECT_EQ(launcher.view.confirm_text, sdlfe::vulkan_advice(1));
    EXPECT_THAT(log, HasSubstr("kv3: launcher: " + sdlfe::vulkan_advice(1) + "\n"));
    EXPECT_EQ(launcher.running[0].process, nullptr);

    // Found once at start: never checked again in that run.
    launcher.vulkan_result = 0;
    launcher.actions.activate(Launcher::id_play_main);
    EXPECT_NE(launcher.running[0].process, nullptr);
}

TEST_F(Play, TheExpansionShowsItsNotesOrWhyItCannotPlay)
{
    launcher.installs.expansion_folder = at("originals/qm");
    orvex::GameStatus& status = launcher.games[1].status;
    status.setup = 1;
    status.files_where = at("originals/qm");
    status.files_state = 2;
    // With files_state 2, the missing-files message becomes the status and nothing starts.
    status.files_missing = {"Quillmoor lacks its maps."};
    status.notes = {"The expansion's note."};
    launcher.checks.set_status_answered(1, true);
    launcher.games[1].asked_this_pass = true;
    launcher.actions.activate(Launcher::id_play_expansion);
    EXPECT_EQ(launcher.view.status, "Quillmoor lacks its maps.");
    EXPECT_FALSE(launcher.view.status_good);
    EXPECT_EQ(launcher.view.screen, Screen::main);
    EXPECT_EQ(launcher.running[1].process, nullptr);

    // Once files_state is 1, the same press shows the expansion's notes and keeps their hash as
    // qm_notes in the same kv3.cfg.
    status.files_state = 1;
    testing::internal::CaptureStdout();
    launcher.actions.activate(Launcher::id_play_expansion);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(launcher.view.screen, Screen::notes);
    EXPECT_TRUE(launcher.view.notes_for_expansion);
    EXPECT_EQ(launcher.selected_game, 1);
    EXPECT_EQ(launcher.options.qm_notes, sdlfe::notes_hash({"The expansion's note."}));
    EXPECT_THAT(log, HasSubstr("kv3: launcher: Quillmoor's notes shown\n"));
    EXPECT_THAT(kv3test::read_file(at("write/kv3.cfg")), HasSubstr("qm_notes=" + launcher.options.qm_notes + "\n"));
    launcher.actions.activate(Launcher::id_notes_ok);
    EXPECT_NE(launcher.running[1].process, nullptr);
    EXPECT_FALSE(launcher.view.notes_for_expansion);
}

TEST_F(Play, PlayOnARunningGameDoesNothingMore)
{
    // The hash is stored first so the press starts the game without the notes page.
    launcher.options.kv3_notes = sdlfe::notes_hash({"Read me first."});
    launcher.actions.activate(Launcher::id_play_main);
    SDL_Process* const first = launcher.running[0].process;
    ASSERT_NE(first, nullptr);
    // A marker the second press must leave as it is.
    launcher.view.status = "as it was";
    testing::internal::CaptureStdout();
    launcher.actions.activate(Launcher::id_play_main);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), Not(HasSubstr("started")));
    EXPECT_EQ(launcher.running[0].process, first);
    EXPECT_EQ(launcher.view.status, "as it was");
}

} // namespace
