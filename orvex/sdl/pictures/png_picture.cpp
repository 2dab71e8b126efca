#include "orvex/sdl/pictures/png_picture.h"

#include "orvex/files/io/whole_file.h"

#include <SDL3/SDL_surface.h>
#include <stb_image.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace orvex::sdl {

namespace {

// stb_image counts a file's bytes in an int.
static_assert(largest_png_file_bytes <= static_cast<std::size_t>(INT_MAX));

constexpr std::uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

bool is_png(const std::string& bytes)
{
    return bytes.size() >= sizeof png_signature && std::memcmp(bytes.data(), png_signature, sizeof png_signature) == 0;
}

bool fits(int width, int height, bool sixteen_bit)
{
    if (width <= 0 || height <= 0 || width > largest_picture_side || height > largest_picture_side) {
        return false;
    }
    const std::size_t pixel_bytes = sixteen_bit ? 8 : 4;
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * pixel_bytes <= largest_picture_bytes;
}

std::uint32_t big_endian_32(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) << 24
           | static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 16
           | static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 2])) << 8
           | static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 3]));
}

// Whether the file's chunks could hold the picture its header declares.
// The decoder would refuse the others too, but only after asking for the
// memory they claim: for a chunk whose length runs past the end of the file
// (a few changed bytes can claim gigabytes), or for the whole picture when
// its compressed data is too short for it (deflate gives at most 1032 bytes
// for each byte it reads).
bool chunks_could_hold(const std::string& bytes, int width, int height)
{
    // The signature, then IHDR: length, type, width, height, depth, colour type.
    constexpr std::size_t header_end = 8 + 8 + 13;
    if (bytes.size() < header_end) {
        return false;
    }
    const std::uint64_t depth = static_cast<std::uint8_t>(bytes[24]);
    const int colour = static_cast<std::uint8_t>(bytes[25]);
    const std::uint64_t channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
    // The fewest bytes the pixels take before compression, whatever the
    // interlacing: rows' filter bytes come on top.
    const std::uint64_t pixel_bits = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * depth * channels;
    const std::uint64_t least_raw = (pixel_bits + 7) / 8;

    std::uint64_t compressed = 0;
    std::size_t at = 8;
    while (at + 8 <= bytes.size()) {
        const std::uint64_t length = big_endian_32(bytes, at);
        const std::uint64_t left = bytes.size() - (at + 8);
        if (length > left) {
            return false;
        }
        if (bytes.compare(at + 4, 4, "IDAT") == 0) {
            compressed += length;
        } else if (bytes.compare(at + 4, 4, "IEND") == 0) {
            break;
        }
        // The chunk's checksum follows its data.
        at += 8 + static_cast<std::size_t>(length) + 4;
    }
    return least_raw <= (compressed + 1) * 1032;
}

} // namespace

SDL_Surface* load_png(const std::string& path)
{
    // Read without waiting on whatever stands under the name, and never
    // more than a picture of the largest size can need.
    std::string bytes;
    if (!orvex::read_bounded_file(path, largest_png_file_bytes, bytes) || !is_png(bytes)) {
        return nullptr;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int count = static_cast<int>(bytes.size());
    // The header alone says how large the picture is: refuse before any
    // memory is asked for it.
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(data, count, &width, &height, &channels)
        || !fits(width, height, stbi_is_16_bit_from_memory(data, count) != 0)
        || !chunks_could_hold(bytes, width, height)) {
        return nullptr;
    }
    const std::unique_ptr<stbi_uc, StbFree> pixels(stbi_load_from_memory(data, count, &width, &height, &channels, 4));
    if (!pixels || !fits(width, height, false)) {
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateSurface(width, height, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) {
        return nullptr;
    }
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch,
                    pixels.get() + static_cast<std::size_t>(y) * row_bytes, row_bytes);
    }
    return surface;
}

} // namespace orvex::sdl
