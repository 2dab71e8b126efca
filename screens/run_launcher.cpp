/*
 * Sets up the launcher and runs it. run_launcher reads the settings, loads the catalog store,
 * builds the Launcher and runs set_up. It then either draws a single screenshot into a file, or
 * opens a window and repeats one_pass until run_exit.quit is set. Each pass takes the answers of
 * background threads and jobs, hands SDL events to the handler for the current screen, watches
 * running games, and draws and presents a frame only when something changed. In a window run the
 * first-frame gate is closed before set-up and opened after the first frame, or when the run ends
 * without one.
 */
#include "screens/run_launcher.h"

#include "games/games_folder.h"
#include "games/kv3_cfg.h"
#include "games/programs/program_files.h"
#include "orvex/sdl/focus_moves.h"
#include "screens/checks/catalog_step.h"
#include "screens/launcher.h"
#include "screens/view/sample_screens.h"
#include "screens/jobs/waiting_work.h"
#include "screens/script/script_hooks.h"
#include "screens/window_handover.h"
#include "startup/graphics_preload.h"
#include "startup/program_paths.h"
#include "startup/settings.h"
#include "startup/version.h"
#include "startup/vulkan_probe.h"
#include "ui/run/frame_pacing.h"
#include "ui/fonts/launcher_fonts.h"
#include "ui/run/pass_wait.h"
#include "ui/backends/save_picture.h"
#include "ui/run/shot_size.h"
#include "ui/backends/ui_renderer.h"
#include "upgrades/catalog/catalog_cache.h"
#include "upgrades/self_update/launcher_records.h"
#include "upgrades/run_games.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace sdlfe {

namespace {

using own::setting;
using own::SettingId;

double ms_since(std::uint64_t start_ns)
{
    // SDL's tick counter is in nanoseconds, so dividing by 1e6 gives milliseconds: 2,500,000 ns
    // gives 2.5.
    return static_cast<double>(SDL_GetTicksNS() - start_ns) / 1e6;
}

bool scripted_run(const Launcher& launcher)
{
    const LauncherOptions& o = launcher.options;
    // When any of these is set, set_up blocks until the later status asks are done and takes them
    // before going on.
    return !o.shot_file.empty() || o.launcher_kv1 || o.launcher_qm || o.launcher_play ||
           launcher.frames.frame_limit > 0;
}

// A game index counts only when it is below both the fixed max_games and the count the update part
// reports.
bool in_table(std::size_t game) { return game < max_games && game < upgrades::update::game_count(); }

// The start-up batch of status asks is collected; the main game and its
// expansion are asked again on their own threads when they did not answer
// for a reason a second ask may mend.
void take_status_threads(Launcher& launcher)
{
    // A failure with exactly this reason text is never asked again; the check below compares the
    // string's content.
    const char* const not_ours = "not asked: its program file carries no version of ours";
    for (std::size_t game = 0; in_table(game); ++game) {
        const std::optional<BackgroundChecks::StatusAnswer> answer = launcher.checks.take_status_thread(game);
        // Games whose status thread has not given an answer are left as they are.
        if (!answer) {
            continue;
        }
        launcher.games[game].status = answer->status;
        launcher.checks.set_status_answered(game, answer->ok);
        launcher.games[game].asked_this_pass = true;
        const std::string& reason = answer->reason;
        launcher.games[game].status_reason =
            answer->ok ? std::string() : reason.empty() ? std::string("no status") : reason;
        launcher.status_asks.log_status(static_cast<int>(game));
        // Only games 0 and 1 are asked again here; set_up queues game 2 itself once its program is
        // known.
        if (game <= 1 && !launcher.checks.status_answered(game) && launcher.games[game].status_reason != not_ours) {
            launcher.status_asks.ask_later(static_cast<int>(game));
        }
    }
}

// The three programs' versions, shown on their cards, and their log line.
void take_program_versions(Launcher& launcher)
{
    // Empty versions read "unknown" only in the log line; the stored versions stay empty.
    const auto shown = [](const std::string& version) { return version.empty() ? std::string("unknown") : version; };
    std::string line = "kv3: launcher: programs: Korvath 3 ";
    launcher.installs.program_versions[0] =
        launcher.games[0].program.empty() ? std::string() : launcher.games.program_version(0);
    line += shown(launcher.installs.program_versions[0]);
    // Indexed by game, so entry 0 is unused; game 0's name already starts the line.
    const char* const names[] = {nullptr, ", Quillmoor ", ", Korvath 1 "};
    for (std::size_t game = 1; game <= 2; ++game) {
        // A game 1 or 2 without a program keeps its stored version and is left out of the log
        // line.
        if (!launcher.games[game].program.empty()) {
            launcher.installs.program_versions[game] = launcher.games.program_version(static_cast<int>(game));
            line += names[game] + shown(launcher.installs.program_versions[game]);
        }
    }
    std::printf("%s\n", line.c_str());
}

// The counts that this start has to send: a finished self-update, a new
// install, or an update by hand.
void queue_start_counts(Launcher& launcher)
{
    const LauncherOptions& options = launcher.options;
    const std::string version = launcher_version();
    std::string from;
    std::string to;
    bool first_home = false;
    // Returns whether an update note exists, and fills from, to and first_home from it.
    const bool noted = read_launcher_updated(options.write_dir, from, to, first_home);
    if (noted) {
        // The note is counted only when it names this very version; a note for any other version
        // is logged and dropped.
        if (to == version) {
            launcher.counts.add({"self", from, to, first_home ? "github" : "mirror", "launcher"});
        } else {
            std::printf("kv3: launcher: counts: an update note to %s, but this is %s: not sent\n", to.c_str(),
                        version.c_str());
        }
    }
    std::string previous;
    // Result 1 queues an install count, result 2 an update count from the previous version; any
    // other result queues nothing.
    switch (note_launcher_version(options.write_dir, options.ran_before, noted, version, previous)) {
    case 1:
        launcher.counts.add({"install", "", version, "none", "launcher"});
        break;
    case 2:
        launcher.counts.add({"update", previous, version, "none", "hand"});
        break;
    default:
        break;
    }
}

// The set-up that the window run and the screenshot run share, from the
// Launcher's construction on. Returns whether notes wait to be shown.
bool set_up(Launcher& launcher, const std::string& assets)
{
    const LauncherOptions& options = launcher.options;
    // Parallel status asks are switched on only while the games are found.
    launcher.checks.set_asks_in_parallel(true);
    launcher.finder.find_games();
    launcher.checks.set_asks_in_parallel(false);
    const std::uint64_t font_start = SDL_GetTicksNS();
    // Measured from the launcher's start, so art_ms covers everything before the fonts, including
    // the game search.
    const double art_ms = ms_since(launcher.frames.start_ns);
    const LauncherFonts fonts = choose_launcher_fonts(assets);
    // A failed UI init is only logged; the set-up carries on.
    if (!launcher.ui.init(assets, fonts.title, fonts.body)) {
        std::fprintf(stderr, "kv3: launcher: its screens cannot be set up (RmlUi)\n");
    }
    launcher.ui.set_art_folder(catalog_cache_folder(launcher.catalog_store));
    const double font_ms = ms_since(font_start);
    const std::uint64_t statuses_start = SDL_GetTicksNS();
    // The status threads are taken before the install search, and both count toward statuses_ms.
    take_status_threads(launcher);
    launcher.finder.find_kv3_install();
    const double statuses_ms = ms_since(statuses_start);
    launcher.finder.find_expansion_install();
    launcher.finder.check_expansion_contents();
    if (!launcher.games[2].program.empty()) {
        std::printf("kv3: launcher: Korvath 1 at %s\n", launcher.games[2].program.c_str());
        launcher.status_asks.ask_later(2);
    }
    if (scripted_run(launcher)) {
        // Scripted runs check every 5 ms until no later ask is pending, then take them with false;
        // each normal pass takes them with true.
        while (launcher.status_asks.later_asks_pending()) {
            SDL_Delay(5);
        }
        launcher.status_asks.take_later_asks(false);
    }
    take_program_versions(launcher);
    launcher.check_steps.check_download_folder();
    launcher.check_steps.start_games_check();
    launcher.check_steps.start_self_check();
    queue_start_counts(launcher);
    const char* catalog_start = std::getenv("KV3_CATALOG_START");
    // The catalog fetch starts now if this is not a check run and the setting allows it, or
    // whenever KV3_CATALOG_START is "late". Otherwise only the time of the next fetch is set.
    if ((!launcher.check_run && setting(SettingId::catalog_at_start) != 0) ||
        (catalog_start != nullptr && std::string(catalog_start) == "late")) {
        launcher.checks.start_catalog_fetch("the start", launcher.catalog_store, launcher.check_run);
    } else {
        launcher.checks.set_next_catalog_fetch(next_catalog_fetch_time());
    }
    // The flag is true only when no catalog fetch is running.
    launcher.counts.send_counts(!launcher.checks.catalog_fetch_running());
    std::printf("kv3: launcher: art %.0f ms, font %.0f ms, the statuses and the install search %.0f ms\n", art_ms,
                font_ms, statuses_ms);
    // Sounds stay off in a screenshot run, whatever the sound option says.
    launcher.audio.sounds_allowed = options.shot_file.empty() && options.sound;
    launcher.finder.check_kv3_contents();
    std::fflush(stdout);
    // Notes wait only when no install option was given and the main screen has note lines.
    return options.install.empty() && !launcher.view.main_note_lines.empty();
}

LauncherExit screenshot_run(Launcher& launcher)
{
    launcher.vulkan_result = vulkan_probe_result();
    set_up_sample_screen(launcher, launcher.options.screen);
    const std::uint64_t t0 = SDL_GetTicksNS();
    const ShotSize size = shot_size(text_or_null(launcher.options.script.shot_size));
    // The picture is drawn by a software renderer into an XRGB8888 surface of the script's shot
    // size. A failed surface or renderer is only logged, and the refresh and render steps still
    // run.
    SDL_Surface* surface = SDL_CreateSurface(size.width, size.height, SDL_PIXELFORMAT_XRGB8888);
    SDL_Renderer* renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (renderer == nullptr || !launcher.ui.attach_renderer(renderer)) {
        std::fprintf(stderr, "kv3: launcher: its screens cannot be drawn\n");
    }
    // The script's list scroll is applied between two rounds of refresh and render; the picture
    // comes from the second round.
    launcher.refresh();
    launcher.ui.render();
    if (const std::optional<std::string>& list_y = launcher.options.script.list_y) {
        launcher.ui.set_list_scroll(shot_list_y(list_y->c_str()));
    }
    launcher.refresh();
    launcher.ui.render();
    if (renderer != nullptr) {
        SDL_RenderPresent(renderer);
    }
    const int hovered = launcher.view.hover;
    // The hovered button is logged by its name, or by its label when it has none, with " edge"
    // added when it is enabled.
    if (hovered >= 0 && static_cast<std::size_t>(hovered) < launcher.view.buttons.size()) {
        const Launcher::Button& button = launcher.view.buttons[static_cast<std::size_t>(hovered)];
        const std::string& name = button.name.empty() ? button.label : button.name;
        std::printf("kv3: launcher: hover %s:%s\n", name.c_str(), button.enabled ? " edge" : "");
    }
    std::printf("kv3: launcher: first frame drawn %.0f ms after the start (its draw %.1f ms)\n",
                ms_since(launcher.frames.start_ns), ms_since(t0));
    std::fflush(stdout);
    // Unlike a failed draw, a picture that cannot be written is logged: the
    // caller asked for that file and would otherwise find nothing.
    if (renderer != nullptr) {
        save_bmp(surface, launcher.options.shot_file);
    }
    launcher.ui.shutdown();
    if (renderer != nullptr) {
        SDL_DestroyRenderer(renderer);
    }
    SDL_DestroySurface(surface);
    // The work that the sample screen left is deleted, and the testing work pointer is cleared
    // before an empty exit of kind 0 is returned.
    delete_work(launcher.jobs.work());
    launcher.jobs.testing_work() = nullptr;
    return LauncherExit{};
}

bool takes_presses(const Launcher& launcher, int index)
{
    // A press counts only on an index inside the button list whose button is enabled; -1, meaning
    // no button, fails the first test.
    return index >= 0 && static_cast<std::size_t>(index) < launcher.view.buttons.size() &&
           launcher.view.buttons[static_cast<std::size_t>(index)].enabled;
}

// Lines a key or pad button scrolls the open notes of a game page by; 0 when
// it navigates instead.
float notes_scroll_lines(const SDL_Event& event)
{
    if (event.type == SDL_EVENT_KEY_DOWN) {
        // Home and End move ±10000 lines to reach either end in one step; any key not listed
        // returns 0 and so navigates.
        switch (event.key.key) {
        case SDLK_HOME:
            return -10000;
        case SDLK_PAGEUP:
            return -8;
        case SDLK_END:
            return 10000;
        case SDLK_PAGEDOWN:
            return 8;
        case SDLK_DOWN:
            return 1;
        case SDLK_UP:
            return -1;
        default:
            return 0;
        }
    }
    // Any event that is not a key-down is read as a pad button here; key_or_pad is called only for
    // key-downs and pad button-downs.
    switch (event.gbutton.button) {
    case SDL_GAMEPAD_BUTTON_DPAD_UP:
        return -1;
    case SDL_GAMEPAD_BUTTON_DPAD_DOWN:
        return 1;
    default:
        return 0;
    }
}

void dropped_file(Launcher& launcher, const std::string& path)
{
    using Screen = Launcher::ScreenKind;
    using Confirm = Launcher::ConfirmKind;
    // purpose stays -1 on screens where a drop means nothing; such drops are only logged.
    int purpose = -1;
    if (launcher.view.screen == Screen::find || launcher.view.screen == Screen::copies ||
        (launcher.view.screen == Screen::confirm && launcher.view.confirm_kind == Confirm::found)) {
        purpose = Launcher::id_game_files_picked;
    } else if ((launcher.view.screen == Screen::confirm && launcher.view.confirm_kind == Confirm::no_music) ||
               (launcher.view.screen == Screen::notes && launcher.notes_layout().disc_y >= 0)) {
        purpose = Launcher::id_add_from_disc;
    } else if (launcher.view.screen == Screen::game_page && !launcher.view.page.uninstall) {
        purpose = Launcher::id_link_copy;
    }
    std::printf("kv3: launcher: dropped: %s%s\n", path.c_str(), purpose < 0 ? " (nothing asked for here)" : "");
    if (purpose >= 0) {
        launcher.actions.picked(purpose, path);
    }
}

// On the work screen only a click counts, on the button under the pointer
// in a layout made afresh.
void work_screen_event(Launcher& launcher, const SDL_Event& event)
{
    if (event.type == SDL_EVENT_MOUSE_BUTTON_UP && event.button.button == SDL_BUTTON_LEFT) {
        // The layout is made afresh and the pointer is moved to where the button was released
        // before asking which button lies under it.
        launcher.refresh();
        launcher.ui.mouse_move(event.button.x, event.button.y);
        const int index = launcher.ui.button_at_pointer();
        if (index >= 0 && static_cast<std::size_t>(index) < launcher.view.buttons.size()) {
            launcher.actions.activate(launcher.view.buttons[static_cast<std::size_t>(index)].id);
        }
    }
}

void pointer_moved(Launcher& launcher, const SDL_Event& event)
{
    // The layout is refreshed before the hit test only when it is stale.
    if (launcher.view.dirty) {
        launcher.refresh();
    }
    launcher.ui.mouse_move(event.motion.x, event.motion.y);
    const int index = launcher.ui.button_at_pointer();
    // A change of hover clears the keyboard focus; the menu sound plays only on moving onto an
    // enabled button.
    if (index != launcher.view.hover) {
        launcher.view.hover = index;
        launcher.view.focus = -1;
        if (takes_presses(launcher, index)) {
            play_menu_sound(launcher.audio.sounds, 0);
        }
    }
}

void left_button(Launcher& launcher, const SDL_Event& event, bool down)
{
    if (event.button.button != SDL_BUTTON_LEFT) {
        return;
    }
    if (launcher.view.dirty) {
        launcher.refresh();
    }
    if (down) {
        launcher.ui.mouse_move(event.button.x, event.button.y);
        launcher.ui.mouse_button(true);
        // A press that lands on no button sets hover_check, so the release that follows activates
        // nothing, even over a button.
        launcher.view.hover_check = launcher.ui.button_at_pointer() < 0;
        return;
    }
    launcher.ui.mouse_button(false);
    // The release activates the button hovered at that time; no new hit test is made at the
    // release point.
    if (!launcher.view.hover_check && takes_presses(launcher, launcher.view.hover)) {
        launcher.actions.activate(launcher.view.buttons[static_cast<std::size_t>(launcher.view.hover)].id);
    }
}

// A key or pad button scrolls a game page's open notes, or moves the focus.
void key_or_pad(Launcher& launcher, const SDL_Event& event)
{
    // On an open what's-new page outside uninstall mode, the scrolling keys scroll the notes;
    // every other key falls through to navigation.
    if (launcher.view.screen == Launcher::ScreenKind::game_page && launcher.view.page.whats_new &&
        !launcher.view.page.uninstall) {
        const float lines = notes_scroll_lines(event);
        if (lines != 0) {
            launcher.ui.scroll_notes(lines);
            return;
        }
    }
    launcher.navigate(event.type == SDL_EVENT_KEY_DOWN ? orvex::sdl::key_move(event.key.key)
                                                       : orvex::sdl::gamepad_move(event.gbutton.button));
}

// The screens' own input, once nothing holds it back.
void screen_event(Launcher& launcher, const SDL_Event& event)
{
    switch (event.type) {
    case SDL_EVENT_DROP_FILE:
        if (event.drop.data != nullptr) {
            dropped_file(launcher, event.drop.data);
        }
        break;
    case SDL_EVENT_MOUSE_MOTION:
        pointer_moved(launcher, event);
        break;
    case SDL_EVENT_WINDOW_MOUSE_LEAVE:
        launcher.ui.mouse_leave();
        break;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP:
        left_button(launcher, event, event.type == SDL_EVENT_MOUSE_BUTTON_DOWN);
        break;
    case SDL_EVENT_MOUSE_WHEEL:
        launcher.ui.mouse_wheel(event.wheel.y);
        // The list moved under the pointer: a release right after names
        // another button than the one pressed.
        launcher.view.hover_check = launcher.view.screen == Launcher::ScreenKind::main;
        break;
    case SDL_EVENT_GAMEPAD_ADDED:
        SDL_OpenGamepad(event.gdevice.which);
        break;
    case SDL_EVENT_KEY_DOWN:
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
        key_or_pad(launcher, event);
        break;
    default:
        break;
    }
}

void handle_event(Launcher& launcher, SDL_Event& event)
{
    using Screen = Launcher::ScreenKind;
    if (launcher.renderer != nullptr) {
        // Every event is turned into the renderer's coordinates before any handler reads its
        // positions.
        SDL_ConvertEventToRenderCoordinates(launcher.renderer, &event);
    }
    if (event.type == SDL_EVENT_QUIT) {
        // A quit event only marks the run to end; the event still goes through the steps below.
        launcher.run_exit.quit = true;
    }
    if (event.type >= SDL_EVENT_WINDOW_FIRST && event.type <= SDL_EVENT_WINDOW_LAST) {
        // Any window event marks the last frame as no longer on screen, so the next pass draws
        // again.
        launcher.frames.frame_on_screen = false;
    }
    launcher.gamepads.seen(event);
    // A lost focus is passed on to an open picker before the checks below can hold the event back.
    if (event.type == SDL_EVENT_WINDOW_FOCUS_LOST && launcher.view.picker_open) {
        launcher.picker_focus_lost();
    }
    // Input meant for a game that is still starting is not kept for later.
    if (launcher.running.any_starting()) {
        return;
    }
    // While a picker is open, only the work screen still takes input.
    if (launcher.view.picker_open && launcher.view.screen != Screen::work) {
        return;
    }
    if (launcher.view.screen == Screen::work) {
        work_screen_event(launcher, event);
        return;
    }
    screen_event(launcher, event);
}

void take_self_check_result(Launcher& launcher)
{
    const std::optional<upgrades::update::Verdict> verdict = launcher.checks.take_finished_self_check();
    // Nothing happens until the self check has finished; the main screen is rebuilt only when it
    // is shown, but the updates summary runs in every case.
    if (!verdict) {
        return;
    }
    launcher.checks.take_self_check(*verdict);
    if (launcher.view.screen == Launcher::ScreenKind::main) {
        launcher.builder.build_screen();
    }
    launcher.check_steps.updates_summary();
}

// A picker's answer, once its notice was shown. False when the pass ends here
// because the dialog has not answered yet.
bool take_picker_answer(Launcher& launcher)
{
    // A pass goes on when no picker is open, or when its notice has not been shown yet.
    if (!launcher.view.picker_open || launcher.view.picker_notice) {
        return true;
    }
    const std::optional<PickerTaken> taken = launcher.take_picker_answer();
    if (!taken) {
        // Waiting with a null event removes nothing from the queue, so anything that arrives is
        // handled in the next pass; the pass ends before the jobs and the drawing.
        SDL_WaitEventTimeout(nullptr, 50);
        return false;
    }
    if (!taken->cancelled) {
        launcher.actions.picked(taken->purpose, taken->path);
    }
    return true;
}

// From the first frame on, the start's held-back work goes on; also when
// the run ends without one.
void first_frame_passed(Launcher& launcher)
{
    launcher.checks.first_frame_gate().open();
}

void one_pass(Launcher& launcher, bool& first)
{
    // The flags are cleared at the start, so they mark only status answers taken during this pass.
    for (auto& game_record : launcher.games) {
        game_record.asked_this_pass = false;
    }
    launcher.status_asks.take_later_asks(true);
    launcher.finder.take_copies_ask();
    launcher.gamepads.poll(SDL_GetTicksNS());
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        handle_event(launcher, event);
    }
    if (!take_picker_answer(launcher)) {
        return;
    }
    // done is read atomically, because the work runs on another thread.
    if (launcher.jobs.work() != nullptr && launcher.jobs.work()->done.load()) {
        launcher.job_ends.finish_work();
    }
    launcher.check_steps.take_games_check();
    take_self_check_result(launcher);
    catalog_step(launcher);
    launcher.job_ends.job_tick();
    // Waiting work starts only when no work runs, which includes work that was finished earlier in
    // this same pass.
    if (launcher.jobs.work() == nullptr) {
        start_waiting_work(launcher);
    }
    run_pass_hooks(launcher);
    // Games are watched after the jobs and hooks and before the refresh, so what they report shows
    // in this pass's frame.
    launcher.play_flow.watch_games();

    const std::uint64_t t0 = SDL_GetTicksNS();
    launcher.refresh();
    // The window keeps showing the last frame: one that would draw the same
    // pixels again is neither drawn nor presented.
    const bool draw = !launcher.frames.frame_on_screen || !launcher.ui.unchanged();
    if (draw) {
        launcher.ui.render();
    }
    const std::uint64_t t1 = SDL_GetTicksNS();
    if (draw) {
        SDL_RenderPresent(launcher.renderer);
        launcher.frames.frame_on_screen = true;
    }
    const std::uint64_t t2 = SDL_GetTicksNS();
    // The gate opens after the first pass's present step, even when that pass drew nothing.
    if (first) {
        std::printf("kv3: launcher: first frame shown %.0f ms after the start\n", ms_since(launcher.frames.start_ns));
        std::fflush(stdout);
        first_frame_passed(launcher);
        first = false;
    }
    // The picker is opened only after a frame showing its notice has been presented.
    if (launcher.view.picker_notice) {
        std::printf("kv3: launcher: the picker's notice shown\n");
        launcher.open_picker();
    }
    play_mouse_script(launcher);
    // frames_drawn counts every pass, including the ones that skipped drawing; draw_sum and
    // present_sum add milliseconds.
    ++launcher.frames.frames_drawn;
    launcher.frames.draw_sum += static_cast<double>(t1 - t0) / 1e6;
    launcher.frames.present_sum += static_cast<double>(t2 - t1) / 1e6;
    run_end_test(launcher);
    rest_menu_sounds(launcher.audio.sounds, SDL_GetTicksNS());
    end_pass(PassWait{launcher.window, launcher.frames.paced_by_vsync, launcher.options.hidden, launcher.running.any()},
             t0);
}

void end_of_loop(Launcher& launcher)
{
    save_frame_shot(launcher);
    // The statistics are printed only when at least one pass ran.
    if (launcher.frames.frames_drawn > 0) {
        const double seconds = static_cast<double>(SDL_GetTicksNS() - launcher.frames.start_ns) / 1e9;
        const char* name = launcher.renderer != nullptr ? SDL_GetRendererName(launcher.renderer) : nullptr;
        std::fputs(frame_statistics_line(launcher.frames.frames_drawn, seconds, launcher.frames.draw_sum,
                                         launcher.frames.present_sum, name)
                       .c_str(),
                   stdout);
        std::fputs(pacing_line(launcher.frames.paced_by_vsync, setting(SettingId::frames_without_vsync)).c_str(),
                   stdout);
    }
    if (launcher.jobs.work() != nullptr) {
        // Running work is only flagged to cancel here; nothing waits for it to stop.
        launcher.jobs.work()->cancel.store(true);
    }
    launcher.running.end_of_run(launcher.window);
    std::fflush(stdout);
}

LauncherExit window_run(Launcher& launcher, bool notes_wait)
{
    const LauncherOptions& options = launcher.options;
    SDL_WindowFlags flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY;
    if (options.hidden) {
        flags |= SDL_WINDOW_HIDDEN;
    }
    if (options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN;
    }
    // No graphics driver is brought up while its libraries still load.
    finish_graphics_preload();
    ask_for_no_depth_buffer();
    launcher.window = SDL_CreateWindow("Hexfall", options.window_width, options.window_height, flags);
    launcher.renderer = launcher.window != nullptr ? SDL_CreateRenderer(launcher.window, nullptr) : nullptr;
    const bool attached = launcher.renderer != nullptr && launcher.ui.attach_renderer(launcher.renderer);
    // SDL's error text is kept right away, before later calls can replace it.
    const std::string no_window = attached ? std::string() : SDL_GetError();
    // The Vulkan check ran beside the set-up and the window's and the
    // document's making; the first screen needs its answer.
    launcher.vulkan_result = vulkan_probe_result();
    // The notes screen comes first only when the Korvath 3 install was found, is not offered, and
    // notes are waiting.
    if (launcher.installs.kv3_install.found && !launcher.installs.kv3_install.offer && notes_wait) {
        launcher.view.screen = Launcher::ScreenKind::notes;
        launcher.play_flow.remember_notes();
    }
    if (launcher.vulkan_result != 0) {
        launcher.play_flow.show_vulkan_problem();
    }
    launcher.builder.build_screen();
    // Without a window the gate is opened, and the exit hands over to the game when its install
    // was found; otherwise it is kind 0.
    if (!attached) {
        first_frame_passed(launcher);
        std::fprintf(stderr, "kv3: launcher: no window (%s): straight to the game\n", no_window.c_str());
        LauncherExit exit;
        if (launcher.installs.kv3_install.found) {
            exit.kind = 1;
            exit.text = launcher.installs.kv3_install.folder;
        }
        return exit;
    }
    SDL_AddEventWatch(&Launcher::on_window_event, &launcher);
    // Vsync is used unless the script turns it off or the setting is 0, and only when SDL accepts
    // it. paced_by_vsync stays true even when the unpaced option turns vsync off again.
    if (!launcher.options.script.no_vsync && setting(SettingId::vsync) != 0 &&
        SDL_SetRenderVSync(launcher.renderer, 1)) {
        launcher.frames.paced_by_vsync = true;
        if (launcher.options.script.unpaced) {
            // Frames are still paced to the display's rate by the sleep.
            SDL_SetRenderVSync(launcher.renderer, 0);
        }
    }
    GamepadPolling::take_over();
    SDL_InitSubSystem(SDL_INIT_GAMEPAD);
    run_start_hooks(launcher);

    bool first = true;
    while (!launcher.run_exit.quit) {
        one_pass(launcher, first);
    }
    // The start hooks may end the run before its first pass.
    first_frame_passed(launcher);
    end_of_loop(launcher);
    // Only a kind 1 exit passes the window on before the exit is returned.
    if (launcher.run_exit.exit.kind == 1) {
        hand_window_over(launcher);
    }
    return launcher.run_exit.exit;
}

} // namespace

LauncherExit run_launcher(const LauncherOptions& given)
{
    const std::string assets = assets_folder();
    // Settings are read first, before any of them is used below; every line they return is logged.
    for (const std::string& line : own::read_settings(assets, given.write_dir)) {
        std::printf("kv3: launcher: %s\n", line.c_str());
    }
    games::platform_check();
    LauncherOptions options = given;
    if (!options.window_given) {
        // The window size comes from the settings unless the options give one.
        options.window_width = static_cast<std::int32_t>(setting(SettingId::window_width));
        options.window_height = static_cast<std::int32_t>(setting(SettingId::window_height));
    }
    const std::string default_games = games::default_games_folder(options.hidden);
    // Hidden runs and screenshot runs are check runs; the store loads with this flag, and it
    // decides whether a catalog fetch starts at start-up.
    const bool check_run = options.hidden || !options.shot_file.empty();
    CatalogStore store;
    store.write_dir = options.write_dir;
    store.launcher_version = launcher_version_text;
    store.assets_folder = assets;
    // The lambda keeps its own copies of the write folder and the default games folder.
    store.kept_reason = [write_folder = options.write_dir, default_games](const std::string& key) {
        return game_place_here(write_folder, default_games, key);
    };
    store.load_at_start(check_run);
    auto launcher = std::make_unique<Launcher>(options);
    launcher->catalog_store = store;
    launcher->check_run = check_run;
    launcher->default_games = default_games;
    launcher->frames.start_ns = SDL_GetTicksNS();
    if (options.shot_file.empty()) {
        // The gate is closed only for a window run; a screenshot run leaves it as it is.
        launcher->checks.first_frame_gate().close();
    }
    const bool notes_wait = set_up(*launcher, assets);
    const LauncherExit exit =
        options.shot_file.empty() ? window_run(*launcher, notes_wait) : screenshot_run(*launcher);
    // The Launcher is destroyed before returning; the exit has already been copied out of it.
    launcher.reset();
    return exit;
}

} // namespace sdlfe
