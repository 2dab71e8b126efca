// The copies list asked of the main game's or the expansion's program, the
// repoint function on real config files, and the found confirm's folder.
#include "tests/screens/screen_fixture.h"

#include "screens/view/sample_screens.h"
#include "tests/screens/games/copies_test_seam.h"
#include "tests/support/build_paths.h"
#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_game.h"
#include "ui/doc/context.h"
#include "ui/doc/core.h"
#include "ui/doc/element_document.h"
#include "ui/fonts/launcher_fonts.h"

#include <SDL3/SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using sdlfe::Launcher;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using Strings = std::vector<std::string>;

// Builds one progress line of the test game's setup output with "done" false; `fields` is spliced
// inside the braces, so it must be a JSON member list with no braces of its own. For example,
// copy_line("\"copy\": \"/c/one\"") gives setup {"done": false, "copy": "/c/one"} and a newline.
std::string copy_line(const std::string& fields) { return "setup {\"done\": false, " + fields + "}\n"; }

// The expansion's write folder as KV3_QM_WRITE_DIR gives it; an empty one
// is none while the usual folders are pointed nowhere.
void expansion_write(Launcher& launcher, const std::string& folder)
{
    // Both the options' folder and the kept one are set here, so each call, and each loop case
    // that calls it, starts from just the folder given.
    launcher.options.qm_write_dir = folder;
    launcher.installs.expansion_write_kept.clear();
}

// Each test gets a fresh temporary folder, and serve() writes the test game programs into it.
class Copies : public screentest::ScreenTest {
protected:
    // A failed temporary folder would make every program path relative to the working folder, so
    // the test stops at once.
    void SetUp() override { ASSERT_FALSE(temp.path().empty()); }

    // The test game as the program of game 0 or 1, answering its status with
    // setup and play levels as given, and "--setup --copies" with `steps`.
    fs::path serve(int game, const std::string& steps, int setup = 1, int play = 1)
    {
        // Game 0 and game 1 get separate program files, game0 and game1, in the same folder.
        const fs::path program = temp.path() / ("game" + std::to_string(game));
        // The script's first line makes the program answer the setup copies ask, and `steps`
        // follows as its output.
        kv3test::make_test_game(program, "ask setup copies\n" + steps);
        const auto i = static_cast<std::size_t>(game);
        launcher.games[i].program = program.string();
        // find_copies asks nothing until the status is answered and serves setup and play, so both
        // are set here as answered, with the levels given.
        launcher.checks.set_status_answered(i, true);
        launcher.games[i].status.setup = setup;
        launcher.games[i].status.play = play;
        // The finder asks the selected game's program, so selecting `game` is what makes this
        // program the one run.
        launcher.selected_game = game;
        return program;
    }

    // find_copies with what it printed.
    std::string find_copies()
    {
        testing::internal::CaptureStdout();
        launcher.finder.find_copies();
        // Anything still buffered in stdout is flushed into the capture before it is read back.
        std::fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }

    kv3test::TempFolder temp;
};

TEST_F(Copies, EachCopyLineIsAnEntryAndAFailedAnswerKeepsThem)
{
    // This folder must reach the program as --write-dir, as the last check shows.
    launcher.options.write_dir = "/w/kv3";
    const fs::path program =
        serve(0, copy_line(R"("copy": "/c/one", "data": "1.2", "in_use": true, "missing": [])") +
                     "setup {\"done\": false, \"stage\": \"Looking\", \"at\": 500000}\n" +
                     copy_line(R"("copy": "/c/two", "missing": ["music", "movies"])") +
                     copy_line(R"("copy": "/c/three", "data": "1.0", "missing": ["movies"])") +
                     "setup {\"done\": true, \"ok\": false, \"summary\": \"The disc drive did not answer.\"}\n");
    const std::string out = find_copies();

    // The progress line with a stage is not a copy, so three lines give three entries, not four,
    // and a done line with ok false keeps them.
    ASSERT_EQ(launcher.copies.size(), 3u) << out;
    EXPECT_EQ(launcher.copies[0].path, "/c/one");
    EXPECT_EQ(launcher.copies[0].version, "1.2");
    EXPECT_TRUE(launcher.copies[0].in_use);
    // A copy line with no "data" gets the version "unknown".
    EXPECT_EQ(launcher.copies[1].version, "unknown");
    EXPECT_FALSE(launcher.copies[1].in_use);
    EXPECT_THAT(launcher.copies[1].missing, ElementsAre("music", "movies"));
    // Each log line gives the version, "in use" only when set, and "nothing missing" for an empty
    // list; two missing parts are joined with "and".
    EXPECT_THAT(out, HasSubstr("kv3: launcher: copy /c/one: 1.2, in use, nothing missing\n"));
    EXPECT_THAT(out, HasSubstr("kv3: launcher: copy /c/two: unknown, missing music and movies\n"));
    EXPECT_THAT(out, HasSubstr("kv3: launcher: copy /c/three: 1.0, missing movies\n"));
    // A failed done line logs its summary under the game's tag, which is "kv3" for game 0.
    EXPECT_THAT(out, HasSubstr("kv3: launcher: games: kv3: --copies: The disc drive did not answer.\n"));

    // The test game records each run, so one call with exactly these arguments shows the ask ran
    // once.
    const std::vector<kv3test::GameCall> calls = kv3test::test_game_calls(program);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_THAT(calls[0].args, ElementsAre(program.string(), "--setup", "--copies", "--write-dir", "/w/kv3"));
}

TEST_F(Copies, TheExpansionIsAskedWithItsWriteFolder)
{
    launcher.options.write_dir = "/w/kv3";
    expansion_write(launcher, "/w/qm");
    // Five stale entries show that the answer replaces the list rather than adding to it: one
    // entry is left afterwards.
    sdlfe::Copies::TestSeam::list(launcher.copies).resize(5);
    // A program that ends without its done line: what it listed stays.
    const fs::path program = serve(1, copy_line(R"("copy": "/q/one", "data": "1.0", "missing": [])"));
    const std::string out = find_copies();

    ASSERT_EQ(launcher.copies.size(), 1u) << out;
    EXPECT_EQ(launcher.copies[0].path, "/q/one");
    // Game 1 is logged under the tag "qm", and a program that stops with no done line is reported
    // as having stopped unexpectedly.
    EXPECT_THAT(out, HasSubstr("kv3: launcher: games: qm: --copies: Its setup stopped unexpectedly"));
    const std::vector<kv3test::GameCall> calls = kv3test::test_game_calls(program);
    ASSERT_EQ(calls.size(), 1u);
    // The expansion gets its own write folder, not options.write_dir.
    EXPECT_THAT(calls[0].args, ElementsAre(program.string(), "--setup", "--copies", "--write-dir", "/w/qm"));
}

TEST_F(Copies, AnAnswerThatIsOkLogsNoSummary)
{
    serve(0, copy_line(R"("copy": "/c/one", "missing": [])") +
                 "setup {\"done\": true, \"ok\": true, \"summary\": \"one copy\"}\n");
    const std::string out = find_copies();
    EXPECT_EQ(launcher.copies.size(), 1u);
    // An answer with ok true logs no summary at all, so no "--copies:" line appears.
    EXPECT_THAT(out, Not(HasSubstr("--copies:")));
}

TEST_F(Copies, NothingIsAskedUnlessTheStatusServesSetupAndPlay)
{
    // Each case leaves out one condition for asking: an answered status, a setup level or a play
    // level.
    struct Case {
        const char* name;
        bool answered;
        int setup;
        int play;
    };
    const Case cases[] = {
        {"no status", false, 1, 1},
        {"no setup", true, 0, 1},
        {"no play", true, 1, 0},
        {"a negative setup", true, -1, 1},
    };
    for (const Case& c : cases) {
        // serve() marks the status as answered, and the next line then sets it from the case.
        const fs::path program = serve(0, copy_line(R"("copy": "/c/one", "missing": [])"), c.setup, c.play);
        launcher.checks.set_status_answered(0, c.answered);
        // Two stale entries show that the list is emptied even when nothing is asked.
        sdlfe::Copies::TestSeam::list(launcher.copies).resize(2);
        find_copies();
        EXPECT_TRUE(launcher.copies.empty()) << c.name;
        // The program was never run in any of these cases.
        EXPECT_TRUE(kv3test::test_game_calls(program).empty()) << c.name;
    }
}

// For a press the ask runs on a thread of its own: the main thread goes on
// (drawing and answering) while the program has not answered, and the
// answer opens the copies screen only while the asking screen is shown.
TEST_F(Copies, APressAsksOffTheMainThread)
{
    struct Case {
        const char* name;
        Launcher::ScreenKind meanwhile;  // where the player is when it answers
        int selected_meanwhile;
        Launcher::ScreenKind after;
        std::size_t copies;
    };
    const Case cases[] = {
        {"still waiting", Launcher::ScreenKind::find, 0, Launcher::ScreenKind::copies, 2},
        {"gone elsewhere", Launcher::ScreenKind::main, 0, Launcher::ScreenKind::main, 2},
        {"the other game chosen", Launcher::ScreenKind::find, 1, Launcher::ScreenKind::find, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test game waits until this file holds "go", which keeps its answer out until the
        // test has moved the launcher on.
        const fs::path gate = temp.path() / "gate";
        // A gate left by an earlier case would let the program through at once.
        fs::remove(gate);
        const fs::path program =
            serve(0, "await gate go\n" + copy_line(R"("copy": "/c/one", "missing": [])") +
                         copy_line(R"("copy": "/c/two", "missing": [])") + "setup {\"done\": true, \"ok\": true}\n");
        // The count is taken before the press, so the check at the end holds whatever earlier
        // cases recorded.
        const std::size_t calls_before = kv3test::test_game_calls(program).size();
        launcher.view.screen = Launcher::ScreenKind::find;
        // Three stale entries show that a press empties the list straight away.
        sdlfe::Copies::TestSeam::list(launcher.copies).resize(3);
        testing::internal::CaptureStdout();
        launcher.finder.open_copies_when_asked();
        // The program waits for the gate: nothing of its answer can be in.
        EXPECT_NE(sdlfe::Copies::TestSeam::ask(launcher.copies), nullptr);
        // The running ask counts as a later ask pending, which the wait below polls.
        EXPECT_TRUE(launcher.status_asks.later_asks_pending());
        EXPECT_EQ(launcher.view.screen, Launcher::ScreenKind::find);
        EXPECT_EQ(launcher.view.status, "Looking for the copies of Korvath 3...");
        EXPECT_TRUE(launcher.copies.empty());
        // A second press waits for the same answer; a take before it changes
        // nothing.
        launcher.finder.open_copies_when_asked();
        launcher.finder.take_copies_ask();
        EXPECT_EQ(launcher.view.screen, Launcher::ScreenKind::find);

        // The screen and the selected game are changed while the program still waits, to stand for
        // what the player did in the meantime.
        launcher.view.screen = c.meanwhile;
        launcher.selected_game = c.selected_meanwhile;
        kv3test::write_file(gate, "go");
        // The loop polls at most 2000 times at 5 ms each, about ten seconds, until the thread's
        // answer is in.
        for (int i = 0; i < 2000 && launcher.status_asks.later_asks_pending(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        launcher.finder.take_copies_ask();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(sdlfe::Copies::TestSeam::ask(launcher.copies), nullptr);
        // The copies screen opens only when the player is still on the finding screen; the answer
        // is kept only while game 0 is still selected.
        EXPECT_EQ(launcher.view.screen, c.after);
        EXPECT_EQ(launcher.view.status, "");
        EXPECT_EQ(launcher.copies.size(), c.copies);
        // The copies are logged even when the answer is not kept.
        EXPECT_THAT(out, HasSubstr("kv3: launcher: copy /c/two: unknown, nothing missing\n"));
        EXPECT_EQ(kv3test::test_game_calls(program).size(), calls_before + 1);
        // Later cases and tests expect game 0 to be selected.
        launcher.selected_game = 0;
    }
}

// The copies screen drawn as the screenshot run draws it: four of the six
// copies the program lists are rows, the one in use among them switched off.
TEST_F(Copies, TheCopiesScreenShowsFourOfSixCopies)
{
    const fs::path assets = fs::path(kv3test::binary_dir()) / "assets" / "launcher";
    // The screen cannot be drawn without the built assets, so the test is skipped instead of
    // failing.
    if (!fs::exists(assets / "ui" / "launcher.rml")) {
        GTEST_SKIP() << "no built assets";
    }
    std::string steps;
    // Six copies are listed, and only copy2 is marked in use.
    for (int i = 1; i <= 6; ++i) {
        steps += copy_line("\"copy\": \"/c/copy" + std::to_string(i) + "\", \"data\": \"1.2\"" +
                           (i == 2 ? ", \"in_use\": true" : "") + ", \"missing\": []");
    }
    serve(0, steps + "setup {\"done\": true, \"ok\": true}\n");

    // A second launcher with default options gets only the programs and statuses, so the six
    // copies it shows must come from asking the served program.
    Launcher shown{sdlfe::LauncherOptions{}};
    for (std::size_t game = 0; game < sdlfe::max_games; ++game) {
        shown.games[game].program = launcher.games[game].program;
    }
    for (std::size_t i = 0; i < sdlfe::max_games; ++i) {
        shown.checks.set_status_answered(i, launcher.checks.status_answered(i));
    }
    for (std::size_t game = 0; game < sdlfe::max_games; ++game) {
        shown.games[game].status = launcher.games[game].status;
    }
    const sdlfe::LauncherFonts fonts = sdlfe::choose_launcher_fonts(assets.string());
    ASSERT_TRUE(shown.ui.init(assets.string(), fonts.title, fonts.body));
    sdlfe::set_up_sample_screen(shown, "copies");
    EXPECT_EQ(shown.copies.size(), 6u);

    // An 854 by 480 surface with a software renderer draws with no window.
    SDL_Surface* surface = SDL_CreateSurface(854, 480, SDL_PIXELFORMAT_XRGB8888);
    SDL_Renderer* renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    ASSERT_TRUE(renderer != nullptr && shown.ui.attach_renderer(renderer)) << SDL_GetError();
    // The launcher is refreshed and then rendered, so the layout is known before the rows are
    // checked for visibility.
    shown.refresh();
    shown.ui.render();

    Strings rows;
    doc::Context* context = doc::GetContext("launcher");
    doc::ElementDocument* document = context != nullptr ? context->GetDocument(0) : nullptr;
    ASSERT_NE(document, nullptr);
    doc::ElementList buttons;
    document->QuerySelectorAll(buttons, "#copies .plates btn");
    for (doc::Element* button : buttons) {
        // Only visible buttons count, so the two rows beyond the four shown are left out.
        if (button->IsVisible(true)) {
            // "/c/copy" is 7 characters, so 8 characters take in the copy's digit; a visible
            // button with no path shows as "?".
            rows.push_back(button->GetInnerRML().find("/c/copy") != std::string::npos
                               ? std::string(button->IsClassSet("off") ? "off " : "on ") +
                                     button->GetInnerRML().substr(button->GetInnerRML().find("/c/copy"), 8)
                               : "?");
        }
    }
    EXPECT_THAT(rows, ElementsAre("on /c/copy1", "off /c/copy2", "on /c/copy3", "on /c/copy4"));
    // The UI is shut down while its renderer still exists, and the surface it drew into goes last.
    shown.ui.shutdown();
    SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(surface);
}

class Repoint : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp.path().empty());
        // Each test's write folder is under its own temporary folder, so the config files it
        // writes go nowhere else.
        launcher.options.write_dir = (temp.path() / "kv3").string();
    }

    // The main game's config is kv3.cfg directly in the write folder.
    std::string main_cfg() const { return launcher.options.write_dir + "/kv3.cfg"; }

    kv3test::TempFolder temp;
};

TEST_F(Repoint, ValuesInsideTheFromFolderMoveAndTheRestStays)
{
    kv3test::write_file(main_cfg(), "install=/old/games/kv3\n"
                                    "# a comment with /old/games in it\n"
                                    "video=/old/games/kv3/video\n"
                                    "near=/old/games2/kv3\n"
                                    "far=/elsewhere/x\n"
                                    "saves=saves/a.sav\n"
                                    "scale=2\n");
    // repoint(0) gives a function; it is called here with the folder to move from and the folder
    // to move to.
    launcher.queries.repoint(0)("/old/games", "/new/place");
    // Only values at or under "/old/games" move. "/old/games2" differs after the folder name and
    // stays, and comment lines, relative paths and plain values stay too.
    EXPECT_EQ(kv3test::read_file(main_cfg()), "install=/new/place/kv3\n"
                                              "# a comment with /old/games in it\n"
                                              "video=/new/place/kv3/video\n"
                                              "near=/old/games2/kv3\n"
                                              "far=/elsewhere/x\n"
                                              "saves=saves/a.sav\n"
                                              "scale=2\n");
}

TEST_F(Repoint, AFileWithNothingToMoveIsNotWritten)
{
    // CRLF endings show that a file needing no change keeps its line endings.
    const std::string text = "install=/elsewhere/kv3\r\nscale=2\r\n";
    kv3test::write_file(main_cfg(), text);
    struct stat before {};
    ASSERT_EQ(::stat(main_cfg().c_str(), &before), 0);
    launcher.queries.repoint(0)("/old/games", "/new/place");
    struct stat after {};
    ASSERT_EQ(::stat(main_cfg().c_str(), &after), 0);
    EXPECT_EQ(kv3test::read_file(main_cfg()), text);
    // The same inode and no leftover .part file show the file was not written again.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_FALSE(fs::exists(main_cfg() + ".part"));
}

TEST_F(Repoint, TheExpansionsFileOnlyWhenItsWriteFolderIsKnown)
{
    // With KV3_USUAL_FOLDER empty no usual folder is found, so the expansion's file can come only
    // from the write folder given.
    const kv3test::EnvVar nowhere("KV3_USUAL_FOLDER", "");
    const std::string qm_folder = (temp.path() / "qm").string();
    const std::string qm_cfg = qm_folder + "/kv3.cfg";
    struct Case {
        const char* name;
        int game;
        std::string expansion_write_folder;
        bool qm_moved;
    };
    const Case cases[] = {
        {"the expansion with its write folder", 1, qm_folder, true},
        {"the expansion without one", 1, "", false},
        {"the main game", 0, qm_folder, false},
    };
    for (const Case& c : cases) {
        // Both files start with an old path in every case.
        kv3test::write_file(main_cfg(), "install=/old/qm\n");
        kv3test::write_file(qm_cfg, "install=/old/qm\n");
        expansion_write(launcher, c.expansion_write_folder);
        // The repoint function is built while the case's expansion folder is set.
        const sdlfe::Repoint repoint = launcher.queries.repoint(c.game);
        // The function holds its files: what the launcher knows later does not
        // change them, and it runs on another thread.
        expansion_write(launcher, c.qm_moved ? "" : qm_folder);
        launcher.options.write_dir = "/nowhere";
        // The thread is joined at once, so the files are checked only after the repoint has
        // finished.
        std::thread([&repoint] { repoint("/old", "/new"); }).join();
        launcher.options.write_dir = (temp.path() / "kv3").string();
        // The main game's config moves in every case, even when the repoint is built for the
        // expansion.
        EXPECT_EQ(kv3test::read_file(main_cfg()), "install=/new/qm\n") << c.name;
        EXPECT_EQ(kv3test::read_file(qm_cfg), c.qm_moved ? "install=/new/qm\n" : "install=/old/qm\n") << c.name;
    }
}

TEST_F(Repoint, NoWriteFolderNoFile)
{
    // Without a write folder the repoint must not take the working
    // folder's kv3.cfg for the game's.
    const fs::path here = fs::current_path();
    // Moving into the temporary folder puts a kv3.cfg where a relative path would find it.
    fs::current_path(temp.path());
    kv3test::write_file(temp.path() / "kv3.cfg", "install=/old/kv3\n");
    launcher.options.write_dir.clear();
    launcher.queries.repoint(0)("/old", "/new");
    EXPECT_EQ(kv3test::read_file(temp.path() / "kv3.cfg"), "install=/old/kv3\n");
    // The working folder is put back for the tests that follow.
    fs::current_path(here);
}

using FoundTexts = screentest::ScreenTest;

TEST_F(FoundTexts, TheFolderTheGameFilesGoInto)
{
    // With no usual folder, the expansion's folder is known only from its write folder.
    const kv3test::EnvVar nowhere("KV3_USUAL_FOLDER", "");
    struct Case {
        const char* name;
        int files_game;
        int selected;
        std::string destination;
        std::string write_dir;
        std::string expansion_write;
        const char* into;  // the look's answer; null for none
        std::string folder;
    };
    // The folder is chosen in this order. A destination wins first. For a catalog game (files_game
    // 4) the look's "into" is used as given. Otherwise it is the write folder of the selected
    // game, or of the expansion, plus "/install", and it is empty when no folder is known.
    const Case cases[] = {
        {"the main game's write folder", -1, 0, "", "/w/kv3", "/w/qm", "/k", "/w/kv3/install"},
        {"a write folder ending in a slash", -1, 0, "", "/w/kv3/", "", nullptr, "/w/kv3/install"},
        {"the expansion's write folder", -1, 1, "", "/w/kv3", "/w/qm", nullptr, "/w/qm/install"},
        {"a destination first", -1, 1, "/g/qm", "/w/kv3", "/w/qm", nullptr, "/g/qm/install"},
        {"a catalog game's destination", 4, 0, "/g/osr", "/w/kv3", "", "/k", "/g/osr/install"},
        {"a catalog game's look", 4, 0, "", "/w/kv3", "", "/k/osr files", "/k/osr files"},
        {"a catalog game without either", 4, 0, "", "/w/kv3", "", nullptr, ""},
        {"no write folder", -1, 0, "", "", "/w/qm", nullptr, ""},
        {"no expansion write folder", -1, 1, "", "/w/kv3", "", nullptr, ""},
    };
    // The confirm text is built from this description in every case, whatever folder is chosen.
    launcher.view.found_description = "An installed copy of Korvath 3 version 1.2.";
    for (const Case& c : cases) {
        launcher.actions.kept.files_game = c.files_game;
        launcher.selected_game = c.selected;
        launcher.main_place_folder = c.destination;
        launcher.options.write_dir = c.write_dir;
        expansion_write(launcher, c.expansion_write);
        // The look's answer is cleared first, so one case's answer cannot carry into the next.
        launcher.jobs.set_kit_found(nullptr);
        if (c.into != nullptr) {
            launcher.jobs.set_kit_found(std::make_shared<orvex::SetupMessage>());
            launcher.jobs.kit_found()->into = c.into;
        }
        // The found folder is always overwritten, to the empty string as well, so nothing left
        // over can pass as an answer.
        launcher.found_folder = "left over";
        testing::internal::CaptureStdout();
        launcher.builder.found_texts();
        std::fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(launcher.found_folder, c.folder) << c.name;
        // The log line is printed even when the folder is empty.
        EXPECT_EQ(out, "kv3: launcher: game files into " + c.folder + "\n") << c.name;
        EXPECT_EQ(launcher.view.confirm_text,
                  "An installed copy of Korvath 3 version 1.2. Your own files are only read, "
                  "and may be deleted afterwards.")
            << c.name;
    }
}

} // namespace
