// What the tests of the setup window's drawing share: a Screen of the
// sample game drawn on a software canvas at the window's logical size, a
// second canvas where a test draws what it expects alone, and comparisons
// of logical rectangles between them.
#ifndef TESTS_ORVEX_SETUP_DRAW_SCREEN_DRAW_FIXTURE_H
#define TESTS_ORVEX_SETUP_DRAW_SCREEN_DRAW_FIXTURE_H

#include "orvex/sdl/text/font.h"
#include "orvex/setup/screen/screen.h"
#include "tests/orvex/setup/screen_fixture.h"
#include "tests/support/ui_test_support.h"

#include <SDL3/SDL_pixels.h>
#include <SDL3/SDL_rect.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace setup_draw_test {

// A canvas size: the logical size, twice it, and one smaller.
struct CanvasSize {
    const char* name;
    int width;
    int height;
};

// For the full window (960 × 540) and the small one (600 × 270).
const std::vector<CanvasSize>& canvas_sizes(bool small);

// Whole pixels of a canvas.
struct PixelBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
};

// The two fonts of a Screen, loaded from the kit theme's faces.
void load_kit_fonts(orvex::sdl::Font& bold, orvex::sdl::Font& medium, const orvex::sdl::Theme& theme);

class DrawTest : public setup_screen_test::ScreenTest {
protected:
    void TearDown() override;
    // Ends the screen and the canvas of the last open, if any.
    void drop_canvas();

    // A new Screen, the small window when `small`, drawing on a new canvas
    // of `size` shown at the window's logical size, its fonts loaded.
    orvex::sdl::Screen& open(const CanvasSize& size, bool small);
    // Draws the Screen's frame.
    void draw();
    // A picture for the Screen's theme slots, made on the canvas as the
    // setup window loads theme pictures; the Screen destroys it.
    SDL_Texture* picture(const std::string& name, int width, int height,
                         const std::function<uitest::Rgba(int x, int y)>& pixel);

    // The logical rectangle in canvas pixels: those it covers whole, one
    // pixel further in on each side when the canvas is not a whole multiple
    // of the logical size (edges are blended there).
    PixelBox inside(SDL_FRect rect) const;
    // A logical rectangle's pixels: every pixel of `inside` within
    // `tolerance` of the colour. Nothing when the rectangle covers no
    // whole pixel (a line on a smaller canvas).
    void expect_fill(SDL_FRect rect, SDL_Color colour, const std::string& what, int tolerance = 0);

    // A fresh canvas like the Screen's, filled with `under`, for the
    // expect fonts; it replaces the previous one.
    uitest::Canvas& blank(SDL_Color under);
    // Pixels of the logical rectangle (rounded outwards) that differ
    // between the frame and `other`; at most `most` are described.
    std::vector<std::string> differences(uitest::Canvas& other, SDL_FRect rect, int most = 4);

    // Physical pixels per logical pixel.
    float factor() const;

    std::unique_ptr<uitest::Canvas> canvas;
    std::unique_ptr<uitest::Canvas> expected;
    CanvasSize size{"", 0, 0};
    bool small_window = false;
    // Fonts like the Screen's for what a test draws alone, at its scale.
    orvex::sdl::Font expect_bold;
    orvex::sdl::Font expect_medium;
};

} // namespace setup_draw_test

#endif
