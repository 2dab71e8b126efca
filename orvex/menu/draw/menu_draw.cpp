// The open menu's frame: header, tabs, the game's entries, RETURN TO GAME,
// the page title, the page, the status line and the buttons.
#include "orvex/menu/draw/menu_colours.h"
#include "orvex/menu/menu_impl.h"
#include "orvex/menu/draw/note_cut.h"
#include "orvex/menu/updates/package_megabytes.h"
#include "orvex/sdl/pictures/picture_fit.h"
#include "orvex/sdl/text/text_layout.h"
#include "orvex/text/ascii_upper.h"
#include "orvex/text/version_text.h"

#include <string>

namespace orvex::sdl {

namespace {

using namespace menu_colours;

// The colour word with its alpha cut to three fifths, for an entry that is
// not available.
std::uint32_t faded(std::uint32_t colour)
{
    // Red, green and blue stay and only the top byte changes. Example: alpha 255 becomes 153.
    const std::uint32_t alpha = colour >> 24;
    return (colour & 0x00FFFFFFu) | ((3 * alpha / 5) << 24);
}

} // namespace

// Each call rebuilds the button list from nothing. With drawing off only that list is filled, as
// every paint helper returns early. An open prompt replaces the whole frame.
void GameMenu::Impl::draw()
{
    buttons.clear();
    if (prompt_open) {
        prompt_box();
        return;
    }
    // The panel at (180, 70), 920 x 580 design units, with a 72-tall header, a rule under it at
    // 142, and a divider at x 410 between the left column and the page.
    fill_rect({180, 70, 920, 580}, colour(panel_colour));
    fill_rect({180, 70, 920, 72}, colour(header_colour));
    outline_rect({180, 70, 920, 580}, colour(line_colour));
    fill_rect({181, 142, 918, 1}, colour(line_colour));
    fill_rect({410, 143, 1, 506}, colour(line_colour));

    float title_x = 204;
    if (logo != nullptr) {
        if (drawing) {
            // The logo goes straight to the renderer, not through the helpers, so it adds the
            // margin shift in design units itself.
            const SDL_FRect box{204 + offset_x / scale, 86 + offset_y / scale, 40, 40};
            const SDL_FRect place = fit_into(logo, box);
            SDL_RenderTexture(renderer, logo, nullptr, &place);
        }
        // Room for the 40-wide logo and a gap before the title.
        title_x = 258;
    }
    const std::string title = theme.title.empty() ? orvex::ascii_upper(hooks.game_name) : theme.title;
    text_line(title_font, title, 28, colour(main_text), title_x, 100);
    text_line(title_font,
              game_running ? "SETUP  \xC2\xB7  THE GAME IS NOT PAUSED" : "SETUP  \xC2\xB7  THE GAME IS PAUSED", 15,
              colour(accent_colour), title_x, 124);

    // Tabs take ids 100 + i, 46 units apart from y 156; the game's entries take 200 + j from y
    // 444, below a rule at 436. Example: entry 2 sits at y 536.
    for (int i = 0; i < static_cast<int>(tab_names.size()); ++i) {
        add_button(100 + i, tab_names[static_cast<std::size_t>(i)], 0, false, 181, 156 + 46 * static_cast<float>(i),
                   229, 44);
    }
    if (!hooks.items.empty()) {
        fill_rect({202, 436, 186, 1}, colour(line_colour));
        for (std::size_t j = 0; j < hooks.items.size(); ++j) {
            add_button(200 + static_cast<int>(j), orvex::ascii_upper(hooks.items[j].label), 0, false, 181,
                       444 + 46 * static_cast<float>(j), 229, 44);
        }
    }
    const std::string back = "RETURN TO GAME  \xC2\xB7  Esc";
    const float back_w = static_cast<float>(title_font.width(back, 17) + 36);
    // Id 1, sized to its text plus 36, with its right edge at 1076, 24 units inside the panel's
    // edge.
    add_button(1, back, 0, false, 1076 - back_w, 84, back_w, 44);

    // Only when known_update.state is 2 on tab 1 does the heading name the version rather than the
    // tab.
    const bool update_title = tab == 1 && known_update.state == 2;
    if (update_title) {
        const std::string heading = "UPDATE AVAILABLE: " + orvex::version_in_tag(known_update.tag);
        text_line(title_font, heading, 24, colour(main_text), 438, 176);
        std::string have = "You have " + this_version();
        // The size is added only when the first download reports a positive package size.
        if (!known_update.downloads.empty() && known_update.downloads.front().package.size > 0) {
            have += "  \xC2\xB7  " + std::to_string(package_megabytes(known_update.downloads.front().package.size)) + " MB";
        }
        text_line(body_font, have, 17, colour(dim_text), 438 + static_cast<float>(title_font.width(heading, 24)) + 18,
                  178);
    } else if (tab >= 0 && tab < static_cast<int>(tab_names.size())) {
        text_line(title_font, tab_names[static_cast<std::size_t>(tab)], 24, colour(main_text), 438, 176);
    }

    // The tab's number picks the page; each starts at (438, 206) and is 634 wide, and the updates
    // page also gets 602.
    switch (tab) {
    case 0:
        files_page(438, 206, 634);
        break;
    case 1:
        updates_page(438, 206, 634, 602);
        break;
    case 2:
        report_page(438, 206, 634);
        break;
    case 3:
        check_page(438, 206, 634);
        break;
    case 4:
        reset_page(438, 206, 634);
        break;
    case 5:
        data_page(438, 206, 634);
        break;
    default:
        break;
    }

    if (!status.empty()) {
        // The status is placed so its last line ends at 632. Example: 2 lines of 20 start at 592.
        const float height = static_cast<float>(wrap_text(body_font, status, 16, 634).size())
                             * static_cast<float>(body_font.line_height(16));
        paragraph16(body_font, status, colour(status_is_error ? warning_colour : result_colour), 438, 632 - height,
                    634);
    }
    // Buttons come last so they lie over whatever the page drew.
    for (const MenuButton& b : buttons) {
        draw_button(b);
    }
}

// The id picks the look: 40 is the ask-at-start check box, ids below 100 or from 300 up are push
// buttons, and 100 to 299 are the tab and entry rows.
void GameMenu::Impl::draw_button(const MenuButton& b)
{
    if (!drawing) {
        return;
    }
    const bool focused = b.id == focus;
    const float middle = b.y + b.h / 2;
    if (b.id == 40) {
        // A 20 x 20 box centred on the row, with a 10 x 10 mark inside while ask_at_start is set.
        const SDL_FRect box{b.x + 2, middle - 10, 20, 20};
        fill_rect(box, colour(box_colour));
        outline_rect(box, colour(focused ? accent_colour : button_line));
        if (ask_at_start) {
            fill_rect({b.x + 7, middle - 5, 10, 10}, colour(accent_colour));
        }
        text_line(title_font, b.label, 18, colour(focused ? accent_colour : main_text), b.x + 34, middle);
        return;
    }
    const SDL_FRect rect{b.x, b.y, b.w, b.h};
    if (b.id < 100 || b.id >= 300) {
        if (b.primary) {
            fill_rect(rect, colour(accent_colour));
            if (focused) {
                outline_rect(rect, colour(main_text));
            }
            draw_text(title_font, b.label, 19, colour(on_accent), b.x + b.w / 2, middle, 0);
        } else {
            fill_rect(rect, colour(button_colour));
            outline_rect(rect, colour(focused ? accent_colour : button_line));
            draw_text(title_font, b.label, 17, colour(focused ? accent_colour : button_text), b.x + b.w / 2, middle, 0);
        }
        return;
    }

    std::uint32_t label_colour = colour(dim_text);
    // The current tab gets a fill and a 3-wide accent bar along its left edge; another tab is
    // filled only while focused.
    if (b.id == 100 + tab) {
        fill_rect(rect, colour(selected_colour));
        fill_rect({b.x, b.y, 3, b.h}, colour(accent_colour));
        label_colour = colour(main_text);
        if (focused) {
            outline_rect(rect, colour(accent_colour));
        }
    } else if (focused) {
        fill_rect(rect, colour(selected_colour));
        label_colour = colour(accent_colour);
    }

    const int entry = b.id - 200;
    const bool game_entry = entry >= 0 && entry < static_cast<int>(hooks.items.size());
    // An entry beyond item_available's size counts as available.
    const bool unavailable = game_entry && static_cast<std::size_t>(entry) < item_available.size()
                             && !item_available[static_cast<std::size_t>(entry)];
    if (unavailable) {
        const std::uint32_t off = faded(colour(dim_text));
        const std::string& note = hooks.items[static_cast<std::size_t>(entry)].unavailable_note;
        // With a note, the label moves up to y + 15 and the note, cut to b.w - 33, sits at y + 32
        // in the 44-tall row.
        if (note.empty()) {
            text_line(title_font, b.label, 18, off, b.x + 21, middle);
        } else {
            text_line(title_font, b.label, 18, off, b.x + 21, b.y + 15);
            text_line(body_font, cut_note(body_font, note, 13, static_cast<int>(b.w - 33)), 13, off, b.x + 21,
                      b.y + 32);
        }
    } else {
        text_line(title_font, b.label, 18, label_colour, b.x + 21, middle);
    }

    // The badge beside the updates tab counts the update's notes, showing 1 when there are none.
    if (b.id == 101 && known_update.state == 2) {
        const std::size_t notes = known_update.notes.size();
        const std::string count = std::to_string(notes > 0 ? notes : 1);
        const float left = b.x + 21 + static_cast<float>(title_font.width(b.label, 18)) + 10;
        const float w = static_cast<float>(title_font.width(count, 13) + 14);
        fill_rect({left, middle - 9, w, 18}, colour(accent_colour));
        draw_text(title_font, count, 13, colour(on_accent), left + w / 2, middle, 0);
    }
}

} // namespace orvex::sdl
