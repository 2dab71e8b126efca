// The sample game driven by keys from outside: scripted keys through
// ORVEX_TEST_KEYS headless, and real key presses from xdotool under an X
// server. Each walks every tab of the menu with a picture of each page.
#include "orvex/sdl/theme/theme.h"
#include "tests/support/kit_game_run.h"
#include "tests/support/temp_folder.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The sample's options: every page with its buttons, pictures of each page.
std::vector<std::string> walk_options(const fs::path& folder)
{
    return {"--menu",     "--frames",  "3000",        "--page-shots",  (folder / "shots").string(),
            "--data",     (folder / "data").string(), "--log",         (folder / "data" / "logs" / "sample.log").string(),
            "--files",    (folder / "game").string(), "--settings",    "options.ini",
            "--change-files", "--report", "https://example.org/report", "--entry", "Sound test"};
}

// Not a test run of the kit, so that the hot key works; started as by the
// launcher, so that nothing is fetched.
std::map<std::string, std::string> walk_env()
{
    return {{"HEXFALL_KIT_TEST", ""}, {"HEXFALL_LAUNCHER", "v2.4.1"}};
}

// Each line in `wanted` appears in `out`, in this order.
::testing::AssertionResult in_order(const std::string& out, const std::vector<std::string>& wanted)
{
    std::size_t from = 0;
    for (const std::string& line : wanted) {
        const std::size_t at = out.find(line + "\n", from);
        if (at == std::string::npos) {
            return ::testing::AssertionFailure() << "no \"" << line << "\" after byte " << from << " in:\n" << out;
        }
        from = at + line.size();
    }
    return ::testing::AssertionSuccess();
}

// Each page's picture shows its own tab as the current one: the accent bar
// along that tab's left edge, and on no other. The window is 1280 x 720, so
// design units are pixels.
void expect_every_page(const fs::path& shots)
{
    const orvex::sdl::Theme kit;
    for (int page = 0; page < 6; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const fs::path file = shots / ("page-" + std::to_string(page) + ".bmp");
        SDL_Surface* picture = SDL_LoadBMP(file.c_str());
        ASSERT_NE(picture, nullptr) << SDL_GetError();
        EXPECT_EQ(picture->w, 1280);
        for (int tab = 0; tab < 6; ++tab) {
            Uint8 r = 0;
            Uint8 g = 0;
            Uint8 b = 0;
            Uint8 a = 0;
            ASSERT_TRUE(SDL_ReadSurfacePixel(picture, 182, 156 + 46 * tab + 22, &r, &g, &b, &a));
            const bool accent = std::abs(r - kit.accent.r) <= 2 && std::abs(g - kit.accent.g) <= 2
                                && std::abs(b - kit.accent.b) <= 2;
            EXPECT_EQ(accent, tab == page) << "tab " << tab << ": " << int(r) << ", " << int(g) << ", " << int(b);
        }
        SDL_DestroySurface(picture);
    }
}

class KitGameWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp_.path().empty());
        fs::create_directories(temp_.path() / "shots");
        fs::create_directories(temp_.path() / "data");
        std::ofstream(temp_.path() / "data" / "options.ini") << "volume=3\n";
    }

    const fs::path& folder() const { return temp_.path(); }

private:
    kv3test::TempFolder temp_;
};

TEST_F(KitGameWalk, ScriptedKeysWalkEveryPageAndResetTheSettings)
{
    std::map<std::string, std::string> env = walk_env();
    env["ORVEX_TEST_KEYS_I_MEAN_IT"] = "1";
    // Open; down the tabs; on RESET SETTINGS into the page, ask, up to RESET
    // and press it; back to the tab and down to the last; close, then
    // Escape ends the game.
    env["ORVEX_TEST_KEYS"] = "0:menu,400:Down,800:Down,1200:Down,1600:Down,2000:Right,2400:Return,2800:Up,"
                             "3200:Return,3600:Left,4000:Down,4400:Escape,4800:Escape";
    const kv3test::KitGameOutcome run = kv3test::run_kit_game(folder(), walk_options(folder()), env, 120);
    ASSERT_EQ(run.exit_code, 0) << run.err << run.out;
    EXPECT_TRUE(in_order(run.out, {"orvex: menu: TEST KEYS ON: 13 keys from ORVEX_TEST_KEYS (a test run, never a "
                                   "player's)",
                                   "orvex: menu: ready (Shift + Alt + F1, the hint shows)",
                                   "orvex: menu: open (GAME FILES)", "sample: settings reset", "orvex: menu: reset: done", "orvex: menu: closed"}));
    EXPECT_NE(run.out.find("orvex: menu: reset: settings copied to " + (folder() / "data" / "Backups").string()),
              std::string::npos);
    expect_every_page(folder() / "shots");
    std::vector<fs::path> backups;
    for (const auto& entry : fs::directory_iterator(folder() / "data" / "Backups")) {
        backups.push_back(entry.path());
    }
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(backups[0] / "options.ini"));
}

TEST_F(KitGameWalk, RealKeyPressesUnderAnXServer)
{
    if (::access("/usr/bin/xvfb-run", X_OK) != 0 || ::access("/usr/bin/xdotool", X_OK) != 0
        || ::access("/usr/bin/setsid", X_OK) != 0) {
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    }
    // Starts the game, waits for its window, puts the pointer and the focus
    // on it, then presses the keys as a player would: the hot key, down the
    // tabs, the hot key with Ctrl as well to close, and Escape to end.
    const fs::path script = folder() / "drive.sh";
    std::ofstream(script) << "\"$@\" &\n"
                             "game=$!\n"
                             "win=\n"
                             "for i in $(seq 1 600); do\n"
                             "  win=$(xdotool search --name 'Sample Quest' 2>/dev/null | head -n 1)\n"
                             "  [ -n \"$win\" ] && break\n"
                             "  sleep 0.05\n"
                             "done\n"
                             "xdotool mousemove --window \"$win\" 20 20\n"
                             "xdotool windowfocus --sync \"$win\"\n"
                             "sleep 0.5\n"
                             "for k in shift+alt+F1 Down Down Down Down Down ctrl+shift+alt+F1 Escape; do\n"
                             "  xdotool key \"$k\"\n"
                             "  sleep 0.5\n"
                             "done\n"
                             "wait \"$game\"\n";
    std::map<std::string, std::string> env = walk_env();
    env["SDL_VIDEO_DRIVER"] = "x11";
    const kv3test::KitGameOutcome run =
        kv3test::run_kit_game(folder(), walk_options(folder()), env, 120,
                              {"/usr/bin/setsid", "/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1920x1080x24", "/bin/sh", script.string()});
    ASSERT_EQ(run.exit_code, 0) << run.err << run.out;
    EXPECT_TRUE(in_order(run.out, {"orvex: menu: ready (Shift + Alt + F1, the hint shows)",
                                   "orvex: menu: open (GAME FILES)", "orvex: menu: closed"}));
    EXPECT_EQ(run.out.find("TEST KEY"), std::string::npos) << run.out;
    expect_every_page(folder() / "shots");
}

} // namespace
