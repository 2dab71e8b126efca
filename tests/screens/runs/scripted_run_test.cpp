// Scripted window runs of the built program: the hooks are driven through
// the environment and read back from the run log.
#include "tests/support/launcher_run.h"
#include "tests/support/text_lines.h"

#include <SDL3/SDL_surface.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::size_t count_of(const std::string& text, const std::string& piece)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
        ++count;
    }
    return count;
}

class ScriptedRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() /
                 ("kv3-scripted-run-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "write");
    }
    void TearDown() override { fs::remove_all(folder); }

    // Runs the program (behind `prefix`, when given) with a clean
    // environment plus `env`; returns its standard output.
    std::string run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                    const std::vector<std::string>& prefix = {})
    {
        std::map<std::string, std::string> vars = {{"KV3_LAUNCHER_MUTE", "1"}};
        vars.insert(env.begin(), env.end());
        const kv3test::LauncherOutcome result = kv3test::run_launcher_in(folder, args, vars, prefix);
        EXPECT_EQ(result.exit_code, 0) << result.err;
        return result.out;
    }

    fs::path folder;
};

TEST_F(ScriptedRun, MouseStepsComeOneEverySixthFrame)
{
    const std::string script = "click 427,240;wheel -2,0;move 10,20;click 1,1";
    struct Case {
        const char* frames;
        std::vector<std::string> steps;
    };
    const std::vector<Case> cases = {
        {"5", {}},
        {"17", {"click 427,240", "wheel -2,0"}},
        {"18", {"click 427,240", "wheel -2,0", "move 10,20"}},
    };
    for (const Case& c : cases) {
        const std::string log = run({}, {{"KV3_LAUNCHER_FRAMES", c.frames}, {"KV3_LAUNCHER_MOUSE", script}});
        std::string expected;
        for (const std::string& step : c.steps) {
            expected += "kv3: launcher: mouse: " + step + ", over nothing\n";
        }
        EXPECT_EQ(kv3test::lines_starting(log, "kv3: launcher: mouse: "), expected) << c.frames;
        EXPECT_NE(log.find("kv3: launcher: " + std::string(c.frames) + " frames, "), std::string::npos) << log;
    }
}

TEST_F(ScriptedRun, StartHooksWithNothingToWaitForEndBeforeTheFirstFrame)
{
    for (const char* option : {"--launcher-kv1", "--launcher-qm"}) {
        const std::string log = run({option}, {{"KV3_LAUNCHER_MOUSE", "click 427,240"}});
        EXPECT_EQ(log.find("first frame shown"), std::string::npos) << option << "\n" << log;
        EXPECT_EQ(log.find(" frames, "), std::string::npos) << option;
        EXPECT_EQ(log.find("mouse:"), std::string::npos) << option;
    }
}

TEST_F(ScriptedRun, PressOfAMissingButtonNeverPressesAndTheFrameLimitEndsTheRun)
{
    const std::string log =
        run({"--launcher-play"}, {{"KV3_LAUNCHER_FRAMES", "8"}, {"KV3_LAUNCHER_PRESS", "no such button"},
                                  {"KV3_LAUNCHER_NAV", "next,press"}});
    EXPECT_EQ(log.find("pressed"), std::string::npos) << log;
    EXPECT_EQ(count_of(log, "first frame shown"), 1u) << log;
    EXPECT_NE(log.find("kv3: launcher: 8 frames, "), std::string::npos) << log;
}

TEST_F(ScriptedRun, NavigationAndPressesReachTheMainScreensButtons)
{
    // With no release checked yet every card's DOWNLOAD is off, so the
    // focus passes over the cards to the update row and QUIT.
    const std::string log = run({}, {{"KV3_LAUNCHER_FRAMES", "8"},
                                     {"KV3_LAUNCHER_PRESS", "QUIT"},
                                     {"KV3_LAUNCHER_NAV", "next,next"}});
    EXPECT_NE(log.find("kv3: launcher: screen main: KORVATH 3, QUILLMOOR, "), std::string::npos) << log;
    EXPECT_NE(log.find(", CHECK FOR UPDATES, QUIT\n"), std::string::npos) << log;
    // The checks' threads log as they go: only the focus lines are compared.
    EXPECT_EQ(kv3test::lines_starting(log, "kv3: launcher: focus "),
              "kv3: launcher: focus CHECK FOR UPDATES\nkv3: launcher: focus QUIT\n")
        << log;
    EXPECT_EQ(count_of(log, "kv3: launcher: pressed QUIT\n"), 1u) << log;
}

// The release lists, the launcher's own check and the catalog are all asked
// in a run with a player: none of them past this machine.
TEST_F(ScriptedRun, APlayersRunAsksOnlyThisMachine)
{
    const std::string log = run({}, {{"KV3_LAUNCHER_FRAMES", "30"}, {"KV3_LAUNCHER_NOVSYNC", "1"}});
    for (const char* asked : {"kv3: launcher: catalog at file://", "kv3: launcher: update check at file://",
                              "kv3: launcher: games: kv3 at file://"}) {
        EXPECT_NE(log.find(asked), std::string::npos) << asked << "\n" << log;
    }
    std::size_t addresses = 0;
    for (std::size_t at = log.find("://"); at != std::string::npos; at = log.find("://", at + 3)) {
        const std::size_t start = log.find_last_of(" \n", at) + 1;
        const std::string address = log.substr(start, log.find_first_of(" \n", at) - start);
        const bool here = address.rfind("file:///", 0) == 0 || address.rfind("http://127.0.0.1", 0) == 0;
        EXPECT_TRUE(here) << address;
        ++addresses;
    }
    EXPECT_GT(addresses, 3u);
}

// The pointer's lines of a run's log, in their order: lines of the
// launcher's other threads (a count's answer) may come between them.
std::string mouse_lines(const std::string& log)
{
    return kv3test::lines_starting(log, "kv3: launcher: mouse: ");
}

TEST_F(ScriptedRun, ThePointerFindsQuitAtEveryWindowSize)
{
    // The script's points are on the 854 x 480 grid, scaled with the window.
    // A run with no player: no check's answer builds the screen again
    // between two steps, which would clear the hover.
    for (const char* size : {"854x480", "1708x960"}) {
        const std::string log = run({"--hidden", "--window", size}, {{"KV3_LAUNCHER_FRAMES", "24"},
                                                         {"KV3_LAUNCHER_NOVSYNC", "1"},
                                                         {"KV3_LAUNCHER_MOUSE", "move 780,454;move 780,454;move 10,10;move 10,10"}});
        EXPECT_NE(mouse_lines(log).find("kv3: launcher: mouse: move 780,454, over QUIT\n"
                                        "kv3: launcher: mouse: move 10,10, over QUIT\n"
                                        "kv3: launcher: mouse: move 10,10, over nothing\n"),
                  std::string::npos)
            << size << "\n" << log;
    }
}

TEST_F(ScriptedRun, FrameShotSavesTheLastScreenAfterTheLoop)
{
    const fs::path shot = folder / "last.bmp";
    run({"--window", "1000x600"}, {{"KV3_LAUNCHER_FRAMES", "3"}, {"KV3_LAUNCHER_FRAME_SHOT", shot.string()}});
    SDL_Surface* picture = SDL_LoadBMP(shot.c_str());
    ASSERT_NE(picture, nullptr) << SDL_GetError();
    EXPECT_EQ(picture->w, 854);
    EXPECT_EQ(picture->h, 480);
    SDL_DestroySurface(picture);
}

TEST_F(ScriptedRun, MouseScriptUnderAnXServer)
{
    if (::access("/usr/bin/xvfb-run", X_OK) != 0) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    const std::string log = run({"--hidden", "--window", "1708x960"},
                                {{"SDL_VIDEO_DRIVER", "x11"},
                                 {"KV3_LAUNCHER_FRAMES", "24"},
                                 {"KV3_LAUNCHER_NOVSYNC", "1"},
                                 {"KV3_LAUNCHER_MOUSE", "down 427,240;up 427,240;move 780,454;move 780,454"}},
                                {"/usr/bin/xvfb-run", "-a"});
    EXPECT_NE(mouse_lines(log).find("kv3: launcher: mouse: down 427,240, over nothing\n"
                                    "kv3: launcher: mouse: up 427,240, over nothing\n"
                                    "kv3: launcher: mouse: move 780,454, over nothing\n"
                                    "kv3: launcher: mouse: move 780,454, over QUIT\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("kv3: launcher: 24 frames, "), std::string::npos) << log;
}

} // namespace
