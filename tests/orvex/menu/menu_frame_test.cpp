// The menu's frame: when it hands a picture, when it draws again, and when
// it makes a new canvas.
#include "menu_fixture.h"

namespace {

using MenuFrameTest = menutest::MenuTest;

// With no note to show, a closed menu hands no picture, draws no mode and never advances its
// serial.
TEST_F(MenuFrameTest, AClosedMenuWithoutANoteHandsNoPicture)
{
    window(1280, 720);
    orvex::sdl::GameMenu& menu = make_menu(hooks());
    for (int i = 0; i < 3; ++i) {
        menu.frame();
    }
    EXPECT_EQ(pictures, 0);
    EXPECT_EQ(state().drawn_mode, 0);
    EXPECT_EQ(state().frame_serial, 0u);

    // Open, then closed again: the picture stops with the menu.
    menu.open();
    // Opening makes the next frame hand exactly one picture; after closing, later frames hand
    // none.
    menu.frame();
    EXPECT_EQ(pictures, 1);
    menu.close();
    menu.frame();
    menu.frame();
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(state().drawn_mode, 0);
}

TEST_F(MenuFrameTest, AnUnchangedMenuHandsTheSamePictureAgain)
{
    window(1280, 720);
    bool running = false;
    orvex::sdl::MenuHooks made = hooks();
    made.keeps_running_hook = [&running] { return running; };
    orvex::sdl::GameMenu& menu = make_menu(std::move(made));
    menu.open();
    menu.frame();
    ASSERT_EQ(pictures, 1);
    EXPECT_EQ(last.serial, 1u);
    EXPECT_EQ(state().drawn_mode, 1);
    const std::vector<std::uint8_t> first = last.bytes;
    const void* first_pixels = last.pixels;

    // With nothing changed, each frame hands the same picture again: the same serial, pixel
    // pointer and bytes.
    menu.frame();
    menu.frame();
    EXPECT_EQ(pictures, 3);
    EXPECT_EQ(last.serial, 1u);
    EXPECT_EQ(last.pixels, first_pixels);
    EXPECT_EQ(last.bytes, first);

    // The game now runs behind the menu: the header says so in a new picture.
    running = true;
    menu.frame();
    EXPECT_EQ(last.serial, 2u);
    EXPECT_TRUE(state().game_running);
    EXPECT_NE(last.bytes, first);
    menu.frame();
    EXPECT_EQ(last.serial, 2u);
}

TEST_F(MenuFrameTest, ANewPixelSizeMakesANewCanvas)
{
    SDL_Window* game_window = window(1280, 720);
    orvex::sdl::GameMenu& menu = make_menu(hooks());
    menu.open();
    menu.frame();
    ASSERT_EQ(last.width, 1280);

    ASSERT_TRUE(SDL_SetWindowSize(game_window, 1920, 1080));
    // Waits until the new size has been applied, so the next frame sees 1920 by 1080 pixels.
    SDL_SyncWindow(game_window);
    menu.frame();
    EXPECT_EQ(last.width, 1920);
    EXPECT_EQ(last.height, 1080);
    EXPECT_EQ(last.serial, 2u);
    EXPECT_EQ(state().pixel_w, 1920);
    // 1920 / 1280 = 1.5, the design area scaled to the new width.
    EXPECT_FLOAT_EQ(state().scale, 1.5f);
    EXPECT_NE(state().canvas_surface, nullptr);

    // The same size again: the canvas stays, and so does the picture.
    const SDL_Surface* second_canvas = state().canvas_surface;
    menu.frame();
    EXPECT_EQ(state().canvas_surface, second_canvas);
    EXPECT_EQ(last.serial, 2u);
}

TEST_F(MenuFrameTest, WithoutAWindowNothingIsDrawnAndOpeningStillWorks)
{
    int paused = 0;
    int resumed = 0;
    orvex::sdl::MenuHooks made = hooks();
    // The base hooks carry no window here, because window() was never called.
    ASSERT_EQ(made.window, nullptr);
    made.pause_hook = [&paused] { ++paused; };
    made.resume_hook = [&resumed] { ++resumed; };
    orvex::sdl::GameMenu& menu = make_menu(std::move(made));
    menu.open();
    for (int i = 0; i < 3; ++i) {
        menu.frame();
    }
    EXPECT_TRUE(menu.is_open());
    menu.close();
    menu.frame();
    EXPECT_EQ(pictures, 0);
    EXPECT_EQ(state().canvas_surface, nullptr);
    // Without a window, pause and resume are still called once each, and the open and close are
    // still logged.
    EXPECT_EQ(paused, 1);
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(lines, (std::vector<std::string>{"menu: ready (keys off: HEXFALL_KIT_TEST)", "menu: open (GAME FILES)",
                                               "menu: closed"}));
}

} // namespace
