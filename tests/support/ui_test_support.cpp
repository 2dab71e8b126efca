#include "tests/support/ui_test_support.h"

#include "tests/support/png_maker.h"

// The one place stb_image_write's code is compiled for the tests (JPEG
// files among the pictures load_png refuses).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <SDL3/SDL_init.h>
#include <gtest/gtest.h>
#include <SDL3/SDL_hints.h>

#include <algorithm>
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

namespace {

// The surfaces of canvases that ended, kept for the next canvas of their
// size. The first touch of a large surface's fresh pages cost more than the
// drawing in tests that make hundreds of canvases; a kept one is returned to
// the state of a new one (every pixel 0, no clip, no modulation).
std::vector<SDL_Surface*>& spare_surfaces()
{
    // Never destroyed: the kept surfaces stay reachable to the end, where the
    // leak checker looks, after the program's static objects are gone.
    static auto* spare = new std::vector<SDL_Surface*>;
    return *spare;
}

SDL_Surface* new_surface(int width, int height)
{
    std::vector<SDL_Surface*>& spare = spare_surfaces();
    for (auto it = spare.begin(); it != spare.end(); ++it) {
        SDL_Surface* kept = *it;
        if (kept->w != width || kept->h != height) {
            continue;
        }
        spare.erase(it);
        SDL_SetSurfaceClipRect(kept, nullptr);
        SDL_SetSurfaceColorMod(kept, 255, 255, 255);
        SDL_SetSurfaceAlphaMod(kept, 255);
        SDL_SetSurfaceBlendMode(kept, SDL_BLENDMODE_BLEND);
        SDL_FillSurfaceRect(kept, nullptr, 0);
        return kept;
    }
    return SDL_CreateSurface(width, height, SDL_PIXELFORMAT_RGBA32);
}

void keep_surface(SDL_Surface* surface)
{
    if (!surface) {
        return;
    }
    std::vector<SDL_Surface*>& spare = spare_surfaces();
    constexpr std::size_t most_kept = 8;
    if (spare.size() == most_kept) {
        SDL_DestroySurface(spare.front());
        spare.erase(spare.begin());
    }
    spare.push_back(surface);
}

} // namespace

Canvas::Canvas(int width, int height)
{
    // A hint rather than the variable: SDL reads the environment once, and
    // an earlier SDL call in the same program may already have done so.
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "offscreen");
    if (!SDL_InitSubSystem(SDL_INIT_VIDEO)) {
        ADD_FAILURE() << "SDL video: " << SDL_GetError();
    }
    surface = new_surface(width, height);
    target = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!target) {
        ADD_FAILURE() << "software renderer: " << SDL_GetError();
    }
}

Canvas::~Canvas()
{
    SDL_DestroyRenderer(target);
    keep_surface(surface);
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
    return pixels(0, 0, surface->w, surface->h);
}

std::vector<std::uint8_t> Canvas::pixels(int left, int top, int right, int bottom)
{
    SDL_FlushRenderer(target);
    left = std::clamp(left, 0, surface->w);
    right = std::clamp(right, left, surface->w);
    top = std::clamp(top, 0, surface->h);
    bottom = std::clamp(bottom, top, surface->h);
    const auto row_bytes = static_cast<std::size_t>(right - left) * 4;
    std::vector<std::uint8_t> out(row_bytes * static_cast<std::size_t>(bottom - top));
    for (int y = top; y < bottom; ++y) {
        std::memcpy(out.data() + row_bytes * static_cast<std::size_t>(y - top),
                    static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch +
                        static_cast<std::size_t>(left) * 4,
                    row_bytes);
    }
    return out;
}

} // namespace uitest
