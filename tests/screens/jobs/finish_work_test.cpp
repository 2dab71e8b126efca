/*
 * Tests what the launcher does once a background job has finished. The FinishWork fixture creates
 * a job with `launcher.jobs.new_job`, starts a body on it, polls until the job reports done, and
 * then calls `job_ends.finish_work` the way the main loop would, capturing stdout as the run's
 * log. The game programs are scripted test games, and their recorded calls are read back to check
 * which asks they served and with what arguments. FinishMove runs a real data move and then
 * answers the old-copy question. MoveQuestion checks the words of the move confirm. DispatcherJobs
 * starts its jobs through `launcher.actions` instead of through the fixture.
 */
#include "games/kv3_cfg.h"
#include "orvex/data/data_folder.h"
#include "screens/jobs/job_bodies.h"
#include "screens/launcher.h"
#include "tests/screens/screen_fixture.h"
#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_game.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using sdlfe::Launcher;
using sdlfe::own::Result;
using Screen = Launcher::ScreenKind;
using Confirm = Launcher::ConfirmKind;

// The tail of the find screen's "pick the copy" status. Two tests compare whole status lines
// against it.
const std::string find_words = "a disc image, a download, or Korv3.exe";

class FinishWork : public screentest::ScreenTest {
protected:
    // Every path a test makes lives under the fixture's temp folder, so runs cannot touch each
    // other's files.
    std::string at(const std::string& relative) const { return (temp.path() / relative).string(); }

    // The test game at `name` answering with the script; a version stamps it
    // as ours, so that the launcher asks it for its status.
    std::string game(const std::string& script, const std::string& name, const std::string& version = "")
    {
        // An empty version leaves the program unstamped, so the launcher will not ask it for its
        // status.
        kv3test::make_test_game(at(name), script, version);
        return at(name);
    }

    // The status section of a program that sets its files up and plays, with
    // `files` as its files object.
    static std::string status_section(const std::string& files)
    {
        // The files object is spliced in as raw text, so callers pass ready JSON, for example
        // `{"state": "missing"}`.
        return "ask status\nstatus {\"files\": " + files + ", \"setup\": 1, \"play\": 1}\n";
    }

    // The asks of the program's record that served `ask`.
    static std::vector<kv3test::GameCall> calls_of(const std::string& program, const std::string& ask)
    {
        // The record is taken by value and the matching entries are moved out of it, so the
        // program's own record is not changed.
        std::vector<kv3test::GameCall> served;
        for (kv3test::GameCall& call : kv3test::test_game_calls(program)) {
            if (call.ask == ask) {
                served.push_back(std::move(call));
            }
        }
        return served;
    }

    // Runs the body as the launcher's job of that kind, waits for it, and
    // finishes it as the main loop does; what that logged.
    std::string run(Launcher::JobKind kind, sdlfe::Work::Job body)
    {
        // The order matters: the job must be done before `finish_work` runs, because that call
        // reads the job's result and the shared state the body filled in. Stdout is captured only
        // around `finish_work`, so the returned log holds just what finishing wrote.
        sdlfe::Work& job = launcher.jobs.new_job(kind);
        job.start("A JOB", std::move(body));
        wait_for_job();
        testing::internal::CaptureStdout();
        launcher.job_ends.finish_work();
        return testing::internal::GetCapturedStdout();
    }

    void wait_for_job()
    {
        // Polls at most 3000 times, 5 ms apart, which is about 15 s. It stops early if no job is
        // current. The assertions below then fail the test if the job vanished or never finished.
        for (int i = 0; i < 3000 && launcher.jobs.work() != nullptr && !launcher.jobs.work()->done.load(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_NE(launcher.jobs.work(), nullptr);
        ASSERT_TRUE(launcher.jobs.work()->done.load());
    }

    // A served look of the main game's program ending with this line.
    std::string served_look(const std::string& done_line, const std::string& name)
    {
        const std::string program = game("ask setup look\nsetup " + done_line + "\n", name);
        // Sets up the state a served look leaves behind. `asked_this_pass` is set so that tests
        // can see whether finishing marks the status as stale.
        launcher.jobs.set_served_pending(true);
        launcher.jobs.set_served_game(0);
        launcher.jobs.set_served_answer(std::make_shared<orvex::SetupMessage>());
        launcher.games[0].asked_this_pass = true;
        // The served answer object is shared between the job body, which fills it, and
        // `finish_work`, which reads it.
        return run(Launcher::job_look,
                   sdlfe::ServedSetupJob{program, {"--look", "/media/disc/"}, launcher.jobs.served_answer(), true});
    }

    // A plain Result for job bodies that need no program.
    static Result result_of(bool ok, const std::string& message, bool canceled = false)
    {
        Result result;
        result.ok = ok;
        result.canceled = canceled;
        result.message = message;
        return result;
    }

    int wanted_purpose()
    {
        // The picker's answer is shared with other threads, so it is read under its mutex. The
        // result is 0 whenever the picker wants nothing.
        std::lock_guard<std::mutex> hold(launcher.picker.answer().mutex);
        return launcher.picker.wanted() ? launcher.picker.answer().purpose : 0;
    }

    kv3test::TempFolder temp;
};

// A cancelled look is not an error: its summary becomes a good status, the find screen returns,
// and the served state is dropped.
TEST_F(FinishWork, ACancelledServedLookIsNewsOnTheFindScreen)
{
    const std::string log = served_look(
        R"({"done": true, "ok": false, "cancelled": true, "summary": "Stopped."})", "stopped");
    EXPECT_EQ(launcher.jobs.work(), nullptr);
    EXPECT_EQ(launcher.view.status, "Stopped.");
    EXPECT_TRUE(launcher.view.status_good);
    EXPECT_EQ(launcher.view.screen, Screen::find);
    EXPECT_FALSE(launcher.jobs.served_pending());
    EXPECT_FALSE(launcher.games[0].asked_this_pass);  // its status is not fresh any more
    EXPECT_NE(log.find("kv3: launcher: Stopped.\n"), std::string::npos) << log;
}

// With `in_place` the copy is used where it is, so no found confirm opens and no plate is logged.
TEST_F(FinishWork, ALookInPlaceUsesTheCopyWithoutAFoundConfirm)
{
    launcher.view.screen = Screen::work;
    const std::string log = served_look(
        R"({"done": true, "ok": true, "in_place": true, "where": "/games/kv3", "words": "It is set up there."})",
        "in_place");
    EXPECT_EQ(launcher.view.confirm_kind, Confirm::none);
    EXPECT_NE(launcher.view.screen, Screen::confirm);
    EXPECT_EQ(log.find("found plate"), std::string::npos) << log;
}

// The first finished look uses up `pick_other` and asks the picker for game files instead of
// confirming. The second look, with `pick_other` now false, opens the found confirm.
TEST_F(FinishWork, PickOtherPressesPickAFileOnceThenTheFoundConfirmWaits)
{
    launcher.script.pick_other = true;
    // The trailing slash leaves the path's last part empty, and that is the case the plate check
    // below relies on.
    launcher.jobs.set_found_where("/media/disc/");  // as the look at the picked place left it
    const std::string done_line = R"({"done": true, "ok": true, "words": "Korvath 3 1.2 is there."})";
    served_look(done_line, "first");
    EXPECT_FALSE(launcher.script.pick_other);
    EXPECT_EQ(launcher.view.screen, Screen::find);
    EXPECT_EQ(launcher.view.status, "Pick the copy to use: " + find_words + ".");
    EXPECT_EQ(wanted_purpose(), Launcher::id_game_files_picked);

    const std::string log = served_look(done_line, "second");
    EXPECT_EQ(launcher.view.screen, Screen::confirm);
    EXPECT_EQ(launcher.view.confirm_kind, Confirm::found);
    // The plate is the looked-at path itself when its last part is empty.
    EXPECT_EQ(launcher.view.found_name, "/media/disc/");
    EXPECT_EQ(launcher.view.pick_other_text, "Click to pick other files");
    EXPECT_EQ(launcher.view.found_description, "Korvath 3 1.2 is there.");
    EXPECT_NE(log.find("kv3: launcher: found plate: /media/disc/ (Korvath 3 1.2 is there.)\n"), std::string::npos)
        << log;
}

// The plate is the last part of the answer's path, "KORV3.ISO". The install folder is `install`
// under the picked folder.
TEST_F(FinishWork, TheFoundConfirmTakesItsFolderAndThePickedPlace)
{
    launcher.games[0].picked_folder = at("games");
    launcher.script.found_accept = true;
    served_look(R"({"done": true, "ok": true, "path": "/media/KORV3.ISO", "words": "Found."})", "go_on");
    EXPECT_EQ(launcher.view.found_name, "KORV3.ISO");
    EXPECT_EQ(launcher.main_place_folder, at("games"));
    EXPECT_EQ(launcher.found_folder, at("games") + "/install");
    // go_on answers this confirm with INSTALL once.
    EXPECT_FALSE(launcher.script.found_accept);
}

// The no-music question comes up only when the game lacked its music both before the add and after
// it. `kv3_no_music` follows the fresh status in all three cases.
TEST_F(FinishWork, ADiscWithoutItsMusicAsksTheNoMusicQuestion)
{
    // After the served add the main game's status is asked again: what it
    // lacks then decides.
    const std::string files = at("disc-files");
    fs::create_directories(files);
    struct Case {
        const char* name;
        bool lacked_before;
        bool lacks_now;
        bool asked;
    };
    const Case cases[] = {
        {"still lacks it", true, true, true},
        {"the disc brought it", true, false, false},
        {"had it before", false, true, false},
    };
    // Each case gets its own program, so each record holds only that case's calls. That lets the
    // check below see exactly one status ask.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string program =
            game("ask setup add\nsetup {\"done\": true, \"ok\": true, \"summary\": \"Added.\"}\n" +
                     status_section("{\"state\": \"ready\", \"where\": \"" + files + "\", \"lacks\": [" +
                                    (c.lacks_now ? "\"music\"" : "") + "]}"),
                 "disc" + std::to_string(n++), "v1.0.3");
        launcher.games[0].program = program;
        launcher.installs.kv3_install.found = true;
        launcher.installs.kv3_install.folder = files;
        launcher.view.confirm_kind = Confirm::none;
        launcher.view.confirm_from = 1;
        launcher.jobs.set_lacked_music_before(c.lacked_before);
        launcher.jobs.set_served_pending(true);
        launcher.jobs.set_served_game(0);
        launcher.games[0].asked_this_pass = true;
        // No served answer object is passed (nullptr), and the trailing flag is false, unlike in a
        // served look.
        const std::string log = run(Launcher::job_add_from_disc,
                                    sdlfe::ServedSetupJob{program, {"--add", "/disc"}, nullptr, false});
        EXPECT_EQ(calls_of(program, "status").size(), 1u);
        EXPECT_EQ(launcher.play_options.kv3_no_music, c.lacks_now);
        if (c.asked) {
            EXPECT_EQ(launcher.view.screen, Screen::confirm);
            EXPECT_EQ(launcher.view.confirm_kind, Confirm::no_music);
            EXPECT_EQ(launcher.view.confirm_text, "Added. The game plays fine without its music.");
            EXPECT_EQ(launcher.view.status, "");
            EXPECT_NE(log.find("kv3: launcher: no music added: Added.\n"), std::string::npos) << log;
        } else {
            EXPECT_EQ(launcher.view.screen, Screen::find);
            EXPECT_EQ(launcher.view.confirm_kind, Confirm::none);
            EXPECT_EQ(launcher.view.status, "Added.");
            EXPECT_TRUE(launcher.view.status_good);
        }
    }
}

// A successful install writes the `install` key to kv3.cfg in the write folder and points both the
// options and `kv3_install` at the program's `where`.
TEST_F(FinishWork, AnInstallByTheProgramKeepsWhereItPutTheFiles)
{
    const std::string files = at("installed");
    fs::create_directories(files);
    launcher.options.write_dir = at("write");
    fs::create_directories(at("write"));
    const std::string program =
        game("ask setup install\nsetup {\"done\": true, \"ok\": true, \"summary\": \"Copied.\", \"where\": \"" +
                 files + "\"}\n" + status_section("{\"state\": \"ready\", \"where\": \"" + files + "\"}"),
             "install", "v1.0.3");
    launcher.games[0].program = program;
    launcher.jobs.set_served_pending(true);
    launcher.jobs.set_served_game(0);
    run(Launcher::job_install_found, sdlfe::ServedSetupJob{program, {"--install", "/media/disc"}, nullptr, false});
    EXPECT_EQ(sdlfe::read_cfg_key(at("write"), "install"), files);
    EXPECT_EQ(launcher.options.install, files);
    EXPECT_TRUE(launcher.installs.kv3_install.found);
    EXPECT_EQ(launcher.installs.kv3_install.folder, files);
    EXPECT_EQ(launcher.view.status, "Copied.");
    EXPECT_TRUE(launcher.view.status_good);

    // A failure keeps the record and goes back to the find screen.
    const std::string failing =
        game("ask setup install\nsetup {\"done\": true, \"ok\": false, \"summary\": \"The disc is full.\"}\n",
             "failing");
    // `served_game` is still 0 from the first run. Only the program changes.
    launcher.jobs.set_served_pending(true);
    run(Launcher::job_install_found, sdlfe::ServedSetupJob{failing, {"--install", "/media/disc"}, nullptr, false});
    // The key still holds the first install's folder: a failure writes nothing.
    EXPECT_EQ(sdlfe::read_cfg_key(at("write"), "install"), files);
    EXPECT_EQ(launcher.view.status, "The disc is full.");
    EXPECT_FALSE(launcher.view.status_good);
    EXPECT_EQ(launcher.view.screen, Screen::find);
}

// The continuation runs once and is then cleared. A second movie job finds none left to run.
TEST_F(FinishWork, TheMovieJobGoesOnWithItsContinuationOnce)
{
    int calls = 0;
    launcher.jobs.set_after_movies([&calls] { ++calls; });
    run(Launcher::job_first_run, [](const sdlfe::Work::Report&) { return result_of(true, "Converted."); });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(launcher.jobs.after_movies());
    run(Launcher::job_first_run, [](const sdlfe::Work::Report&) { return result_of(true, "Converted."); });
    EXPECT_EQ(calls, 1);
}

// Only state 2 ends on the main screen with a bad status. State 1, and the case with no shared
// check, open the from-someone confirm. The confirm text is the check's words, empty when there is
// no check, followed by the question, so the no-check text starts with a space.
TEST_F(FinishWork, TheFileCheckStates)
{
    struct Case {
        const char* name;
        std::optional<int> state;  // none: no shared check
        Screen screen;
        Confirm confirm;
        std::string status;
        std::string confirm_text;
    };
    const Case cases[] = {
        {"does not match", 2, Screen::main, Confirm::none, "It does not match.", ""},
        {"cannot be checked", 1, Screen::confirm, Confirm::from_someone, "",
         "It does not match. Install it anyway? Only install a file from someone you trust."},
        {"no shared check", std::nullopt, Screen::confirm, Confirm::from_someone, "",
         " Install it anyway? Only install a file from someone you trust."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launcher.view.confirm_kind = Confirm::none;
        launcher.view.confirm_text.clear();
        launcher.view.status = "before";
        // The body captures the same shared check that `finish_work` reads, so the state written
        // on the job's thread is what decides the screen.
        launcher.jobs.set_file_check(c.state ? std::make_shared<sdlfe::games::FileCheck>() : nullptr);
        const std::shared_ptr<sdlfe::games::FileCheck> check = launcher.jobs.file_check();
        // Without a check the body still needs a state. Using 1 makes the result ok, because ok is
        // `state != 2`.
        const int state = c.state.value_or(1);
        run(Launcher::job_file_check, [check, state](const sdlfe::Work::Report&) {
            if (check) {
                check->state = state;
                check->words = "It does not match.";
            }
            return result_of(state != 2, "It does not match.");
        });
        EXPECT_EQ(launcher.view.screen, c.screen);
        EXPECT_EQ(launcher.view.confirm_kind, c.confirm);
        EXPECT_EQ(launcher.view.status, c.status);
        EXPECT_EQ(launcher.view.confirm_text, c.confirm_text);
        if (c.state == 2) {
            EXPECT_FALSE(launcher.view.status_good);
        }
    }
}

TEST_F(FinishWork, UninstallingTheMainGameEmptiesItsInstallOnlyWithItsFiles)
{
    launcher.options.write_dir = at("write");
    fs::create_directories(at("write"));
    for (const bool with_files : {false, true}) {
        SCOPED_TRACE(with_files);
        // The key is reset on each pass, so the with-files pass starts from a filled key too.
        ASSERT_TRUE(sdlfe::set_cfg_key(at("write"), "install", "/games/kv3/install"));
        launcher.view.page.game = 0;
        launcher.view.page.uninstall = true;
        launcher.jobs.set_uninstall_with_files(with_files);
        run(Launcher::job_uninstall,
            [](const sdlfe::Work::Report&) { return result_of(true, "Korvath 3 is uninstalled."); });
        // The key is emptied only when the files went with the uninstall. Otherwise the old
        // install path stays in kv3.cfg.
        EXPECT_EQ(sdlfe::read_cfg_key(at("write"), "install"), with_files ? "" : "/games/kv3/install");
        EXPECT_EQ(launcher.view.screen, Screen::game_page);
        EXPECT_FALSE(launcher.view.page.uninstall);
        EXPECT_EQ(launcher.view.status, "Korvath 3 is uninstalled.");
        EXPECT_TRUE(launcher.view.status_good);
    }
}

// Game 4 is a catalog game. Its failed look puts its own `find_pick_words` into the status and
// offers the picker, as the main game's search does.
TEST_F(FinishWork, ACatalogGamesLookThatFindsNothingOffersThePicker)
{
    const std::string program = game("ask setup search\nsetup {\"done\": true, \"ok\": false}\n", "osr");
    launcher.actions.kept.files_game = 4;
    launcher.view.find_pick_words = "its disc or its download";
    launcher.jobs.set_found_where({});
    launcher.jobs.set_kit_found(std::make_shared<orvex::SetupMessage>());
    run(Launcher::job_kit_look, sdlfe::LookJob{program, "", launcher.jobs.kit_found()});
    EXPECT_EQ(launcher.view.status, "Not found on this computer. Pick it: its disc or its download.");
    EXPECT_TRUE(launcher.view.status_good);
    EXPECT_EQ(launcher.view.screen, Screen::find);
    EXPECT_EQ(wanted_purpose(), Launcher::id_game_files_picked);
}

// A cancelled kit install ends with a good status even though the result is not ok.
TEST_F(FinishWork, ACatalogGamesInstallThatFailsStaysOnTheFindScreen)
{
    const std::string program = game(
        "ask setup install\nsetup {\"done\": true, \"ok\": false, \"cancelled\": true, \"summary\": \"Stopped.\"}\n",
        "osr");
    run(Launcher::job_kit_install, sdlfe::KitInstallJob{program, {"--install", "/x"}, nullptr});
    EXPECT_EQ(launcher.view.status, "Stopped.");
    EXPECT_TRUE(launcher.view.status_good);
    EXPECT_EQ(launcher.view.screen, Screen::find);
}

// Moving the main game's data for real, then what the old copy's answer does.
class FinishMove : public FinishWork {
protected:
    // The player's data in `base`/usual, to be moved to `base`/moved.
    void make_data(const std::string& base)
    {
        // The usual folder holds a save, a kv3.cfg whose install path lies inside it, and a run
        // log. The kv1 folder is placed outside it so the move can be seen to leave it alone.
        usual = at(base + "/usual");
        fs::create_directories(usual + "/saves");
        std::ofstream(usual + "/saves/one.sav") << "a save";
        std::ofstream(usual + "/kv3.cfg") << "install=" << usual << "/install\n";
        std::ofstream(usual + "/kv3launcher.log") << "the run log";
        launcher.options.write_dir = usual;
        launcher.options.install = usual + "/install";
        launcher.installs.kv3_install.found = true;
        launcher.installs.kv3_install.folder = usual + "/install";
        launcher.installs.kv1_game_folder = "/elsewhere/kv1";
        launcher.actions.kept.move_to = at(base + "/moved");
        // `emplace` destroys the previous EnvVar first, so calling this again in a loop re-points
        // the variable at the newest folder.
        forced.emplace("KV3_USUAL_FOLDER", usual);
    }

    void move()
    {
        // Stdout is captured and dropped on both sides only to keep the test output quiet. The job
        // runs between the two captures.
        testing::internal::CaptureStdout();
        launcher.actions.start_move();
        testing::internal::GetCapturedStdout();
        wait_for_job();
        testing::internal::CaptureStdout();
        launcher.job_ends.finish_work();
        testing::internal::GetCapturedStdout();
    }

    std::string usual;
    std::optional<kv3test::EnvVar> forced;
};

TEST_F(FinishMove, EveryWriteDirPairNamesTheNewFolder)
{
    make_data("pairs");
    // Every value that follows "--write-dir" names the old folder, and all of them are expected to
    // change.
    launcher.options.launch_args = {"--write-dir", usual, "--windowed", "--write-dir", usual};
    move();
    const std::string to = at("pairs/moved");
    EXPECT_EQ(launcher.options.launch_args,
              (std::vector<std::string>{"--write-dir", to, "--windowed", "--write-dir", to}));
    EXPECT_EQ(launcher.options.write_dir, to);
    EXPECT_EQ(launcher.options.install, to + "/install");
    EXPECT_EQ(launcher.installs.kv3_install.folder, to + "/install");
    // Paths under the old folder are moved along with it. The kv1 folder, which lies elsewhere, is
    // not.
    EXPECT_EQ(launcher.installs.kv1_game_folder, "/elsewhere/kv1");
    EXPECT_EQ(launcher.actions.kept.old_data_folder, usual);
    EXPECT_FALSE(launcher.jobs.old_copy_files().empty());
    EXPECT_EQ(launcher.view.screen, Screen::confirm);
    EXPECT_EQ(launcher.view.confirm_kind, Confirm::old_copy);
    EXPECT_EQ(launcher.view.confirm_text, "Your data is now in " + to + ".\n\nThe old copy is still in " + usual +
                                         ".\nRemove it? Log files stay there.");
}

TEST_F(FinishMove, AListWithoutAWriteDirPairGetsOneAppended)
{
    make_data("appended");
    // A "--write-dir" at the very end has no value, so it is not a pair, and a full pair is
    // appended after it.
    launcher.options.launch_args = {"--windowed", "--write-dir"};
    move();
    EXPECT_EQ(launcher.options.launch_args,
              (std::vector<std::string>{"--windowed", "--write-dir", "--write-dir", at("appended/moved")}));
}

TEST_F(FinishMove, TheOldCopyGoesOnlyForRemove)
{
    // Only the exact answer "remove" removes the old copy. "Remove" differs in case and keeps it,
    // like "keep".
    for (const char* answer : {"keep", "Remove", "remove"}) {
        SCOPED_TRACE(answer);
        make_data(answer);
        launcher.options.script.move_old = answer;
        move();
        if (std::string(answer) != "remove") {
            EXPECT_EQ(launcher.jobs.work(), nullptr);
            EXPECT_EQ(launcher.view.status, "The old copy stays in " + usual + ".");
            EXPECT_EQ(launcher.view.screen, Screen::main);
            EXPECT_TRUE(fs::exists(usual + "/saves/one.sav"));
            continue;
        }
        // For "remove", finishing the move at once starts the removal as a new job on the work
        // screen.
        ASSERT_NE(launcher.jobs.work(), nullptr);
        EXPECT_EQ(launcher.jobs.work()->kind, Launcher::job_remove_old_copy);
        EXPECT_EQ(launcher.view.screen, Screen::work);
        wait_for_job();
        testing::internal::CaptureStdout();
        launcher.job_ends.finish_work();
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(launcher.view.status_good) << launcher.view.status;
        EXPECT_EQ(launcher.view.screen, Screen::main);
        EXPECT_FALSE(fs::exists(usual + "/saves/one.sav"));
        // The save goes with the removal, but log files stay in the old folder, as the confirm
        // text promised.
        EXPECT_TRUE(fs::exists(usual + "/kv3launcher.log"));
        EXPECT_TRUE(fs::exists(at("remove/moved/saves/one.sav")));
    }
}

// The move question's words, from a real check of the data folder.
class MoveQuestion : public FinishWork {};

TEST_F(MoveQuestion, ItSaysTheFilesTheSizeAndTheRoomThere)
{
    const std::string usual = at("usual");
    const kv3test::EnvVar forced("KV3_USUAL_FOLDER", usual);
    fs::create_directories(usual + "/saves");
    for (int i = 0; i < 811; ++i) {
        std::ofstream(usual + "/saves/" + std::to_string(i) + ".sav");
    }
    // One sparse file carries the size: no disk is used for it.
    std::ofstream(usual + "/saves/big.sav").close();
    fs::resize_file(usual + "/saves/big.sav", 1'234'567'890);
    launcher.options.write_dir = usual;
    std::uint64_t free_bytes = 98'765'432'100;
    // The override points at a local variable, so it is cleared again right after the one call
    // that reads it.
    orvex::free_space_override() = &free_bytes;
    launcher.actions.ask_move_data(at("elsewhere"));
    orvex::free_space_override() = nullptr;
    EXPECT_EQ(launcher.view.screen, Screen::confirm);
    EXPECT_EQ(launcher.view.confirm_kind, Confirm::move_data);
    EXPECT_EQ(launcher.actions.kept.move_to, at("elsewhere"));
    EXPECT_EQ(launcher.view.confirm_text, "Move your data to " + at("elsewhere") +
                                         "?\n\n812 files, 1.23 GB, 98.8 GB free there. The old copy stays until "
                                         "you choose.");
}

// An empty folder still gets the full question, "0 files, 0.00 GB". 5,000,000,000 free bytes show
// as "5.0 GB".
TEST_F(MoveQuestion, AnEmptyFolderAndTheExpansionsOwnFolder)
{
    const std::string usual = at("usual");
    const kv3test::EnvVar forced("KV3_USUAL_FOLDER", usual);
    fs::create_directories(usual);
    fs::create_directories(at("Quillmoor"));
    std::uint64_t free_bytes = 5'000'000'000;
    orvex::free_space_override() = &free_bytes;
    launcher.options.write_dir = usual;
    launcher.actions.ask_move_data(at("elsewhere"));
    EXPECT_EQ(launcher.view.confirm_text, "Move your data to " + at("elsewhere") +
                                         "?\n\n0 files, 0.00 GB, 5.0 GB free there. The old copy stays until you "
                                         "choose.");

    // With the expansion selected its folder is the one checked: the main
    // game's folder is somewhere else to it.
    launcher.selected_game = 1;
    // Moving to the folder the data is already in stays on the data screen with a bad status and
    // asks nothing.
    launcher.options.qm_write_dir = at("Quillmoor");
    launcher.view.screen = Screen::main;
    launcher.actions.ask_move_data(at("Quillmoor"));
    orvex::free_space_override() = nullptr;
    EXPECT_EQ(launcher.view.screen, Screen::data);
    EXPECT_FALSE(launcher.view.status_good);
    EXPECT_EQ(launcher.view.status, "Your data is already in that folder.");
}

// The jobs the dispatcher starts itself, and the search it runs at once.
class DispatcherJobs : public FinishWork {};

TEST_F(DispatcherJobs, ASearchThatFindsNothingNamesTheGameAndOffersThePicker)
{
    // Both the main game and the expansion are tried. Only the expansion is named in the status,
    // and each passes its own write folder to the program.
    for (const int selected : {0, 1}) {
        SCOPED_TRACE(selected);
        // The search asks the status again first: the program knows no copy.
        const std::string program =
            game("ask setup search\nsetup {\"done\": true, \"ok\": false, \"summary\": \"Nothing.\"}\n" +
                     status_section("{\"state\": \"missing\"}"),
                 "game" + std::to_string(selected), "v1.0.3");
        const auto g = static_cast<std::size_t>(selected);
        launcher.selected_game = selected;
        launcher.games[g].program = program;
        launcher.options.write_dir = "/data/kv3";
        launcher.options.qm_write_dir = "/data/qm";
        launcher.view.screen = Screen::main;
        launcher.actions.search();
        EXPECT_EQ(launcher.view.status, std::string(selected == 1 ? "Quillmoor was not" : "Not") +
                                       " found on this computer or in a disc drive. Pick it: a disc image, a "
                                       "download, or Korv3.exe.");
        EXPECT_TRUE(launcher.view.status_good);
        EXPECT_EQ(launcher.view.screen, Screen::find);
        EXPECT_EQ(wanted_purpose(), Launcher::id_game_files_picked);
        const std::vector<kv3test::GameCall> calls = calls_of(program, "setup search");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_THAT(calls[0].args, ::testing::ElementsAre(program, "--setup", "--search", "--write-dir",
                                                          selected == 1 ? "/data/qm" : "/data/kv3"));
    }
}

// With `files_from_button` set on the find screen, the search lists the copies instead of
// searching. The program's script therefore answers a status ask and a copies ask, and never a
// search ask.
TEST_F(DispatcherJobs, ASearchWhileChoosingFilesListsTheCopiesInsteadOfTakingOne)
{
    const std::string files = at("Korvath 3");
    fs::create_directories(files);
    const std::string program =
        game(status_section("{\"state\": \"ready\", \"where\": \"" + files + "\", \"data\": \"1.2\"}") +
                 "ask setup copies\nsetup {\"done\": false, \"copy\": \"" + files +
                 "\", \"data\": \"1.2\", \"in_use\": true}\nsetup {\"done\": true, \"ok\": true}\n",
             "kv3", "v1.0.3");
    launcher.games[0].program = program;
    launcher.selected_game = 0;
    launcher.actions.kept.files_from_button = true;
    launcher.view.status = "before";
    launcher.view.screen = Screen::find;
    launcher.actions.search();
    // Set by the status answer's "ready" state before the copies are asked.
    EXPECT_TRUE(launcher.installs.kv3_install.found);
    // The copies are asked on a thread of their own; the screen opens with
    // the answer.
    EXPECT_EQ(launcher.view.status, "Looking for the copies of Korvath 3...");
    // Waits up to 2000 × 5 ms for the copies ask to come back. `take_copies_ask` then opens the
    // copies screen with its answer.
    for (int i = 0; i < 2000 && launcher.status_asks.later_asks_pending(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    launcher.finder.take_copies_ask();
    EXPECT_EQ(launcher.view.screen, Screen::copies);
    EXPECT_EQ(launcher.view.status, "");
    ASSERT_EQ(launcher.copies.size(), 1u);
    EXPECT_EQ(launcher.copies[0].path, files);
    EXPECT_TRUE(calls_of(program, "setup search").empty());
}

// The kit install passes the found place as the value of "--install" and the main place folder as
// "--folder". The program is run exactly once.
TEST_F(DispatcherJobs, ACatalogGamesInstallRunsItsProgramWithTheFoundPlace)
{
    const std::string program =
        game("ask setup install\nsetup {\"done\": true, \"ok\": false, \"summary\": \"Not now.\"}\n", "osr");
    launcher.actions.kept.files_game = 4;
    launcher.games[4].program = program;
    launcher.jobs.set_kit_found(std::make_shared<orvex::SetupMessage>());
    launcher.jobs.kit_found()->where = "/media/OSRIC";
    launcher.main_place_folder = at("games");
    testing::internal::CaptureStdout();
    launcher.actions.kit_install();
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_NE(launcher.jobs.work(), nullptr);
    EXPECT_EQ(launcher.jobs.work()->kind, Launcher::job_kit_install);
    EXPECT_EQ(launcher.jobs.work()->title, "INSTALLING OSRIC");
    EXPECT_EQ(launcher.view.screen, Screen::work);
    EXPECT_NE(log.find("kv3: launcher: work: INSTALLING OSRIC\n"), std::string::npos) << log;
    // This test started the job itself, so it polls here instead of calling `wait_for_job`.
    for (int i = 0; i < 2000 && !launcher.jobs.work()->done.load(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    testing::internal::CaptureStdout();
    launcher.job_ends.finish_work();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(launcher.view.status, "Not now.");
    EXPECT_EQ(launcher.view.screen, Screen::find);
    const std::vector<kv3test::GameCall> calls = kv3test::test_game_calls(program);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_THAT(calls[0].args, ::testing::ElementsAre(program, "--setup", "--install", "/media/OSRIC", "--folder",
                                                      launcher.main_place_folder));
}

// With no chosen update, `update_job` starts no job and no meter and leaves the update screen as
// it is.
TEST_F(DispatcherJobs, TheLaunchersUpdateNeedsAChosenUpdate)
{
    launcher.view.screen = Screen::update;
    launcher.actions.kept.chosen_update.reset();
    launcher.actions.update_job();
    EXPECT_EQ(launcher.jobs.work(), nullptr);
    EXPECT_EQ(launcher.jobs.meter(), nullptr);
    EXPECT_EQ(launcher.view.screen, Screen::update);
}

} // namespace
