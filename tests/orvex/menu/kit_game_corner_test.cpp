// The sample game pictured headless while its start note shows in the
// corner of its frame, and with nothing there in a test run.
#include "tests/support/kit_game_run.h"
#include "tests/support/kit_sample_menu.h"
#include "tests/support/temp_folder.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

struct CornerRun {
    const char* name;
    const char* test_run;  // HEXFALL_KIT_TEST
    bool note_shows;
};

void PrintTo(const CornerRun& c, std::ostream* out)
{
    *out << c.name;
}

class KitGameCornerShot : public ::testing::TestWithParam<CornerRun> {};

// The pixel's colour channel against the expected one, within 2.
bool near(const std::uint8_t* pixel, int r, int g, int b)
{
    return std::abs(pixel[0] - r) <= 2 && std::abs(pixel[1] - g) <= 2 && std::abs(pixel[2] - b) <= 2;
}

TEST_P(KitGameCornerShot, ShowsTheStartNoteOverTheGamesFrame)
{
    const CornerRun& c = GetParam();
    kv3test::TempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    const std::filesystem::path file = temp.path() / "shot.bmp";
    // The clock moves half a second a frame: the note has faded in by the
    // second frame, and shows whole in the third.
    const kv3test::KitGameOutcome run = kv3test::run_kit_game(
        temp.path(),
        {"--menu", "--window", "640x360", "--start-note", "Press F5 to save.", "--frames", "3", "--clock-step", "500",
         "--shot", file.string(), "--data", (temp.path() / "data").string()},
        {{"HEXFALL_KIT_TEST", c.test_run}});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("orvex: menu: the start note: Press F5 to save.\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("orvex: menu: the corner: the start note\n") != std::string::npos, c.note_shows)
        << run.out;

    SDL_Surface* loaded = SDL_LoadBMP(file.c_str());
    ASSERT_NE(loaded, nullptr) << SDL_GetError();
    SDL_Surface* picture = SDL_ConvertSurface(loaded, SDL_PIXELFORMAT_RGBA32);
    SDL_DestroySurface(loaded);
    ASSERT_NE(picture, nullptr);
    const auto pixel = [picture](int x, int y) {
        return static_cast<const std::uint8_t*>(picture->pixels) + static_cast<std::ptrdiff_t>(y) * picture->pitch
               + static_cast<std::ptrdiff_t>(x) * 4;
    };
    // The box's fill, (8, 11, 16) at alpha 158, over the game's ground.
    const SDL_Color ground = kv3test::kSampleGround;
    const double a = 158 / 255.0;
    const auto mix = [a](int top, int under) { return static_cast<int>(std::lround(top * a + under * (1.0 - a))); };
    const std::uint8_t* inside = pixel(24, 360 - 20);
    if (c.note_shows) {
        EXPECT_TRUE(near(inside, mix(8, ground.r), mix(11, ground.g), mix(16, ground.b)))
            << int(inside[0]) << ", " << int(inside[1]) << ", " << int(inside[2]);
    } else {
        EXPECT_TRUE(near(inside, ground.r, ground.g, ground.b));
    }
    // Beside the box, the game's frame as it is.
    EXPECT_TRUE(near(pixel(10, 360 - 20), ground.r, ground.g, ground.b));
    EXPECT_TRUE(near(pixel(600, 360 - 20), ground.r, ground.g, ground.b));
    SDL_DestroySurface(picture);
}

INSTANTIATE_TEST_SUITE_P(Runs, KitGameCornerShot,
                         ::testing::Values(CornerRun{"Player", "", true}, CornerRun{"TestRun", "1", false}),
                         [](const ::testing::TestParamInfo<CornerRun>& info) { return info.param.name; });

} // namespace
