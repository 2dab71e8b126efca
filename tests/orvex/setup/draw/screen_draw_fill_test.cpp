// The setup window's plain fills as a table of logical rectangles and the
// colour every pixel inside must have, on canvases of the logical size, of
// twice it and of a smaller one; and where the layout lands on a canvas of
// another shape.
#include "orvex/sdl/paint.h"
#include "orvex/setup/screen/screen.h"
#include "orvex/setup/jobs/work.h"
#include "tests/orvex/setup/draw/screen_draw_fixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using orvex::sdl::Button;
using orvex::sdl::ButtonId;
using orvex::sdl::ButtonStyle;
using orvex::sdl::frect;
using orvex::sdl::Game;
using orvex::sdl::NeedRow;
using orvex::sdl::Screen;
using State = orvex::sdl::Screen::State;

// One expectation: every pixel that the logical rectangle covers whole must have `colour`; `what`
// names it in the failure message.
struct Fill {
    SDL_FRect rect;
    SDL_Color colour;
    std::string what;
};

// `small` chooses the 600 × 270 window and its canvas sizes. `set` runs on the fresh Screen and
// sample game after open and before draw, and `fills` are checked after the frame is drawn.
struct FillCase {
    std::string name;
    bool small = false;
    std::function<void(Screen&, Game&)> set;
    std::vector<Fill> fills;
};

// The fraction is stored as given, with no clamping here, so the cases can feed values outside 0
// to 1, NaN and infinity and expect the bar the Screen draws for each.
void working(Screen& screen, double fraction)
{
    screen.state = State::work;
    auto work = std::make_unique<orvex::sdl::Work>();
    work->title = "GETTING THE ORIGINAL GAME FILES";
    work->progress.fraction = fraction;
    screen.work = std::move(work);
    screen.lay_out();
}

// The layout runs first, and then its buttons are replaced by the single test button at {220, 488,
// 200, 40}. Focus and hover are indices into `buttons`, and -1 picks no button.
void one_button(Screen& screen, ButtonStyle style, bool enabled, int focus, int hover)
{
    screen.lay_out();
    screen.buttons = {Button{ButtonId::leave, 220, 488, 200, 40, "LABEL", {}, enabled, style}};
    screen.focus_index = focus;
    screen.hover_index = hover;
}

class ScreenDrawFill : public setup_draw_test::DrawTest {
protected:
    std::vector<FillCase> cases() const
    {
        const orvex::sdl::Theme& t = theme;
        const SDL_Color white{255, 255, 255, 255};
        // The expected focused colours are derived from the theme with mix, so the table follows
        // whatever theme the fixture loads.
        const SDL_Color plain_focus = orvex::sdl::mix(t.button, t.button_line, 2, 1);
        const SDL_Color main_focus = orvex::sdl::mix(t.accent, white, 4, 1);
        SDL_Color text_focus = orvex::sdl::mix(t.accent, t.text_main, 1, 1);
        // The expected underline is fully opaque whatever alpha the mix gives.
        text_focus.a = 255;
        // A button's plate left of its label, and its top and left edges.
        auto plate = [](SDL_Color fill, SDL_Color edge) {
            // The plate's sample stops at x 262, left of the label text. The right edge is at 220
            // + 200 - 1 = 419.
            return std::vector<Fill>{{frect(222, 490, 40, 36), fill, "plate"},
                                     {frect(220, 488, 200, 1), edge, "top edge"},
                                     {frect(220, 488, 1, 40), edge, "left edge"},
                                     {frect(419, 488, 1, 40), edge, "right edge"}};
        };
        // The work screen's bar: outline, then what is filled and what not.
        auto bar = [&t](double filled) {
            // The outline spans x 204 to 879 and y 162 to 175. The inside, 674 × 12 from (205,
            // 163), is split into filled and empty parts.
            std::vector<Fill> fills{{frect(204, 162, 676, 1), t.line, "bar top"},
                                    {frect(204, 175, 676, 1), t.line, "bar bottom"},
                                    {frect(204, 162, 1, 14), t.line, "bar left"},
                                    {frect(879, 162, 1, 14), t.line, "bar right"}};
            // The width is truncated. For 0.42: 674 × 0.42 = 283.08 gives 283, so the filled part
            // covers x 205 to 487 and the empty part starts at 489 with width 390. Column 488 is
            // left unchecked, and so is column 205 when nothing is filled.
            const int width = static_cast<int>(674 * filled);
            // At 0 there is no filled part, and at a full 674 there is no empty part; each must
            // then be left out, or its rectangle would have zero or negative width.
            if (width > 0) {
                fills.push_back({frect(205, 163, width, 12), t.accent, "bar filled"});
            }
            if (width < 674) {
                fills.push_back({frect(206 + width, 163, 673 - width, 12), t.background, "bar empty"});
            }
            return fills;
        };
        // With the search marked done, the full frame shows the found, own copy and download
        // panels that the first case checks.
        auto searched = [](Screen& s, Game&) {
            s.searched = true;
            s.lay_out();
        };
        // The game gets two needs, and the Screen gets two matching rows: one found with a place
        // and one missing with a note.
        auto needs = [](Screen& s, Game& g) {
            for (const char* name : {"Alpha", "Beta"}) {
                orvex::sdl::Need need;
                need.need_name = name;
                g.needs.push_back(need);
            }
            NeedRow found;
            found.place = "/family/Alpha";
            NeedRow missing;
            missing.note = "no copy was found";
            s.rows = {found, missing};
            s.state = State::needs;
            s.lay_out();
        };

        // Every rectangle is in logical pixels and is checked on each canvas size of its window.
        // The out-of-range bar cases expect the full bar above 1 and the empty bar below 0, at NaN
        // and at infinity.
        return {
            {"full window frame",
             false,
             searched,
             {{frect(182, 80, 20, 455), t.background, "gap by the side bar"},
              {frect(204, 479, 732, 61), t.background, "below the panels"},
              {frect(300, 0, 400, 12), t.header, "header above the title"},
              {frect(400, 58, 400, 14), t.header, "header below the subtitle"},
              {frect(0, 72, 960, 1), t.line, "rule"},
              {frect(0, 73, 180, 12), t.header, "side bar above its row"},
              {frect(0, 125, 180, 415), t.header, "side bar below its row"},
              {frect(3, 85, 15, 40), t.selected, "selected row"},
              {frect(150, 85, 30, 40), t.selected, "selected row's end"},
              {frect(0, 85, 3, 40), t.accent, "stripe"},
              {frect(180, 73, 1, 467), t.line, "divider"},
              {frect(700, 168, 234, 88), t.panel, "found panel"},
              {frect(204, 166, 732, 1), t.line, "found panel top"},
              {frect(204, 166, 1, 92), t.line, "found panel left"},
              {frect(935, 166, 1, 92), t.line, "found panel right"},
              {frect(204, 257, 732, 1), t.line, "found panel bottom"},
              {frect(205, 259, 730, 10), t.background, "between the panels"},
              {frect(740, 272, 194, 104), t.panel, "own copy panel"},
              {frect(204, 270, 732, 1), t.line, "own copy panel top"},
              {frect(700, 392, 234, 84), t.panel, "download panel"},
              {frect(204, 477, 732, 1), t.line, "download panel bottom"}}},
            {"small window frame",
             true,
             [](Screen& s, Game&) {
                 // The small window in its asking state, with its header, its rule at y 56 and an
                 // empty bar.
                 s.state = State::asking;
                 s.lay_out();
             },
             {{frect(300, 0, 300, 14), t.header, "header"},
              {frect(0, 56, 600, 1), t.line, "rule"},
              {frect(0, 58, 600, 14), t.background, "below the header"},
              {frect(24, 132, 496, 1), t.line, "bar top"},
              {frect(25, 133, 494, 12), t.background, "empty bar"}}},
            {"needs panels",
             false,
             needs,
             {{frect(800, 126, 134, 54), t.panel, "game panel"},
              {frect(204, 124, 732, 1), t.line, "game panel top"},
              {frect(800, 196, 134, 54), t.panel, "found row"},
              {frect(204, 251, 732, 1), t.line, "found row bottom"},
              {frect(300, 253, 600, 8), t.background, "between the rows"},
              {frect(810, 264, 124, 100), t.panel, "missing row"},
              {frect(204, 365, 732, 1), t.line, "missing row bottom"}}},
            {"bar at 0", false, [](Screen& s, Game&) { working(s, 0); }, bar(0)},
            {"bar at 0.42", false, [](Screen& s, Game&) { working(s, 0.42); }, bar(0.42)},
            {"bar at 1.3", false, [](Screen& s, Game&) { working(s, 1.3); }, bar(1)},
            {"bar at -0.2", false, [](Screen& s, Game&) { working(s, -0.2); }, bar(0)},
            {"bar at NaN", false, [](Screen& s, Game&) { working(s, std::numeric_limits<double>::quiet_NaN()); },
             bar(0)},
            {"bar at infinity", false, [](Screen& s, Game&) { working(s, std::numeric_limits<double>::infinity()); },
             bar(0)},
            {"plain", false, [](Screen& s, Game&) { one_button(s, ButtonStyle::plain, true, -1, -1); },
             plate(t.button, t.button_line)},
            {"plain focused", false, [](Screen& s, Game&) { one_button(s, ButtonStyle::plain, true, 0, -1); },
             plate(plain_focus, t.accent)},
            {"plain hovered", false, [](Screen& s, Game&) { one_button(s, ButtonStyle::plain, true, -1, 0); },
             plate(plain_focus, t.accent)},
            {"plain hovered, focus elsewhere", false,
             [](Screen& s, Game&) {
                 // Focus is on index 1, the button pushed next, and hover on index 0. The expected
                 // plain plate shows that hovering does not light a button while another one holds
                 // focus.
                 one_button(s, ButtonStyle::plain, true, 1, 0);
                 // Pushed after one_button, since one_button replaces the whole list.
                 s.buttons.push_back(Button{ButtonId::cancel, 500, 488, 100, 40, "OTHER", {}, true, ButtonStyle::plain});
             },
             plate(t.button, t.button_line)},
            {"plain disabled", false, [](Screen& s, Game&) { one_button(s, ButtonStyle::plain, false, -1, -1); },
             plate(t.button_off, t.button_line)},
            {"plain disabled focused", false, [](Screen& s, Game&) { one_button(s, ButtonStyle::plain, false, 0, 0); },
             plate(t.button_off, t.button_line)},
            {"main", false, [](Screen& s, Game&) { one_button(s, ButtonStyle::main, true, -1, -1); },
             plate(t.accent, t.accent)},
            {"main focused", false, [](Screen& s, Game&) { one_button(s, ButtonStyle::main, true, 0, -1); },
             plate(main_focus, main_focus)},
            {"main disabled", false, [](Screen& s, Game&) { one_button(s, ButtonStyle::main, false, -1, -1); },
             plate(t.button_off, t.button_line)},
            {"main disabled focused", false, [](Screen& s, Game&) { one_button(s, ButtonStyle::main, false, 0, -1); },
             plate(t.button_off, t.button_line)},
            {"text",
             false,
             [](Screen& s, Game&) { one_button(s, ButtonStyle::text, true, -1, -1); },
             {{frect(220, 480, 300, 18), t.background, "no plate above"},
              {frect(220, 521, 300, 19), t.background, "no plate below"},
              {frect(220, 518, 20, 1), t.accent, "underline"}}},
            {"text focused",
             false,
             [](Screen& s, Game&) { one_button(s, ButtonStyle::text, true, 0, -1); },
             {{frect(220, 480, 300, 18), t.background, "no plate above"},
              {frect(220, 518, 20, 1), text_focus, "underline"}}},
            {"text disabled focused",
             false,
             [](Screen& s, Game&) { one_button(s, ButtonStyle::text, false, 0, -1); },
             {{frect(220, 518, 20, 1), t.accent, "underline"}}},
            {"folder picker note",
             false,
             [](Screen& s, Game&) {
                 s.lay_out();
                 // A waiting picker with want_folder set draws the folder note, outlined in the
                 // accent colour at {330, 498, 300, 30}.
                 s.pick_open_needed = true;
                 s.want_folder = true;
             },
             {{frect(332, 500, 20, 26), t.panel, "note"},
              {frect(330, 498, 300, 1), t.accent, "note top"},
              {frect(330, 498, 1, 30), t.accent, "note left"},
              {frect(629, 498, 1, 30), t.accent, "note right"}}},
            {"file picker note",
             false,
             [](Screen& s, Game&) {
                 s.lay_out();
                 // Without want_folder it is the file picker's note, so only its panel and bottom
                 // edge are checked.
                 s.pick_open_needed = true;
             },
             {{frect(332, 500, 20, 26), t.panel, "note"}, {frect(330, 527, 300, 1), t.accent, "note bottom"}}},
            {"no picker note while none waits",
             false,
             [](Screen& s, Game&) {
                 s.lay_out();
                 // pick_pending alone draws no note, so the whole area stays background.
                 s.pick_pending = true;
             },
             {{frect(330, 498, 300, 30), t.background, "no note"}}},
        };
    }
};

TEST_F(ScreenDrawFill, FillsByRectangle)
{
    for (const FillCase& c : cases()) {
        // Each case runs once per canvas size of its window, and SCOPED_TRACE names both in any
        // failure.
        for (const setup_draw_test::CanvasSize& canvas_size : setup_draw_test::canvas_sizes(c.small)) {
            SCOPED_TRACE(c.name + " at " + canvas_size.name);
            // The game is reset for each run; otherwise the needs case would add its two needs
            // again on every canvas.
            game = kv3test::sample_game();
            // open drops the previous canvas and Screen, so no state carries over from the last
            // run.
            Screen& s = open(canvas_size, c.small);
            c.set(s, game);
            draw();
            for (const Fill& fill : c.fills) {
                // A rectangle that covers no whole pixel, such as a 1-pixel line on the 800 × 450
                // canvas, is skipped by expect_fill.
                expect_fill(fill.rect, fill.colour, fill.what);
            }
        }
    }
}

// A canvas wider or taller than the layout shows it whole and centred, with
// black bars on both sides, from the first frame drawn on it.
TEST_F(ScreenDrawFill, ACanvasOfAnotherShapeHasTheLayoutInItsMiddle)
{
    // `left` and `top` are the letterbox offsets in canvas pixels. For example, (1200 - 960) / 2 =
    // 120, (700 - 540) / 2 = 80, (800 - 600) / 2 = 100 and (400 - 270) / 2 = 65.
    struct Shape {
        setup_draw_test::CanvasSize size;
        bool small;
        int left;  // where the layout begins, at a scale of 1
        int top;
    };
    const Shape shapes[] = {{{"1200x540", 1200, 540}, false, 120, 0},
                            {{"960x700", 960, 700}, false, 0, 80},
                            {{"800x270", 800, 270}, true, 100, 0},
                            {{"600x400", 600, 400}, true, 0, 65}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(std::string(shape.size.name) + (shape.small ? " small" : " full"));
        Screen& s = open(shape.size, shape.small);
        s.lay_out();
        draw();
        const int width = shape.size.width;
        const int height = shape.size.height;
        // The whole canvas is read once. colour indexes RGBA bytes at (y × width + x) × 4 and
        // ignores alpha.
        const std::vector<std::uint8_t> pixels = canvas->pixels();
        const auto colour = [&pixels, width](int x, int y) {
            const std::size_t at =
                (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
            return std::vector<int>{pixels[at], pixels[at + 1], pixels[at + 2]};
        };
        const std::vector<int> black{0, 0, 0};
        const std::vector<int> header{theme.header.r, theme.header.g, theme.header.b};
        const std::vector<int> background{theme.background.r, theme.background.g, theme.background.b};
        const int layout_width = shape.small ? 600 : 960;
        const int layout_height = shape.small ? 270 : 540;
        // Each bar is sampled at its middle, across from the middle of the other axis.
        if (shape.left > 0) {
            EXPECT_EQ(colour(shape.left / 2, height / 2), black) << "left bar";
            EXPECT_EQ(colour(width - 1 - shape.left / 2, height / 2), black) << "right bar";
        }
        if (shape.top > 0) {
            EXPECT_EQ(colour(width / 2, shape.top / 2), black) << "top bar";
            EXPECT_EQ(colour(width / 2, height - 1 - shape.top / 2), black) << "bottom bar";
        }
        // One pixel inside the layout's top-left corner must be header, and five pixels inside its
        // bottom-right corner must be background, which puts the layout exactly between the bars.
        EXPECT_EQ(colour(shape.left + 1, shape.top + 1), header) << "the header's top left";
        EXPECT_EQ(colour(shape.left + layout_width - 5, shape.top + layout_height - 5), background)
            << "the background's bottom right";
    }
}

} // namespace
