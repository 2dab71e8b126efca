/*
 * Tests the picture helpers on one-row ARGB8888 surfaces built in memory and on PNG files written
 * to a scratch folder. key_black is checked for the alpha it derives from each pixel's brightest
 * channel, for cropping away a black border, and for leaving dark pictures alone. read_png is
 * checked for straight (not premultiplied) colour, for its limit on width, and for giving nothing
 * on files that are not pictures.
 */
#include "ui/backends/picture.h"

#include "tests/support/ui_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using sdlfe::SurfacePtr;

// Builds a one-pixel-tall surface whose row holds the given ARGB words from left to right; with a
// single row, the surface's pitch never matters.
SurfacePtr argb_row(const std::vector<std::uint32_t>& pixels)
{
    SurfacePtr picture(SDL_CreateSurface(static_cast<int>(pixels.size()), 1, SDL_PIXELFORMAT_ARGB8888));
    auto* row = static_cast<std::uint32_t*>(picture->pixels);
    for (size_t x = 0; x < pixels.size(); ++x) {
        row[x] = pixels[x];
    }
    return picture;
}

// Gives an opaque pixel whose green is brightest and whose blue is zero, so its brightest channel
// equals the argument; 25 gives red 12 and green 25.
std::uint32_t grey_green(int brightest)
{
    // Green is the brightest channel; red carries half of it.
    return 0xff000000u | (static_cast<std::uint32_t>(brightest / 2) << 16) |
           (static_cast<std::uint32_t>(brightest) << 8);
}

TEST(Picture, KeyingTakesAlphaFromTheBrightestChannel)
{
    struct Case {
        int brightest;
        std::uint32_t alpha;
    };
    // The first and last pixels are bright enough to keep the row whole.
    const std::vector<Case> cases = {
        {25, 42}, {17, 0}, {18, 0}, {19, 6}, {24, 36}, {39, 127}, {59, 248}, {60, 255}, {200, 255},
    };
    // Black pixels at both ends form a border that keying crops, so the keyed width equals the
    // number of cases and row[i] lines up with cases[i].
    std::vector<std::uint32_t> pixels = {0xff000000u};
    for (const Case& c : cases) {
        pixels.push_back(grey_green(c.brightest));
    }
    pixels.push_back(0xff000000u);

    const SurfacePtr keyed = sdlfe::key_black(argb_row(pixels));
    ASSERT_EQ(keyed->w, static_cast<int>(cases.size()));
    ASSERT_EQ(keyed->h, 1);
    const auto* row = static_cast<const std::uint32_t*>(keyed->pixels);
    for (size_t i = 0; i < cases.size(); ++i) {
        // Alpha rises from 0 at 18 and below to 255 at 60 and above; 19 gives 6 and 39 gives 127.
        EXPECT_EQ(row[i] >> 24, cases[i].alpha) << "brightest " << cases[i].brightest;
        // Keying changes only alpha; red, green and blue stay as they were.
        EXPECT_EQ(row[i] & 0xffffffu, grey_green(cases[i].brightest) & 0xffffffu) << "colour kept";
    }
}

TEST(Picture, DarkPictureIsNotKeyed)
{
    // No pixel's brightest channel passes 24 (0x18 is 24), and the picture comes back with its
    // size and every pixel unchanged, alpha included.
    const std::vector<std::uint32_t> pixels = {0xff000000u, grey_green(24), 0xff181818u};
    const SurfacePtr keyed = sdlfe::key_black(argb_row(pixels));
    ASSERT_EQ(keyed->w, 3);
    const auto* row = static_cast<const std::uint32_t*>(keyed->pixels);
    for (size_t i = 0; i < pixels.size(); ++i) {
        EXPECT_EQ(row[i], pixels[i]);
    }
}

TEST(Picture, ReadsPngAsStraightArgb)
{
    uitest::Scratch scratch;
    const auto file = scratch.path() / "p.png";
    uitest::write_png(file, 2, 1, [](int x, int) {
        return x == 0 ? uitest::Rgba{255, 0, 0, 128} : uitest::Rgba{0, 0, 255, 255};
    });
    const SurfacePtr picture = sdlfe::read_png(file);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->format, SDL_PIXELFORMAT_ARGB8888);
    const auto* row = static_cast<const std::uint32_t*>(picture->pixels);
    // The half-transparent red keeps 0xff in red rather than being scaled by its alpha.
    EXPECT_EQ(row[0], 0x80ff0000u);
    EXPECT_EQ(row[1], 0xff0000ffu);
}

// Downloaded art goes through the kit's decoder, and so keeps its limit on
// a picture's sides.
TEST(Picture, TooWidePictureGivesNothing)
{
    uitest::Scratch scratch;
    const auto file = scratch.path() / "wide.png";
    // This is one pixel wider than the 16384 that the next write shows is still read.
    uitest::write_png(file, 16385, 1, [](int x, int) { return uitest::Rgba{static_cast<std::uint8_t>(x), 0, 0, 255}; });
    EXPECT_FALSE(sdlfe::read_png(file));
    uitest::write_png(file, 16384, 1, [](int x, int) { return uitest::Rgba{static_cast<std::uint8_t>(x), 0, 0, 255}; });
    const SurfacePtr widest = sdlfe::read_png(file);
    ASSERT_TRUE(widest);
    EXPECT_EQ(widest->w, 16384);
    // The last pixel has x = 16383, whose low byte is 255, so it reads as opaque full red.
    EXPECT_EQ(static_cast<const std::uint32_t*>(widest->pixels)[16383], 0xffff0000u);
}

TEST(Picture, UnreadableFilesGiveNothing)
{
    uitest::Scratch scratch;
    const auto not_png = scratch.path() / "text.png";
    FILE* out = std::fopen(not_png.c_str(), "wb");
    ASSERT_TRUE(out);
    std::fputs("not a picture", out);
    std::fclose(out);

    EXPECT_FALSE(sdlfe::read_png(not_png));
    EXPECT_FALSE(sdlfe::read_png(scratch.path() / "missing.png"));
    // A folder rather than a file also gives a null picture.
    EXPECT_FALSE(sdlfe::read_png(scratch.path()));
}

} // namespace
