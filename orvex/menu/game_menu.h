// The kit's in-game SETUP menu: a game built on the kit makes one, hands it
// every SDL event and calls it once a frame, and blends the picture it gets
// back over its own frame. Everything the menu knows of the game comes in
// its MenuHooks.
#ifndef ORVEX_MENU_GAME_MENU_H
#define ORVEX_MENU_GAME_MENU_H

#include "orvex/files/copies/leave_out.h"
#include "orvex/sdl/theme/theme.h"
#include "orvex/update/copy_kind.h"
#include "orvex/update/update_source.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_keycode.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace orvex::sdl {

// One of the game's own entries, listed below the tabs.
struct MenuItem {
    std::string label;             // shown in capitals
    std::function<void()> action;  // run once the menu has closed
    std::function<bool()> available;  // empty: always available
    std::string unavailable_note;     // shown under the label, and logged, while not available
};

// The menu's picture, handed to the game's frame hook: 32-bit pixels of
// SDL_PIXELFORMAT_ABGR8888 (bytes R, G, B, A in memory) with alpha, to be
// blended over the game's frame. Valid until the next call into the menu;
// the same serial means the same picture as before.
struct MenuFrame {
    const void* pixels = nullptr;  // the first pixel row
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t pitch = 0;     // bytes per row
    std::uint64_t serial = 0;   // pictures drawn so far
};

// What the game tells the menu. Nothing is required: an empty hook has the
// kit's default (log, open, copy, clock, sound, restart) or leaves its
// feature out; an empty text means not known.
struct MenuHooks {
    SDL_Window* window = nullptr;  // without one nothing is drawn
    std::function<void(const MenuFrame&)> frame_hook;  // the picture, each frame the menu or a corner note shows
    std::function<void(const SDL_Event&)> event_hook;  // events the menu does not take, and releases it makes
    std::function<void()> pause_hook;                  // the menu opened
    std::function<void()> resume_hook;                 // the menu closed
    std::function<bool()> keeps_running_hook;          // true: the game runs on behind the open menu
    std::string game_name;
    std::string version;
    std::string data_folder;  // the player's data folder
    std::string log_file;     // the game's log file; its folder is the log folder
    std::string files_folder;  // the game files in use
    std::string game_report_address;  // the game's page for problem reports
    orvex::CopyKind copy_kind = orvex::CopyKind::unknown;
    std::string program_folder;  // empty: SDL_GetBasePath, for the kit settings
    std::vector<orvex::LeaveOut> leave_out;
    std::vector<orvex::LeaveOut> check_leave_out;
    std::function<std::vector<std::string>()> own_check_hook;  // the game's own check: one text per problem
    std::function<bool()> reset_hook;                          // puts every setting back; true when done
    std::vector<std::string> settings_entries;                 // what holds the settings, in data_folder
    std::function<void()> change_files_hook;                   // closes the game for its setup
    std::string no_change_note;                                // GAME FILES without change_files_hook
    std::string start_note;                                    // shown once in the corner after the start
    UpdateSource update_source;
    std::function<void()> restart_hook;  // after an update; empty: SDL_EVENT_QUIT is pushed
    std::vector<MenuItem> items;         // ids 200 + index
    std::function<void(const std::string&)> log_hook;  // empty: "orvex: <line>" on standard output
    std::function<bool(const std::string&)> open_hook;  // opens an address; empty: SDL_OpenURL
    std::function<bool(const std::string&)> copy_hook;  // puts a text on the clipboard; empty: SDL's
    std::function<std::uint64_t()> clock_hook;          // milliseconds; empty: SDL_GetTicks
    std::function<void(bool hover)> sound_hook;         // plays the hover or click sound in the kit's place
};

// The in-game menu. Every call, and every hook, runs on the game's thread
// (the one that runs its event loop); the menu's own workers are stopped and
// joined when it is destroyed. The pause, resume, change-files and restart
// hooks, and a game's entry, may destroy the menu: it touches nothing of
// itself after such a call.
class GameMenu {
public:
    struct Impl;

    // Builds the menu from the game's hooks and theme (the kit's look with
    // the game's title and logo); nothing shows yet. An exception from a
    // step leaves the constructor after everything built so far is undone.
    GameMenu(MenuHooks hooks, const Theme& theme);
    ~GameMenu();
    GameMenu(const GameMenu&) = delete;
    GameMenu& operator=(const GameMenu&) = delete;

    // Opens the menu on its first tab.
    void open();
    void close();
    // Once a game frame, after the game has drawn and before it presents.
    void frame();
    // True when the menu took the event and the game must not act on it.
    bool handle(const SDL_Event& event);
    bool is_open() const;

    // The hot key, Shift + Alt + F1: its modifiers and its text.
    static constexpr SDL_Keymod hotkey_mods() { return SDL_KMOD_SHIFT | SDL_KMOD_ALT; }
    static const char* hotkey_label() { return "Shift + Alt + F1"; }

    // The menu's state, for the menu's own tests.
    Impl& inner() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace orvex::sdl

#endif
