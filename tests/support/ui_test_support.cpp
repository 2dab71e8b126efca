#include "tests/support/ui_test_support.h"

#include "tests/support/png_maker.h"

// The one place stb_image_write's code is compiled for the tests (JPEG
// files among the pictures load_png refuses).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <SDL3/SDL_init.h>
#include <gtest/gtest.h>
#include <SDL3/SDL_hints.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace uitest {

void write_png(const std::filesystem::path& file, int width, int height,
               const std::function<Rgba(int x, int y)>& pixel)
{
    kv3test::PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.samples.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba c = pixel(x, y);
            picture.samples.insert(picture.samples.end(), {c.r, c.g, c.b, c.a});
        }
    }
    kv3test::write_png_file(file, picture);
}

Canvas::Canvas(int width, int height)
{
    // A hint rather than the variable: SDL reads the environment once, and
    // an earlier SDL call in the same program may already have done so.
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "offscreen");
    if (!SDL_InitSubSystem(SDL_INIT_VIDEO)) {
        ADD_FAILURE() << "SDL video: " << SDL_GetError();
    }
    surface = SDL_CreateSurface(width, height, SDL_PIXELFORMAT_RGBA32);
    target = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!target) {
        ADD_FAILURE() << "software renderer: " << SDL_GetError();
    }
}

Canvas::~Canvas()
{
    SDL_DestroyRenderer(target);
    SDL_DestroySurface(surface);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Canvas::clear(Rgba colour)
{
    SDL_SetRenderDrawColor(target, colour.r, colour.g, colour.b, colour.a);
    SDL_RenderClear(target);
}

Rgba Canvas::at(int x, int y)
{
    SDL_FlushRenderer(target);
    Rgba c;
    SDL_ReadSurfacePixel(surface, x, y, &c.r, &c.g, &c.b, &c.a);
    return c;
}

std::vector<std::uint8_t> Canvas::pixels()
{
    SDL_FlushRenderer(target);
    const auto row_bytes = static_cast<std::size_t>(surface->w) * 4;
    std::vector<std::uint8_t> out(row_bytes * static_cast<std::size_t>(surface->h));
    for (int y = 0; y < surface->h; ++y) {
        std::memcpy(out.data() + row_bytes * static_cast<std::size_t>(y),
                    static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch, row_bytes);
    }
    return out;
}

} // namespace uitest
