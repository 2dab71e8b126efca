#ifndef TESTS_SUPPORT_UI_TEST_SUPPORT_H
#define TESTS_SUPPORT_UI_TEST_SUPPORT_H

#include "tests/support/temp_folder.h"

#include <SDL3/SDL_render.h>
#include <SDL3/SDL_surface.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace uitest {

// A fresh folder under the temporary folder, removed with everything in it.
using Scratch = kv3test::TempFolder;

struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;
};

// Writes a PNG of the given size, each pixel chosen by pixel(x, y); makes
// the folders on the way.
void write_png(const std::filesystem::path& file, int width, int height,
               const std::function<Rgba(int x, int y)>& pixel);

// SDL's software renderer drawing into an RGBA surface, with SDL's video
// started on the offscreen driver.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    SDL_Renderer* renderer() const { return target; }
    void clear(Rgba colour);
    // Flushes the drawing and reads one pixel.
    Rgba at(int x, int y);
    // Flushes the drawing and copies every pixel, row by row, 4 bytes each.
    std::vector<std::uint8_t> pixels();
    // The same for the box from (left, top) up to (right, bottom), not
    // included, row by row: a test comparing one region of a large canvas
    // copies only that region.
    std::vector<std::uint8_t> pixels(int left, int top, int right, int bottom);

private:
    SDL_Surface* surface = nullptr;
    SDL_Renderer* target = nullptr;
};

} // namespace uitest

#endif
