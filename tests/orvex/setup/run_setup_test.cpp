// The setup window's run in this process: a system dialog that answers
// after the run ended, a game hook that throws on the window's thread, a
// window of another shape than the layout, the loop's key and pad tables,
// its hit test, a catalog ask that ended without a thread, and theme files
// that cannot be read.
#include "orvex/sdl/picker.h"
#include "orvex/setup/window/kit_assets.h"
#include "orvex/sdl/focus_moves.h"
#include "orvex/setup/window/run_loop.h"
#include "orvex/setup/run_setup.h"

#include "tests/orvex/setup/screen_fixture.h"
#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/kit_sample_game.h"
#include "tests/support/temp_folder.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using orvex::sdl::ButtonId;
using orvex::sdl::Screen;

// The kit's dialog hooks as a test sets them, put back at its end.
class DialogHooks {
public:
    DialogHooks() : opener_(orvex::sdl::picker_opener()), unattended_(orvex::sdl::unattended()) {}
    ~DialogHooks()
    {
        orvex::sdl::picker_opener() = opener_;
        orvex::sdl::unattended() = unattended_;
    }
    DialogHooks(const DialogHooks&) = delete;
    DialogHooks& operator=(const DialogHooks&) = delete;

private:
    orvex::sdl::PickerOpener opener_;
    orvex::sdl::Unattended unattended_;
};

// One variable set for both the process and SDL's copy of the environment,
// which SDL took when it first read it and which the setup reads; both are
// put back at the end.
class SdlEnvVar {
public:
    // SDL's copy is read before the process's variable changes: a first
    // read makes the copy from the process's environment.
    SdlEnvVar(const std::string& name, const std::optional<std::string>& value)
        : name_(name), saved_(sdl_value(name)), process_(name, value)
    {
        put(value);
    }
    ~SdlEnvVar() { put(saved_); }
    SdlEnvVar(const SdlEnvVar&) = delete;
    SdlEnvVar& operator=(const SdlEnvVar&) = delete;

private:
    void put(const std::optional<std::string>& value) const
    {
        SDL_Environment* environment = SDL_GetEnvironment();
        if (value) {
            SDL_SetEnvironmentVariable(environment, name_.c_str(), value->c_str(), true);
        } else {
            SDL_UnsetEnvironmentVariable(environment, name_.c_str());
        }
    }

    static std::optional<std::string> sdl_value(const std::string& name)
    {
        const char* value = SDL_getenv(name.c_str());
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }

    std::string name_;
    std::optional<std::string> saved_;
    kv3test::EnvVar process_;
};

TEST(SetupRunDialog, ADialogThatAnswersAfterTheRunEndedWritesIntoItsOwnBlock)
{
    kv3test::TempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    fs::create_directories(temp.path() / "home");
    fs::create_directories(temp.path() / "program");
    // A headless run's own driver: the offscreen one loads Mesa, whose leaks
    // no suppression can name.
    const SdlEnvVar driver("SDL_VIDEO_DRIVER", std::nullopt);
    const SdlEnvVar tmpdir("TMPDIR", temp.path().string());
    const SdlEnvVar home("HOME", (temp.path() / "home").string());
    const SdlEnvVar test_run("HEXFALL_KIT_TEST", "1");
    // The first screen searches, finds nothing and asks for a file; the run
    // ends three idle frames later, the dialog still open.
    const SdlEnvVar find("ORVEX_SETUP_FIND", "");
    const SdlEnvVar frames("ORVEX_SETUP_FRAMES", "3");
    const SdlEnvVar picker("ORVEX_SETUP_PICKER", std::nullopt);

    const DialogHooks hooks;
    std::mutex mutex;
    std::optional<orvex::sdl::PickerAsk> asked;
    orvex::sdl::unattended() = [] { return false; };
    orvex::sdl::picker_opener() = [&](const orvex::sdl::PickerAsk& ask) {
        const std::lock_guard<std::mutex> lock(mutex);
        asked = ask;
    };

    const orvex::sdl::Game game = kv3test::sample_game();
    orvex::sdl::SetupOptions options;
    options.headless = true;
    options.program_folder = (temp.path() / "program").string();
    std::vector<std::string> lines;
    options.log_hook = [&lines](const std::string& line) { lines.push_back(line); };
    const orvex::sdl::SetupResult result = orvex::sdl::run_setup(game, orvex::sdl::Theme{}, options);
    EXPECT_EQ(result.outcome, 1);

    orvex::sdl::PickerAsk ask;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        ASSERT_TRUE(asked.has_value()) << ::testing::PrintToString(lines);
        ask = *asked;
    }
    EXPECT_EQ(ask.kind, 0);
    ASSERT_EQ(ask.filter_count, 1);
    EXPECT_STREQ(ask.filters[0].name, "Your copy: a download, an image or any file of the game");
    EXPECT_STREQ(ask.filters[0].pattern, "*");
    EXPECT_EQ(ask.callback, &orvex::sdl::picker_answered);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "the file picker asked for"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "frames 3: ended"), lines.end());

    // The system dialog's thread answers long after the Screen is gone.
    const std::string picked = (temp.path() / "disc.iso").string();
    std::thread dialog([&] {
        const char* const files[] = {picked.c_str(), nullptr};
        ask.callback(ask.userdata, files, 0);
    });
    dialog.join();
    auto* block = static_cast<orvex::sdl::PickerAnswer*>(ask.userdata);
    const std::lock_guard<std::mutex> lock(block->mutex);
    EXPECT_TRUE(block->answered);
    EXPECT_FALSE(block->cancelled);
    EXPECT_EQ(block->path, picked);
    EXPECT_EQ(block->purpose, static_cast<int>(ButtonId::find_start));
}

// One of the game's hooks that the window's thread calls, throwing, and
// how a run reaches it.
struct ThrowingHook {
    const char* name;
    // Sets the hook that throws, and what leads there.
    std::function<void(orvex::sdl::Game&, orvex::sdl::SetupOptions&, const std::string& copy)> set;
    const char* nav;   // ORVEX_SETUP_NAV, or null
    const char* said;  // what the run says the exception said
};

TEST(SetupRunHooks, AHookThatThrowsOnTheWindowsThreadEndsTheRunWithItsWordsAndSdlShut)
{
    // A copy the game's own search finds: the window opens small, looks at
    // it and, its version known, would install it at once.
    const auto finds_copy = [](orvex::sdl::Game& game, const std::string& copy) {
        game.find_installed_hook = [copy](const std::string&) { return copy; };
    };
    const ThrowingHook hooks[] = {
        {"find_installed_hook",
         [](orvex::sdl::Game& game, orvex::sdl::SetupOptions&, const std::string&) {
             game.find_installed_hook = [](const std::string&) -> std::string { throw std::runtime_error("it broke"); };
         },
         nullptr, "it broke"},
        {"describe_hook",
         [&](orvex::sdl::Game& game, orvex::sdl::SetupOptions&, const std::string& copy) {
             finds_copy(game, copy);
             game.describe_hook = [](const orvex::Found&) -> std::string { throw std::runtime_error("it broke"); };
         },
         nullptr, "it broke"},
        {"play_in_place_hook",
         [&](orvex::sdl::Game& game, orvex::sdl::SetupOptions&, const std::string& copy) {
             finds_copy(game, copy);
             game.play_in_place_hook = [](const orvex::Found&) -> std::string {
                 throw std::runtime_error("it broke");
             };
         },
         nullptr, "it broke"},
        {"ask_first_hook",
         [&](orvex::sdl::Game& game, orvex::sdl::SetupOptions&, const std::string& copy) {
             finds_copy(game, copy);
             game.ask_first_hook = [](const orvex::Found&) -> bool { throw std::runtime_error("it broke"); };
         },
         nullptr, "it broke"},
        // The needs screen of two needs found nowhere: from no focus the
        // first "prev" lands on QUIT, the next passes the disabled PLAY to
        // GET THEM FROM THE LAUNCHER. What it throws is no std::exception.
        {"start_launcher_hook",
         [](orvex::sdl::Game& game, orvex::sdl::SetupOptions& options, const std::string&) {
             game.find_installed_hook = [](const std::string&) { return std::string(); };
             game.needs = kv3test::sample_needs();
             options.check_needs = true;
             game.start_launcher_hook = []() -> bool { throw 7; };
         },
         "prev,prev,press", "an unknown error"},
    };
    for (const ThrowingHook& c : hooks) {
        SCOPED_TRACE(c.name);
        kv3test::TempFolder temp;
        ASSERT_FALSE(temp.path().empty());
        for (const char* made : {"home", "data", "program", "files"}) {
            fs::create_directories(temp.path() / made);
        }
        const fs::path copy = temp.path() / "Sample Quest";
        kv3test::write_file(copy / kv3test::kSampleKeyFile, kv3test::sample_file_text("1.2"));
        kv3test::write_file(copy / kv3test::kSampleProgram, kv3test::kSampleProgramText);
        // Not headless, so that the run opens the gamepads too; the dummy
        // driver shows nothing.
        const SdlEnvVar driver("SDL_VIDEO_DRIVER", "dummy");
        const SdlEnvVar tmpdir("TMPDIR", temp.path().string());
        const SdlEnvVar home("HOME", (temp.path() / "home").string());
        const SdlEnvVar data("XDG_DATA_HOME", (temp.path() / "data").string());
        const SdlEnvVar test_run("HEXFALL_KIT_TEST", "1");
        // A run that never reaches its hook ends by itself.
        const SdlEnvVar frames("ORVEX_SETUP_FRAMES", "30");
        const SdlEnvVar nav("ORVEX_SETUP_NAV", c.nav != nullptr ? std::optional<std::string>(c.nav) : std::nullopt);

        orvex::sdl::Game game = kv3test::sample_game();
        orvex::sdl::SetupOptions options;
        options.program_folder = (temp.path() / "program").string();
        options.files_folder = (temp.path() / "files").string();
        std::vector<std::string> lines;
        options.log_hook = [&lines](const std::string& line) { lines.push_back(line); };
        c.set(game, options, copy.string());
        const std::uint32_t before = SDL_WasInit(0);

        orvex::sdl::SetupResult result;
        EXPECT_NO_THROW(result = orvex::sdl::run_setup(game, orvex::sdl::Theme{}, options));
        const std::string words = std::string("The game's own step failed: ") + c.said;
        EXPECT_EQ(result.outcome, 2);
        EXPECT_EQ(result.error, words);
        EXPECT_EQ(result.folder, "");
        EXPECT_TRUE(result.need_folders.empty());
        EXPECT_FALSE(result.launcher_started);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), words) << ::testing::PrintToString(lines);
        // The run's own subsystems are shut as after any run.
        EXPECT_EQ(SDL_WasInit(0), before);
        EXPECT_FALSE(fs::exists(temp.path() / "files" / kv3test::kSampleKeyFile)) << "nothing was installed";
    }
}

TEST(SetupRunShot, AWindowOfAnotherShapeShowsTheLayoutWholeInItsMiddleFromTheFirstFrame)
{
    // The window's size, and where the 960 × 540 layout lands in it (whole
    // pixels: the scale is 1 each time).
    struct Shape {
        const char* name;
        int width;
        int height;
        int left;
        int top;
    };
    const Shape shapes[] = {{"wider", 1200, 540, 120, 0}, {"taller", 960, 700, 0, 80}};
    const orvex::sdl::Theme kit = orvex::sdl::kit_theme(orvex::sdl::Theme{}, nullptr);
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        kv3test::TempFolder temp;
        ASSERT_FALSE(temp.path().empty());
        fs::create_directories(temp.path() / "home");
        const fs::path shot = temp.path() / "shot.bmp";
        const SdlEnvVar driver("SDL_VIDEO_DRIVER", std::nullopt);
        const SdlEnvVar tmpdir("TMPDIR", temp.path().string());
        const SdlEnvVar home("HOME", (temp.path() / "home").string());
        const SdlEnvVar test_run("HEXFALL_KIT_TEST", "1");
        // The files screen's sample, in the full window, shot at once.
        const SdlEnvVar preview("ORVEX_SETUP_PREVIEW", "files");
        const SdlEnvVar shot_to("ORVEX_SETUP_SHOT", shot.string());
        const SdlEnvVar frames("ORVEX_SETUP_FRAMES", std::nullopt);

        orvex::sdl::SetupOptions options;
        options.headless = true;
        options.width = shape.width;
        options.height = shape.height;
        options.program_folder = temp.path().string();
        std::vector<std::string> lines;
        options.log_hook = [&lines](const std::string& line) { lines.push_back(line); };
        orvex::sdl::run_setup(kv3test::sample_game(), orvex::sdl::Theme{}, options);
        ASSERT_NE(std::find(lines.begin(), lines.end(), "shot " + shot.string()), lines.end())
            << ::testing::PrintToString(lines);

        SDL_Surface* loaded = SDL_LoadBMP(shot.string().c_str());
        ASSERT_NE(loaded, nullptr) << SDL_GetError();
        SDL_Surface* picture = SDL_ConvertSurface(loaded, SDL_PIXELFORMAT_RGBA32);
        SDL_DestroySurface(loaded);
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->w, shape.width);
        ASSERT_EQ(picture->h, shape.height);
        const auto colour = [picture](int x, int y) {
            const auto* p = static_cast<const std::uint8_t*>(picture->pixels) + y * picture->pitch + x * 4;
            return std::vector<int>{p[0], p[1], p[2]};
        };
        const std::vector<int> black{0, 0, 0};
        const std::vector<int> header{kit.header.r, kit.header.g, kit.header.b};
        const std::vector<int> background{kit.background.r, kit.background.g, kit.background.b};
        // The bars on both sides of the layout, and the layout's corners:
        // the header's top left, the background's bottom right.
        if (shape.left > 0) {
            EXPECT_EQ(colour(shape.left / 2, shape.height / 2), black) << "left bar";
            EXPECT_EQ(colour(shape.width - shape.left / 2, shape.height / 2), black) << "right bar";
        }
        if (shape.top > 0) {
            EXPECT_EQ(colour(shape.width / 2, shape.top / 2), black) << "top bar";
            EXPECT_EQ(colour(shape.width / 2, shape.height - shape.top / 2), black) << "bottom bar";
        }
        EXPECT_EQ(colour(shape.left + 1, shape.top + 1), header) << "the header's top left";
        EXPECT_EQ(colour(shape.left + 955, shape.top + 535), background) << "the background's bottom right";
        SDL_DestroySurface(picture);
    }
}

TEST(SetupRunInput, KeysAndPadButtonsMoveTheFocusByTheirTables)
{
    const std::pair<SDL_Keycode, int> keys[] = {
        {SDLK_RIGHT, 1}, {SDLK_DOWN, 1},      {SDLK_TAB, 1},    {SDLK_LEFT, -1}, {SDLK_UP, -1},
        {SDLK_RETURN, 2}, {SDLK_KP_ENTER, 2}, {SDLK_SPACE, 2},  {SDLK_ESCAPE, 3}, {SDLK_A, 0},
        {SDLK_BACKSPACE, 0},
    };
    for (const auto& [key, move] : keys) {
        EXPECT_EQ(orvex::sdl::key_move(key), move) << SDL_GetKeyName(key);
    }
    const std::pair<SDL_GamepadButton, int> buttons[] = {
        {SDL_GAMEPAD_BUTTON_SOUTH, 2},      {SDL_GAMEPAD_BUTTON_START, 2},      {SDL_GAMEPAD_BUTTON_EAST, 3},
        {SDL_GAMEPAD_BUTTON_BACK, 3},       {SDL_GAMEPAD_BUTTON_DPAD_UP, -1},   {SDL_GAMEPAD_BUTTON_DPAD_LEFT, -1},
        {SDL_GAMEPAD_BUTTON_DPAD_DOWN, 1},  {SDL_GAMEPAD_BUTTON_DPAD_RIGHT, 1}, {SDL_GAMEPAD_BUTTON_WEST, 0},
        {SDL_GAMEPAD_BUTTON_NORTH, 0},      {SDL_GAMEPAD_BUTTON_GUIDE, 0},
    };
    for (const auto& [button, move] : buttons) {
        EXPECT_EQ(orvex::sdl::gamepad_move(static_cast<std::uint8_t>(button)), move) << button;
    }
}

class SetupRunLoop : public setup_screen_test::ScreenTest {};

TEST_F(SetupRunLoop, ThePointerHitsALeftOrTopEdgeButNotARightOrBottomOneAndTheLastButtonWins)
{
    Screen& s = make_screen();
    s.buttons.clear();
    s.add_button(ButtonId::pick_file, 100, 100, 50, 20, "A", orvex::sdl::ButtonStyle::plain);
    s.add_button(ButtonId::pick_folder, 140, 110, 50, 20, "B", orvex::sdl::ButtonStyle::plain);
    struct Point {
        float x;
        float y;
        std::int32_t hit;
    };
    const Point points[] = {{100.0f, 100.0f, 0}, {149.9f, 119.9f, 1}, {145.0f, 105.0f, 0}, {145.0f, 115.0f, 1},
                            {150.0f, 105.0f, -1}, {120.0f, 120.0f, -1}, {99.9f, 110.0f, -1}, {189.9f, 129.9f, 1},
                            {190.0f, 120.0f, -1}};
    for (const Point& p : points) {
        EXPECT_EQ(orvex::sdl::button_at(s, p.x, p.y), p.hit) << p.x << ", " << p.y;
    }
}

TEST_F(SetupRunLoop, ACatalogAskDoneWithoutAThreadIsTakenWithoutAJoin)
{
    options.download_folder = (folder() / "downloads").string();
    Screen& s = make_screen();
    // As ask_catalog leaves it when the work folder could not be made.
    s.catalog_asking = true;
    s.catalog_reason = "the folder could not be made";
    s.catalog_done.store(true);
    s.download_when_answered = true;
    s.state = Screen::State::asking;
    s.small_window = true;
    ASSERT_FALSE(s.catalog_thread.joinable());
    orvex::sdl::take_catalog_answer(s);
    EXPECT_FALSE(s.catalog_asking);
    EXPECT_EQ(s.state, Screen::State::files);
    EXPECT_FALSE(s.small_window);
    EXPECT_EQ(s.status, "No copy of Sample Quest was found on this computer, and none can be downloaded now.");
    EXPECT_EQ(lines_starting("original: none offered: "),
              std::vector<std::string>{"original: none offered: the folder could not be made"});
}

TEST_F(SetupRunLoop, ThemeFilesThatCannotBeReadAreSaidAndTheKitsOwnTakeTheirPlace)
{
    const std::string missing = (folder() / "missing").string();
    theme.title_font = missing + ".ttf";
    theme.click_sound = missing + "-click.wav";
    Screen& s = make_screen();
    SDL_Surface* surface = SDL_CreateSurface(64, 64, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    s.renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(s.renderer, nullptr);

    EXPECT_EQ(orvex::sdl::load_kit_picture(s, ""), nullptr);
    EXPECT_TRUE(lines.empty());
    int width = -1;
    EXPECT_EQ(orvex::sdl::load_kit_picture(s, missing + ".png", &width), nullptr);
    EXPECT_EQ(width, -1);
    orvex::sdl::load_kit_font(s, s.bold, 0, "the bold label");
    orvex::sdl::load_kit_font(s, s.medium, 1, "the medium label");
    orvex::sdl::load_kit_sound(s, 0, s.click_sound);
    orvex::sdl::load_kit_sound(s, 1, s.hover_sound);
    const std::vector<std::string> expected = {
        "theme: " + missing + ".png could not be read",
        "theme: " + missing + ".ttf could not be read",
        "font the bold label",
        // The medium face falls back to the bold face's file.
        "theme: " + missing + ".ttf could not be read",
        "font the medium label",
        "theme: " + missing + "-click.wav could not be read",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(s.bold.loaded);
    EXPECT_TRUE(s.medium.loaded);
    EXPECT_NE(s.click_sound.samples, nullptr);
    EXPECT_GT(s.click_sound.length, 0u);
    EXPECT_FLOAT_EQ(s.click_sound.gain, 1.0f);
    EXPECT_NE(s.hover_sound.samples, nullptr);
    EXPECT_FLOAT_EQ(s.hover_sound.gain, 0.7f);

    SDL_DestroyRenderer(s.renderer);
    s.renderer = nullptr;
    SDL_DestroySurface(surface);
}

} // namespace
