/*
 * Gives the setup window's drawing tests a Screen that draws on a software canvas shown at the
 * window's logical size, and ways to check it. open drops any previous canvas and Screen, makes a
 * new Screen and a canvas letterboxed to 960 × 540 or 600 × 270, loads the fonts, and only then
 * hands the canvas's renderer to the Screen. draw renders and flushes. expect_fill and differences
 * turn logical rectangles into canvas pixels through factor and read back only that region. blank
 * makes a second canvas with the same presentation for what a test draws alone, and drop_canvas
 * runs before each open and at teardown.
 */
#include "tests/orvex/setup/draw/screen_draw_fixture.h"

#include "orvex/sdl/pictures/png_picture.h"
#include "orvex/sdl/theme/theme_assets.h"

#include <SDL3/SDL_render.h>
#include <SDL3/SDL_surface.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace setup_draw_test {

namespace {

constexpr int kFullWidth = 960;
constexpr int kFullHeight = 540;
constexpr int kSmallWidth = 600;
constexpr int kSmallHeight = 270;

// Letterboxing keeps the layout's aspect ratio, so a canvas of another shape gets black bars on
// two sides, which ACanvasOfAnotherShapeHasTheLayoutInItsMiddle checks.
void show_logical(SDL_Renderer* renderer, bool small)
{
    SDL_SetRenderLogicalPresentation(renderer, small ? kSmallWidth : kFullWidth, small ? kSmallHeight : kFullHeight,
                                     SDL_LOGICAL_PRESENTATION_LETTERBOX);
}

std::string colour_text(int r, int g, int b, int a)
{
    return "(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", " + std::to_string(a) +
           ")";
}

} // namespace

const std::vector<CanvasSize>& canvas_sizes(bool small)
{
    // Each list holds the logical size, twice it, and a smaller size of the same aspect ratio, so
    // factor, which uses only the width, also holds for the height.
    static const std::vector<CanvasSize> full{{"960x540", 960, 540}, {"1920x1080", 1920, 1080}, {"800x450", 800, 450}};
    static const std::vector<CanvasSize> little{{"600x270", 600, 270}, {"1200x540", 1200, 540}, {"500x225", 500, 225}};
    return small ? little : full;
}

void load_kit_fonts(orvex::sdl::Font& bold, orvex::sdl::Font& medium, const orvex::sdl::Theme& theme)
{
    // The face fetched with false goes into `bold` and the one fetched with true into `medium`; a
    // failed ASSERT_TRUE here returns only from this helper, and the test goes on with a font that
    // did not load.
    const std::vector<std::uint8_t> bold_face = orvex::sdl::theme_font(theme, false);
    const std::vector<std::uint8_t> medium_face = orvex::sdl::theme_font(theme, true);
    ASSERT_TRUE(bold.load(bold_face.data(), bold_face.size()));
    ASSERT_TRUE(medium.load(medium_face.data(), medium_face.size()));
}

void DrawTest::drop_canvas()
{
    if (screen) {
        // The canvas owns the renderer.
        screen->renderer = nullptr;
    }
    // The Screen and the fonts are released before the canvases whose renderers they drew with.
    screen.reset();
    expect_bold.clear();
    expect_medium.clear();
    expected.reset();
    canvas.reset();
}

void DrawTest::TearDown()
{
    drop_canvas();
    ScreenTest::TearDown();
}

orvex::sdl::Screen& DrawTest::open(const CanvasSize& canvas_size, bool small)
{
    drop_canvas();
    size = canvas_size;
    small_window = small;
    orvex::sdl::Screen& made = make_screen();
    made.small_window = small;
    canvas = std::make_unique<uitest::Canvas>(size.width, size.height);
    show_logical(canvas->renderer(), small);
    load_kit_fonts(made.bold, made.medium, theme);
    // The expect fonts are loaded only when they are not loaded yet; blank later sets their scale
    // for each canvas.
    if (!expect_bold.loaded) {
        load_kit_fonts(expect_bold, expect_medium, theme);
    }
    // The renderer is handed over last, after the canvas has its logical presentation and the
    // fonts are loaded.
    made.renderer = canvas->renderer();
    return made;
}

void DrawTest::draw()
{
    screen->draw();
    // Flushing makes the queued drawing reach the canvas before any of its pixels are read back.
    SDL_FlushRenderer(canvas->renderer());
}

SDL_Texture* DrawTest::picture(const std::string& name, int width, int height,
                               const std::function<uitest::Rgba(int x, int y)>& pixel)
{
    // The picture is written as a PNG under the fixture's folder and read back through the kit's
    // own loader, so a test sees what a theme picture file would give; if it cannot be read, the
    // test fails and the result is null.
    const std::filesystem::path file = folder() / "pictures" / (name + ".png");
    uitest::write_png(file, width, height, pixel);
    SDL_Surface* surface = orvex::sdl::load_png(file.string());
    if (surface == nullptr) {
        ADD_FAILURE() << file << " could not be read";
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(canvas->renderer(), surface);
    SDL_DestroySurface(surface);
    if (texture != nullptr) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_SCALEMODE_LINEAR);
    }
    return texture;
}

float DrawTest::factor() const
{
    // Examples: 1920 / 960 is 2, 800 / 960 is about 0.833, and 1200 / 600 is 2 for the small
    // window.
    return static_cast<float>(size.width) / static_cast<float>(small_window ? kSmallWidth : kFullWidth);
}

PixelBox DrawTest::inside(SDL_FRect rect) const
{
    const float f = factor();
    // At a whole factor, edges fall on pixel boundaries. For example, at factor 2 the rect {204,
    // 162, 676, 1} becomes x 408 to 1760 and y 324 to 326. At 0.833 each side moves one pixel
    // further in, so a 1-pixel line becomes empty.
    const int inset = f == std::floor(f) ? 0 : 1;
    PixelBox box;
    box.left = static_cast<int>(std::ceil(rect.x * f)) + inset;
    box.top = static_cast<int>(std::ceil(rect.y * f)) + inset;
    box.right = static_cast<int>(std::floor((rect.x + rect.w) * f)) - inset;
    box.bottom = static_cast<int>(std::floor((rect.y + rect.h) * f)) - inset;
    // Clamped to the canvas, so a rectangle that reaches past it is checked only where it lies on
    // the canvas.
    box.left = std::max(box.left, 0);
    box.top = std::max(box.top, 0);
    box.right = std::min(box.right, size.width);
    box.bottom = std::min(box.bottom, size.height);
    return box;
}

void DrawTest::expect_fill(SDL_FRect rect, SDL_Color colour, const std::string& what, int tolerance)
{
    const PixelBox box = inside(rect);
    if (box.empty()) {
        return;
    }
    // Only the box is copied: a whole canvas for each fill was most of the
    // test's time.
    const std::vector<std::uint8_t> pixels = canvas->pixels(box.left, box.top, box.right, box.bottom);
    // This is the width of the copied region in pixels; it is the stride used below, not the
    // canvas width.
    const std::size_t row = static_cast<std::size_t>(box.right - box.left);
    int wrong = 0;
    std::string first;
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            const std::uint8_t* p =
                &pixels[(static_cast<std::size_t>(y - box.top) * row + static_cast<std::size_t>(x - box.left)) * 4];
            // All four channels, alpha included, must lie within the tolerance.
            const bool same = std::abs(p[0] - colour.r) <= tolerance && std::abs(p[1] - colour.g) <= tolerance &&
                              std::abs(p[2] - colour.b) <= tolerance && std::abs(p[3] - colour.a) <= tolerance;
            if (!same) {
                // Only the first differing pixel is described; the message still gives the count
                // of all of them.
                if (wrong == 0) {
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                            colour_text(p[0], p[1], p[2], p[3]);
                }
                ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << what << " at " << size.name << ": want " << colour_text(colour.r, colour.g, colour.b, colour.a)
                        << "; " << wrong << " pixels differ, first " << first;
}

uitest::Canvas& DrawTest::blank(SDL_Color under)
{
    expect_bold.clear();
    expect_medium.clear();
    expected = std::make_unique<uitest::Canvas>(size.width, size.height);
    SDL_Renderer* renderer = expected->renderer();
    show_logical(renderer, small_window);
    // On a canvas smaller than the logical size the expect fonts stay at scale 1 rather than
    // shrinking.
    const float scale = std::max(1.0f, factor());
    expect_bold.set_scale(scale);
    expect_medium.set_scale(scale);
    SDL_SetRenderDrawColor(renderer, under.r, under.g, under.b, under.a);
    SDL_RenderClear(renderer);
    return *expected;
}

std::vector<std::string> DrawTest::differences(uitest::Canvas& other, SDL_FRect rect, int most)
{
    const float f = factor();
    // Rounded outwards, unlike inside, so the blended edge pixels are compared too.
    const int left = std::max(0, static_cast<int>(std::floor(rect.x * f)));
    const int top = std::max(0, static_cast<int>(std::floor(rect.y * f)));
    const int right = std::min(size.width, static_cast<int>(std::ceil((rect.x + rect.w) * f)));
    const int bottom = std::min(size.height, static_cast<int>(std::ceil((rect.y + rect.h) * f)));
    // Only the region: a whole large canvas copied twice for each small
    // text was most of these tests' time.
    const std::vector<std::uint8_t> mine = canvas->pixels(left, top, right, bottom);
    const std::vector<std::uint8_t> theirs = other.pixels(left, top, right, bottom);
    std::vector<std::string> found;
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y - top) * static_cast<std::size_t>(right - left) +
                                    static_cast<std::size_t>(x - left)) *
                                   4;
            // A pixel counts as the same only when all four bytes match exactly.
            if (std::equal(&mine[at], &mine[at] + 4, &theirs[at])) {
                continue;
            }
            ++count;
            if (static_cast<int>(found.size()) < most) {
                found.push_back("(" + std::to_string(x) + ", " + std::to_string(y) + ") frame " +
                                colour_text(mine[at], mine[at + 1], mine[at + 2], mine[at + 3]) + " alone " +
                                colour_text(theirs[at], theirs[at + 1], theirs[at + 2], theirs[at + 3]));
            }
        }
    }
    // For example, 10 differing pixels with most 4 give four descriptions followed by "6 more".
    if (count > most) {
        found.push_back(std::to_string(count - most) + " more");
    }
    return found;
}

} // namespace setup_draw_test
