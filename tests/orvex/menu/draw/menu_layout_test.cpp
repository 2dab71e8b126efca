// Where the open menu lays out and draws its frame: scale and margins by
// window size, the title beside a logo or without one (or a logo that is no
// picture file at all), the game's entries,
// RETURN TO GAME, and the status line growing upward from 632.
#include "tests/orvex/menu/menu_fixture.h"

#include "orvex/sdl/theme/embedded_data.h"
#include "orvex/sdl/text/text_layout.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/watchdog.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>

namespace {

using menutest::button;

using menutest::MenuTest;
using menutest::near;
using menutest::rgba;
using menutest::Rgba;
using orvex::sdl::MenuButton;

// The kit's bold face, loaded apart from the menu's.
orvex::sdl::Font& bold_face()
{
    static orvex::sdl::Font font;
    if (!font.loaded) {
        const auto bytes = orvex::sdl::bold_font_data();
        font.load(bytes.data(), bytes.size());
    }
    return font;
}

struct WindowCase {
    int width;
    int height;
    float scale;
    float offset_x;
    float offset_y;
};

// A case's window size, as the test's name.
void PrintTo(const WindowCase& c, std::ostream* out)
{
    *out << c.width << "x" << c.height;
}

class MenuWindowTest : public MenuTest, public ::testing::WithParamInterface<WindowCase> {};

using MenuLayoutTest = MenuTest;

TEST_P(MenuWindowTest, ScalesTheDesignAreaIntoTheWindowAndPlacesReturnToGame)
{
    const WindowCase c = GetParam();
    window(c.width, c.height);
    orvex::sdl::GameMenu& menu = make_menu(hooks());
    menu.open();
    menu.frame();
    const auto& s = state();
    EXPECT_FLOAT_EQ(s.scale, c.scale);
    EXPECT_FLOAT_EQ(s.offset_x, c.offset_x);
    EXPECT_FLOAT_EQ(s.offset_y, c.offset_y);
    EXPECT_EQ(last.width, c.width);
    EXPECT_EQ(last.height, c.height);

    // The six tabs, then RETURN TO GAME, as wide as its label and 36 more,
    // its right edge at 1076.
    ASSERT_EQ(s.buttons.size(), 7u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(s.buttons[static_cast<std::size_t>(i)].id, 100 + i);
        EXPECT_FLOAT_EQ(s.buttons[static_cast<std::size_t>(i)].y, 156.0f + 46.0f * static_cast<float>(i));
    }
    const MenuButton* back = button(s.buttons, 1);
    ASSERT_NE(back, nullptr);
    const float width = static_cast<float>(bold_face().width("RETURN TO GAME  \xC2\xB7  Esc", 17) + 36);
    EXPECT_EQ(back->label, "RETURN TO GAME  \xC2\xB7  Esc");
    EXPECT_FLOAT_EQ(back->w, width);
    EXPECT_FLOAT_EQ(back->x, 1076.0f - width);
    EXPECT_FLOAT_EQ(back->y, 84.0f);
    EXPECT_FLOAT_EQ(back->h, 44.0f);
    EXPECT_EQ(back->group, 0);

    // The picture: the panel, the header band, the current tab's accent
    // bar, RETURN TO GAME's fill, and the veil outside the frame.
    const orvex::sdl::Theme& theme = s.theme;
    EXPECT_TRUE(near(design_pixel(760, 400), rgba(theme.panel))) << design_pixel(760, 400);
    EXPECT_TRUE(near(design_pixel(700, 76), rgba(theme.header))) << design_pixel(700, 76);
    EXPECT_TRUE(near(design_pixel(182, 178), rgba(theme.accent))) << design_pixel(182, 178);
    EXPECT_TRUE(near(design_pixel(1076 - 6, 90), rgba(theme.button))) << design_pixel(1076 - 6, 90);
    EXPECT_TRUE(near(design_pixel(100, 680), rgba(theme.veil))) << design_pixel(100, 680);
    if (c.offset_x > 0) {
        EXPECT_TRUE(near(last.at(2, c.height / 2), rgba(theme.veil)));
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, MenuWindowTest,
                         ::testing::Values(WindowCase{1280, 720, 1.0f, 0.0f, 0.0f},
                                           WindowCase{1920, 1080, 1.5f, 0.0f, 0.0f},
                                           WindowCase{1600, 720, 1.0f, 160.0f, 0.0f},
                                           WindowCase{1280, 1024, 1.0f, 0.0f, 152.0f}));

// The leftmost column of the title's ink in the header: light pixels of
// the rows the title's line covers.
int title_left(const menutest::Picture& picture)
{
    for (int x = 181; x < 600; ++x) {
        for (int y = 90; y < 110; ++y) {
            const Rgba c = picture.at(x, y);
            if (c.r > 200 && c.g > 200 && c.b > 200) {
                return x;
            }
        }
    }
    return -1;
}

TEST_F(MenuLayoutTest, TheTitleStartsBesideTheLogoOrWhereTheLogoWouldBe)
{
    window(1280, 720);
    const std::string logo = folder("logo.png");
    // A red square: no light pixel of its own.
    uitest::write_png(logo, 32, 32, [](int, int) { return uitest::Rgba{200, 0, 0, 255}; });
    for (const bool with_logo : {false, true}) {
        SCOPED_TRACE(with_logo ? "with a logo" : "without a logo");
        orvex::sdl::Theme theme;
        if (with_logo) {
            theme.logo = logo;
        }
        orvex::sdl::GameMenu& menu = make_menu(hooks(), theme);
        menu.open();
        menu.frame();
        const int left = title_left(last);
        const int start = with_logo ? 258 : 204;
        EXPECT_GE(left, start);
        EXPECT_LT(left, start + 4);
        EXPECT_EQ(state().logo != nullptr, with_logo);
        // The logo fills its 40 x 40 box at (204, 86).
        EXPECT_EQ(near(last.at(224, 106), Rgba{200, 0, 0, 255}), with_logo) << last.at(224, 106);
    }
}

// A logo whose name leads to a FIFO is left out at once: the frame never
// waits for a writer.
TEST_F(MenuLayoutTest, ALogoThatIsAFifoIsLeftOutWithoutWaiting)
{
    window(1280, 720);
    const std::string logo = folder("logo.png");
    ASSERT_EQ(::mkfifo(logo.c_str(), 0600), 0);
    orvex::sdl::Theme theme;
    theme.logo = logo;
    orvex::sdl::GameMenu& menu = make_menu(hooks(), theme);
    menu.open();
    const kv3test::Watchdog watchdog(std::chrono::seconds(5), [&logo] { kv3test::release_fifo(logo); });
    menu.frame();
    EXPECT_FALSE(watchdog.fired()) << "the frame waited on the FIFO";
    EXPECT_EQ(state().logo, nullptr);
    const int left = title_left(last);
    EXPECT_GE(left, 204);
    EXPECT_LT(left, 208);
}

TEST_F(MenuLayoutTest, TheGameEntriesSitUnderASeparatorLine)
{
    window(1280, 720);
    for (const int entries : {0, 3}) {
        SCOPED_TRACE(entries);
        orvex::sdl::MenuHooks made = hooks();
        for (int i = 0; i < entries; ++i) {
            made.items.push_back({"entry " + std::to_string(i), {}, {}, {}});
        }
        orvex::sdl::GameMenu& menu = make_menu(std::move(made));
        menu.open();
        menu.frame();
        const auto& s = state();
        std::vector<float> tops;
        std::vector<std::string> labels;
        for (const MenuButton& b : s.buttons) {
            if (b.id >= 200) {
                tops.push_back(b.y);
                labels.push_back(b.label);
                EXPECT_EQ(b.group, 0);
                EXPECT_FLOAT_EQ(b.x, 181.0f);
                EXPECT_FLOAT_EQ(b.w, 229.0f);
            }
        }
        const orvex::sdl::Theme& theme = s.theme;
        if (entries == 0) {
            EXPECT_TRUE(tops.empty());
            EXPECT_TRUE(near(last.at(300, 436), rgba(theme.panel))) << last.at(300, 436);
        } else {
            EXPECT_EQ(tops, (std::vector<float>{444, 490, 536}));
            EXPECT_EQ(labels, (std::vector<std::string>{"ENTRY 0", "ENTRY 1", "ENTRY 2"}));
            EXPECT_TRUE(near(last.at(300, 436), rgba(theme.line))) << last.at(300, 436);
        }
        // RETURN TO GAME comes after the entries.
        EXPECT_EQ(s.buttons.back().id, 1);
    }
}

TEST_F(MenuLayoutTest, AThreeLineStatusEndsAt632InItsColour)
{
    window(1280, 720);
    const std::string status =
        "The settings could not be reset because the folder that holds them belongs to another user of this "
        "computer, and a copy of them could not be made in your data folder either, so nothing was changed at "
        "all; look at the log for what went wrong.";
    for (const bool error : {false, true}) {
        SCOPED_TRACE(error ? "an error" : "a result");
        orvex::sdl::GameMenu& menu = make_menu(hooks());
        menu.open();
        auto& s = state();
        ASSERT_EQ(orvex::sdl::wrap_text(s.body_font, status, 16, 634).size(), 3u);
        s.status = status;
        s.status_is_error = error;
        s.dirty = true;
        menu.frame();
        const Rgba want = rgba(error ? s.theme.warning : s.theme.result);
        const Rgba other = rgba(error ? s.theme.result : s.theme.warning);
        int top = -1;
        int bottom = -1;
        bool other_seen = false;
        for (int y = 206; y < 650; ++y) {
            for (int x = 438; x < 1072; ++x) {
                if (near(last.at(x, y), want)) {
                    top = top < 0 ? y : top;
                    bottom = y;
                }
                other_seen = other_seen || near(last.at(x, y), other);
            }
        }
        const int line = s.body_font.line_height(16);
        EXPECT_GE(top, 632 - 3 * line);
        EXPECT_LT(top, 632 - 2 * line);
        EXPECT_GE(bottom, 632 - line);
        EXPECT_LT(bottom, 632);
        EXPECT_FALSE(other_seen);
    }
}

} // namespace
