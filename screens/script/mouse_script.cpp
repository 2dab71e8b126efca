// The scripted pointer: steps of KV3_LAUNCHER_MOUSE become SDL pointer
// events that the next pass handles like a player's.
#include "screens/launcher.h"
#include "screens/script/script_hooks.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cstdio>

namespace sdlfe {

namespace {

// A step every sixth frame leaves each one time to be drawn and seen.
constexpr std::uint64_t frames_per_step = 6;

// Queues a single left-button press or release at (x, y) for the window. The next event pass
// handles it like a player's click.
void push_button(SDL_WindowID window, float x, float y, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
    event.button.timestamp = SDL_GetTicksNS();
    event.button.windowID = window;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.down = down;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

} // namespace

// Takes the text up to the first ";" as the step and leaves the rest in script. With no ";" the
// whole script is the step and script becomes empty, so repeated calls drain it. "click 100,50;up
// 3,4" gives word "click", x 100, y 50 and leaves "up 3,4". A bare "click" is consumed but not
// usable.
MouseStep take_mouse_step(std::string& script)
{
    MouseStep step;
    const std::size_t end = script.find(';');
    step.text = script.substr(0, end);
    script = end == std::string::npos ? std::string() : script.substr(end + 1);
    char word[16] = {};
    const int fields = std::sscanf(step.text.c_str(), "%15s %f,%f", word, &step.x, &step.y);
    step.word = word;
    step.usable = fields >= 2;
    return step;
}

// Reads the script from the options once a run, then plays at most one step per call.
void play_mouse_script(Launcher& launcher)
{
    if (!launcher.script.mouse_script_read) {
        launcher.script.mouse_script_read = true;
        launcher.script.mouse_script = launcher.options.script.mouse.value_or("");
    }
    // Steps only play on frames whose count leaves 5 when divided by 6 (5, 11, 17 and so on).
    if (launcher.script.mouse_script.empty() || launcher.frames.frames_drawn % frames_per_step != frames_per_step - 1) {
        return;
    }
    const MouseStep step = take_mouse_step(launcher.script.mouse_script);
    // An unusable step is dropped, and this six-frame turn sends no event.
    if (!step.usable) {
        return;
    }
    // Without a window, or when its size cannot be read, the design size is used and the scale is
    // 1.
    int width = 854;
    int height = 480;
    if (launcher.window == nullptr || !SDL_GetWindowSize(launcher.window, &width, &height)) {
        width = 854;
        height = 480;
    }
    // The smaller ratio keeps design points inside the window. A 1708 by 1200 window gives
    // min(2.5, 2) = 2, so (100, 50) becomes (200, 100).
    const float scale = std::min(static_cast<float>(height) / 480.0f, static_cast<float>(width) / 854.0f);
    std::string over = "nothing";
    // The log names the button hovered before this step; a hover index outside the list logs
    // "nothing".
    if (launcher.view.hover >= 0 && static_cast<std::size_t>(launcher.view.hover) < launcher.view.buttons.size()) {
        const Launcher::Button& button = launcher.view.buttons[static_cast<std::size_t>(launcher.view.hover)];
        over = button.name.empty() ? button.label : button.name;
    }
    std::printf("kv3: launcher: mouse: %s, over %s\n", step.text.c_str(), over.c_str());
    std::fflush(stdout);
    // With no window the events carry window id 0.
    const SDL_WindowID id = launcher.window != nullptr ? SDL_GetWindowID(launcher.window) : 0;
    const float x = step.x * scale;
    const float y = step.y * scale;
    // For "wheel", the first number is the scroll amount, sent unscaled as wheel.y. It is also the
    // base of the scaled mouse_x.
    if (step.word == "wheel") {
        SDL_Event event{};
        event.type = SDL_EVENT_MOUSE_WHEEL;
        event.wheel.timestamp = SDL_GetTicksNS();
        event.wheel.windowID = id;
        event.wheel.y = step.x;
        event.wheel.mouse_x = x;
        event.wheel.mouse_y = y;
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        SDL_PushEvent(&event);
        return;
    }
    // The motion is queued before any button event, so the press lands where the pointer has just
    // moved.
    SDL_Event motion{};
    motion.type = SDL_EVENT_MOUSE_MOTION;
    motion.motion.timestamp = SDL_GetTicksNS();
    motion.motion.windowID = id;
    motion.motion.x = x;
    motion.motion.y = y;
    SDL_PushEvent(&motion);
    // "click" queues a press then a release; any word other than down, up, click or wheel only
    // moves the pointer.
    if (step.word == "down" || step.word == "click") {
        push_button(id, x, y, true);
    }
    if (step.word == "up" || step.word == "click") {
        push_button(id, x, y, false);
    }
}

} // namespace sdlfe
