// Which note the corner of the game's frame shows while the menu is closed,
// for how long, and how opaque it is: the start note, then the SETUP hint;
// the update notice takes the corner whenever it comes, and a start note it
// interrupts shows again in full after it.
#include "orvex/menu/menu_impl.h"
#include "orvex/text/version_text.h"
#include "orvex/update/download/download_helpers.h"
#include "orvex/update/settings/kit_settings.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace orvex::sdl {

namespace {

// Seconds as whole milliseconds, halves away from zero.
std::int64_t whole_ms(double seconds)
{
    return static_cast<std::int64_t>(std::llround(1000.0 * seconds));
}

// How long the note showing lasts, from the settings as they are now: a
// live refresh may change them while a note shows.
std::int64_t note_ms(const orvex::KitSettings& settings, bool notice)
{
    return whole_ms(notice ? settings.update_notice_seconds : settings.hint_seconds);
}

} // namespace

void GameMenu::Impl::start_corner(bool start_note, bool notice)
{
    corner_shown = true;
    corner_clock_set = false;
    corner_alpha = 0;
    dirty = true;
    start_note_shown = start_note;
    notice_shown = notice;
}

void GameMenu::Impl::start_next_note(bool after_start_note)
{
    if (start_note_waiting) {
        start_note_waiting = false;
        start_corner(true, false);
        log("menu: the corner: the start note");
    } else if (after_start_note && setup_hint_waiting) {
        setup_hint_waiting = false;
        start_corner(false, false);
        log("menu: the corner: the SETUP hint");
    }
}

void GameMenu::Impl::choose_corner_note()
{
    if (!hooks.data_folder.empty()) {
        std::error_code ignored;
        if (std::filesystem::remove(std::filesystem::path(hooks.data_folder) / "setup-hint.txt", ignored)) {
            log("menu: the old start count (setup-hint.txt) removed");
        }
    }
    if (!hooks.start_note.empty()) {
        start_note_text = hooks.start_note;
        start_note_waiting = true;
    }
    const bool hint_offered = orvex::kit_settings().hint_starts != 0;
    setup_hint_waiting = hint_offered;
    if (notice_shown) {
        return;
    }
    // Without a start note the SETUP hint comes first, as it would after one.
    start_next_note(true);
}

void GameMenu::Impl::update_notice()
{
    if (start_note_shown) {
        start_note_waiting = true;
    }
    hotkey_opens_prompt = true;
    // A test run shows no corner note; the hot key's promise stays for the
    // scripted keys that may follow.
    if (!kit_test_run()) {
        start_corner(false, true);
    }
    if (!unfinished_version.empty()) {
        log("menu: the update notice: " + unfinished_version + " did not finish (this is " + this_version() + ")");
    } else {
        log("menu: the update notice: " + game_word() + " " + orvex::version_in_tag(known_update.tag) + " ("
            + GameMenu::hotkey_label() + ")");
    }
}

void GameMenu::Impl::corner_step(std::uint64_t now)
{
    if (!corner_shown) {
        return;
    }
    if (!corner_clock_set) {
        corner_clock_set = true;
        corner_since = now;
    }
    const std::int64_t duration = note_ms(orvex::kit_settings(), notice_shown);
    if (static_cast<std::int64_t>(now - corner_since) >= duration) {
        const bool was_start_note = start_note_shown;
        notice_shown = false;
        start_note_shown = false;
        corner_shown = false;
        // After a notice without a waiting start note the hint does not
        // follow: the notice has taken its place for good.
        start_next_note(was_start_note);
    }
    if (corner_shown) {
        const int alpha = corner_fade(now);
        if (alpha != corner_alpha) {
            corner_alpha = static_cast<std::uint8_t>(alpha);
            dirty = true;
        }
    }
}

int GameMenu::Impl::corner_fade(std::uint64_t now) const
{
    const orvex::KitSettings settings = orvex::kit_settings();
    const std::int64_t duration = note_ms(settings, notice_shown);
    const std::int64_t age = static_cast<std::int64_t>(now - corner_since);
    if (age >= duration) {
        return 0;
    }
    const std::int64_t fade_in = std::max<std::int64_t>(whole_ms(settings.hint_fade_in_seconds), 1);
    const std::int64_t fade_out = std::max<std::int64_t>(whole_ms(settings.hint_fade_out_seconds), 1);
    double opacity = std::min(static_cast<double>(age) / static_cast<double>(fade_in), 1.0);
    const double left = static_cast<double>(duration - age) / static_cast<double>(fade_out);
    if (left < 1.0) {
        opacity = std::min(opacity, left);
    }
    // A clock that went back gives a note not yet begun.
    return static_cast<int>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255.0));
}

} // namespace orvex::sdl
