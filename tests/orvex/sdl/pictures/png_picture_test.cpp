#include "png_fixtures.h"

#include "orvex/sdl/pictures/png_picture.h"
#include "tests/support/png_maker.h"
#include "tests/support/temp_folder.h"
#include "tests/support/watchdog.h"

#include <SDL3/SDL_surface.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using kv3test::PngColour;
using kv3test::PngPicture;

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_DestroySurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// The surface's pixels row by row without the pitch's padding.
std::vector<std::uint8_t> rows_of(const SDL_Surface& surface)
{
    std::vector<std::uint8_t> out;
    const auto row_bytes = static_cast<std::size_t>(surface.w) * 4;
    for (int y = 0; y < surface.h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(surface.pixels) + static_cast<std::ptrdiff_t>(y) * surface.pitch;
        out.insert(out.end(), row, row + row_bytes);
    }
    return out;
}

void write_bytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A 16 x 16 grey JPEG, written by stb_image_write.
std::vector<std::uint8_t> jpeg_bytes()
{
    std::vector<std::uint8_t> bytes;
    const std::vector<std::uint8_t> grey(16 * 16 * 3, 128);
    const auto add = [](void* to, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(to);
        out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    };
    EXPECT_TRUE(stbi_write_jpg_to_func(add, &bytes, 16, 16, 3, grey.data(), 90));
    return bytes;
}

// A PNG whose header declares the given size over the image data of a 1 x 1
// picture (the decoder does not read the header's checksum).
std::vector<std::uint8_t> declaring(int width, int height)
{
    std::vector<std::uint8_t> bytes = kv3test::png_bytes(kittest::sample_png(1, 1, PngColour::truecolour_alpha, 8, false));
    const std::uint32_t sides[] = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    for (int i = 0; i < 2; ++i) {
        for (int b = 0; b < 4; ++b) {
            // Signature 8, chunk length 4 and type 4: the width starts at 16.
            bytes[static_cast<std::size_t>(16 + i * 4 + b)] = static_cast<std::uint8_t>(sides[i] >> (24 - 8 * b));
        }
    }
    return bytes;
}

// Every picture of the writer's table, and the edges around it: each gives
// a surface of exactly the written pixels, or null.
TEST(LoadPng, DecodesEveryKindOfPngAndRefusesTheRest)
{
    kv3test::TempFolder folder;
    struct Case {
        std::string name;
        // Written as the file's bytes.
        std::vector<std::uint8_t> bytes;
        // The pixels expected, R, G, B, A; none expects null.
        std::optional<std::vector<std::uint8_t>> rgba;
        int width = 0;
        int height = 0;
    };
    std::vector<Case> cases;
    for (const kittest::PngCase& png : kittest::png_cases()) {
        cases.push_back({png.name, kv3test::png_bytes(png.picture), kittest::expected_rgba(png.picture),
                         png.picture.width, png.picture.height});
    }
    const PngPicture widest = kittest::sample_png(16384, 1, PngColour::truecolour_alpha, 8, false);
    cases.push_back({"16384x1", kv3test::png_bytes(widest), kittest::expected_rgba(widest), 16384, 1});
    const PngPicture tallest = kittest::sample_png(1, 16384, PngColour::grey, 1, true);
    cases.push_back({"1x16384", kv3test::png_bytes(tallest), kittest::expected_rgba(tallest), 1, 16384});
    cases.push_back({"16385x1", kv3test::png_bytes(kittest::sample_png(16385, 1, PngColour::grey, 8, false)), {}});
    cases.push_back({"1x16385", kv3test::png_bytes(kittest::sample_png(1, 16385, PngColour::grey, 8, false)), {}});
    // A few hundred bytes asking for 1.6 GB (20000 x 20000 x 4) and more.
    cases.push_back({"declares 20000x20000", declaring(20000, 20000), {}});
    cases.push_back({"declares 16384x16385", declaring(16384, 16385), {}});
    cases.push_back({"declares 0x1", declaring(0, 1), {}});
    cases.push_back({"JPEG", jpeg_bytes(), {}});
    cases.push_back({"empty file", {}, {}});
    PngPicture cut = kittest::sample_png(13, 11, PngColour::truecolour, 16, false);
    cut.cut_short = true;
    cases.push_back({"cut inside its image data", kv3test::png_bytes(cut), {}});
    cut = kittest::sample_png(64, 64, PngColour::truecolour_alpha, 16, true);
    cut.cut_short = true;
    cases.push_back({"cut inside long image data", kv3test::png_bytes(cut), {}});
    std::vector<std::uint8_t> signature_only = kv3test::png_bytes(kittest::sample_png(2, 2, PngColour::grey, 8, false));
    signature_only.resize(8);
    cases.push_back({"signature only", signature_only, {}});
    std::vector<std::uint8_t> bad_signature = kv3test::png_bytes(kittest::sample_png(2, 2, PngColour::grey, 8, false));
    bad_signature[1] = 'p';
    cases.push_back({"changed signature", bad_signature, {}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = folder.path() / "picture.png";
        write_bytes(file, c.bytes);
        const Surface surface(orvex::sdl::load_png(file.string()));
        if (!c.rgba) {
            EXPECT_FALSE(surface);
            continue;
        }
        ASSERT_TRUE(surface) << SDL_GetError();
        EXPECT_EQ(surface->format, SDL_PIXELFORMAT_ABGR8888);
        ASSERT_EQ(surface->w, c.width);
        ASSERT_EQ(surface->h, c.height);
        const std::vector<std::uint8_t> pixels = rows_of(*surface);
        ASSERT_EQ(pixels.size(), c.rgba->size());
        EXPECT_TRUE(pixels == *c.rgba) << "first difference at byte "
                                        << std::mismatch(pixels.begin(), pixels.end(), c.rgba->begin()).first
                                               - pixels.begin();
    }
}

// Within the sides, the bytes a picture decodes to are bounded too: 4 a
// pixel, 8 with 16-bit samples, 32 MiB at most. The files are small, as
// their samples are all 0: a header alone asks for the memory.
TEST(LoadPng, TheDecodedBytesAreBounded)
{
    kv3test::TempFolder folder;
    struct Case {
        int width;
        int height;
        PngColour colour;
        int bit_depth;
        bool decoded;
    };
    const Case cases[] = {
        {4096, 2048, PngColour::grey, 8, true},
        {4096, 2049, PngColour::grey, 8, false},
        {2048, 2048, PngColour::grey, 16, true},
        {2048, 2049, PngColour::grey, 16, false},
    };
    const auto file = folder.path() / "picture.png";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at " + std::to_string(c.bit_depth));
        const std::vector<std::uint8_t> bytes = kv3test::zero_png_bytes(c.width, c.height, c.colour, c.bit_depth);
        EXPECT_LT(bytes.size(), std::size_t{2} << 20);
        write_bytes(file, bytes);
        const Surface surface(orvex::sdl::load_png(file.string()));
        EXPECT_EQ(surface != nullptr, c.decoded);
        if (surface) {
            EXPECT_EQ(surface->w, c.width);
            EXPECT_EQ(surface->h, c.height);
            const auto* last = static_cast<const std::uint8_t*>(surface->pixels)
                               + static_cast<std::ptrdiff_t>(c.height - 1) * surface->pitch + (c.width - 1) * 4;
            EXPECT_EQ(std::vector<std::uint8_t>(last, last + 4), (std::vector<std::uint8_t>{0, 0, 0, 255}));
        }
    }
}

// What stands under the picture's name is read only when it is a regular
// file of at most the largest size a picture needs.
TEST(LoadPng, NothingThatIsNoRegularFileOrTooLarge)
{
    kv3test::TempFolder folder;
    const auto fifo = folder.path() / "logo.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(fifo, folder.path() / "link.png");
    for (const char* name : {"logo.png", "link.png"}) {
        SCOPED_TRACE(name);
        const kv3test::Watchdog watchdog(std::chrono::seconds(5), [&fifo] { kv3test::release_fifo(fifo); });
        EXPECT_FALSE(Surface(orvex::sdl::load_png((folder.path() / name).string())));
        EXPECT_FALSE(watchdog.fired()) << "waited on the FIFO";
    }

    // A picture with room after its end (a decoder stops at IEND), up to the
    // largest file and one byte more.
    const auto padded = folder.path() / "padded.png";
    for (const std::size_t size : {orvex::sdl::largest_png_file_bytes, orvex::sdl::largest_png_file_bytes + 1}) {
        SCOPED_TRACE(size);
        write_bytes(padded, kv3test::png_bytes(kittest::sample_png(3, 2, PngColour::grey, 8, false)));
        ASSERT_EQ(::truncate(padded.c_str(), static_cast<off_t>(size)), 0);
        EXPECT_EQ(Surface(orvex::sdl::load_png(padded.string())) != nullptr,
                  size == orvex::sdl::largest_png_file_bytes);
    }
}

TEST(LoadPng, NothingThatIsNoFile)
{
    kv3test::TempFolder folder;
    EXPECT_FALSE(Surface(orvex::sdl::load_png((folder.path() / "missing.png").string())));
    EXPECT_FALSE(Surface(orvex::sdl::load_png(folder.path().string())));
    EXPECT_FALSE(Surface(orvex::sdl::load_png("")));
}

} // namespace
