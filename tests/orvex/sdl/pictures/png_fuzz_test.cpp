#include "png_fixtures.h"

#include "orvex/sdl/pictures/png_picture.h"
#include "tests/support/png_maker.h"
#include "tests/support/temp_folder.h"

#include <SDL3/SDL_surface.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Decodes the bytes through a file, as a game's pictures come; the
// sanitizer build sees any read past them. A picture that comes back must
// be one the decoder may give.
// True when it gave a picture.
bool decode(const std::string& file, const std::vector<std::uint8_t>& bytes)
{
    {
        // A new file each time: ext4 flushes a file truncated over data when
        // it is closed, which would make the run wait on the disk.
        std::remove(file.c_str());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    SDL_Surface* surface = orvex::sdl::load_png(file);
    if (!surface) {
        return false;
    }
    EXPECT_EQ(surface->format, SDL_PIXELFORMAT_ABGR8888);
    EXPECT_GT(surface->w, 0);
    EXPECT_GT(surface->h, 0);
    EXPECT_LE(surface->w, orvex::sdl::largest_picture_side);
    EXPECT_LE(surface->h, orvex::sdl::largest_picture_side);
    SDL_DestroySurface(surface);
    return true;
}

std::vector<std::vector<std::uint8_t>> fixtures()
{
    std::vector<std::vector<std::uint8_t>> all;
    for (const kittest::PngCase& png : kittest::png_cases()) {
        if (png.picture.width == 13) {
            all.push_back(kv3test::png_bytes(png.picture));
        }
    }
    return all;
}

TEST(PngFuzz, EveryPrefixOfEveryFixture)
{
    kv3test::TempFolder folder;
    const std::string file = (folder.path() / "prefix.png").string();
    for (const std::vector<std::uint8_t>& fixture : fixtures()) {
        for (std::size_t size = 0; size < fixture.size(); ++size) {
            decode(file, std::vector<std::uint8_t>(fixture.begin(), fixture.begin() + static_cast<std::ptrdiff_t>(size)));
        }
    }
}

// Ten thousand copies with one to four bytes changed, from a fixed seed: the
// decoder ignores the chunks' checksums, so the changes reach its header,
// palette, filter and deflate code.
TEST(PngFuzz, ChangedBytes)
{
    kv3test::TempFolder folder;
    const std::string file = (folder.path() / "changed.png").string();
    const std::vector<std::vector<std::uint8_t>> all = fixtures();
    std::mt19937 random(20240611);
    int decoded = 0;
    for (int copy = 0; copy < 10000; ++copy) {
        std::vector<std::uint8_t> bytes = all[random() % all.size()];
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        }
        decoded += decode(file, bytes) ? 1 : 0;
    }
    // Most changes fall in the image data, which stays decodable.
    EXPECT_GT(decoded, 1000);
}

} // namespace
