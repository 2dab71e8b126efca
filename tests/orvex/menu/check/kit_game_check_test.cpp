// The sample game, driven by scripted keys, opening CHECK MY FILES over a
// game files folder with one changed file: the verdict in its log and on
// its page.
#include "tests/orvex/menu/menu_fixture.h"
#include "orvex/checks/manifest.h"
#include "tests/support/file_text.h"
#include "tests/support/kit_game_run.h"

namespace {

// Design points of a 1280 x 720 shot whose pixels hold one of `colour`.
int points_of(SDL_Surface* picture, SDL_Color colour, int left, int top, int right, int bottom)
{
    int found = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            Uint8 r = 0;
            Uint8 g = 0;
            Uint8 b = 0;
            Uint8 a = 0;
            SDL_ReadSurfacePixel(picture, x, y, &r, &g, &b, &a);
            if (menutest::near({r, g, b, 255}, menutest::rgba({colour.r, colour.g, colour.b, 255}), 4)) {
                ++found;
            }
        }
    }
    return found;
}

TEST(KitGameCheck, ScriptedKeysCheckTheFilesAndShowTheVerdict)
{
    kv3test::TempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    const std::filesystem::path game_files = temp.path() / "game";
    kv3test::write_file(game_files / "a.dat", "alpha");
    kv3test::write_file(game_files / "b.dat", "beta");
    kv3test::write_file(game_files / "maps/c.dat", "gamma");
    std::string error;
    ASSERT_TRUE(orvex::write_manifest(game_files.string(), {}, {}, &error, nullptr)) << error;
    kv3test::write_file(game_files / "b.dat", "beta, edited");

    const std::filesystem::path shot = temp.path() / "check.bmp";
    // The hot key, down the tabs to CHECK MY FILES, into the page, CHECK NOW.
    const kv3test::KitGameOutcome run = kv3test::run_kit_game(
        temp.path(),
        {"--menu", "--files", game_files.string(), "--data", (temp.path() / "data").string(), "--frames", "120",
         "--shot", shot.string()},
        {{"HEXFALL_KIT_TEST", ""},
         {"ORVEX_TEST_KEYS", "300:menu,500:Down,600:Down,700:Down,800:Right,900:Return"},
         {"ORVEX_TEST_KEYS_I_MEAN_IT", "1"}});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    if (run.out.find("orvex: menu: TEST KEYS ON: 6 keys") == std::string::npos) {
        GTEST_SKIP() << "this build's menu reads no scripted keys";
    }
    for (const char* line : {"orvex: menu: open (GAME FILES)\n", "orvex: menu: checking the files\n",
                             "orvex: menu: check: The game files: 2 as installed, 1 changed, 0 missing\n",
                             "orvex: menu: check: changed: b.dat\n"}) {
        EXPECT_NE(run.out.find(line), std::string::npos) << line << " in\n" << run.out;
    }
    EXPECT_EQ(run.out.find("orvex: menu: check cancelled"), std::string::npos);

    SDL_Surface* loaded = SDL_LoadBMP(shot.c_str());
    ASSERT_NE(loaded, nullptr) << SDL_GetError();
    SDL_Surface* picture = SDL_ConvertSurface(loaded, SDL_PIXELFORMAT_RGBA32);
    SDL_DestroySurface(loaded);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->w, 1280);
    const orvex::sdl::Theme kit;
    // CHECK MY FILES is the current tab: its accent bar, none at GAME FILES.
    EXPECT_GT(points_of(picture, kit.accent, 181, 294, 184, 338), 100);
    EXPECT_EQ(points_of(picture, kit.accent, 181, 156, 184, 200), 0);
    // CHECK AGAIN, filled with the accent, and the verdict in the warning
    // colour below it.
    EXPECT_GT(points_of(picture, kit.accent, 438, 240, 560, 330), 1000);
    EXPECT_GT(points_of(picture, kit.warning, 438, 300, 1072, 460), 20);
    SDL_DestroySurface(picture);
}

} // namespace
