/*
 * Gives the game its menu: each public call goes straight to the Impl, whose constructor fixes the
 * theme, the keys and the report address, and whose set_up then starts the kit settings, fonts,
 * sounds, the update check and the corner note. Log lines reach the game's hook, or standard
 * output when there is none. Lines from the settings, which may come from another thread, wait in
 * a shared queue that log_settings_lines drains on the game's thread. The destructor stops and
 * joins both workers before draining that queue a last time and releasing streams and the picture.
 */
#include "orvex/menu/game_menu.h"

#include "orvex/menu/menu_impl.h"
#include "orvex/sdl/theme/theme_assets.h"
#include "orvex/text/code_page.h"
#include "orvex/text/saturating.h"
#include "orvex/update/download/download_helpers.h"
#include "orvex/update/settings/kit_settings.h"
#include "orvex/update/notes/update_choices.h"

#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_timer.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string_view>

namespace orvex::sdl {

namespace {

using LogHook = std::function<void(const std::string&)>;

// A line to the game's log hook, or to standard output.
void log_through(const LogHook& game_hook, const std::string& line)
{
    if (game_hook) {
        game_hook(line);
        return;
    }
    // Flushed at once, so each line is out even if the process stops soon after.
    std::printf("orvex: %s\n", line.c_str());
    std::fflush(stdout);
}

// The settings keep their log hook for the process's life, and call it with
// their lock held, from whatever thread reads them again. The game's hook
// runs on the game's thread only: its lines wait in the menu's queue, which
// the hook holds rather than the menu, as the menu may be gone by then.
SettingsLogHook settings_log(const LogHook& game_hook, const std::shared_ptr<LineQueue>& queue)
{
    // Without a game hook, lines print straight away from whichever thread the settings run on.
    if (!game_hook) {
        return [](const std::string& line) { log_through({}, line); };
    }
    // The queue is captured by shared pointer, so it outlives the menu for as long as the settings
    // keep this hook.
    return [queue](const std::string& line) { queue->add(line); };
}

// The code page note, or the one for ORVEX_CODE_PAGE when it holds a number.
std::string code_page_words()
{
    const char* forced = std::getenv("ORVEX_CODE_PAGE");
    std::uint64_t page = 0;
    if (forced != nullptr && *forced != '\0' && orvex::read_digits_saturated(forced, page)) {
        constexpr std::uint64_t largest = std::numeric_limits<std::uint32_t>::max();
        // A number past the 32-bit range is cut to its maximum: "5000000000" gives 4294967295.
        // Text that isn't digits falls back to the plain note.
        return orvex::code_page_note_for(static_cast<std::uint32_t>(page < largest ? page : largest));
    }
    return orvex::code_page_note();
}

} // namespace

GameMenu::GameMenu(MenuHooks hooks, const Theme& theme) : impl_(std::make_unique<Impl>(std::move(hooks), theme))
{
    // Runs once impl_ is built, so an exception from set_up still destroys the Impl through impl_.
    impl_->set_up();
}

GameMenu::~GameMenu() = default;

void GameMenu::open()
{
    impl_->open(0);
}

void GameMenu::close()
{
    impl_->close();
}

void GameMenu::frame()
{
    impl_->frame();
}

bool GameMenu::handle(const SDL_Event& event)
{
    return impl_->handle(event);
}

bool GameMenu::is_open() const
{
    return impl_->shown;
}

GameMenu::Impl::Impl(MenuHooks game_hooks, const Theme& game_theme) : hooks(std::move(game_hooks))
{
    // kit_theme fills differing_parts, which set_up logs at its end.
    theme = kit_theme(game_theme, &differing_parts);
    keys_on = !kit_test_run();
    report_link = hooks.game_report_address;
}

GameMenu::Impl::~Impl()
{
    // Both stop flags are set before either join, so neither worker waits on the other's join.
    work_cancel.store(true);
    live_stop.store(true);
    if (work_thread.joinable()) {
        work_thread.join();
    }
    if (live_thread.joinable()) {
        live_thread.join();
    }
    // Lines still queued are logged while the game's hook is held; the queue is then closed, since
    // the settings keep a hook holding it.
    log_settings_lines();
    settings_lines->close();
    close_streams();
    // The picture goes last, after everything that might draw has stopped.
    release_picture();
}

void GameMenu::Impl::set_up()
{
    std::string program_folder = hooks.program_folder;
    if (program_folder.empty()) {
        const char* base = SDL_GetBasePath();
        program_folder = base != nullptr ? base : "";
    }
    // The settings must be started before kit_settings is read below.
    orvex::start_kit_settings(program_folder, hooks.data_folder, settings_log(hooks.log_hook, settings_lines));
    log_settings_lines();
    const orvex::KitSettings settings = orvex::kit_settings();
    // The settings' catalogs replace the game's unless the source allows a file.
    if (!settings.catalogs.empty() && !hooks.update_source.allow_file) {
        hooks.update_source.catalogs = settings.catalogs;
    }
    // Not started when a launcher started the game; otherwise started when there is no data folder
    // or the saved choices ask at start.
    if (!started_by_launcher()
        && (hooks.data_folder.empty() || orvex::read_update_choices(hooks.data_folder).ask_at_start)) {
        start_live();
    }

    // false asks for the title face and true for the body face; an empty result leaves that font
    // unloaded.
    const std::vector<std::uint8_t> bold = theme_font(theme, false);
    if (!bold.empty()) {
        title_font.load(bold.data(), bold.size());
    }
    const std::vector<std::uint8_t> medium = theme_font(theme, true);
    if (!medium.empty()) {
        body_font.load(medium.data(), medium.size());
    }
    load_sounds();

    const std::string note = code_page_words();
    if (!note.empty()) {
        log("menu: " + note);
    }
    read_test_keys();

    const UpdateSource& source = hooks.update_source;
    // The start-up check needs a repo, catalogs, keys and a data folder all at once; otherwise
    // ask_at_start and the last check stay at their defaults.
    if (!source.repo.empty() && !source.catalogs.empty() && !source.keys.empty() && !hooks.data_folder.empty()) {
        const orvex::UpdateChoices choices = orvex::read_update_choices(hooks.data_folder);
        ask_at_start = choices.ask_at_start;
        last_check = choices.last_check;
        last_version = choices.last_version;
        startup_check = std::make_unique<StartUpdateCheck>(source, hooks.data_folder);
    }
    read_launcher_news();

    if (!hooks.start_note.empty()) {
        log("menu: the start note: " + hooks.start_note);
    }
    // A test run shows no corner note.
    if (!kit_test_run()) {
        choose_corner_note();
    }
    if (!differing_parts.empty()) {
        log("menu: theme: the kit's look in every game; this game's " + differing_parts + " not used");
    }
    log(std::string("menu: ready (") + (keys_on ? GameMenu::hotkey_label() : "keys off: HEXFALL_KIT_TEST")
        + (corner_shown ? ", the hint shows" : "") + ")");
}

void GameMenu::Impl::log(const std::string& line) const
{
    log_through(hooks.log_hook, line);
}

void GameMenu::Impl::log_settings_lines()
{
    for (const std::string& line : settings_lines->take()) {
        log(line);
    }
}

std::uint64_t GameMenu::Impl::now_ms() const
{
    // The game's clock replaces SDL's ticks when given.
    return hooks.clock_hook ? hooks.clock_hook() : SDL_GetTicks();
}

std::string GameMenu::Impl::log_folder() const
{
    // No log file gives an empty folder, not the path's parent.
    if (hooks.log_file.empty()) {
        return {};
    }
    return std::filesystem::path(hooks.log_file).parent_path().string();
}

void GameMenu::Impl::accept_report_link(const std::string& address)
{
    // "https://" and at least one byte more: the bare scheme names no page.
    constexpr std::string_view scheme = "https://";
    if (address.size() > scheme.size() && address.compare(0, scheme.size(), scheme) == 0) {
        report_link = address;
        report_link_given = true;
        dirty = true;
    }
}

} // namespace orvex::sdl
