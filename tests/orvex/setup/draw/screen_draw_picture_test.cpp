// The theme's pictures in the setup window: the backdrop scaled to cover,
// the header stretched, the logo fitted, the button picture as a nine-grid
// (or stretched) and tinted by the button's state; and a frame drawn twice.
#include "orvex/sdl/text/font_impl.h"
#include "orvex/sdl/paint.h"
#include "orvex/setup/screen/screen.h"
#include "tests/orvex/setup/draw/screen_draw_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using orvex::sdl::Button;
using orvex::sdl::ButtonId;
using orvex::sdl::ButtonStyle;
using orvex::sdl::frect;
using orvex::sdl::Screen;
using uitest::Rgba;

const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};

SDL_Color colour(Rgba c)
{
    return SDL_Color{c.r, c.g, c.b, c.a};
}

Rgba tinted(Rgba c, int tint)
{
    return Rgba{static_cast<std::uint8_t>(c.r * tint / 255), static_cast<std::uint8_t>(c.g * tint / 255),
                static_cast<std::uint8_t>(c.b * tint / 255), 255};
}

// A point of the window, checked two logical pixels around.
struct Spot {
    int x;
    int y;
    SDL_Color colour;
    std::string what;
};

class ScreenDrawPicture : public setup_draw_test::DrawTest {
protected:
    void expect_spots(const std::vector<Spot>& spots, int tolerance)
    {
        for (const Spot& spot : spots) {
            expect_fill(frect(spot.x - 2, spot.y - 2, 5, 5), spot.colour, spot.what, tolerance);
        }
    }

    // A button picture: its corners of `corner` pixels red, its edges
    // green, its middle blue.
    SDL_Texture* button_picture(int side, int corner)
    {
        return picture("button", side, side, [side, corner](int x, int y) {
            const bool edge_x = x < corner || x >= side - corner;
            const bool edge_y = y < corner || y >= side - corner;
            return edge_x && edge_y ? kRed : edge_x || edge_y ? kGreen : kBlue;
        });
    }

    void one_button(Screen& s, ButtonStyle style, bool enabled, int focus)
    {
        s.lay_out();
        // No label over the picture.
        s.buttons = {Button{ButtonId::leave, 220, 486, 200, 48, "", {}, enabled, style}};
        s.focus_index = focus;
    }
};

// k = max(W / w, H / h), centred: a wide picture fills the height and is
// cut at the sides, a tall one fills the width and is cut above and below.
TEST_F(ScreenDrawPicture, BackdropCoversTheWindow)
{
    for (const setup_draw_test::CanvasSize& canvas_size : setup_draw_test::canvas_sizes(false)) {
        SCOPED_TRACE(canvas_size.name);
        {
            Screen& s = open(canvas_size, false);
            // 40 × 10 scaled by 54: columns 15 to 24 green span x 210 to 750.
            s.backdrop = picture("wide", 40, 10, [](int x, int) { return x >= 15 && x <= 24 ? kGreen : kRed; });
            s.lay_out();
            draw();
            expect_spots({{300, 520, colour(kGreen), "wide, inside its band"},
                          {930, 520, colour(kRed), "wide, right of its band"}},
                         2);
        }
        {
            Screen& s = open(canvas_size, false);
            // 10 × 40 scaled by 96: rows 18 to 21 green span y 78 to 462.
            s.backdrop = picture("tall", 10, 40, [](int, int y) { return y >= 18 && y <= 21 ? kGreen : kRed; });
            s.lay_out();
            draw();
            expect_spots({{190, 150, colour(kGreen), "tall, inside its band"},
                          {190, 530, colour(kRed), "tall, below its band"},
                          {300, 520, colour(kRed), "tall, below its band"}},
                         2);
        }
    }
}

TEST_F(ScreenDrawPicture, HeaderStretchedAndLogoFitted)
{
    const Rgba left{200, 40, 40, 255};
    const Rgba right{40, 40, 200, 255};
    const Rgba logo{40, 200, 40, 255};
    for (const setup_draw_test::CanvasSize& canvas_size : setup_draw_test::canvas_sizes(false)) {
        SCOPED_TRACE(canvas_size.name);
        Screen& s = open(canvas_size, false);
        s.header = picture("header", 20, 2, [&](int x, int) { return x < 10 ? left : right; });
        // 20 × 10 fitted into {24, 14, 44, 44}: {24, 25, 44, 22}.
        s.logo = picture("logo", 20, 10, [&](int, int) { return logo; });
        s.lay_out();
        draw();
        expect_spots({{300, 4, colour(left), "header's left half"},
                      {700, 4, colour(right), "header's right half"},
                      {700, 66, colour(right), "header's right half, low"},
                      {46, 36, colour(logo), "logo"},
                      {46, 18, colour(left), "above the logo"},
                      {46, 52, colour(left), "below the logo"}},
                     2);
        // The title moves right of the logo.
        expect_fill(frect(70, 14, 10, 44), colour(left), "between the logo and the title", 2);
        expect_fill(frect(0, 72, 960, 1), s.theme->line, "rule");
    }
}

// The corners keep button_art_corner logical pixels whatever the button's
// size; the picture is brighter focused and darker disabled, and a focused
// plate is outlined in the accent colour.
TEST_F(ScreenDrawPicture, ButtonPictureByCornerAndState)
{
    struct Case {
        std::string name;
        int corner;
        ButtonStyle style;
        bool enabled;
        int focus;
        int tint;
    };
    const std::vector<Case> table = {
        {"nine-grid", 8, ButtonStyle::plain, true, -1, 215},
        {"nine-grid focused", 8, ButtonStyle::plain, true, 0, 255},
        {"nine-grid disabled", 8, ButtonStyle::plain, false, -1, 90},
        {"nine-grid disabled focused", 8, ButtonStyle::plain, false, 0, 90},
        {"main disabled", 8, ButtonStyle::main, false, -1, 90},
        {"stretched", 0, ButtonStyle::plain, true, -1, 215},
        {"stretched below 0", -4, ButtonStyle::plain, true, -1, 215},
        {"stretched focused", 0, ButtonStyle::plain, true, 0, 255},
    };
    for (const Case& c : table) {
        for (const setup_draw_test::CanvasSize& canvas_size : setup_draw_test::canvas_sizes(false)) {
            SCOPED_TRACE(c.name + " at " + canvas_size.name);
            theme.button_art_corner = c.corner;
            Screen& s = open(canvas_size, false);
            s.button_art = button_picture(24, 8);
            one_button(s, c.style, c.enabled, c.focus);
            draw();
            const SDL_Color red = colour(tinted(kRed, c.tint));
            const SDL_Color green = colour(tinted(kGreen, c.tint));
            const SDL_Color blue = colour(tinted(kBlue, c.tint));
            if (c.corner > 0) {
                // Button {220, 486, 200, 48}: corners 8 × 8.
                expect_spots({{224, 490, red, "top left corner"},
                              {415, 529, red, "bottom right corner"},
                              {300, 490, green, "top edge"},
                              {224, 510, green, "left edge"},
                              {240, 510, blue, "middle"}},
                             3);
            } else {
                // The whole picture stretched: its corners a third of the
                // button wide and high.
                expect_spots({{240, 490, red, "top left corner"},
                              {400, 525, red, "bottom right corner"},
                              {320, 490, green, "top edge"},
                              {240, 510, green, "left edge"},
                              {320, 510, blue, "middle"}},
                             3);
            }
            const bool focused = c.focus == 0 && c.enabled;
            if (focused) {
                expect_fill(frect(220, 486, 200, 1), s.theme->accent, "focus outline");
                expect_fill(frect(220, 486, 1, 48), s.theme->accent, "focus outline");
            }
        }
    }
}

std::set<SDL_Texture*> cached(const orvex::sdl::Font& font)
{
    std::set<SDL_Texture*> textures;
    for (const auto& entry : font.impl->textures) {
        textures.insert(entry.second.texture);
    }
    return textures;
}

// Steady frames rasterise nothing: the same model gives the same pixels
// from the fonts' cached textures.
TEST_F(ScreenDrawPicture, SecondFrameIsTheSameFromTheCache)
{
    for (const bool small : {false, true}) {
        for (const setup_draw_test::CanvasSize& canvas_size : setup_draw_test::canvas_sizes(small)) {
            SCOPED_TRACE(canvas_size.name);
            theme.button_art_corner = 6;
            Screen& s = open(canvas_size, small);
            s.backdrop = picture("backdrop", 16, 9, [](int x, int y) {
                return Rgba{static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(y * 28), 90, 255};
            });
            s.button_art = button_picture(18, 6);
            s.found_place = "/home/player/Games/Sample Quest";
            s.searched = true;
            s.status = "A copy was found.";
            s.options.notice = "Close the other copy first.";
            orvex::OriginalSource offered;
            offered.note = "Example Archive";
            offered.size = 625000000;
            s.offered = {offered};
            s.state = small ? Screen::State::asking : Screen::State::files;
            s.lay_out();
            s.focus_index = 1;
            s.pick_open_needed = true;
            draw();
            const std::vector<std::uint8_t> first = canvas->pixels();
            const std::set<SDL_Texture*> bold_first = cached(s.bold);
            const std::set<SDL_Texture*> medium_first = cached(s.medium);
            ASSERT_FALSE(bold_first.empty());
            ASSERT_FALSE(medium_first.empty());
            draw();
            EXPECT_TRUE(canvas->pixels() == first);
            EXPECT_EQ(cached(s.bold), bold_first);
            EXPECT_EQ(cached(s.medium), medium_first);
        }
    }
}

} // namespace
