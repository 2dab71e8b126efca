// What the corner note's tests share: the menu fixture outside a test run,
// with a clock the test moves, kit settings read from the program folder's
// settings file, and views of the note that shows and of the canvas.
#ifndef TESTS_ORVEX_MENU_CORNER_FIXTURE_H
#define TESTS_ORVEX_MENU_CORNER_FIXTURE_H

#include "menu_fixture.h"

#include "orvex/update/settings/kit_settings.h"
#include "tests/support/file_text.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace menutest {

// The pixels of a picture that are not fully transparent, as a rectangle.
struct Extent {
    int left = 0;
    int top = 0;
    int right = -1;  // inclusive; -1 when nothing shows
    int bottom = -1;

    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

class CornerTest : public MenuTest {
protected:
    // A note shows only outside a test run.
    kv3test::EnvVar player_{"HEXFALL_KIT_TEST", std::nullopt};

    // The kit settings file beside the game's program, read when the menu
    // starts the settings.
    void settings_file(const std::string& json)
    {
        kv3test::write_file(std::filesystem::path(folder("program")) / orvex::kKitSettingsFileName, json);
    }

    // Hooks whose clock is the fixture's.
    orvex::sdl::MenuHooks clocked_hooks()
    {
        orvex::sdl::MenuHooks made = hooks();
        made.clock_hook = [this] { return clock_ms; };
        return made;
    }

    // One frame at the given time.
    void frame_at(std::uint64_t ms)
    {
        clock_ms = ms;
        state().frame();
    }

    // Frames every 100 ms from the clock's time up to `ms`.
    void run_to(std::uint64_t ms)
    {
        while (clock_ms + 100 <= ms) {
            frame_at(clock_ms + 100);
        }
        if (clock_ms != ms) {
            frame_at(ms);
        }
    }

    // The note showing: "start note", "SETUP", "notice" or "" for none.
    std::string note()
    {
        const orvex::sdl::GameMenu::Impl& s = state();
        if (!s.corner_shown) {
            return "";
        }
        return s.notice_shown ? "notice" : s.start_note_shown ? "start note" : "SETUP";
    }

    // The lines logged that begin with `start`.
    std::vector<std::string> lines_from(const std::string& start) const
    {
        std::vector<std::string> found;
        for (const std::string& line : lines) {
            if (line.starts_with(start)) {
                found.push_back(line);
            }
        }
        return found;
    }

    // Replaces the menu's picture by a canvas for a window of w x h points
    // with `density` pixels a point, as a high-density window has.
    void hand_made_canvas(int w, int h, int density)
    {
        orvex::sdl::GameMenu::Impl& s = state();
        s.release_picture();
        s.pixel_w = w * density;
        s.pixel_h = h * density;
        s.window_w = static_cast<float>(w);
        s.window_h = static_cast<float>(h);
        s.canvas_surface = SDL_CreateSurface(s.pixel_w, s.pixel_h, SDL_PIXELFORMAT_ABGR8888);
        ASSERT_NE(s.canvas_surface, nullptr) << SDL_GetError();
        s.renderer = SDL_CreateSoftwareRenderer(s.canvas_surface);
        ASSERT_NE(s.renderer, nullptr) << SDL_GetError();
    }

    // The canvas's bytes, R, G, B, A a pixel, rows without padding.
    std::vector<std::uint8_t> canvas_bytes()
    {
        const SDL_Surface* surface = state().canvas_surface;
        std::vector<std::uint8_t> bytes;
        for (int y = 0; y < surface->h; ++y) {
            const auto* row =
                static_cast<const std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
            bytes.insert(bytes.end(), row, row + static_cast<std::ptrdiff_t>(surface->w) * 4);
        }
        return bytes;
    }

    // Where the canvas is not transparent.
    Extent canvas_extent()
    {
        const SDL_Surface* surface = state().canvas_surface;
        const std::vector<std::uint8_t> bytes = canvas_bytes();
        Extent e{surface->w, surface->h, -1, -1};
        std::size_t alpha = 3;
        for (int y = 0; y < surface->h; ++y) {
            for (int x = 0; x < surface->w; ++x, alpha += 4) {
                if (bytes[alpha] != 0) {
                    e.left = std::min(e.left, x);
                    e.top = std::min(e.top, y);
                    e.right = std::max(e.right, x);
                    e.bottom = std::max(e.bottom, y);
                }
            }
        }
        return e;
    }

    std::uint64_t clock_ms = 1000;
};

} // namespace menutest

#endif
