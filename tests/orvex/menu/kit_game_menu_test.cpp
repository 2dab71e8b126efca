// The sample game with its menu open, pictured headless at three window
// sizes: the menu's frame by region, and the game's frame through the veil.
#include "orvex/sdl/theme/theme.h"
#include "tests/support/kit_game_run.h"
#include "tests/support/kit_sample_menu.h"
#include "tests/support/temp_folder.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// The window size, passed as --window and then required of the saved picture.
struct Shot {
    int width;
    int height;
};

void PrintTo(const Shot& shot, std::ostream* out)
{
    *out << shot.width << "x" << shot.height;
}

class KitGameMenuShot : public ::testing::TestWithParam<Shot> {};

struct Colour {
    int r = 0;
    int g = 0;
    int b = 0;
};

std::ostream& operator<<(std::ostream& out, Colour c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Allows 2 per channel for rounding in blending and in the BMP round trip.
bool near(Colour a, Colour b)
{
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

// Drops the alpha, which the comparisons do not use.
Colour colour(SDL_Color c)
{
    return {c.r, c.g, c.b};
}

// The veil over the game's ground, as blending puts one over the other.
Colour veiled(SDL_Color veil, SDL_Color ground)
{
    // A standard alpha blend rounded to the nearest value: top*a + under*(1-a). For example, a
    // veil red of 0 at alpha 128 over a ground red of 200 gives 200*127/255 = 99.6, which rounds
    // to 100.
    const double a = veil.a / 255.0;
    auto mix = [a](int top, int under) { return static_cast<int>(std::lround(top * a + under * (1.0 - a))); };
    return {mix(veil.r, ground.r), mix(veil.g, ground.g), mix(veil.b, ground.b)};
}

TEST_P(KitGameMenuShot, ShowsTheMenuOverTheGamesFrame)
{
    const Shot shot = GetParam();
    kv3test::TempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    const std::filesystem::path file = temp.path() / "shot.bmp";
    const std::string size = std::to_string(shot.width) + "x" + std::to_string(shot.height);
    const kv3test::KitGameOutcome run = kv3test::run_kit_game(
        temp.path(), {"--menu", "--window", size, "--open", "--frames", "3", "--shot", file.string(), "--entry",
                      "Sound test", "--unavailable", "Multiplayer", "Nicht verf\xC3\xBC" "gbar: kein Server",
                      "--data", (temp.path() / "data").string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("orvex: menu: open (GAME FILES)"), std::string::npos) << run.out;

    SDL_Surface* loaded = SDL_LoadBMP(file.c_str());
    ASSERT_NE(loaded, nullptr) << SDL_GetError();
    SDL_Surface* picture = SDL_ConvertSurface(loaded, SDL_PIXELFORMAT_RGBA32);
    SDL_DestroySurface(loaded);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->w, shot.width);
    ASSERT_EQ(picture->h, shot.height);
    // The 1280x720 design area is fitted whole and centred. At 1920x1080 the scale is 1.5 with no
    // margins. At 1600x720 the scale is min(1.25, 1.0) = 1, so left = (1600-1280)/2 = 160 and top
    // = 0.
    const float scale = std::min(shot.width / 1280.0f, shot.height / 720.0f);
    const float left = (shot.width - 1280.0f * scale) / 2;
    const float top = (shot.height - 720.0f * scale) / 2;
    // Maps a design point to a pixel, truncating to int, and reads it through SDL so the pixel
    // layout does not matter.
    auto at = [&](float x, float y) {
        Colour c;
        Uint8 r = 0;
        Uint8 g = 0;
        Uint8 b = 0;
        Uint8 a = 0;
        SDL_ReadSurfacePixel(picture, static_cast<int>(left + x * scale), static_cast<int>(top + y * scale), &r, &g,
                             &b, &a);
        c = {r, g, b};
        return c;
    };
    const orvex::sdl::Theme kit;
    struct Region {
        const char* what;
        float x;
        float y;
        Colour want;
    };
    // Each point sits in design units well inside its region, so truncation and scale do not move
    // it onto an edge.
    const Region regions[] = {
        {"the page's panel", 760, 400, colour(kit.panel)},
        {"the header band", 700, 76, colour(kit.header)},
        {"the current tab's bar", 182, 178, colour(kit.accent)},
        {"the current tab", 395, 170, colour(kit.selected)},
        {"the column's line", 410, 300, colour(kit.line)},
        {"RETURN TO GAME", 1070, 90, colour(kit.button)},
        {"the entries' separator", 300, 436, colour(kit.line)},
        {"the game through the veil", 90, 690, veiled(kit.veil, kv3test::kSampleGround)},
        {"the game through the veil, right", 1190, 400, veiled(kit.veil, kv3test::kSampleGround)},
    };
    for (const Region& region : regions) {
        EXPECT_TRUE(near(at(region.x, region.y), region.want))
            << region.what << ": " << at(region.x, region.y) << " for " << region.want;
    }
    // Only the 1600x720 shot has side margins. There, -left/scale/2 = -80 design units lands on
    // pixel 80, the middle of the left margin.
    if (left > 0) {
        // The margins beside the design area are veiled game too.
        EXPECT_TRUE(near(at(-left / scale / 2, 360), veiled(kit.veil, kv3test::kSampleGround)));
    }
    SDL_DestroySurface(picture);
}

INSTANTIATE_TEST_SUITE_P(Sizes, KitGameMenuShot,
                         ::testing::Values(Shot{1280, 720}, Shot{1920, 1080}, Shot{1600, 720}));

} // namespace
