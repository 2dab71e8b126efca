/*
 * Decodes a PNG file into a caller-owned SDL surface with stb_image. It checks the signature and
 * the size the header declares before asking the decoder for pixels, then copies the decoder's
 * RGBA rows into the surface one by one.
 */
#include "orvex/sdl/png_picture.h"

#include "orvex/sdl/font_file.h"

#include <SDL3/SDL_surface.h>
#include <stb_image.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace orvex::sdl {

namespace {

constexpr std::uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

bool is_png(const std::vector<std::uint8_t>& bytes)
{
    // Only the 8-byte signature is checked here; the decoder judges the rest of the data later.
    return bytes.size() >= sizeof png_signature && std::memcmp(bytes.data(), png_signature, sizeof png_signature) == 0;
}

bool fits(int width, int height)
{
    return width > 0 && height > 0 && width <= largest_picture_side && height <= largest_picture_side;
}

} // namespace

SDL_Surface* load_png(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = read_bytes(path);
    // stb_image takes the byte count as an int, so a larger file is refused before the cast below.
    if (!is_png(bytes) || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        return nullptr;
    }
    const int count = static_cast<int>(bytes.size());
    // The header alone says how large the picture is: refuse before any
    // memory is asked for it.
    int width = 0;
    int height = 0;
    int channels = 0;
    // fits bounds each side on its own, so the largest picture taken, 16384 x 16384, decodes to
    // 16384 × 16384 × 4 bytes, 1 GiB.
    if (!stbi_info_from_memory(bytes.data(), count, &width, &height, &channels) || !fits(width, height)) {
        return nullptr;
    }
    // The last argument asks for 4 channels whatever the file holds, which matches the ABGR8888
    // surface's R, G, B, A byte order.
    const std::unique_ptr<stbi_uc, StbFree> pixels(
        stbi_load_from_memory(bytes.data(), count, &width, &height, &channels, 4));
    // The sizes are checked again on what the decoder returned, since the copy below is driven by
    // them.
    if (!pixels || !fits(width, height)) {
        return nullptr;
    }
    SDL_Surface* surface = SDL_CreateSurface(width, height, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) {
        return nullptr;
    }
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
    // Rows are copied one at a time because the surface's pitch may be larger than width × 4,
    // while the decoder's rows are packed.
    for (int y = 0; y < height; ++y) {
        std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch,
                    pixels.get() + static_cast<std::size_t>(y) * row_bytes, row_bytes);
    }
    return surface;
}

} // namespace orvex::sdl
