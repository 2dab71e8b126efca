// Scripted key presses for test harnesses (ORVEX_TEST_KEYS): "<ms>:<key>"
// entries pushed into SDL's queue as a real press and release once that
// long has passed since the first frame, so that they take the same road
// as the player's keys. At most one goes a frame, so that every press is
// handled and drawn before the next even when a slow machine lets several
// fall due in one frame. Only when asked for twice over, and never in a test
// run of the kit, which keeps the hot key off.
#include "orvex/menu/menu_impl.h"
#include "orvex/update/download/download_helpers.h"

#include <SDL3/SDL_keyboard.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace orvex::sdl {

namespace {

// One entry, or false when it is not "<ms>:<key>" with a key SDL knows.
bool read_test_key(const std::string& entry, TestKey& key)
{
    const std::size_t colon = entry.find(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    const std::string number = entry.substr(0, colon);
    if (number.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const unsigned long long ms = std::strtoull(number.c_str(), &end, 10);
    if (errno != 0 || end != number.c_str() + number.size()) {
        return false;
    }
    key.at_ms = ms;
    key.name = entry.substr(colon + 1);
    if (key.name == "menu") {
        key.key = SDLK_F1;
        key.mod = SDL_KMOD_LSHIFT | SDL_KMOD_LALT;
    } else {
        key.key = key.name.empty() ? SDLK_UNKNOWN : SDL_GetKeyFromName(key.name.c_str());
        key.mod = 0;
    }
    return key.key != SDLK_UNKNOWN;
}

} // namespace

void GameMenu::Impl::read_test_keys()
{
    const char* value = std::getenv("ORVEX_TEST_KEYS");
    if (value == nullptr || *value == '\0') {
        return;
    }
    const char* meant = std::getenv("ORVEX_TEST_KEYS_I_MEAN_IT");
    if (meant == nullptr || std::string_view(meant) != "1" || kit_test_run()) {
        log("menu: ORVEX_TEST_KEYS ignored (it needs ORVEX_TEST_KEYS_I_MEAN_IT=1 and HEXFALL_KIT_TEST unset)");
        return;
    }
    const std::string text = value;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string entry = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        TestKey key;
        if (read_test_key(entry, key)) {
            scripted_keys.push_back(key);
        } else {
            log("menu: ORVEX_TEST_KEYS: \"" + entry + "\" is not <ms>:<key>, skipped");
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    std::stable_sort(scripted_keys.begin(), scripted_keys.end(),
                     [](const TestKey& a, const TestKey& b) { return a.at_ms < b.at_ms; });
    log("menu: TEST KEYS ON: " + std::to_string(scripted_keys.size())
        + " keys from ORVEX_TEST_KEYS (a test run, never a player's)");
}

void GameMenu::Impl::test_keys(std::uint64_t now)
{
    if (test_keys_sent >= scripted_keys.size()) {
        return;
    }
    if (test_keys_start == 0) {
        test_keys_start = now == 0 ? 1 : now;
    }
    const std::uint64_t since = now >= test_keys_start ? now - test_keys_start : 0;
    if (scripted_keys[test_keys_sent].at_ms <= since) {
        const TestKey& key = scripted_keys[test_keys_sent];
        SDL_Event press{};
        press.type = SDL_EVENT_KEY_DOWN;
        press.key.key = key.key;
        press.key.scancode = SDL_GetScancodeFromKey(key.key, nullptr);
        press.key.mod = key.mod;
        press.key.down = true;
        SDL_Window* focused = SDL_GetKeyboardFocus();
        press.key.windowID = focused != nullptr ? SDL_GetWindowID(focused) : 0;
        SDL_PushEvent(&press);
        SDL_Event release = press;
        release.type = SDL_EVENT_KEY_UP;
        release.key.down = false;
        SDL_PushEvent(&release);
        log("menu: TEST KEY " + key.name + " at " + std::to_string(since) + " ms");
        ++test_keys_sent;
    }
}

} // namespace orvex::sdl
