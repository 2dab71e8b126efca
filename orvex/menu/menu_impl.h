// The in-game menu's state and the members its parts share: opening and
// closing, the frame, the picture and its drawing, input, the pages, the
// files check, updates, the corner note and the live settings refresh.
// For the menu's own files and tests.
#ifndef ORVEX_MENU_MENU_IMPL_H
#define ORVEX_MENU_MENU_IMPL_H

#include "orvex/menu/check/check_state.h"
#include "orvex/menu/game_menu.h"
#include "orvex/menu/line_queue.h"
#include "orvex/sdl/text/font.h"
#include "orvex/sdl/theme/theme.h"
#include "orvex/update/start_update_check.h"
#include "orvex/update/catalog/update_verdict.h"

#include <SDL3/SDL_audio.h>
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_rect.h>
#include <SDL3/SDL_render.h>
#include <SDL3/SDL_surface.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orvex::sdl {

// The tabs' labels, which are also the pages' titles, in tab order; tab i
// is the button 100 + i.
inline constexpr std::array<const char*, 6> tab_names = {
    "GAME FILES", "UPDATES", "REPORT A PROBLEM", "CHECK MY FILES", "RESET SETTINGS", "OPEN MY DATA FOLDER",
};

// How much of a path's start a path cut to its room keeps; its middle gives
// way, so that the file's own name at its end still shows.
inline constexpr std::size_t kPathHead = 3;

// What the menu tells a copy the launcher keeps up to date.
inline constexpr const char* kUpdateFromLauncher = "Update it from the launcher: it keeps this copy up to date.";

// One WAV sound, decoded by SDL; data is SDL's, freed with the sound.
struct MenuSound {
    SDL_AudioSpec spec{};
    std::uint8_t* data = nullptr;  // null when not loaded
    std::uint32_t length = 0;

    MenuSound() = default;
    ~MenuSound();
    MenuSound(const MenuSound&) = delete;
    MenuSound& operator=(const MenuSound&) = delete;
};

// One button of the last layout or drawing pass, in design units.
struct MenuButton {
    int id = 0;
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    std::string label;
    int group = 0;         // 0 the navigation column and RETURN TO GAME, 1 a page's buttons
    bool primary = false;  // filled with the accent colour
};

// One scripted key press of a test run.
struct TestKey {
    std::uint64_t at_ms = 0;  // after the first frame
    std::string name;         // as written
    SDL_Keycode key = SDLK_UNKNOWN;
    std::uint16_t mod = 0;
};

// A gamepad button: the joystick's id and the button.
using PadButton = std::pair<SDL_JoystickID, std::uint8_t>;

struct GameMenu::Impl {
    // The update job that runs on work_thread.
    enum class Work : int { none = 0, check = 1, update = 2 };

    Impl(MenuHooks game_hooks, const Theme& game_theme);
    // Stops and joins the workers, releases the sounds and the picture.
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // The game's record.
    MenuHooks hooks;

    // Ends with the menu. A game's hook may end the menu (a restart, a
    // change of files, pausing or resuming); whoever called it holds a
    // weak copy and, once that has expired, touches nothing of the menu.
    std::shared_ptr<const bool> life = std::make_shared<const bool>(true);

    // Look and sound.
    std::string differing_parts;  // parts of the game's theme the kit's look leaves out
    Theme theme;
    Font title_font;  // bold
    Font body_font;   // medium
    MenuSound click;
    MenuSound hover;
    std::array<SDL_AudioStream*, 2> streams{};  // click, then hover
    bool streams_opened = false;

    // The open menu.
    bool keys_on = true;
    bool shown = false;
    int tab = 0;
    int focus = 0;
    std::vector<MenuButton> buttons;
    bool dirty = true;
    bool drawing = false;  // a drawing pass; a layout pass only collects buttons
    int drawn_mode = 0;    // 0 nothing, 1 the menu, 2 the corner note
    std::uint64_t frame_serial = 0;
    bool confirm_change = false;
    bool confirm_reset = false;
    std::string status;
    bool status_is_error = false;
    std::string report_link;
    bool report_link_given = false;
    int pending_item = -1;
    std::vector<bool> item_available;
    bool game_running = false;

    // Inputs: what the game holds down, what went down in the menu, and
    // whose next release the game must not see.
    std::map<SDL_Scancode, SDL_Event> held_keys;
    std::map<std::uint8_t, SDL_Event> held_buttons;
    std::map<PadButton, SDL_Event> held_pad_buttons;
    std::set<SDL_Scancode> menu_keys;
    std::set<std::uint8_t> menu_buttons;
    std::set<PadButton> menu_pad_buttons;
    std::set<SDL_Scancode> swallow_keys;
    std::set<std::uint8_t> swallow_buttons;
    std::set<PadButton> swallow_pad_buttons;

    // The picture: a surface with a software renderer on it. The surface
    // is the canvas (canvas() makes sure it matches the window).
    SDL_Surface* canvas_surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* logo = nullptr;
    int pixel_w = 0;
    int pixel_h = 0;
    float window_w = 0;
    float window_h = 0;
    float scale = 1;  // window coordinates per design unit
    float offset_x = 0;
    float offset_y = 0;

    // The corner note.
    bool corner_shown = false;
    bool corner_clock_set = false;
    std::uint64_t corner_since = 0;
    std::uint8_t corner_alpha = 0;
    std::string start_note_text;
    bool start_note_shown = false;
    bool start_note_waiting = false;
    bool setup_hint_waiting = false;

    // The files check.
    std::unique_ptr<CheckState> files_check;
    int check_drawn = -1;
    std::uint64_t check_drawn_at = 0;

    // Updates.
    std::unique_ptr<StartUpdateCheck> startup_check;
    bool ask_at_start = true;
    std::int64_t last_check = 0;
    std::string last_version;
    orvex::UpdateCheck known_update;
    std::string counts_address;
    bool update_checked = false;
    bool confirm_update = false;
    bool prompt_open = false;
    bool notice_shown = false;
    bool hotkey_opens_prompt = false;
    bool news_from_launcher = false;
    std::string update_refusal;
    std::string unfinished_version;
    Work work_kind = Work::none;
    std::thread work_thread;
    std::atomic<bool> work_cancel{false};
    std::atomic<bool> work_done{false};
    std::atomic<int> work_progress{0};  // thousandths
    int work_progress_seen = -1;
    std::mutex work_mutex;  // over the job's results below
    orvex::UpdateCheck work_check;
    std::string work_counts_address;
    std::string work_why;
    bool work_updated = false;
    std::string work_backup;
    std::string work_message;
    std::string work_downloaded;

    // The kit settings' log lines, which come from whatever thread reads
    // the settings again (the live refresh's), held for the game's log hook.
    std::shared_ptr<LineQueue> settings_lines = std::make_shared<LineQueue>();

    // The live settings refresh.
    std::thread live_thread;
    std::atomic<bool> live_stop{false};
    std::atomic<bool> live_done{false};
    bool live_tried = false;

    // Scripted keys, sorted by time.
    std::vector<TestKey> scripted_keys;
    std::uint64_t test_keys_sent = 0;
    std::uint64_t test_keys_start = 0;  // 0: no frame yet

    // The mouse, while the open menu has it.
    bool mouse_taken = false;
    bool cursor_was_visible = true;
    bool mouse_was_relative = false;

    // Construction, after the fields have their first values: settings,
    // fonts, sounds, notes, the start-up update check, the first log lines.
    void set_up();

    // Opening, closing, the frame and the log. Opening and closing call
    // the game's pause and resume hooks, which may end the menu (`life`).
    void open(int tab_index);
    void close();
    void frame();
    // Calls a hook of the game that may end the menu, through a copy, so
    // that the hook's own std::function does not go with the menu while it
    // runs; false when the menu has ended.
    bool call_game(const std::function<void()>& hook);
    std::uint64_t now_ms() const;
    void log(const std::string& line) const;
    // The settings' lines waiting, through log, on the game's thread.
    void log_settings_lines();
    void play_sound(const MenuSound& which, float volume);
    void load_sounds();
    void close_streams();
    void accept_report_link(const std::string& address);
    std::string log_folder() const;

    // The picture and its drawing, in design units of a 1280 x 720 area.
    bool canvas();
    void release_picture();
    void lay_out();
    void draw();
    void draw_button(const MenuButton& b);
    void add_button(int id, const std::string& label, int group, bool primary, float x, float y, float w, float h);
    float secondary_button(int id, const std::string& label, float x, float y);
    float primary_button(int id, const std::string& label, float x, float y);
    void text_line(Font& font, const std::string& text, int size, std::uint32_t colour, float x, float y);
    float paragraph16(Font& font, const std::string& text, std::uint32_t colour, float x, float y, float width);
    float paragraph17(Font& font, const std::string& text, std::uint32_t colour, float x, float y, float width);
    void fill_rect(SDL_FRect rect, std::uint32_t colour);
    void outline_rect(SDL_FRect rect, std::uint32_t colour);
    // Shared by the drawing services: a text at design (x, y), y its middle.
    void draw_text(Font& font, const std::string& text, int size, std::uint32_t colour, float x, float y,
                   int alignment);
    float paragraph(Font& font, const std::string& text, int size, std::uint32_t colour, float x, float y,
                    float width);
    // The theme's colour by its index, as a colour word.
    std::uint32_t colour(int index) const;

    // Input and navigation.
    bool handle(const SDL_Event& event);
    void handle_input(const SDL_Event& event);
    void move_focus(int step, bool all);
    void set_focus(int id);
    void press(int id);
    void read_test_keys();
    void test_keys(std::uint64_t now);
    // The id of the last button of `buttons` holding the design point, 0 for none.
    int button_at(float x, float y) const;
    // The group of the focused button, 0 when the focus is on none.
    int focused_group() const;
    // Another tab: its page starts without questions or status.
    void change_tab(int tab_index);
    // Right: the page's first button. Left: back to the tab.
    void focus_page();
    void focus_tabs();
    // A tab pressed: its page, focused on the page's first button.
    void press_tab(int id);

    // The pages and their actions.
    void files_page(float x, float y, float w);
    void report_page(float x, float y, float w);
    void reset_page(float x, float y, float w);
    void data_page(float x, float y, float w);
    // A framed box around `content` (x, y, w -> its height); its height.
    float framed_box(const std::function<float(float, float, float)>& content, float x, float y, float w);
    // A framed box showing one folder, or "Not known.".
    float folder_box(const std::string& folder, float x, float y, float w);
    // The two steps of REPORT A PROBLEM, inside their boxes; their heights.
    float log_step(float x, float y, float w);
    float describe_step(float x, float y, float w);
    std::string report_address() const;
    void open_report_page();
    void open_place(const std::string& path, const std::string& what);
    void copy_path(const std::string& path);
    void reset_settings();

    // The files check: CHECK NOW and CHECK AGAIN start one, CANCEL stops
    // and drops a running one (waiting for the 1 MiB piece being read).
    void start_check();
    void cancel_check();
    void log_check();
    void check_page(float x, float y, float w);

    // Updates.
    void take_start_check();
    void read_launcher_news();
    void open_update_prompt();
    void press_update(int id);
    std::string game_word() const;
    std::string this_version() const;
    // The source names a repository, catalogs and keys.
    bool has_update_source() const;
    void hold_update(orvex::UpdateCheck check, std::string counts);
    void update_now(Work kind);
    void take_work();
    // The two jobs' bodies, on work_thread.
    void check_now_job();
    void update_job(orvex::UpdateCheck check, std::string counts);
    // The download's fraction into work_progress, in thousandths; a
    // fraction that is no number counts as 0. False once cancelled.
    bool note_progress(double fraction);
    // The check-at-start choice saved, as far as there is a data folder.
    void save_ask_at_start();
    // Opens a release page; false, with the status line saying so, when it
    // is no https:// page or could not be opened.
    bool open_release_page(const std::string& page);
    // One "update.log" line, written only where there is a data folder.
    void update_log(const std::string& text, bool opens_attempt) const;
    void updates_page(float x, float y, float w, float bottom);
    void check_at_start_row(float x, float y, float w);
    void prompt_box();
    float update_prompt(float top, float left, float width, bool can_update, const std::string& body);
    // What the prompt says of an update it offers: this version, the size,
    // the backup.
    std::string prompt_offer() const;
    float text_block(Font& font, const std::string& text, int size, std::uint32_t colour, float x, float y,
                     float width);

    // The corner note.
    void choose_corner_note();
    // Starts a note: the start note, the update notice, or (neither) the
    // SETUP hint; its clock starts at the next corner step.
    void start_corner(bool start_note, bool notice);
    // Starts a waiting start note, or, after a start note, a waiting SETUP
    // hint; else the corner stays empty.
    void start_next_note(bool after_start_note);
    void corner_step(std::uint64_t now);
    int corner_fade(std::uint64_t now) const;
    void draw_corner();
    // Draws the note's box and texts on the renderer, which has a picture;
    // the box in window coordinates.
    SDL_FRect draw_corner_box();
    void update_notice();

    // The live settings refresh.
    void start_live();
};

} // namespace orvex::sdl

#endif
