// What the menu takes from the game's events and what it passes on: the hot
// key, held keys and buttons across opening and closing, and everything
// while the menu is closed. Each case is a sequence of events with the
// answer to each, what the game's event hook saw, and whether the menu is
// open after.
#include "tests/orvex/menu/menu_events.h"
#include "tests/orvex/menu/menu_fixture.h"

namespace {

using menutest::hot_key;
using menutest::key_down;
using menutest::key_up;
using menutest::mouse_button;
using menutest::pad_button;
using menutest::plain_event;

// One event fed to handle, with the answer the case expects; true means the menu kept the event
// from the game.
struct Step {
    SDL_Event event;
    bool taken;  // what handle answers
};

// A named run of steps against a menu that starts closed, with every event the game's hook must
// receive, in order, and whether the menu is open at the end.
struct InputCase {
    const char* name;
    std::vector<Step> steps;
    // This can hold releases the menu sends on its own when it opens over held keys or buttons, so
    // some words here have no matching step.
    std::vector<std::string> forwarded;  // the event hook's calls, in words
    // False also runs the check that the menu holds no press it has not yet seen released.
    bool open_after;
};

// Lets gtest print a case by its name instead of dumping the bytes of its struct.
void PrintTo(const InputCase& c, std::ostream* out)
{
    *out << c.name;
}

// MenuTest supplies the window, the hooks and the menu; the parameter supplies the sequence.
class MenuInputTest : public menutest::MenuTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(MenuInputTest, TakesOrForwardsEachEvent)
{
    const InputCase& c = GetParam();
    window(1280, 720);
    std::vector<std::string> seen;
    orvex::sdl::MenuHooks made = hooks();
    // Every event the menu passes on is turned into words, so the final comparison checks both
    // which events reached the game and their order.
    made.event_hook = [&seen](const SDL_Event& event) { seen.push_back(menutest::event_words(event)); };
    // make_menu returns a reference; the fixture keeps the menu and the test only uses it.
    orvex::sdl::GameMenu& menu = make_menu(std::move(made));
    // The fixture's test run keeps the hot key off; these cases are about it.
    state().keys_on = true;
    // Steps run strictly in order, because each answer depends on what came before: whether the
    // menu is open and which presses it still holds.
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        // The message names the step's index and its words, so a failure in a long run points at
        // one event.
        EXPECT_EQ(menu.handle(c.steps[i].event), c.steps[i].taken)
            << "step " << i << ": " << menutest::event_words(c.steps[i].event);
    }
    EXPECT_EQ(seen, c.forwarded);
    EXPECT_EQ(menu.is_open(), c.open_after);
    // Nothing is left for a release that already came.
    if (!c.open_after) {
        // These sets hold presses the menu took whose releases it still expects, which is how it
        // takes W's release after Escape has already closed it in one case below; once every
        // release has come, all three must be empty.
        EXPECT_TRUE(state().menu_keys.empty() && state().menu_buttons.empty() && state().menu_pad_buttons.empty());
    }
}

// Both bits at once: the cases below show F1 with only Shift or only Alt reaching the game, while
// hot_key opens the menu.
const SDL_Keymod shift_alt = SDL_KMOD_LSHIFT | SDL_KMOD_LALT;

// The last argument turns each case's name into its test's name, so names must stay unique and
// made only of letters, digits and underscores. Traced through HotKeyHeldWithRepeatsTogglesOnce:
// the first hot key opens the menu, its repeats are taken without toggling, the next fresh hot key
// closes it, so the menu ends closed and the game saw nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Sequences, MenuInputTest,
    ::testing::Values(
        // The player's fingers: Shift and Alt go down first, the game sees
        // them, then gets their releases when F1 opens the menu; their real
        // releases, and F1's, are the menu's. Ctrl held too changes nothing.
        InputCase{"HotKeyWithCtrl",
                  {{key_down(SDLK_LSHIFT, SDL_KMOD_LSHIFT), false},
                   {key_down(SDLK_LALT, shift_alt), false},
                   {key_down(SDLK_LCTRL, shift_alt | SDL_KMOD_LCTRL), false},
                   {hot_key(SDL_KMOD_LCTRL), true},
                   {key_up(SDLK_F1, shift_alt | SDL_KMOD_LCTRL), true},
                   {key_up(SDLK_LCTRL, shift_alt), true},
                   {key_up(SDLK_LALT, SDL_KMOD_LSHIFT), true},
                   {key_up(SDLK_LSHIFT), true}},
                  // Released in the order of their scancodes.
                  {"key down Left Shift", "key down Left Alt", "key down Left Ctrl", "key up Left Ctrl",
                   "key up Left Shift", "key up Left Alt"},
                  true},
        InputCase{"F1WithShiftAloneGoesToTheGame",
                  {{key_down(SDLK_F1, SDL_KMOD_LSHIFT), false}, {key_up(SDLK_F1, SDL_KMOD_LSHIFT), false}},
                  {"key down F1", "key up F1"},
                  false},
        InputCase{"F1WithAltAloneGoesToTheGame",
                  {{key_down(SDLK_F1, SDL_KMOD_RALT), false}, {key_up(SDLK_F1, SDL_KMOD_RALT), false}},
                  {"key down F1", "key up F1"},
                  false},
        InputCase{"F1WithAltAloneInTheOpenMenuIsTakenAndDoesNothing",
                  {{hot_key(), true},
                   {key_up(SDLK_F1), true},
                   {key_down(SDLK_F1, SDL_KMOD_LALT), true},
                   {key_up(SDLK_F1, SDL_KMOD_LALT), true}},
                  {},
                  true},
        InputCase{"HotKeyHeldWithRepeatsTogglesOnce",
                  {{hot_key(), true},
                   {hot_key(SDL_KMOD_NONE, true), true},
                   {hot_key(SDL_KMOD_NONE, true), true},
                   {key_up(SDLK_F1, shift_alt), true},
                   {hot_key(), true},
                   {hot_key(SDL_KMOD_NONE, true), true},
                   {key_up(SDLK_F1, shift_alt), true}},
                  {},
                  false},
        InputCase{"AKeyHeldWhileTheMenuOpens",
                  {{key_down(SDLK_W), false},
                   {key_down(SDLK_W, SDL_KMOD_NONE, true), false},
                   {hot_key(), true},
                   {key_down(SDLK_W, SDL_KMOD_NONE, true), true},
                   {key_up(SDLK_W), true},
                   {key_up(SDLK_F1), true},
                   {hot_key(), true},
                   {key_up(SDLK_F1), true},
                   {key_down(SDLK_W), false},
                   {key_up(SDLK_W), false}},
                  {"key down W", "key down W repeat", "key up W", "key down W", "key up W"},
                  false},
        InputCase{"AKeyPressedInsideAndReleasedAfterEscape",
                  {{hot_key(), true},
                   {key_up(SDLK_F1), true},
                   {key_down(SDLK_W), true},
                   {key_down(SDLK_ESCAPE), true},
                   {key_up(SDLK_ESCAPE), true},
                   {key_up(SDLK_W), true},
                   {key_down(SDLK_W), false}},
                  {"key down W"},
                  false},
        InputCase{"AMouseButtonHeldWhileTheMenuOpens",
                  {{mouse_button(SDL_BUTTON_RIGHT, true), false},
                   {hot_key(), true},
                   {mouse_button(SDL_BUTTON_RIGHT, false), true},
                   {key_up(SDLK_F1), true}},
                  {"mouse down 3", "mouse up 3"},
                  true},
        InputCase{"AMouseButtonPressedInsideAndReleasedAfterEscape",
                  {{hot_key(), true},
                   {mouse_button(SDL_BUTTON_RIGHT, true), true},
                   {key_down(SDLK_ESCAPE), true},
                   {mouse_button(SDL_BUTTON_RIGHT, false), true},
                   {mouse_button(SDL_BUTTON_RIGHT, true), false},
                   {mouse_button(SDL_BUTTON_RIGHT, false), false}},
                  {"mouse down 3", "mouse up 3"},
                  false},
        InputCase{"AGamepadButtonHeldWhileTheMenuOpens",
                  {{pad_button(SDL_GAMEPAD_BUTTON_WEST, true), false},
                   {hot_key(), true},
                   {pad_button(SDL_GAMEPAD_BUTTON_WEST, false), true},
                   // Another pad's button of the same number is its own.
                   {pad_button(SDL_GAMEPAD_BUTTON_WEST, false, 8), true}},
                  {"pad down 2", "pad up 2"},
                  true},
        // East on a tab closes the menu; its release is the menu's.
        InputCase{"AGamepadButtonPressedInsideAndReleasedAfterClosing",
                  {{hot_key(), true},
                   {pad_button(SDL_GAMEPAD_BUTTON_EAST, true), true},
                   {pad_button(SDL_GAMEPAD_BUTTON_EAST, false), true},
                   {pad_button(SDL_GAMEPAD_BUTTON_EAST, true), false}},
                  {"pad down 1"},
                  false},
        InputCase{"ACloseRequestAndQuitGoOnWhileOpen",
                  {{hot_key(), true},
                   {plain_event(SDL_EVENT_WINDOW_CLOSE_REQUESTED), false},
                   {plain_event(SDL_EVENT_WINDOW_RESIZED), false},
                   {plain_event(SDL_EVENT_QUIT), false},
                   {plain_event(SDL_EVENT_TEXT_INPUT), true},
                   {plain_event(SDL_EVENT_MOUSE_WHEEL), true}},
                  {"close request", "resized", "quit"},
                  true},
        InputCase{"EverythingGoesOnWhileClosed",
                  {{key_down(SDLK_A), false},
                   {key_down(SDLK_A, SDL_KMOD_NONE, true), false},
                   {key_up(SDLK_A), false},
                   {key_down(SDLK_ESCAPE), false},
                   {key_up(SDLK_ESCAPE), false},
                   {menutest::mouse_motion(10, 10), false},
                   {mouse_button(SDL_BUTTON_LEFT, true), false},
                   {mouse_button(SDL_BUTTON_LEFT, false), false},
                   {plain_event(SDL_EVENT_MOUSE_WHEEL), false},
                   {pad_button(SDL_GAMEPAD_BUTTON_START, true), false},
                   {pad_button(SDL_GAMEPAD_BUTTON_START, false), false},
                   {plain_event(SDL_EVENT_TEXT_INPUT), false},
                   {plain_event(SDL_EVENT_QUIT), false}},
                  {"key down A", "key down A repeat", "key up A", "key down Escape", "key up Escape", "mouse motion",
                   "mouse down 1", "mouse up 1", "mouse wheel", "pad down 6", "pad up 6", "text", "quit"},
                  false}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return info.param.name; });


} // namespace
