// The pages GAME FILES, REPORT A PROBLEM, RESET SETTINGS and OPEN MY DATA
// FOLDER. Each runs in layout passes too, where it only adds its buttons;
// both kinds of pass add the same ones.
#include "orvex/menu/draw/menu_colours.h"
#include "orvex/menu/menu_impl.h"
#include "orvex/sdl/text/text_layout.h"

#include <filesystem>

namespace orvex::sdl {

namespace {

using namespace menu_colours;

// A secondary button's top beside a primary one's: their middles line up.
constexpr float beside_primary = 2;

} // namespace

// The content runs twice. The first run has drawing off and only measures the height. The frame is
// then drawn, and the second run draws the content over it. The result is the framed height: the
// content's height plus 14 above and 14 below. For example, content 24 high gives a box 52 high.
float GameMenu::Impl::framed_box(const std::function<float(float, float, float)>& content, float x, float y, float w)
{
    // Measured first without drawing, so that the frame goes under the
    // content; the buttons of that measuring call are dropped.
    const bool was_drawing = drawing;
    const std::size_t had = buttons.size();
    drawing = false;
    // The content sits 16 in from each side, so it gets w - 32 of width.
    const float h = content(x + 16, y + 14, w - 32);
    // Buttons added while measuring are cut back off, so each button is listed once.
    buttons.resize(had);
    drawing = was_drawing;
    fill_rect({x, y, w, h + 28}, colour(box_colour));
    outline_rect({x, y, w, h + 28}, colour(line_colour));
    content(x + 16, y + 14, w - 32);
    return h + 28;
}

// The box has a fixed content height of 24, so it is always 52 high. An empty folder reads "Not
// known."; a long path is shortened to fit the inner width, with kPathHead passed to fit_text.
float GameMenu::Impl::folder_box(const std::string& folder, float x, float y, float w)
{
    return framed_box(
        [&](float cx, float cy, float cw) {
            const std::string shown = folder.empty() ? std::string("Not known.")
                                                     : fit_text(body_font, folder, 17, static_cast<int>(cw), kPathHead);
            text_line(body_font, shown, 17, colour(main_text), cx, cy + 11);
            return 24.0f;
        },
        x, y, w);
}

// Button ids: 10 asks for the change, 11 confirms it and 12 cancels it. confirm_change decides
// whether the single button or the confirming pair is shown. Without change_files_hook, only the
// game's note appears.
void GameMenu::Impl::files_page(float x, float y, float w)
{
    y += paragraph17(body_font, "The game files in use:", colour(dim_text), x, y, w) + 8;
    y += folder_box(hooks.files_folder, x, y, w) + 18;
    if (!hooks.change_files_hook) {
        paragraph17(body_font, hooks.no_change_note, colour(dim_text), x, y, w);
        return;
    }
    const std::string game = game_word();
    if (confirm_change) {
        y += paragraph17(body_font, "Close " + game + " and choose other game files? Anything not saved is lost.",
                         colour(warning_colour), x, y, w)
             + 10;
        // primary_button returns its right edge; the secondary button goes 12 to its right.
        const float right = primary_button(11, "CLOSE AND CHANGE", x, y);
        secondary_button(12, "KEEP PLAYING", right + 12, y + beside_primary);
    } else {
        y += paragraph17(body_font,
                         "Other game files need a restart: " + game
                             + " closes, and its setup opens in its own window.",
                         colour(dim_text), x, y, w)
             + 12;
        secondary_button(10, "CHANGE (RESTARTS THE GAME)", x, y);
    }
}

void GameMenu::Impl::data_page(float x, float y, float w)
{
    y += paragraph17(body_font, "Your saves, settings, logs, music and mods are in:", colour(dim_text), x, y, w) + 8;
    y += folder_box(hooks.data_folder, x, y, w) + 18;
    // With no data folder known, neither button (30, 31) exists.
    if (!hooks.data_folder.empty()) {
        const float right = primary_button(30, "OPEN THE FOLDER", x, y);
        secondary_button(31, "COPY THE PATH", right + 12, y + beside_primary);
    }
}

void GameMenu::Impl::reset_page(float x, float y, float w)
{
    // With no reset_hook, only a note shows and there are no buttons. Otherwise id 55 asks for the
    // reset, and 56 or 57 answer the question.
    if (!hooks.reset_hook) {
        const std::string game = hooks.game_name.empty() ? std::string("This game") : hooks.game_name;
        paragraph17(body_font, game + " resets its settings in its own options.", colour(dim_text), x, y, w);
        return;
    }
    y += paragraph17(body_font,
                     "Puts every setting back to its default: controls, video, sound and the game's options. Your "
                     "saves and pilots stay as they are. A copy of the settings is kept first, in Backups in your "
                     "data folder.",
                     colour(dim_text), x, y, w)
         + 14;
    if (!confirm_reset) {
        secondary_button(55, "RESET SETTINGS", x, y);
        return;
    }
    y += paragraph17(body_font, "Reset every setting to its default?", colour(warning_colour), x, y, w) + 10;
    const float right = primary_button(56, "RESET", x, y);
    secondary_button(57, "KEEP THEM", right + 12, y + beside_primary);
}

void GameMenu::Impl::report_page(float x, float y, float w)
{
    y += paragraph17(body_font,
                     "Something went wrong? Two steps: attach your log, and say what happened and how to make it "
                     "happen again.",
                     colour(dim_text), x, y, w)
         + 14;
    // The two steps are separate framed boxes, 14 apart, each as tall as its step reports.
    y += framed_box([this](float cx, float cy, float cw) { return log_step(cx, cy, cw); }, x, y, w) + 14;
    framed_box([this](float cx, float cy, float cw) { return describe_step(cx, cy, cw); }, x, y, w);
}

// Returns its height measured from y: a 26-high title, the file-name paragraph plus 2, then 34 to
// the buttons (ids 20, 21) and 44 for their row. With a 20-high paragraph, that is 26 + 20 + 2 +
// 34 + 44 = 126.
float GameMenu::Impl::log_step(float x, float y, float w)
{
    text_line(title_font, "1  \xC2\xB7  YOUR LOG", 15, colour(accent_colour), x, y + 9);
    const float top = y + 26;
    if (hooks.log_file.empty()) {
        // With no log file, the height is the title plus one paragraph, and there are no buttons.
        return top - y + paragraph16(body_font, "This game keeps no log.", colour(dim_text), x, top, w);
    }
    const std::string name = std::filesystem::path(hooks.log_file).filename().string();
    const float line = top + paragraph16(body_font, name + ", in", colour(dim_text), x, top, w) + 2;
    text_line(body_font, fit_text(body_font, log_folder(), 17, static_cast<int>(w), kPathHead), 17,
              colour(main_text), x, line + 11);
    const float right = secondary_button(20, "OPEN THE LOG FOLDER", x, line + 34);
    secondary_button(21, "COPY THE PATH", right + 10, line + 34);
    return line + 34 + 44 - y;
}

float GameMenu::Impl::describe_step(float x, float y, float w)
{
    text_line(title_font, "2  \xC2\xB7  DESCRIBE IT", 15, colour(accent_colour), x, y + 9);
    const float top = y + 26;
    // For example, an empty game name with version 1.2 gives "this game 1.2 on Linux".
    std::string have = hooks.game_name.empty() ? std::string("this game") : hooks.game_name;
    if (!hooks.version.empty()) {
        have += " " + hooks.version;
    }
    have += " on Linux";
    const std::string address = report_address();
    // With no report address, there is only text and no button 22.
    if (address.empty()) {
        return top - y
               + paragraph16(body_font, "No page for reports is known. You have " + have + ".", colour(dim_text), x,
                             top, w);
    }
    const float button_top =
        top
        + paragraph16(body_font, "Opens the page where problems are reported, in your browser. Say you have " + have + ".",
                      colour(dim_text), x, top, w)
        + 10;
    const float right = primary_button(22, "OPEN THE REPORT PAGE", x, button_top);
    // The address fills the room to the right of the button, after a 14 gap and 14 of margin, and
    // is shortened to fit there with a head of 0.
    const float room = w - (right - x) - 14;
    text_line(body_font, fit_text(body_font, address, 15, static_cast<int>(room), 0), 15, colour(dim_text), right + 14,
              button_top + 24);
    return button_top + 48 - y;
}

} // namespace orvex::sdl
