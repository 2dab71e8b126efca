// The UPDATES page and the update prompt: what the menu's update state
// shows, laid out again on every redraw, with the buttons 40 to 49.
#include "orvex/menu/draw/menu_colours.h"
#include "orvex/menu/menu_impl.h"
#include "orvex/menu/updates/package_megabytes.h"
#include "orvex/menu/updates/release_note_lines.h"
#include "orvex/sdl/text/text_layout.h"
#include "orvex/text/ascii_upper.h"
#include "orvex/text/version_text.h"

#include <algorithm>
#include <ctime>

namespace orvex::sdl {

namespace {

using namespace menu_colours;

// Its length is also handed to fit_text when the backup line is fitted to the box.
constexpr const char* kBackupStart = "Your saves and settings are backed up first";

// Today by the local clock, as "%Y-%m-%d".
std::string local_date()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[16] = {};
    if (localtime_r(&now, &local) == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d", &local) == 0) {
        return {};
    }
    return text;
}

// True with a backup list or a backup hook. Both the page's backup line and the prompt's offer
// depend on it.
bool backs_up(const UpdateSource& source)
{
    return !source.backup.empty() || static_cast<bool>(source.backup_hook);
}

} // namespace

float GameMenu::Impl::text_block(Font& font, const std::string& text, int size, std::uint32_t colour_value, float x,
                                 float y, float width)
{
    return paragraph(font, text, size, colour_value, x, y, width);
}

// Draws a 60-pixel band between two rules. CHECK NOW is as wide as its label plus 36 pixels and
// sits at the right edge. The toggle takes the rest of the width, less a 16-pixel gap, and the
// label reads CHECKING... while a check job runs.
void GameMenu::Impl::check_at_start_row(float x, float y, float w)
{
    fill_rect({x, y, w, 1}, colour(line_colour));
    fill_rect({x, y + 59, w, 1}, colour(line_colour));
    const std::string label = work_kind == Work::check ? "CHECKING..." : "CHECK NOW";
    const float bw = static_cast<float>(title_font.width(label, 17) + 36);
    add_button(40, "Check for updates when " + game_word() + " starts", 1, false, x, y + 8, w - bw - 16, 44);
    add_button(41, label, 1, false, x + w - bw, y + 8, bw, 44);
}

// There are three layouts. With no update source, only a pointer to the release page is shown.
// With no newer release known, there is a status line and the check row. With one known, the page
// shows its notes, the check row and either the update controls or the release page button.
void GameMenu::Impl::updates_page(float x, float y, float w, float bottom)
{
    const std::string game = game_word();
    if (!has_update_source()) {
        paragraph17(body_font, "This copy has no update source. New versions of " + game + " are on its release page.",
                    colour(dim_text), x, y, w);
        return;
    }
    if (known_update.state != 2) {
        const std::string text = work_kind == Work::check ? "Checking for updates..."
                                 : !update_checked        ? "Not checked yet."
                                                          : known_update.message;
        // An answer left in state 0 after a check is drawn in the warning colour.
        const bool failed = known_update.state == 0 && update_checked;
        const float height = paragraph17(body_font, text, colour(failed ? warning_colour : dim_text), x, y, w);
        check_at_start_row(x, y + height + 16, w);
        return;
    }

    // Rows are laid from the bottom up. With bottom at 700, the buttons sit at 650, the middle row
    // at 592 and the check row at 520, and the notes must end above 512.
    const float button_row = bottom - 50;
    const float middle_row = button_row - 58;
    const float choice_row = middle_row - 72;
    const float limit = choice_row - 8;

    bool cut = false;
    if (!known_update.notes.empty()) {
        text_line(title_font, "WHAT'S NEW", 15, colour(accent_colour), x, y + 9);
        fill_rect({x, y + 22, w, 1}, colour(line_colour));
    }
    const float line_height = static_cast<float>(body_font.line_height(17));
    float c = y + 32;
    for (const orvex::ReleaseNote& note : known_update.notes) {
        // A note is begun only if its 28-pixel version line and one body line fit above the limit.
        if (c + 28 + line_height > limit) {
            cut = true;
            break;
        }
        text_line(title_font, orvex::version_in_tag(note.tag), 18, colour(main_text), x, c + 12);
        float d = c + 28;
        for (const ReleaseNoteLine& line : release_note_lines(note.body)) {
            Font& font = line.heading ? title_font : body_font;
            // Each line is wrapped first to count its lines. A paragraph that would cross the
            // limit is not drawn at all and sets cut.
            const float lines = static_cast<float>(wrap_text(font, line.text, 17, static_cast<int>(w)).size());
            if (lines * line_height + d > limit) {
                cut = true;
                break;
            }
            d += paragraph17(font, line.text, colour(main_text), x, d, w) + 4;
        }
        if (cut) {
            break;
        }
        c = d + 8;
    }
    // The hint is shown only when there is a page to send the reader to.
    if (cut && !known_update.page.empty()) {
        text_line(body_font, "More on the release page.", 15, colour(dim_text), x, choice_row - 14);
    }
    check_at_start_row(x, choice_row, w);

    // The update controls appear only with a download and no refusal. Otherwise the release page
    // branch below is drawn.
    if (!known_update.downloads.empty() && update_refusal.empty()) {
        if (confirm_update) {
            paragraph17(body_font, "Close " + game + " and update? Anything not saved is lost.",
                        colour(warning_colour), x, middle_row + 10, w);
        } else if (backs_up(hooks.update_source)) {
            fill_rect({x, middle_row, w, 44}, colour(box_colour));
            outline_rect({x, middle_row, w, 44}, colour(line_colour));
            const std::string words =
                std::string(kBackupStart) + ", to Backups/" + local_date() + " in your data folder.";
            text_line(body_font, fit_text(body_font, words, 16, static_cast<int>(w - 28), std::string(kBackupStart).size()),
                      16, colour(result_colour), x + 14, middle_row + 22);
        }
        if (work_kind == Work::update) {
            // Progress runs from 0 to 1000. At 437 the bar fills 130.2 of its 298 inner pixels and
            // the label reads 43%. Only at 1000 does it switch to the in-place wording.
            const float f = static_cast<float>(std::clamp(work_progress.load(), 0, 1000)) / 1000.0f;
            fill_rect({x, button_row + 18, 300, 12}, colour(box_colour));
            outline_rect({x, button_row + 18, 300, 12}, colour(line_colour));
            fill_rect({x + 1, button_row + 19, 298 * f, 10}, colour(accent_colour));
            const std::string words = f < 1 ? "Downloading the update... " + std::to_string(static_cast<int>(f * 100)) + "%"
                                            : std::string("Putting the update in place...");
            text_line(body_font, words, 16, colour(dim_text), x + 316, button_row + 24);
        } else if (confirm_update) {
            const float right = primary_button(43, "CLOSE AND UPDATE", x, button_row);
            secondary_button(44, "KEEP PLAYING", right + 12, button_row + 2);
        } else {
            const float right = primary_button(42, "UPDATE NOW", x, button_row);
            text_line(body_font, "Asks before closing the game. It restarts when the update is in.", 16,
                      colour(dim_text), right + 14, button_row + 24);
        }
        return;
    }

    // A refusal's reason is shown in place of the check's message.
    const std::string text = !update_refusal.empty() ? update_refusal : known_update.message;
    if (!known_update.page.empty()) {
        const float right = primary_button(45, "OPEN THE RELEASE PAGE", x, button_row + 2);
        const float left = right + 14;
        const float width = x + w - left;
        // The first call runs with drawing off and only yields the height. The second call draws
        // the text centred against 48 pixels beside the button: a height of 30 gives an offset of
        // 9.
        const bool was_drawing = drawing;
        drawing = false;
        const float height = text_block(body_font, text, 15, colour(dim_text), left, 0, width);
        drawing = was_drawing;
        text_block(body_font, text, 15, colour(dim_text), left, button_row + 2 + std::max(0.0f, (48 - height) / 2),
                   width);
    } else {
        paragraph16(body_font, text, colour(dim_text), x, button_row, w);
    }
}

// The size comes from the first download's package and is left out when it is 0. For example,
// 1,500,000 bytes read as "2 MB".
std::string GameMenu::Impl::prompt_offer() const
{
    std::string offer = "You have " + this_version() + ".";
    const std::uint64_t size = known_update.downloads.empty() ? 0 : known_update.downloads.front().package.size;
    if (size > 0) {
        offer += " The update is " + std::to_string(package_megabytes(size)) + " MB.";
    }
    if (backs_up(hooks.update_source)) {
        offer += " Your saves and settings are backed up first.";
    }
    return offer + " See what's new under UPDATES in the setup menu.";
}

// The first pass runs with drawing off, only to learn the panel's height. The buttons it adds are
// cleared so that they are not counted twice. The second pass draws over the panel and adds them
// again, and they are drawn last so that they lie on top.
void GameMenu::Impl::prompt_box()
{
    const std::string offer = prompt_offer();
    const bool can_update = known_update.state == 2;
    const bool was_drawing = drawing;
    drawing = false;
    const float height = update_prompt(200, 368, 544, can_update, offer);
    buttons.clear();
    drawing = was_drawing;
    fill_rect({340, 200, 600, height}, colour(panel_colour));
    outline_rect({340, 200, 600, height}, colour(line_colour));
    update_prompt(200, 368, 544, can_update, offer);
    for (const MenuButton& b : buttons) {
        draw_button(b);
    }
}

// Returns the height from top down to the buttons' row, plus 48 for the buttons and a 24-pixel
// margin. There are three layouts: an unfinished update (UPDATE NOW, RELEASE PAGE and NOT NOW, or
// just OK), launcher news (LATER), and an available update (UPDATE NOW, NOT NOW and DON'T ASK
// AGAIN).
float GameMenu::Impl::update_prompt(float top, float left, float width, bool can_update, const std::string& body)
{
    const std::string game = game_word();
    float y = top + 24;
    text_line(title_font, orvex::ascii_upper(game), 15, colour(accent_colour), left, y + 9);
    y += 32;
    if (!unfinished_version.empty()) {
        y += text_block(title_font, "The update to " + game + " " + unfinished_version + " didn't finish.", 28,
                        colour(main_text), left, y, width)
             + 10;
        const std::string words = "This is still " + this_version() + ", and it works as before."
                                  + (can_update ? " Try again, or get it from its release page."
                                                : " Try again from UPDATES in the setup menu.");
        y += paragraph17(body_font, words, colour(main_text), left, y, width) + 18;
        // RELEASE PAGE is added only when the known update names a page.
        if (can_update) {
            float right = primary_button(46, "UPDATE NOW", left, y);
            if (!known_update.page.empty()) {
                right = secondary_button(49, "RELEASE PAGE", right + 12, y + 2);
            }
            secondary_button(47, "NOT NOW", right + 12, y + 2);
        } else {
            primary_button(47, "OK", left, y);
        }
    } else {
        y += text_block(title_font, game + " " + orvex::version_in_tag(known_update.tag) + " is available.", 28,
                        colour(main_text), left, y, width)
             + 10;
        if (news_from_launcher) {
            y += paragraph17(body_font, "You have " + this_version() + ". " + kUpdateFromLauncher, colour(main_text), left,
                             y, width)
                 + 18;
            primary_button(47, "LATER", left, y);
        } else {
            y += paragraph17(body_font, body, colour(main_text), left, y, width) + 18;
            float right = primary_button(46, "UPDATE NOW", left, y);
            right = secondary_button(47, "NOT NOW", right + 12, y + 2);
            secondary_button(48, "DON'T ASK AGAIN", right + 12, y + 2);
        }
    }
    return y + 48 + 24 - top;
}

} // namespace orvex::sdl
