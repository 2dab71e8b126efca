// What the tests of the setup window's model share: the sample game, the
// kit's default theme, a Screen whose log lines are kept, a gate a job
// waits at, and a wait for a flag set on another thread.
#ifndef TESTS_ORVEX_SETUP_SCREEN_FIXTURE_H
#define TESTS_ORVEX_SETUP_SCREEN_FIXTURE_H

#include "orvex/sdl/theme/theme.h"
#include "orvex/setup/screen/screen.h"
#include "tests/support/env_var.h"
#include "tests/support/gate.h"
#include "tests/support/kit_sample_game.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace setup_screen_test {

using Gate = kv3test::Gate;

// True once `check` holds, false after `seconds` without.
inline bool wait_until(const std::function<bool()>& check, int seconds = 10)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!check()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Replaces `screen` with a new Screen of `game` with `options`, whose log
// lines go into `lines` (emptied first).
inline orvex::sdl::Screen& remake_screen(std::unique_ptr<orvex::sdl::Screen>& screen, const orvex::sdl::Game& game,
                                         const orvex::sdl::Theme& theme, orvex::sdl::SetupOptions options,
                                         std::vector<std::string>& lines)
{
    screen.reset();
    lines.clear();
    options.log_hook = [&lines](const std::string& line) { lines.push_back(line); };
    screen = std::make_unique<orvex::sdl::Screen>(game, theme, std::move(options));
    return *screen;
}

// A Screen of the sample game, headless, that keeps its log lines; its own
// TMPDIR, and HEXFALL_KIT_TEST unset unless a test sets it.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp_.path().empty());
        tmpdir_.emplace("TMPDIR", temp_.path().string());
        test_run_.emplace("HEXFALL_KIT_TEST", std::nullopt);
        game = kv3test::sample_game();
    }

    void TearDown() override { screen.reset(); }

    // A new Screen of `game` with `options`, its log kept in `lines`.
    orvex::sdl::Screen& make_screen() { return remake_screen(screen, game, theme, options, lines); }

    // The log lines that begin with `start`.
    std::vector<std::string> lines_starting(const std::string& start) const
    {
        std::vector<std::string> found;
        for (const std::string& line : lines) {
            if (line.starts_with(start)) {
                found.push_back(line);
            }
        }
        return found;
    }

    std::filesystem::path folder() const { return temp_.path(); }

    orvex::sdl::Game game;
    orvex::sdl::Theme theme;
    orvex::sdl::SetupOptions options = headless();
    std::vector<std::string> lines;
    std::unique_ptr<orvex::sdl::Screen> screen;

private:
    static orvex::sdl::SetupOptions headless()
    {
        orvex::sdl::SetupOptions headless_options;
        headless_options.headless = true;
        return headless_options;
    }

    kv3test::TempFolder temp_;
    std::optional<kv3test::EnvVar> tmpdir_;
    std::optional<kv3test::EnvVar> test_run_;
};

} // namespace setup_screen_test

#endif
