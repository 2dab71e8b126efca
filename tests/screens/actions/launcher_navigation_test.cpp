#include "tests/screens/screen_fixture.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

namespace {

using screentest::ScreenTest;

// The launcher's menu sounds on streams bound to no device, so what each
// step plays stays queued where the test can see it.
class LauncherNavigation : public ScreenTest {
protected:
    void SetUp() override
    {
        const SDL_AudioSpec format{SDL_AUDIO_S16, 1, 22050};
        for (int i = 0; i < 2; ++i) {
            launcher.audio.sounds.stream[i] = SDL_CreateAudioStream(&format, &format);
            ASSERT_NE(launcher.audio.sounds.stream[i], nullptr) << SDL_GetError();
            launcher.audio.sounds.length[i] = 400 + 200 * static_cast<std::uint32_t>(i);
            launcher.audio.sounds.data[i] = static_cast<std::uint8_t*>(SDL_calloc(1, launcher.audio.sounds.length[i]));
        }
    }

    // The bytes each sound has queued; clears both.
    std::pair<int, int> played()
    {
        std::pair<int, int> queued{SDL_GetAudioStreamQueued(launcher.audio.sounds.stream[0]),
                                   SDL_GetAudioStreamQueued(launcher.audio.sounds.stream[1])};
        SDL_ClearAudioStream(launcher.audio.sounds.stream[0]);
        SDL_ClearAudioStream(launcher.audio.sounds.stream[1]);
        return queued;
    }

    void set_buttons(std::initializer_list<std::pair<int, bool>> buttons)
    {
        launcher.view.buttons.clear();
        for (const auto& [id, enabled] : buttons) {
            sdlfe::Launcher::Button button;
            button.id = id;
            button.enabled = enabled;
            launcher.view.buttons.push_back(button);
        }
    }
};

// A focus move sounds the rollover once (a repeat cuts the last one short);
// a press sounds the select, except for the ids the dispatcher keeps silent.
TEST_F(LauncherNavigation, FocusMovesAndPressesPlayTheirSounds)
{
    set_buttons({{150, true}, {4, false}, {115, true}, {125, true}, {130, true}});
    const std::pair<int, int> rollover{400, 0};
    const std::pair<int, int> select{0, 600};
    const std::pair<int, int> silence{0, 0};

    launcher.navigate(1);
    EXPECT_EQ(launcher.view.focus, 0);
    EXPECT_EQ(played(), rollover);
    launcher.navigate(1);
    launcher.navigate(1);
    EXPECT_EQ(launcher.view.focus, 3);
    EXPECT_EQ(played(), rollover) << "the second move cut the first short";

    struct Case {
        int focus;
        std::pair<int, int> sound;
    };
    const Case presses[] = {{0, select}, {2, silence}, {3, silence}, {4, select}, {1, silence}};
    for (const Case& c : presses) {
        launcher.view.focus = c.focus;
        launcher.navigate(2);
        EXPECT_EQ(played(), c.sound) << "button " << c.focus;
    }

    launcher.view.focus = -1;
    launcher.navigate_words("back");
    EXPECT_EQ(played(), silence) << "a scripted back on the main screen presses nothing";
    EXPECT_FALSE(launcher.run_exit.quit);

    set_buttons({});
    launcher.navigate(1);
    launcher.navigate(-1);
    EXPECT_EQ(launcher.view.focus, -1);
    EXPECT_EQ(played(), silence);
}

// Back leaves another screen for the main one and closes the UPDATE ALL
// box; on the main screen itself a key quits, while a script's "back" does
// nothing.
TEST_F(LauncherNavigation, BackLeavesScreensAndOnlyAKeyQuitsTheMainOne)
{
    using Screen = sdlfe::Launcher::ScreenKind;
    struct Case {
        const char* what;
        Screen screen;
        int box;
        Screen then;
        int box_then;
        bool key_quits;
    };
    const Case cases[] = {
        {"the find screen", Screen::find, 0, Screen::main, 0, false},
        {"the box asking", Screen::main, 1, Screen::main, 0, false},
        {"the box done", Screen::main, 3, Screen::main, 0, false},
        {"the main screen", Screen::main, 0, Screen::main, 0, true},
    };
    for (const bool scripted : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (scripted ? ", scripted" : ", a key"));
            launcher.run_exit.quit = false;
            launcher.view.screen = c.screen;
            launcher.view.update_all.state = c.box;
            launcher.builder.build_screen();
            testing::internal::CaptureStdout();
            if (scripted) {
                launcher.navigate_words("back");
            } else {
                launcher.navigate(3);
            }
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(launcher.view.screen, c.then);
            EXPECT_EQ(launcher.view.update_all.state, c.box_then);
            EXPECT_EQ(launcher.run_exit.quit, c.key_quits && !scripted);
        }
    }
}

} // namespace
