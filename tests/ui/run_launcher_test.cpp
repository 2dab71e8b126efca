// The launcher program run end to end under SDL's offscreen video driver:
// the screenshot run's sample screens and the window run's loop.
#include "tests/support/launcher_run.h"

#include "tests/support/build_paths.h"

#include <SDL3/SDL_pixels.h>
#include <SDL3/SDL_surface.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Outcome = kv3test::LauncherOutcome;

class LauncherWindowRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() /
                 ("kv3-run-launcher-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "write");
    }
    void TearDown() override { fs::remove_all(folder); }

    // Runs the program with a clean test environment plus `env`; output
    // goes to files in the test's folder.
    Outcome run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
                const std::string& program = {})
    {
        return kv3test::run_launcher_in(folder, args, env, {}, program);
    }

    fs::path folder;
};

// The colour of a pixel of a saved picture, 0xRRGGBB.
Uint32 pixel_at(SDL_Surface* picture, int x, int y)
{
    Uint8 r = 0, g = 0, b = 0;
    SDL_ReadSurfacePixel(picture, x, y, &r, &g, &b, nullptr);
    return (Uint32{r} << 16) | (Uint32{g} << 8) | b;
}

// The colour of the top band and of the main screen's foot.
constexpr Uint32 top_band = 0x0e1119;

// How many different colours a coarse grid over the picture finds.
std::size_t colours_seen(SDL_Surface* picture)
{
    std::vector<Uint32> seen;
    for (int y = 0; y < picture->h; y += 8) {
        for (int x = 0; x < picture->w; x += 8) {
            const Uint32 colour = pixel_at(picture, x, y);
            if (std::find(seen.begin(), seen.end(), colour) == seen.end()) {
                seen.push_back(colour);
            }
        }
    }
    return seen.size();
}

// The last line of the run's log that starts with `head`, without it; empty
// when there is none.
std::string last_line(const std::string& log, const std::string& head)
{
    std::string last;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(head, 0) == 0) {
            last = line.substr(head.size());
        }
    }
    return last;
}

// Each sample screen is drawn once, in a run of its own: the log tells what
// it shows (its kind and buttons, and the game in its header, as scripted
// runs read them) and the picture that it was drawn whole.
TEST_F(LauncherWindowRun, EverySampleScreenIsPictured)
{
    const std::string main_screen =
        "main: KORVATH 3, KORVATH 3 SETTINGS, QUILLMOOR, QUILLMOOR SETTINGS, KORVATH 1, KORVATH 1 SETTINGS, "
        "KORVATH 1 ORIGINAL, KORVATH 1 ORIGINAL SETTINGS, OSTRAND, OSTRAND SETTINGS, VENDRAL, VENDRAL SETTINGS, "
        "CHECK FOR UPDATES, QUIT";
    const std::string find_screen = "find: FIND THE GAME, PICK A FILE, PICK A FOLDER, BACK";
    const std::string game_page = "game: LINK A COPY ALREADY INSTALLED, INSTALL FROM A DOWNLOADED FILE, BACK, SETTINGS, "
                                  "WHAT'S NEW";
    struct Shown {
        const char* sample;
        std::string screen;  // the last "screen" line: its kind and buttons
        std::string header;  // the last "header" line; empty for none
    };
    const Shown samples[] = {
        {"main", main_screen, ""},
        {"setup", find_screen, "KORVATH 3"},
        {"pick", find_screen, "KORVATH 3"},
        {"files", find_screen, "KORVATH 3"},
        {"notes", "notes: OK", "KORVATH 3"},
        {"disc", "notes: OK", "KORVATH 3"},
        {"qmnotes", "notes: OK", "QUILLMOOR"},
        {"qmdisc", "notes: OK", "QUILLMOOR"},
        {"data", "data: MOVE IT TO ANOTHER FOLDER, MOVE IT BACK TO THE USUAL FOLDER, BACK", "KORVATH 3"},
        {"found", "confirm: Korvath 3, CHANGE FOLDER, INSTALL, BACK", "KORVATH 3"},
        {"place", "confirm: CHANGE FOLDER, DOWNLOAD, BACK", "KORVATH 3"},
        {"nomusic", "confirm: PLAY WITHOUT MUSIC, PICK A FILE, PICK A FOLDER, BACK", "QUILLMOOR"},
        {"update", main_screen, ""},
        {"updatebox", main_screen, ""},
        {"game:kv3", game_page, "KORVATH 3"},
        {"game:kv3:uninstall", "game: UNINSTALL, KEEP IT", "KORVATH 3"},
        {"game:kv3:notes", "game: BACK, SETTINGS, WHAT'S NEW", "KORVATH 3"},
        {"osrfiles", main_screen, ""},
        {"copies", "copies: PICK A FILE, PICK A FOLDER, BACK", "KORVATH 3"},
        {"qmcopies", "copies: PICK A FILE, PICK A FOLDER, BACK", "QUILLMOOR"},
        {"work", "work: CANCEL", "KORVATH 3"},
        {"needs", "confirm: INSTALL ALL, CANCEL", "KORVATH 1 REWOVEN"},
        // An unknown name shows the main screen.
        {"no-such-screen", main_screen, ""},
    };
    for (const Shown& c : samples) {
        SCOPED_TRACE(c.sample);
        const fs::path shot = folder / "shot.bmp";
        fs::remove(shot);
        const Outcome done = run({"--launcher-shot", shot.string(), "--launcher-screen", c.sample});
        ASSERT_EQ(done.exit_code, 0) << done.out << done.err;
        EXPECT_NE(done.out.find("kv3: launcher: first frame drawn "), std::string::npos);
        EXPECT_EQ(last_line(done.out, "kv3: launcher: screen "), c.screen) << done.out;
        EXPECT_EQ(last_line(done.out, "kv3: launcher: header "), c.header) << done.out;
        SDL_Surface* picture = SDL_LoadBMP(shot.c_str());
        ASSERT_NE(picture, nullptr) << done.out << done.err;
        EXPECT_EQ(picture->w, 854);
        EXPECT_EQ(picture->h, 480);
        // A drawn document, not an empty surface: more than the page's
        // background, and the page is not black.
        EXPECT_GT(colours_seen(picture), 2u);
        EXPECT_NE(pixel_at(picture, 4, 240), 0u);
        // The frame is placed against the whole window: the top band starts
        // at the window's top edge, on every screen.
        EXPECT_EQ(pixel_at(picture, 4, 30), top_band);
        SDL_DestroySurface(picture);
    }
}

TEST_F(LauncherWindowRun, TheFrameIsCentredInALargeWindow)
{
    // 1920 x 1080 scales the 854 x 480 frame by 2.25: it fills the window,
    // its top band at the top and the foot's band at the bottom.
    const fs::path shot = folder / "large.bmp";
    const Outcome done = run({"--launcher-shot", shot.string()}, {{"KV3_LAUNCHER_SHOT_SIZE", "1920x1080"}});
    ASSERT_EQ(done.exit_code, 0) << done.err;
    SDL_Surface* picture = SDL_LoadBMP(shot.c_str());
    ASSERT_NE(picture, nullptr) << done.out << done.err;
    EXPECT_EQ(pixel_at(picture, 10, 60), top_band);
    EXPECT_EQ(pixel_at(picture, 10, 1060), top_band);
    EXPECT_NE(pixel_at(picture, 10, 540), top_band);
    SDL_DestroySurface(picture);
}

TEST_F(LauncherWindowRun, PictureSizeComesFromTheVariable)
{
    struct Case {
        const char* size;
        int width, height;
    };
    const Case cases[] = {{"20x20000", 64, 8192}, {"1000", 1000, 480}, {"320x200", 320, 200}};
    for (const Case& c : cases) {
        const fs::path shot = folder / "sized.bmp";
        const Outcome done = run({"--launcher-shot", shot.string()}, {{"KV3_LAUNCHER_SHOT_SIZE", c.size}});
        ASSERT_EQ(done.exit_code, 0) << c.size << done.err;
        SDL_Surface* picture = SDL_LoadBMP(shot.c_str());
        ASSERT_NE(picture, nullptr) << c.size;
        EXPECT_EQ(picture->w, c.width) << c.size;
        EXPECT_EQ(picture->h, c.height) << c.size;
        SDL_DestroySurface(picture);
    }
}

TEST_F(LauncherWindowRun, APictureThatCannotBeWrittenIsLogged)
{
    // A regular file where the picture's folder should be.
    std::ofstream(folder / "blocker") << "x";
    const fs::path shot = folder / "blocker" / "shot.bmp";
    const Outcome done = run({"--launcher-shot", shot.string()});
    EXPECT_EQ(done.exit_code, 0) << done.err;
    EXPECT_NE(done.out.find("kv3: launcher: the picture " + shot.string() + " cannot be saved: "), std::string::npos)
        << done.out;
}

TEST_F(LauncherWindowRun, StartsWithoutAnAssetsFolder)
{
    // The program alone in a folder: no assets/launcher beside it.
    const fs::path lone = folder / "lone" / "kv3launcher";
    fs::create_directories(lone.parent_path());
    fs::copy_file(kv3test::binary_dir() + "/kv3launcher", lone);
    const fs::path shot = folder / "lone.bmp";
    const Outcome pictured = run({"--launcher-shot", shot.string()}, {}, lone.string());
    EXPECT_EQ(pictured.exit_code, 0) << pictured.out << pictured.err;
    EXPECT_NE(pictured.out.find("kv3: launcher: first frame drawn "), std::string::npos) << pictured.out;

    // The body face is the title face, found among the system's fonts.
    const std::size_t title = pictured.out.find("kv3: launcher: font ");
    const std::size_t body = pictured.out.find("kv3: launcher: small lines' font ");
    ASSERT_NE(title, std::string::npos) << pictured.out;
    ASSERT_NE(body, std::string::npos) << pictured.out;
    const auto path_after = [&](std::size_t at, std::size_t skip) {
        return pictured.out.substr(at + skip, pictured.out.find('\n', at) - at - skip);
    };
    EXPECT_EQ(path_after(title, std::strlen("kv3: launcher: font ")),
              path_after(body, std::strlen("kv3: launcher: small lines' font ")));

    // With no document to show, the window run ends at once, normally.
    const Outcome windowed = run({"--window", "800x600"}, {{"KV3_LAUNCHER_FRAMES", "3"}}, lone.string());
    EXPECT_EQ(windowed.exit_code, 0) << windowed.out << windowed.err;
    EXPECT_NE(windowed.err.find("kv3: launcher: no window ("), std::string::npos) << windowed.err;
}

TEST_F(LauncherWindowRun, FrameLimitEndsAWindowRunWithItsFrameLine)
{
    const Outcome done = run({"--window", "800x600"}, {{"KV3_LAUNCHER_FRAMES", "5"}});
    EXPECT_EQ(done.exit_code, 0) << done.out << done.err;
    // The set-up, the first frame, then the end's two lines, in that order.
    const std::size_t set_up = done.out.find("kv3: launcher: art ");
    const std::size_t first = done.out.find("kv3: launcher: first frame shown ");
    const std::size_t frames = done.out.find("kv3: launcher: 5 frames, ");
    const std::size_t paced = done.out.find("kv3: launcher: paced by ");
    ASSERT_NE(set_up, std::string::npos) << done.out;
    ASSERT_NE(first, std::string::npos) << done.out;
    ASSERT_NE(frames, std::string::npos) << done.out;
    ASSERT_NE(paced, std::string::npos) << done.out;
    EXPECT_LT(set_up, first);
    EXPECT_LT(first, frames);
    EXPECT_LT(frames, paced);
    // A plain end hands no window over.
    EXPECT_EQ(done.out.find("its window goes on to the game"), std::string::npos) << done.out;
}

// A copy of a real program with a version stamp appended (or none): what a
// game's program file looks like to the launcher.
fs::path game_program(const fs::path& folder, const std::string& name, const std::string& stamp)
{
    const fs::path program = folder / name;
    fs::copy_file(kv3test::binary_dir() + "/tests/child_stub", program);
    if (!stamp.empty()) {
        std::ofstream(program, std::ios::app | std::ios::binary)
            << std::string("KV3-PROGRAM") + "-VERSION:" << stamp << std::string(1, '\0');
    }
    return program;
}

TEST_F(LauncherWindowRun, SetUpNamesTheGivenProgramsAndTheirVersionsInOrder)
{
    const fs::path kv3 = game_program(folder, "kv3", "v1.0.3");
    const fs::path qm = game_program(folder, "kv3qm", "");
    const fs::path kv1 = game_program(folder, "kv1", "kv1-v0.9.0");
    const fs::path shot = folder / "shot.bmp";
    const Outcome done =
        run({"--launcher-shot", shot.string()},
            {{"KV3_GAME_BIN", kv3.string()}, {"KV3_QM_BIN", qm.string()}, {"KV3_KV1_BIN", kv1.string()}});
    ASSERT_EQ(done.exit_code, 0) << done.out << done.err;
    const std::string lines[] = {
        "kv3: launcher: settings: ",
        "kv3: launcher: font ",
        "kv3: launcher: small lines' font ",
        "kv3: launcher: Korvath 1 at " + kv1.string() + "\n",
        "kv3: launcher: programs: Korvath 3 v1.0.3, Quillmoor unknown, Korvath 1 kv1-v0.9.0\n",
        "kv3: launcher: art ",
        "kv3: launcher: first frame drawn ",
    };
    std::size_t after = 0;
    for (const std::string& line : lines) {
        const std::size_t at = done.out.find(line, after);
        ASSERT_NE(at, std::string::npos) << "no \"" << line << "\" after the lines before it:\n" << done.out;
        after = at + line.size();
    }

    // Without the other programs only the main game is named.
    const Outcome alone = run({"--launcher-shot", shot.string()}, {{"KV3_GAME_BIN", ""}});
    ASSERT_EQ(alone.exit_code, 0) << alone.err;
    EXPECT_NE(alone.out.find("kv3: launcher: programs: Korvath 3 unknown\n"), std::string::npos) << alone.out;
    EXPECT_EQ(alone.out.find("Korvath 1 at"), std::string::npos) << alone.out;
}

TEST_F(LauncherWindowRun, StartKeepsTheVersionRecordAndReadsAnUpdateNoteOnce)
{
    const fs::path shot = folder / "shot.bmp";
    const fs::path write = folder / "write";
    std::ofstream(write / "launcher-updated.txt") << "from=2.4.0\nto=9.9.9\nsrc=github\n";
    const Outcome first = run({"--launcher-shot", shot.string()});
    ASSERT_EQ(first.exit_code, 0) << first.err;
    EXPECT_NE(first.out.find("kv3: launcher: counts: an update note to 9.9.9, but this is 2.4.1: not sent\n"),
              std::string::npos)
        << first.out;
    EXPECT_FALSE(fs::exists(write / "launcher-updated.txt"));
    std::ifstream record(write / "launcher-version.txt");
    std::stringstream text;
    text << record.rdbuf();
    EXPECT_NE(text.str().find("\nversion=2.4.1\n"), std::string::npos) << text.str();

    const Outcome second = run({"--launcher-shot", shot.string()});
    ASSERT_EQ(second.exit_code, 0) << second.err;
    EXPECT_EQ(second.out.find("counts: an update note"), std::string::npos) << second.out;
}

TEST_F(LauncherWindowRun, WithoutVsyncFramesFollowTheTimedSleep)
{
    // Thirty frames at 60 a second take at least half a second: the rate in
    // the frame line stays near 60, never the hundreds of an unpaced loop.
    const Outcome done = run({}, {{"KV3_LAUNCHER_FRAMES", "30"}, {"KV3_LAUNCHER_NOVSYNC", "1"}});
    ASSERT_EQ(done.exit_code, 0) << done.out << done.err;
    EXPECT_NE(done.out.find("kv3: launcher: paced by a timed sleep to 60 a second\n"), std::string::npos)
        << done.out;
    const std::size_t at = done.out.find("kv3: launcher: 30 frames, ");
    ASSERT_NE(at, std::string::npos) << done.out;
    const double rate = std::strtod(done.out.c_str() + at + std::strlen("kv3: launcher: 30 frames, "), nullptr);
    EXPECT_GT(rate, 1.0);
    EXPECT_LE(rate, 62.0);
}

} // namespace
