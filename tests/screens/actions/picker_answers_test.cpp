// What a picked path does by its purpose, the actions it leads to (a look,
// an add from a disc, the GAME FILES screen, linking a copy, installing a
// downloaded package), and what is said when a game's program does not
// serve its setup here.
#include "tests/screens/screen_fixture.h"
#include "tests/screens/checks/checks_test_seam.h"

#include "games/games_folder.h"
#include "games/kv3_cfg.h"
#include "net/keys/trusted_keys.h"
#include "orvex/data/data_folder.h"
#include "orvex/checks/sha256.h"
#include "screens/jobs/work.h"
#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_game.h"
#include "tests/support/test_key.h"
#include "tests/support/zip_maker.h"
#include "tests/support/game_rows.h"
#include "upgrades/install_marker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL3/SDL_timer.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using sdlfe::BackgroundChecks;
using sdlfe::Launcher;
using Screen = Launcher::ScreenKind;
using Confirm = Launcher::ConfirmKind;
using ::testing::HasSubstr;

using namespace kv3test::game_rows;

// Every test gets a launcher whose write folder and games folder live in a fresh temp folder;
// TearDown deletes any job a test left behind.
class PickerAnswers : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        // Every path below is built from the temp folder, and an empty path would leave them
        // relative to the working directory.
        ASSERT_FALSE(temp.path().empty());
        fs::create_directories(at("write"));
        launcher.options.write_dir = at("write");
        // No family folder of the player's is looked at.
        launcher.options.hidden = true;
        launcher.games_folder = at("games");
    }
    void TearDown() override
    {
        // The job is deleted before the pointer is cleared; clearing it first would drop the only
        // handle to the job.
        sdlfe::delete_work(launcher.jobs.work());
        launcher.jobs.testing_work() = nullptr;
    }

    // For example, at("write") gives "<temp>/write".
    std::string at(const std::string& relative) const { return (temp.path() / relative).string(); }

    // Calls `step` and gives what it logged.
    static std::string logged(const std::function<void()>& step)
    {
        testing::internal::CaptureStdout();
        step();
        // Flushes stdio so lines that step left buffered are in the capture.
        std::fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }

    std::string pick(int purpose, const std::string& path)
    {
        // Hands path to the launcher as the answer of a picker opened for purpose.
        return logged([&] { launcher.actions.picked(purpose, path); });
    }

    // Waits until the running job is done and finishes it as the main loop
    // does; gives what finishing logged.
    std::string finish_job()
    {
        EXPECT_NE(launcher.jobs.work(), nullptr);
        if (launcher.jobs.work() == nullptr) {
            return {};
        }
        // Polls every 5 ms for at most 6000 rounds, about 30 seconds, before giving up on the job.
        for (int i = 0; i < 6000 && !launcher.jobs.work()->done.load(); ++i) {
            SDL_Delay(5);
        }
        EXPECT_TRUE(launcher.jobs.work()->done.load());
        // finish_work runs on the test thread, where the main loop would run it.
        return logged([&] { launcher.job_ends.finish_work(); });
    }

    // The game's status as answered.
    void answered(int game, int setup, int play = 0)
    {
        // Without the answered flag the launcher treats the game as unchecked and asks for a check
        // instead, as the no-status case below shows.
        launcher.checks.set_status_answered(static_cast<std::size_t>(game), true);
        launcher.games[static_cast<std::size_t>(game)].status.setup = setup;
        launcher.games[static_cast<std::size_t>(game)].status.play = play;
    }

    kv3test::TempFolder temp;
};

TEST_F(PickerAnswers, APurposeWithoutAnActionOnlyBuildsTheScreen)
{
    // The patch picker id, 0 and an unknown 999 have no action behind them.
    for (const int purpose : {static_cast<int>(Launcher::id_patch_picker), 0, 999}) {
        SCOPED_TRACE(purpose);
        launcher.view.screen = Screen::data;
        launcher.view.status = "as it was";
        // Cleared first so the expectation below shows that the pick asked for a rebuild.
        launcher.view.dirty = false;
        pick(purpose, at("patch.zip"));
        EXPECT_TRUE(launcher.view.dirty);
        EXPECT_EQ(launcher.view.screen, Screen::data);
        EXPECT_EQ(launcher.view.status, "as it was");
        EXPECT_EQ(launcher.jobs.work(), nullptr);
        EXPECT_EQ(launcher.view.confirm_kind, Confirm::none);
    }
}

TEST_F(PickerAnswers, APickedPlaceIsTheGamesOwnFolderOnlyWhenItsMarkNamesTheGame)
{
    std::string error;
    // Folders marked for game 0 and for game 1; busy holds a file of the player's and no mark.
    ASSERT_TRUE(sdlfe::games::make_game_folder(at("marked-kv3"), 0, error)) << error;
    ASSERT_TRUE(sdlfe::games::make_game_folder(at("marked-qm"), 1, error)) << error;
    kv3test::write_file(at("busy/notes.txt"), "the player's own file\n");
    struct Case {
        const char* name;
        bool place_question;
        int selected;
        std::string picked;
        std::string folder;
    };
    // A folder marked for the selected game is taken as it is; one marked for another game, or one
    // holding other files, gets a subfolder named after the selected game.
    const Case cases[] = {
        {"place question, marked", true, 0, at("marked-kv3"), at("marked-kv3")},
        {"place question, another game's mark", true, 0, at("marked-qm"), at("marked-qm/Korvath 3")},
        {"place question, other files", true, 0, at("busy"), at("busy/Korvath 3")},
        {"found confirm, marked", false, 1, at("marked-qm"), at("marked-qm")},
        {"found confirm, other files", false, 1, at("busy"), at("busy/Quillmoor")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case so a value left by the last case cannot pass the checks.
        launcher.actions.kept.picked_place.clear();
        launcher.main_place_folder.clear();
        launcher.found_folder.clear();
        launcher.view.status = "Pick where the game goes.";
        launcher.selected_game = c.selected;
        launcher.view.confirm_kind = c.place_question ? Confirm::place : Confirm::found;
        // 0 means game 0 is waiting for its place; the found confirm has no game waiting.
        launcher.actions.kept.place_game = c.place_question ? 0 : -1;
        const std::string log = pick(Launcher::id_place_picker, c.picked);
        const std::string name = c.selected == 1 ? "Quillmoor" : "Korvath 3";
        // The log names the selected game and the folder chosen for it; for game 1 the name is
        // Quillmoor.
        EXPECT_THAT(log, HasSubstr("kv3: launcher: " + name + " goes into " + c.folder + "\n"));
        EXPECT_EQ(launcher.view.status, "");
        if (c.place_question) {
            EXPECT_EQ(launcher.actions.kept.picked_place, c.folder);
            EXPECT_EQ(launcher.main_place_folder, "");
        } else {
            // The found confirm keeps the folder as the main place and its install subfolder as
            // the found folder.
            EXPECT_EQ(launcher.main_place_folder, c.folder);
            EXPECT_EQ(launcher.found_folder, c.folder + "/install");
            EXPECT_EQ(launcher.actions.kept.picked_place, "");
        }
    }

    // The place question without a game waiting: nothing is taken.
    launcher.view.confirm_kind = Confirm::place;
    // -1 means nothing is waiting for a place, so the pick is dropped and the kept values stand.
    launcher.actions.kept.place_game = -1;
    launcher.actions.kept.picked_place = "kept";
    launcher.view.status = "kept";
    EXPECT_EQ(pick(Launcher::id_place_picker, at("busy")).find("goes into"), std::string::npos);
    EXPECT_EQ(launcher.actions.kept.picked_place, "kept");
    EXPECT_EQ(launcher.view.status, "kept");
}

TEST_F(PickerAnswers, TheDataFolderGoesIntoAFolderOfItsOwnAmongOtherFiles)
{
    const std::string usual = at("usual/Korvath 3");
    // Forces the usual data folder into the temp folder.
    const kv3test::EnvVar forced("KV3_USUAL_FOLDER", usual);
    kv3test::write_file(usual + "/saves/one.sav", "a save");
    kv3test::write_file(at("usual/Quillmoor/saves/two.sav"), "a save");
    // elsewhere already holds a file, so the data gets a "<game> Data" folder inside it.
    kv3test::write_file(at("elsewhere/holiday.jpg"), "not a data folder");
    launcher.options.write_dir = usual;
    launcher.options.qm_write_dir = at("usual/Quillmoor");
    std::uint64_t free_bytes = 5'000'000'000;
    // A global pointer to this local 5 GB value; it is set back to nullptr at the end so it cannot
    // outlive the test.
    orvex::free_space_override() = &free_bytes;
    for (const int selected : {0, 1}) {
        SCOPED_TRACE(selected);
        launcher.selected_game = selected;
        launcher.view.screen = Screen::data;
        pick(Launcher::id_move_elsewhere, at("elsewhere"));
        const std::string destination = at(selected == 1 ? "elsewhere/Quillmoor Data" : "elsewhere/Korvath 3 Data");
        EXPECT_EQ(launcher.view.screen, Screen::confirm) << launcher.view.status;
        EXPECT_EQ(launcher.view.confirm_kind, Confirm::move_data);
        EXPECT_EQ(launcher.actions.kept.move_to, destination);
        // Each game's usual folder holds a single save, hence "1 files".
        EXPECT_THAT(launcher.view.confirm_text, HasSubstr("Move your data to " + destination + "?\n\n1 files, "));
    }
    // An empty folder takes the data itself.
    fs::create_directories(at("empty"));
    launcher.selected_game = 0;
    // With no other files there, the picked folder itself becomes the destination.
    pick(Launcher::id_move_elsewhere, at("empty"));
    EXPECT_EQ(launcher.actions.kept.move_to, at("empty"));
    orvex::free_space_override() = nullptr;
}

// A look (purpose 11) and an add from a disc (purpose 20) reach the selected
// game's program only when its status serves them.
TEST_F(PickerAnswers, ALookAndAnAddFromADiscAreServedOrRefused)
{
    const std::string program = at("bin/kv3");
    // A test game program with no script of answers.
    kv3test::make_test_game(program, "");
    launcher.games[0].program = program;
    const std::string older = "This Korvath 3 is older than the launcher: update it to set up its game files.";
    struct Case {
        const char* name;
        std::optional<int> setup;  // none: no status answered
        int play;
        int purpose;
        int kind;            // the job started, 0 none
        std::string status;  // when no job started
    };
    // Only setup 1 serves a look; an add also needs play 1. Without a status, the launcher asks
    // for one and says it is checking.
    const Case cases[] = {
        {"look, setup 1", 1, 0, Launcher::id_game_files_picked, Launcher::job_look, ""},
        {"look, setup 0", 0, 1, Launcher::id_game_files_picked, 0, older},
        {"add, setup 1 play 1", 1, 1, Launcher::id_add_from_disc, Launcher::job_add_from_disc, ""},
        {"add, setup 1 play 0", 1, 0, Launcher::id_add_from_disc, 0, older},
        {"add, setup 0 play 1", 0, 1, Launcher::id_add_from_disc, 0, older},
        {"look, no status", std::nullopt, 0, Launcher::id_game_files_picked, 0, "Checking Korvath 3..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no job and no check left waiting by the case before.
        sdlfe::delete_work(launcher.jobs.work());
        launcher.jobs.testing_work() = nullptr;
        BackgroundChecks::TestSeam::later_ask(launcher.checks, 0).reset();
        launcher.checks.set_status_answered(0, c.setup.has_value());
        launcher.games[0].status.setup = c.setup.value_or(0);
        launcher.games[0].status.play = c.play;
        launcher.view.screen = Screen::find;
        launcher.view.status.clear();
        const std::string log = pick(c.purpose, at("media/disc.cue"));
        // A look records the picked path as where the game was found; an add records the screen it
        // came from, for the confirm to go back to.
        if (c.purpose == Launcher::id_game_files_picked) {
            EXPECT_EQ(launcher.jobs.found_where(), at("media/disc.cue"));
        } else {
            EXPECT_EQ(launcher.view.confirm_from, static_cast<int>(Screen::find));
        }
        if (c.kind != 0) {
            ASSERT_NE(launcher.jobs.work(), nullptr);
            EXPECT_EQ(launcher.jobs.work()->kind, c.kind);
            EXPECT_EQ(launcher.jobs.work()->title,
                      c.kind == Launcher::job_look ? "LOOKING AT YOUR GAME" : "ADDING FROM YOUR DISC");
            EXPECT_EQ(launcher.view.screen, Screen::work);
            // A started job leaves nothing more to check for this case.
            continue;
        }
        EXPECT_EQ(launcher.jobs.work(), nullptr);
        EXPECT_EQ(launcher.view.status, c.status);
        // An answered status that does not serve the pick is refused on the main screen; an
        // unanswered one is asked for, with a good status.
        if (c.setup) {
            EXPECT_FALSE(launcher.view.status_good);
            EXPECT_EQ(launcher.view.screen, Screen::main);
            EXPECT_THAT(log, HasSubstr("kv3: launcher: Korvath 3 does not set up its game files here: said\n"));
        } else {
            EXPECT_TRUE(launcher.view.status_good);
            // A check is asked for, to be answered later.
            EXPECT_NE(launcher.checks.later_ask(0), nullptr);
        }
    }
    // The add remembers what the game lacked before it; a disc added from
    // the no-music question goes back where that question came from.
    BackgroundChecks::TestSeam::later_ask(launcher.checks, 0).reset();
    sdlfe::delete_work(launcher.jobs.work());
    launcher.jobs.testing_work() = nullptr;
    // setup 1 and play 1 serve the add.
    answered(0, 1, 1);
    launcher.play_options.kv3_no_music = true;
    launcher.view.screen = Screen::confirm;
    // The confirm screen came from screen 1; the pick keeps that value rather than recording the
    // confirm screen itself.
    launcher.view.confirm_from = 1;
    pick(Launcher::id_add_from_disc, at("media/disc.cue"));
    EXPECT_TRUE(launcher.jobs.lacked_music_before());
    EXPECT_EQ(launcher.view.confirm_from, 1);
}

TEST_F(PickerAnswers, AProgramThatDoesNotServeItsSetupOffersItsUpdateOrSaysItIsOlder)
{
    const std::string program = at("bin/osr");
    kv3test::make_test_game(program, "");
    const std::string older = "This Osric is older than the launcher: update it to set up its game files.";

    // No status: it is asked for, and the press goes on once it came.
    launcher.games[osr].program = program;
    // osr has a program but no status, so the press id is kept for after the check answers.
    std::string log = logged([&] { launcher.actions.not_served_here(osr, Launcher::id_play_catalog_base + osr); });
    EXPECT_EQ(launcher.view.status, "Checking Osric...");
    EXPECT_TRUE(launcher.view.status_good);
    ASSERT_NE(launcher.checks.later_ask(osr), nullptr);
    EXPECT_EQ(launcher.checks.pending_press(osr), Launcher::id_play_catalog_base + osr);
    // Drops the check just asked for and the program, so the next call finds no program at all.
    BackgroundChecks::TestSeam::later_ask(launcher.checks, osr).reset();
    launcher.games[osr].program.clear();
    logged([&] { launcher.actions.not_served_here(osr, 0); });
    EXPECT_EQ(launcher.view.status, "Osric is not installed here.");
    EXPECT_FALSE(launcher.view.status_good);

    // Said, with no update offered.
    launcher.games[osr].program = program;
    // Answered with setup 0 and no newer release known, so the refusal is only said.
    answered(osr, 0);
    launcher.view.screen = Screen::game_page;
    log = logged([&] { launcher.actions.not_served_here(osr, 0); });
    EXPECT_THAT(log, HasSubstr("kv3: launcher: Osric does not set up its game files here: said\n"));
    EXPECT_EQ(launcher.view.status, older);
    EXPECT_FALSE(launcher.view.status_good);
    EXPECT_EQ(launcher.view.screen, Screen::main);
    EXPECT_EQ(launcher.jobs.work(), nullptr);

    // Its update is offered: a newer program serves the setup. While a job
    // runs it is only said.
    launcher.games[osr].check = screentest::checked(3, "2.0.0", osr);
    // A job is already running: the update is offered in the log but not started, and the running
    // job is kept.
    launcher.jobs.testing_work() = sdlfe::new_work();
    sdlfe::Work* running = launcher.jobs.work();
    launcher.view.status.clear();
    log = logged([&] { launcher.actions.not_served_here(osr, 0); });
    EXPECT_THAT(log, HasSubstr("kv3: launcher: Osric does not set up its game files here: its update offered\n"));
    EXPECT_EQ(launcher.jobs.work(), running);
    EXPECT_EQ(launcher.view.status, older);
    sdlfe::delete_work(launcher.jobs.work());
    launcher.jobs.testing_work() = nullptr;

    // With no job running, the offered update starts as an install job and the status is left
    // empty.
    launcher.view.status.clear();
    log = logged([&] { launcher.actions.not_served_here(osr, 0); });
    ASSERT_NE(launcher.jobs.work(), nullptr);
    EXPECT_EQ(launcher.jobs.work()->kind, Launcher::job_install);
    EXPECT_EQ(launcher.jobs.work()->title, "UPDATING OSRIC");
    EXPECT_EQ(launcher.view.status, "");
    // The release names no package for this computer: the job ends there.
    finish_job();
    EXPECT_THAT(launcher.view.status, HasSubstr("has no file for this computer"));
}

TEST_F(PickerAnswers, GameFilesOpensTheFindScreenForTheGameItWasPressedFor)
{
    const std::string kv3 = at("bin/kv3");
    const std::string qm = at("bin/qm");
    kv3test::make_test_game(kv3, "");
    kv3test::make_test_game(qm, "");
    // osr's test program answers the setup describe ask with done and ok.
    kv3test::make_test_game(at("bin/osr"), "ask setup describe\nsetup {\"done\": true, \"ok\": true}\n");

    // Without a program nothing happens.
    launcher.view.screen = Screen::main;
    // Game 0 has no program yet.
    launcher.actions.open_game_files(0);
    EXPECT_EQ(launcher.view.screen, Screen::main);

    launcher.games[0].program = kv3;
    launcher.games[1].program = qm;
    answered(0, 1);
    answered(1, 1);
    // Each main game, pressed from the main screen and then from its own page.
    for (const bool from_page : {false, true}) {
        for (const int game : {0, 1}) {
            SCOPED_TRACE(std::to_string(game) + (from_page ? " from its page" : " from the main screen"));
            launcher.view.screen = from_page ? Screen::game_page : Screen::main;
            launcher.view.page.game = from_page ? game : -1;
            // Preset to values the call must overwrite: files_game to osr, files_from_button to
            // false, and the other game selected.
            launcher.actions.kept.files_game = osr;
            launcher.actions.kept.files_from_button = false;
            launcher.selected_game = 1 - game;
            launcher.view.status = "before";
            logged([&] { launcher.actions.open_game_files(game); });
            EXPECT_EQ(launcher.view.screen, Screen::find);
            EXPECT_EQ(launcher.selected_game, game);
            // files_game is -1 for games 0 and 1, and it is osr's index for osr, as checked below.
            EXPECT_EQ(launcher.actions.kept.files_game, -1);
            EXPECT_TRUE(launcher.actions.kept.files_from_button);
            EXPECT_EQ(launcher.view.status, "");
            // The page to go back to is the game's page only when GAME FILES was pressed there.
            EXPECT_EQ(launcher.view.return_page, from_page ? game : -1);
            EXPECT_EQ(launcher.queries.find_screen_game(), game);
        }
    }

    // A program too old for it: refused as such.
    answered(0, 0);
    launcher.view.screen = Screen::main;
    logged([&] { launcher.actions.open_game_files(0); });
    EXPECT_EQ(launcher.view.screen, Screen::main);
    EXPECT_EQ(launcher.view.status, "This Korvath 3 is older than the launcher: update it to set up its game files.");

    // A catalog game opens its own description when its status serves setup.
    launcher.games[osr].program = at("bin/osr");
    launcher.view.screen = Screen::game_page;
    launcher.view.page.game = osr;
    logged([&] { launcher.actions.open_game_files(osr); });
    EXPECT_EQ(launcher.view.screen, Screen::game_page);  // setup not answered: nothing
    answered(osr, 1);
    logged([&] { launcher.actions.open_game_files(osr); });
    EXPECT_EQ(launcher.view.screen, Screen::find);
    EXPECT_EQ(launcher.actions.kept.files_game, osr);
    EXPECT_EQ(launcher.view.return_page, osr);
    EXPECT_FALSE(launcher.play_flow.play_after_files);
}

// Each test starts on the game page of an Osric the launcher itself installed, recorded as
// install_record; link results are read back from the config in the write folder.
class LinkACopy : public PickerAnswers {
protected:
    void SetUp() override
    {
        PickerAnswers::SetUp();
        // The launcher's own copy of Osric, 1.2.0.
        kv3test::make_test_game(at("games/osr/osr"), "", "1.2.0");
        const upgrades::update::InstallMarker marker{"osr", "1.2.0", "osr.zip", std::string(64, 'a'), "github"};
        kv3test::write_file(at("games/osr/rewrought-game.txt"), upgrades::update::install_marker_text(marker));
        // find_game reads the marker, so the copy is recorded as installed by the launcher.
        logged([&] { launcher.finder.find_game(osr, false); });
        ASSERT_EQ(launcher.games[osr].install_kind, Launcher::install_record);
        launcher.view.screen = Screen::game_page;
        launcher.view.page.game = osr;
    }

    std::string cfg(const std::string& key) const { return sdlfe::read_cfg_key(at("write"), key); }
};

TEST_F(LinkACopy, ACopyOfTheGameIsLinkedAndSaysWhichCopyPlayStarts)
{
    struct Case {
        const char* name;
        std::string version;
        Launcher::InstallKind kind;
        std::string status;
    };
    // The link is written in both cases; only a newer linked copy becomes the one PLAY starts.
    const Case cases[] = {
        {"older", "1.1.0", Launcher::install_record,
         "Linked 1.1.0. The launcher's own copy is newer, so PLAY starts that one."},
        {"newer", "1.3.0", Launcher::install_linked, "Linked 1.3.0: PLAY starts it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = at("elsewhere-" + c.version);
        kv3test::make_test_game(folder + "/osr", "", c.version);
        // An unlinked entry for the same program is set first, so the test sees the link clear it.
        ASSERT_TRUE(sdlfe::set_cfg_key(at("write"), "unlinked_osr", folder + "/osr"));
        const std::string log = pick(Launcher::id_link_copy, folder);
        EXPECT_THAT(log, HasSubstr("kv3: launcher: games: osr: link " + folder + ": " + folder + "/osr " + c.version +
                                   "\n"));
        EXPECT_EQ(cfg("link_osr"), folder + "/osr");
        EXPECT_EQ(cfg("unlinked_osr"), "");
        EXPECT_EQ(launcher.games[osr].install_kind, c.kind);
        EXPECT_EQ(launcher.view.status, c.status);
        EXPECT_TRUE(launcher.view.status_good);
        EXPECT_EQ(launcher.view.screen, Screen::game_page);
    }
}

TEST_F(LinkACopy, TheLaunchersOwnCopyAndAnotherGamesProgramAreNotLinked)
{
    // The launcher's own install folder is looked at when picked, but it is not linked.
    std::string log = pick(Launcher::id_link_copy, at("games/osr"));
    EXPECT_THAT(log, HasSubstr("kv3: launcher: games: osr: link " + at("games/osr") + ": " + at("games/osr/osr") +
                               " 1.2.0\n"));
    EXPECT_EQ(launcher.view.status, "That is a copy the launcher installed: there is nothing to link.");
    EXPECT_TRUE(launcher.view.status_good);
    // Nothing is written to the config for it.
    EXPECT_EQ(cfg("link_osr"), "");
    EXPECT_EQ(launcher.games[osr].install_kind, Launcher::install_record);

    // Another game's program for the main game: refused with its sentence.
    kv3test::write_file(at("other/readme.txt"), "not a program\n");
    launcher.view.page.game = 0;
    // osr's program is picked for game 0's page.
    log = pick(Launcher::id_link_copy, at("games/osr/osr"));
    EXPECT_THAT(log, HasSubstr("kv3: launcher: games: kv3: link " + at("games/osr/osr") + ": not this game\n"));
    EXPECT_EQ(launcher.view.status,
              "That isn't the refashioned Korvath 3. For your own copy of the original game, use GAME FILES.");
    EXPECT_FALSE(launcher.view.status_good);
    EXPECT_EQ(cfg("link_kv3"), "");

    // For a catalog game whose status does not serve setup: the same.
    launcher.view.page.game = osr;
    // Setup is not served: no look job starts, only the refusal.
    answered(osr, 0);
    pick(Launcher::id_link_copy, at("other/readme.txt"));
    EXPECT_EQ(launcher.view.status,
              "That isn't the refashioned Osric. For your own copy of the original game, use GAME FILES.");
    EXPECT_EQ(launcher.jobs.work(), nullptr);

    // One that sets up its files: the pick is looked at as the original game.
    kv3test::make_test_game(at("games/osr/osr"),
                            "ask setup describe\nsetup {\"done\": true, \"ok\": true}\n"
                            "ask setup look\nsetup {\"done\": true, \"ok\": false, \"summary\": \"Not Osric.\"}\n",
                            "1.2.0");
    answered(osr, 1);
    launcher.view.screen = Screen::game_page;
    pick(Launcher::id_link_copy, at("other/readme.txt"));
    ASSERT_NE(launcher.jobs.work(), nullptr);
    EXPECT_EQ(launcher.jobs.work()->kind, Launcher::job_kit_look);
    // The look runs as game files for osr, on the picked path.
    EXPECT_EQ(launcher.jobs.found_where(), at("other/readme.txt"));
    EXPECT_EQ(launcher.actions.kept.files_game, osr);
    // The look's summary becomes the status, and nothing is linked.
    finish_job();
    EXPECT_EQ(launcher.view.status, "Not Osric.");
    EXPECT_EQ(cfg("link_osr"), "");
}

TEST_F(LinkACopy, ALinkThatCannotBeWrittenIsNotShownAsLinked)
{
    kv3test::make_test_game(at("elsewhere/osr"), "", "1.3.0");
    // The write folder is a file: kv3.cfg cannot be written in it.
    fs::remove_all(at("write"));
    kv3test::write_file(at("write"), "a file\n");
    const std::string log = pick(Launcher::id_link_copy, at("elsewhere"));
    EXPECT_THAT(log, HasSubstr("kv3: launcher: games: osr: not linked: " + at("write") + " cannot be written\n"));
    EXPECT_EQ(launcher.view.status, "Could not link: " + at("write") + " cannot be written.");
    EXPECT_FALSE(launcher.view.status_good);
    // A failed write leaves the install kind as it was.
    EXPECT_EQ(launcher.games[osr].install_kind, Launcher::install_record);
}

// A downloaded package picked to install: checked in a job against the
// SHA256SUMS beside it.
class InstallFromFile : public PickerAnswers {
protected:
    void SetUp() override
    {
        PickerAnswers::SetUp();
        upgrades::update::clear_key_changes();
        // Trusts the test key, after dropping key changes left by earlier tests.
        upgrades::update::add_keys({key.public_hex()});
        fs::create_directories(at("downloads"));
        // The package holds one file, kv3; its digest is what a matching list must name.
        ASSERT_TRUE(kv3test::make_zip(at("downloads/kv3.zip"), {{"kv3", "the main game's program"}}));
        package = at("downloads/kv3.zip");
        const std::string bytes = kv3test::read_file(package);
        digest = orvex::sha256_hex(bytes.data(), bytes.size());
    }
    void TearDown() override
    {
        // Drops the test key again so later tests do not trust it.
        upgrades::update::clear_key_changes();
        PickerAnswers::TearDown();
    }

    // The list beside the package, naming `listed` as its digest, signed
    // when asked.
    void sums(const std::string& listed, bool signed_list)
    {
        // A digest, two spaces and the file name, as sha256sum writes its lines.
        const std::string text = listed + "  kv3.zip\n";
        kv3test::write_file(at("downloads/SHA256SUMS"), text);
        // Removed each time so an unsigned list is not left with an old signature beside it.
        fs::remove(at("downloads/SHA256SUMS.sig"));
        if (signed_list) {
            kv3test::write_file(at("downloads/SHA256SUMS.sig"), key.sign(text) + "\n");
        }
    }

    // The install marker in the games folder shows whether an install happened.
    bool installed() const { return fs::exists(at("games/kv3/rewrought-game.txt")); }

    // Picks the package and finishes its check job.
    std::string check()
    {
        launcher.view.screen = Screen::main;
        const std::string log = pick(Launcher::id_install_from_file, package);
        // picked_file keeps the package for a later install.
        EXPECT_EQ(launcher.actions.kept.picked_file, package);
        EXPECT_EQ(launcher.view.screen, Screen::work);
        EXPECT_NE(launcher.jobs.work(), nullptr);
        if (launcher.jobs.work() == nullptr) {
            return log;
        }
        EXPECT_EQ(launcher.jobs.work()->kind, Launcher::job_file_check);
        EXPECT_EQ(launcher.jobs.work()->title, "CHECKING THE FILE");
        // Gives the pick's log followed by the check job's finishing log.
        return log + finish_job();
    }

    kv3test::TestKey key;
    std::string package;
    std::string digest;
};

TEST_F(InstallFromFile, ASignedMatchingListInstallsAtOnce)
{
    sums(digest, true);
    check();
    // A signed list whose digest matches starts the install as soon as the check finishes, with no
    // confirm.
    ASSERT_NE(launcher.jobs.work(), nullptr);
    EXPECT_EQ(launcher.jobs.work()->kind, Launcher::job_install);
    EXPECT_EQ(launcher.jobs.work()->title, "INSTALLING FROM A FILE");
    // While the job runs, job_game is -1 and the count kind is "file".
    EXPECT_EQ(launcher.jobs.job_game(), -1);
    EXPECT_EQ(launcher.jobs.count_kind(), "file");
    EXPECT_EQ(launcher.view.screen, Screen::work);
    // Finishing the install job puts the package into games/kv3.
    const std::string log = finish_job();
    ASSERT_TRUE(installed()) << launcher.view.status << log;
    // The marker records the package's digest.
    EXPECT_THAT(kv3test::read_file(at("games/kv3/rewrought-game.txt")), HasSubstr("sha256=" + digest + "\n"));
    EXPECT_TRUE(launcher.view.status_good) << launcher.view.status;
    EXPECT_EQ(launcher.view.screen, Screen::main);
    EXPECT_EQ(launcher.games[0].install_kind, Launcher::install_record);
    EXPECT_EQ(launcher.games[0].program, at("games/kv3/kv3"));
    // The count is taken as an install from a file.
    EXPECT_THAT(log, HasSubstr("kv3: launcher: counts: install kv3  to "));
    // The count kind is cleared once the install has been counted.
    EXPECT_EQ(launcher.jobs.count_kind(), "");
}

TEST_F(InstallFromFile, AnUnsignedListAsksAndAMismatchInstallsNothing)
{
    sums(digest, false);
    check();
    EXPECT_EQ(launcher.jobs.work(), nullptr);
    // An unsigned list stops at a confirm instead of starting a job.
    EXPECT_EQ(launcher.view.screen, Screen::confirm);
    EXPECT_EQ(launcher.view.confirm_kind, Confirm::from_someone);
    EXPECT_EQ(launcher.view.confirm_text,
              "It can't be checked: its SHA256SUMS is not signed. Put the SHA256SUMS.sig file from the same release "
              "page beside it. Install it anyway? Only install a file from someone you trust.");
    EXPECT_FALSE(installed());
    // ADD ANYWAY installs it.
    logged([&] { launcher.actions.activate(Launcher::id_add_anyway); });
    ASSERT_NE(launcher.jobs.work(), nullptr);
    EXPECT_EQ(launcher.jobs.work()->kind, Launcher::job_install);
    EXPECT_EQ(launcher.view.confirm_kind, Confirm::none);
    finish_job();
    EXPECT_TRUE(installed()) << launcher.view.status;

    // Removes the install so installed() starts false for the mismatch case.
    fs::remove_all(at("games"));
    // A signed list naming a different digest.
    sums(std::string(64, 'a'), true);
    check();
    EXPECT_EQ(launcher.jobs.work(), nullptr);
    EXPECT_EQ(launcher.view.screen, Screen::main);
    // The mismatch is said on the main screen, and no job is started.
    EXPECT_EQ(launcher.view.status, "That file arrived damaged, or is not this release's file. Nothing was installed.");
    EXPECT_FALSE(launcher.view.status_good);
    EXPECT_FALSE(installed());
}

TEST_F(InstallFromFile, APickWhileAJobRunsLeavesTheJobAlone)
{
    sums(digest, true);
    // An install job is already running.
    launcher.jobs.testing_work() = sdlfe::new_work();
    launcher.jobs.work()->kind = Launcher::job_install;
    sdlfe::Work* running = launcher.jobs.work();
    launcher.view.screen = Screen::work;
    const std::string log = pick(Launcher::id_install_from_file, package);
    // The refusal is logged with the title of the job that was not started.
    EXPECT_THAT(log, HasSubstr("kv3: launcher: job: CHECKING THE FILE not started: a job runs\n"));
    EXPECT_EQ(launcher.jobs.work(), running);
    // The refused check does not cancel the running job, and the package is not kept.
    EXPECT_FALSE(running->cancel.load());
    EXPECT_EQ(launcher.actions.kept.picked_file, "");

    // ADD ANYWAY does not start a second job either.
    launcher.actions.kept.picked_file = package;
    logged([&] { launcher.actions.install_file_go(); });
    EXPECT_EQ(launcher.jobs.work(), running);
    EXPECT_EQ(launcher.jobs.count_kind(), "");
}

} // namespace
