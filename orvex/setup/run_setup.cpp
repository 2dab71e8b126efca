/*
 * Runs the kit's setup window from start to end on the caller's thread. run_setup starts the kit
 * settings and SDL video, builds a Screen from the kit theme and runs run_window through
 * run_game_step, so a game hook that throws there ends the run like any other failure. run_window
 * searches for an installed copy, starts the needs or the catalog ask, then chooses, opens and
 * fills the small or full window. It then picks the first screen and runs the loop. Afterwards the
 * job is ended first, the result is copied out of the Screen, and the Screen is destroyed before
 * video stops.
 */
#include "orvex/setup/run_setup.h"

#include "orvex/process/process.h"
#include "orvex/setup/jobs/game_step.h"
#include "orvex/setup/look/installed_copy_search.h"
#include "orvex/setup/window/kit_assets.h"
#include "orvex/setup/window/run_loop.h"
#include "orvex/setup/screen/screen.h"
#include "orvex/setup/window/window_sizes.h"
#include "orvex/update/notes/first_setup_note.h"
#include "orvex/update/settings/kit_settings.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_hints.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_render.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_video.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace orvex::sdl {

namespace {

// Before the Screen exists, a line goes where the Screen would send it.
void early_log(const SetupOptions& options, const std::string& line)
{
    // With a hook, the hook gets the bare line, with no prefix and no line feed; otherwise the
    // line goes out as Screen::log writes it, flushed at once.
    if (options.log_hook) {
        options.log_hook(line);
        return;
    }
    const std::string text = options.log_prefix + line + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

std::string program_folder_of(const SetupOptions& options)
{
    // An empty program_folder means the caller named none: SDL's base path is used, or an empty
    // text when SDL cannot tell it.
    if (!options.program_folder.empty()) {
        return options.program_folder;
    }
    const char* base = SDL_GetBasePath();
    return base != nullptr ? base : "";
}

// A headless run takes the dummy driver unless the caller chose one; the
// hint is given back at once, so that the game's own later start of video
// is as it would have been.
bool start_video(bool headless)
{
    // The dummy driver is forced only when all three hold; a driver hint set by the caller, or
    // video already started, is left as it is.
    if (headless && SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_GetHint(SDL_HINT_VIDEO_DRIVER) == nullptr) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEO_DRIVER, "dummy", SDL_HINT_DEFAULT);
        const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO);
        SDL_ResetHint(SDL_HINT_VIDEO_DRIVER);
        return started;
    }
    return SDL_InitSubSystem(SDL_INIT_VIDEO);
}

bool set(const char* name)
{
    // Only whether the variable exists counts, so one set to an empty text counts as set.
    return SDL_getenv(name) != nullptr;
}

std::string text_of(const char* name)
{
    const char* value = SDL_getenv(name);
    return value != nullptr ? value : "";
}

// ORVEX_SETUP_FRAMES as a decimal count; 0 when unset or unreadable.
std::uint64_t frame_limit()
{
    const std::string text = text_of("ORVEX_SETUP_FRAMES");
    std::uint64_t limit = 0;
    if (text.empty()) {
        return 0;
    }
    for (const char c : text) {
        // A non-digit gives 0, so "12a" gives 0 while "12" gives 1 then 12; the bound stops limit
        // * 10 + 9 from wrapping past UINT64_MAX, and a count too big for it also gives 0.
        if (c < '0' || c > '9' || limit > (UINT64_MAX - 9) / 10) {
            return 0;
        }
        limit = limit * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return limit;
}

std::vector<std::string> comma_pieces(const std::string& text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // Empty pieces are dropped: "a,,b," gives "a" and "b", and an empty text gives none; running
    // up to start == size still takes a piece after the last comma.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string::npos ? text.size() : comma;
        if (end > start) {
            pieces.push_back(text.substr(start, end - start));
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return pieces;
}

void read_automation(Screen& screen)
{
    screen.go = set("ORVEX_SETUP_GO");
    screen.pick_other = set("ORVEX_SETUP_PICK_OTHER");
    screen.download_automation = set("ORVEX_SETUP_DOWNLOAD");
    screen.allow_file = set("ORVEX_SETUP_ALLOW_FILE");
    screen.nav_install = text_of("ORVEX_SETUP_NAV_INSTALL");
    screen.preview_name = text_of("ORVEX_SETUP_PREVIEW");
    screen.needs_steps = comma_pieces(text_of("ORVEX_SETUP_NEEDS"));
}

// The window and its renderer, the window's size by the small-window flag.
bool open_window(Screen& screen)
{
    int width = 0;
    int height = 0;
    screen.window_size(&width, &height);
    // Resizable only when full, hidden when headless; a headless run asks for the software
    // renderer.
    SDL_WindowFlags flags = SDL_WINDOW_HIGH_PIXEL_DENSITY;
    if (!screen.small_window) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    if (screen.options.headless) {
        flags |= SDL_WINDOW_HIDDEN;
    }
    screen.window = SDL_CreateWindow(screen.game->name.c_str(), width, height, flags);
    if (screen.window != nullptr) {
        screen.renderer = SDL_CreateRenderer(screen.window, screen.options.headless ? "software" : nullptr);
    }
    // A null renderer covers both failures, since the renderer is only asked for once the window
    // exists; a window left without a renderer is freed by the Screen's destructor.
    if (screen.renderer == nullptr) {
        screen.outcome = 2;
        screen.error_text = std::string("no window: ") + SDL_GetError();
        return false;
    }
    // Drawing uses a fixed logical size, small or full, that SDL scales to the window with
    // letterbox bars, so a resized full window keeps its layout.
    SDL_SetRenderLogicalPresentation(screen.renderer, screen.small_window ? kSmallWidth : kFullWidth,
                                     screen.small_window ? kSmallHeight : kFullHeight,
                                     SDL_LOGICAL_PRESENTATION_LETTERBOX);
    screen.log("window %s", screen.small_window ? "small" : "full");
    if (!screen.options.headless) {
        SDL_SetRenderVSync(screen.renderer, 1);
    }
    return true;
}

void load_theme_files(Screen& screen)
{
    load_kit_font(screen, screen.bold, 0, "the kit's embedded bold face");
    load_kit_font(screen, screen.medium, 1, "the kit's embedded medium face");
    const Theme& theme = *screen.theme;
    screen.logo = load_kit_picture(screen, theme.logo);
    screen.backdrop = load_kit_picture(screen, theme.backdrop_art);
    screen.header = load_kit_picture(screen, theme.header_art);
    int width = 0;
    int height = 0;
    screen.button_art = load_kit_picture(screen, theme.button_art, &width, &height);
    screen.button_art_width = width;
    screen.button_art_height = height;
    load_kit_sound(screen, 0, screen.click_sound);
    load_kit_sound(screen, 1, screen.hover_sound);
}

// The first screen, by the first rule that holds.
void first_screen(Screen& screen, bool searched_at_start)
{
    const SetupOptions& options = screen.options;
    // Rules in order: a preview, the needs screen already laid out, a first place to look at, the
    // FIND automation, a small window with a found copy (looked at, then installed), a small
    // window without one (waiting for the catalog, then downloading), else the full files screen.
    if (!screen.preview_name.empty()) {
        screen.preview(screen.preview_name);
    } else if (screen.needs_phase) {
        // start_needs laid the needs screen out.
    } else if (!options.look_first.empty()) {
        screen.lay_out();
        screen.look_at(options.look_first, {});
    } else if (set("ORVEX_SETUP_FIND")) {
        screen.lay_out();
        screen.activate(ButtonId::find_start);
    } else if (screen.small_window && !screen.found_place.empty()) {
        // As USE THIS does.
        screen.install_after_looking = true;
        screen.looking_from_use_this = true;
        screen.look_at(screen.found_place, {});
    } else if (screen.small_window) {
        screen.download_when_answered = true;
        screen.state = Screen::State::asking;
        screen.lay_out();
    } else {
        if (searched_at_start) {
            screen.status = "No copy of " + screen.game->name + " was found on this computer.";
            // Marked good so the "not found" line is not shown as a problem.
            screen.status_good = true;
        }
        screen.lay_out();
    }
}

// Start-up from the kit theme on, the window, the first screen and the
// loop; the caller ends the run.
void run_window(Screen& screen, const std::string& program_folder, const std::string& theme_differences,
                bool& gamepad_started)
{
    const SetupOptions& options = screen.options;
    if (!theme_differences.empty()) {
        screen.log("theme: the kit's look in every game; this game's %s not used", theme_differences);
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    screen.log("video %s", driver != nullptr ? driver : "(none)");
    read_automation(screen);

    const bool preview = !screen.preview_name.empty();
    bool searched_at_start = false;
    // The search at start runs only when there is no FIND automation, no preview, no files in use,
    // no notice and no first place to look.
    if (!set("ORVEX_SETUP_FIND") && !preview && options.in_use.empty() && options.notice.empty() &&
        options.look_first.empty()) {
        screen.found_place = detail::find_installed_copy(*screen.game, program_folder);
        screen.searched = true;
        if (screen.found_place.empty()) {
            screen.log("start: no copy found on this computer");
        } else {
            screen.log("start: a copy found at %s", screen.found_place);
        }
        searched_at_start = true;
    }
    if (options.check_needs && !preview && !screen.game->needs.empty()) {
        // result_place starts as the files in use, so a needs check that ends the setup at once,
        // before any window opens, hands them back as the folder.
        screen.result_place = options.in_use;
        screen.start_needs();
        if (screen.finished) {
            return;
        }
    }
    // Asked before the window size is chosen, since catalog_asking decides it.
    if (!preview && !screen.needs_phase) {
        screen.ask_catalog();
    }
    if (!screen.needs_phase) {
        // A search at start that found a copy, or left the catalog still being asked, gets the
        // small window.
        screen.small_window = !preview && searched_at_start &&
                              (!screen.found_place.empty() || screen.catalog_asking);
    }
    if (!open_window(screen)) {
        return;
    }
    load_theme_files(screen);
    if (!options.headless) {
        // gamepad_started tells run_setup whether to quit the gamepad subsystem again.
        gamepad_started = SDL_InitSubSystem(SDL_INIT_GAMEPAD);
    }
    if (!options.in_use.empty() && !screen.needs_phase) {
        screen.status = "In use: " + options.in_use +
                        (options.may_play ? ". Choose other files below, or PLAY to go on." : ".");
        screen.status_good = true;
    }
    FrameRun frames;
    frames.limit = frame_limit();
    frames.shot = text_of("ORVEX_SETUP_SHOT");
    first_screen(screen, searched_at_start);
    if (!screen.finished) {
        screen.follow_nav(text_of("ORVEX_SETUP_NAV"));
    }
    run_loop(screen, frames);
}

} // namespace

SetupResult run_setup(const Game& game, const Theme& theme, const SetupOptions& options)
{
    SetupResult result;
    const std::string waited = orvex::wait_setup_after(15000);
    if (!waited.empty()) {
        // No Screen exists yet, so early_log sends the line.
        early_log(options, waited);
    }
    const std::string program_folder = program_folder_of(options);
    orvex::start_kit_settings(program_folder, options.user_folder, {});
    if (!start_video(options.headless)) {
        // Video failing ends the run at once with outcome 2 and SDL's error.
        result.outcome = 2;
        result.error = std::string("SDL could not start: ") + SDL_GetError();
        return result;
    }
    std::string differences;
    // differences receives what of the game's theme goes unused, logged by run_window.
    const Theme kit = kit_theme(theme, &differences);
    SetupOptions screen_options = options;
    // SEARCH AGAIN looks where the search at start looked.
    screen_options.program_folder = program_folder;
    auto screen = std::make_unique<Screen>(game, kit, std::move(screen_options));
    bool gamepad_started = false;
    // The window's thread calls the game's own hooks too (finding an
    // installed copy, describing it, asking first, playing it in place,
    // starting the launcher): one that throws ends the run as a failure,
    // through the same end as every other run.
    std::string thrown;
    // False with thrown filled when the call threw; the Screen's result fields are then not read.
    const bool ran = run_game_step(
        [&] { run_window(*screen, program_folder, differences, gamepad_started); }, &thrown);

    // The job first: it may still use the Game and write the Screen.
    screen->work.reset();
    if (gamepad_started) {
        SDL_QuitSubSystem(SDL_INIT_GAMEPAD);
    }
    if (ran) {
        result.outcome = screen->outcome;
        result.folder = screen->result_place;
        result.error = screen->error_text;
        result.need_folders = screen->needs_places;
        result.launcher_started = screen->launcher_started;
    } else {
        result.outcome = 2;
        // kGameStepFailed followed by what was thrown, also logged through the Screen.
        result.error = kGameStepFailed + thrown;
        screen->log("%s", result.error);
    }
    // Destroyed while video still runs, since its destructor frees the textures, renderer and
    // window and joins its threads.
    screen.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Only outcome 0 with a folder and no files in use before counts as a first setup, so a later
    // setup writes no note.
    if (result.outcome == 0 && !result.folder.empty() && options.in_use.empty()) {
        orvex::write_first_setup_note(options.user_folder);
    }
    return result;
}

} // namespace orvex::sdl
