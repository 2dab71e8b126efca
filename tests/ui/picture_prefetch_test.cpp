/*
 * Tests the picture prefetch. prefetch_pictures decodes the PNG files that sit directly in one
 * folder, take_prefetched_picture hands each decoded picture over once by its path, and
 * drop_prefetched_pictures clears what is left. A second prefetch replaces the first folder's
 * pictures. Each test ends with a drop so that no pictures carry over into the next test.
 */
#include "ui/picture_prefetch.h"

#include "tests/support/ui_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using sdlfe::SurfacePtr;

// Compares size and format, then each row's first w * 4 bytes, stepping by each surface's own
// pitch so that row padding is ignored; this assumes 4 bytes a pixel.
bool same_pixels(SDL_Surface* a, SDL_Surface* b)
{
    if (a->w != b->w || a->h != b->h || a->format != b->format) {
        return false;
    }
    for (int y = 0; y < a->h; ++y) {
        if (std::memcmp(static_cast<const std::uint8_t*>(a->pixels) + static_cast<std::ptrdiff_t>(y) * a->pitch,
                        static_cast<const std::uint8_t*>(b->pixels) + static_cast<std::ptrdiff_t>(y) * b->pitch,
                        static_cast<std::size_t>(a->w) * 4) != 0) {
            return false;
        }
    }
    return true;
}

// Writes two decodable pictures at the top level, one in a subfolder, a text file, and a .png file
// that is not a picture.
void write_pictures(const std::filesystem::path& folder)
{
    uitest::write_png(folder / "badge.png", 3, 2, [](int x, int y) {
        // x * 80 and y * 90 give each of the 3 x 2 pixels its own colour, so a misplaced row or
        // column shows up in the comparison.
        return uitest::Rgba{static_cast<std::uint8_t>(x * 80), static_cast<std::uint8_t>(y * 90), 7, 200};
    });
    uitest::write_png(folder / "emblem.png", 1, 1, [](int, int) { return uitest::Rgba{1, 2, 3, 255}; });
    uitest::write_png(folder / "ui" / "inner.png", 1, 1, [](int, int) { return uitest::Rgba{}; });
    std::ofstream(folder / "notes.txt") << "not a picture";
    std::ofstream(folder / "broken.png") << "not a picture either";
}

// What the layout asks for is what read_png would give, once; a second ask
// for the same file reads it again.
TEST(PicturePrefetch, HandsOverEachDecodedPictureOnce)
{
    uitest::Scratch scratch;
    write_pictures(scratch.path());
    sdlfe::prefetch_pictures(scratch.path().string());
    for (const char* name : {"badge.png", "emblem.png"}) {
        const std::filesystem::path file = scratch.path() / name;
        const SurfacePtr taken = sdlfe::take_prefetched_picture(file);
        ASSERT_TRUE(taken) << name;
        const SurfacePtr read = sdlfe::read_png(file);
        ASSERT_TRUE(read) << name;
        EXPECT_TRUE(same_pixels(taken.get(), read.get())) << name;
        // The picture was handed over once, so a second take is empty.
        EXPECT_FALSE(sdlfe::take_prefetched_picture(file)) << name;
    }
    // Only the folder's own readable pictures are decoded.
    for (const char* name : {"ui/inner.png", "notes.txt", "broken.png", "missing.png"}) {
        EXPECT_FALSE(sdlfe::take_prefetched_picture(scratch.path() / name)) << name;
    }
    sdlfe::drop_prefetched_pictures();
}

TEST(PicturePrefetch, DroppedOrStartedAgainPicturesAreGone)
{
    uitest::Scratch first;
    uitest::Scratch second;
    write_pictures(first.path());
    write_pictures(second.path());
    sdlfe::prefetch_pictures(first.path().string());
    // Starting again on a second folder discards what the first prefetch held.
    sdlfe::prefetch_pictures(second.path().string());
    EXPECT_FALSE(sdlfe::take_prefetched_picture(first.path() / "badge.png"));
    EXPECT_TRUE(sdlfe::take_prefetched_picture(second.path() / "badge.png"));
    sdlfe::drop_prefetched_pictures();
    EXPECT_FALSE(sdlfe::take_prefetched_picture(second.path() / "emblem.png"));
    // A folder that is not there gives nothing, and no wait.
    sdlfe::prefetch_pictures((first.path() / "none").string());
    EXPECT_FALSE(sdlfe::take_prefetched_picture(first.path() / "none" / "badge.png"));
    sdlfe::drop_prefetched_pictures();
}

} // namespace
