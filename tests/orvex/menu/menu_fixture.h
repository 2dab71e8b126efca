// A fixture for the in-game menu's tests: a test run of the kit (no sound,
// no hot key) with SDL's video on the offscreen driver, a window of a chosen
// size, and hooks that keep the menu's log lines and its last picture.
#ifndef TESTS_ORVEX_MENU_MENU_FIXTURE_H
#define TESTS_ORVEX_MENU_MENU_FIXTURE_H

#include "orvex/menu/game_menu.h"
#include "orvex/menu/menu_impl.h"
#include "orvex/update/settings/kit_settings.h"
#include "tests/support/env_var.h"
#include "tests/support/temp_folder.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace menutest {

struct Rgba {
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 0;
};

inline Rgba rgba(SDL_Color colour)
{
    return {colour.r, colour.g, colour.b, colour.a};
}

// Each channel within `slack` of the other's.
inline bool near(Rgba a, Rgba b, int slack = 0)
{
    return std::abs(a.r - b.r) <= slack && std::abs(a.g - b.g) <= slack && std::abs(a.b - b.b) <= slack
           && std::abs(a.a - b.a) <= slack;
}

// The button with `id` among `buttons`; null when there is none.
inline const orvex::sdl::MenuButton* button(const std::vector<orvex::sdl::MenuButton>& buttons, int id)
{
    for (const orvex::sdl::MenuButton& b : buttons) {
        if (b.id == id) {
            return &b;
        }
    }
    return nullptr;
}

inline std::ostream& operator<<(std::ostream& out, Rgba c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// A copy of one picture the menu handed to its frame hook.
struct Picture {
    int width = 0;
    int height = 0;
    std::uint64_t serial = 0;
    const void* pixels = nullptr;
    std::vector<std::uint8_t> bytes;  // R, G, B, A per pixel, rows without padding

    Rgba at(int x, int y) const
    {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width)
                               + static_cast<std::size_t>(x)) * 4;
        return {bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]};
    }
};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp_.path().empty());
        SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "offscreen");
        ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
        // The settings start once a process: each test starts them afresh.
        orvex::set_kit_settings(orvex::KitSettings{});
    }

    void TearDown() override
    {
        menu_.reset();
        if (window_ != nullptr) {
            SDL_DestroyWindow(window_);
        }
        orvex::set_kit_settings(orvex::KitSettings{});
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    SDL_Window* window(int width, int height)
    {
        if (window_ == nullptr) {
            window_ = SDL_CreateWindow("menu test", width, height, SDL_WINDOW_RESIZABLE);
            EXPECT_NE(window_, nullptr) << SDL_GetError();
        }
        return window_;
    }

    // Hooks that keep the log lines and the pictures, with the window when
    // one was made and the folders in the test's own folder.
    orvex::sdl::MenuHooks hooks()
    {
        orvex::sdl::MenuHooks made;
        made.window = window_;
        made.game_name = "Sample Quest";
        made.program_folder = folder("program");
        made.data_folder = folder("data");
        made.log_hook = [this](const std::string& line) { lines.push_back(line); };
        made.frame_hook = [this](const orvex::sdl::MenuFrame& frame) {
            ++pictures;
            last.width = frame.width;
            last.height = frame.height;
            last.serial = frame.serial;
            last.pixels = frame.pixels;
            last.bytes.resize(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height) * 4);
            for (int y = 0; y < frame.height; ++y) {
                std::memcpy(last.bytes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) * 4,
                            static_cast<const std::uint8_t*>(frame.pixels) + static_cast<std::ptrdiff_t>(y) * frame.pitch,
                            static_cast<std::size_t>(frame.width) * 4);
            }
        };
        return made;
    }

    orvex::sdl::GameMenu& make_menu(orvex::sdl::MenuHooks made, const orvex::sdl::Theme& theme = {})
    {
        menu_.reset();
        menu_ = std::make_unique<orvex::sdl::GameMenu>(std::move(made), theme);
        return *menu_;
    }

    // Destroys the menu, which stops and joins its workers.
    void drop_menu() { menu_.reset(); }

    orvex::sdl::GameMenu::Impl& state() { return menu_->inner(); }

    // The picture's pixel at a point of the menu's design area.
    Rgba design_pixel(float x, float y)
    {
        const orvex::sdl::GameMenu::Impl& s = state();
        const float density = s.window_w > 0 ? static_cast<float>(s.pixel_w) / s.window_w : 1.0f;
        const int px = static_cast<int>((s.offset_x + x * s.scale) * density);
        const int py = static_cast<int>((s.offset_y + y * s.scale) * density);
        return last.at(px, py);
    }

    std::string folder(const std::string& name) const { return (temp_.path() / name).string(); }

    std::vector<std::string> lines;
    int pictures = 0;
    Picture last;

private:
    kv3test::TempFolder temp_;
    kv3test::EnvVar test_run_{"HEXFALL_KIT_TEST", std::string("1")};
    kv3test::EnvVar launcher_{"HEXFALL_LAUNCHER", std::nullopt};
    kv3test::EnvVar code_page_{"ORVEX_CODE_PAGE", std::nullopt};
    SDL_Window* window_ = nullptr;
    std::unique_ptr<orvex::sdl::GameMenu> menu_;
};

} // namespace menutest

#endif
