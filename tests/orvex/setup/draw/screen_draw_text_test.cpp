// Where the setup window puts its texts: each case draws one expected text
// alone, at its place, size and colour, over the colour the frame has
// there, and that region must equal the frame's pixel for pixel, on a
// canvas of the logical size, of twice it and of a smaller one.
#include "orvex/sdl/text/font_impl.h"
#include "orvex/sdl/paint.h"
#include "orvex/sdl/text/text_layout.h"
#include "orvex/setup/screen/screen.h"
#include "orvex/setup/words/source_words.h"
#include "orvex/setup/jobs/work.h"
#include "tests/orvex/setup/draw/screen_draw_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using orvex::sdl::Button;
using orvex::sdl::ButtonId;
using orvex::sdl::ButtonStyle;
using orvex::sdl::Font;
using orvex::sdl::Game;
using orvex::sdl::NeedRow;
using orvex::sdl::Screen;
using orvex::sdl::Theme;
using State = orvex::sdl::Screen::State;

// Separator joined between parts of many expected texts, such as the size and speed in the
// progress line. The screen must put these exact bytes between the same parts, or the pixel
// comparison fails.
const std::string kDot = "  \xC2\xB7  ";
// A folder path containing a space. Cases use it as the found place, the confirm screen's where
// text, the needs screen's result place and the in-use option.
const std::string kFolder = "/home/player/Games/Sample Quest";

// One expected text. `set` and `small` drive the real Screen; `text`, `bold`, `px`, `colour`, `x`,
// `y`, `alignment` and `wrap` drive the lone reference drawing in check. `region_of` turns the
// same fields into the compared region.
struct TextCase {
    // Shown by SCOPED_TRACE together with the canvas name, so a failure names its case.
    std::string name;
    // Opens the small window and picks that window's canvas sizes in the test loop.
    bool small = false;
    // Sets the Screen's state (its Game is the fixture's, set before).
    std::function<void(Screen&, Game&)> set;
    // An empty text draws nothing, so the "no notice" case passes only when the frame shows bare
    // background in its region.
    std::string text;
    // Selects expect_bold over expect_medium, both in check and in region_of, so the reference and
    // its region use the same font.
    bool bold = false;
    // Pixel size given to the font both for drawing and for line_height in region_of.
    int px = 0;
    // Turned into a colour word by colour_word before the reference drawing.
    SDL_Color colour{};
    // With `y`, the anchor given to the font. region_of treats `y` as the vertical middle of the
    // first line, because the region's top is `y` minus half a line.
    int x = 0;
    int y = 0;
    // -1 puts the left edge at x, 0 centres on x, and any other value puts the right edge at x.
    // The same value goes to the font, and region_of follows this rule.
    int alignment = -1;
    // What the frame has below the text.
    SDL_Color under{};
    // Wrapped to this width when above 0.
    int wrap = 0;
    // The region compared, when not the text's own box.
    SDL_FRect region{0, 0, 0, 0};
};

// Builds a source where only note and size vary. The size is in bytes: the expected texts show
// 625000000 as "625 MB" and 1500000 as "1.5 MB".
orvex::OriginalSource source(const std::string& note, std::uint64_t size)
{
    orvex::OriginalSource made;
    made.url = "https://example.org/sample.zip";
    made.name = "sample.zip";
    made.note = note;
    made.size = size;
    return made;
}

// Key, display name and family folder name are all the given name, so questions and row titles
// read it back, for example "Alpha's" and "ALPHA".
orvex::sdl::Need need(const std::string& name)
{
    orvex::sdl::Need made;
    made.need_key = name;
    made.need_name = name;
    made.family_folder_name = name;
    return made;
}

// A job on the work screen, never started, its progress set.
void working(Screen& screen, const std::string& subtitle, const std::string& detail, double fraction)
{
    // The state is set before lay_out so the layout is the work screen's.
    screen.state = State::work;
    auto work = std::make_unique<orvex::sdl::Work>();
    work->title = "GETTING THE ORIGINAL GAME FILES";
    work->subtitle = subtitle;
    // Fields in order: title, fraction, line and detail. The fraction becomes the percentage, so
    // 0.42 gives "42%", 1.3 gives "130%" and -0.2 gives "-20%". A detail starting with "From"
    // changes the subheading in the cases below.
    work->progress = {"Downloading", fraction, "263 of 625 MB" + kDot + "4.1 MB/s", detail};
    work->kind = orvex::sdl::JobKind::download;
    // The Screen takes over the job. The job is never started, so the frame shows only these set
    // values.
    screen.work = std::move(work);
    // lay_out runs last so the layout sees both the state and the job.
    screen.lay_out();
}

// The small question over rows of needed games: which are missing (no
// place) and which have sources.
void asking_needs(Screen& screen, Game& game, const std::vector<std::string>& names, const std::vector<NeedRow>& rows)
{
    // Needs are appended to the game. check rebuilds the game from sample_game before every case
    // and canvas, so names never pile up across runs.
    for (const std::string& name : names) {
        game.needs.push_back(need(name));
    }
    // Every case passes one row per name, in the same order as the names.
    screen.rows = rows;
    // needs_ask is the small question. Cases for the full needs screen switch the state to needs
    // after this call.
    screen.state = State::needs_ask;
    screen.lay_out();
}

// A row with no place, a note and one source. The question cases show that only rows like this are
// named; a row with a place, or one without sources, is left out.
NeedRow missing_row(std::uint64_t size, const std::string& note = {})
{
    NeedRow row;
    row.note = "no copy was found";
    row.sources = {source(note, size)};
    return row;
}

// A row with only a place set, shown on the needs screen as "Found: " followed by the place.
NeedRow found_row(const std::string& place)
{
    NeedRow row;
    row.place = place;
    return row;
}

// The button list is replaced after lay_out, so the frame draws just this one button. focus and
// hover are 0 for this button or -1 for none.
void one_button(Screen& screen, Button button, int focus, int hover)
{
    screen.lay_out();
    screen.buttons = {std::move(button)};
    screen.focus_index = focus;
    screen.hover_index = hover;
}

// Fixed box at 220,488, size 200 by 40. Centred labels are expected at 220 + 200 / 2 = 320. The
// label size follows the box: a height of 40 gives 17 px, 50 gives 20, 37 gives 16.
Button button(ButtonStyle style, const std::string& label, bool enabled = true)
{
    return Button{ButtonId::leave, 220, 488, 200, 40, label, {}, enabled, style};
}

class ScreenDrawText : public setup_draw_test::DrawTest {
protected:
    // Loads the kit fonts so that values depending on font metrics are computed with the same
    // fonts the reference drawing uses: line heights, wrapped line counts and the fitted path.
    std::vector<TextCase> cases()
    {
        Font bold;
        Font medium;
        setup_draw_test::load_kit_fonts(bold, medium, theme);
        const Theme& t = theme;
        const SDL_Color white{255, 255, 255, 255};
        // Expected backgrounds under focused or hovered labels: the button colour mixed with its
        // line colour at 2 to 1, and the accent mixed with white at 4 to 1.
        const SDL_Color plain_focus = orvex::sdl::mix(t.button, t.button_line, 2, 1);
        const SDL_Color main_focus = orvex::sdl::mix(t.accent, white, 4, 1);
        // Medium line height at 15 px. The screen places following lines at multiples of it, so
        // several expected y values derive from it.
        const int lh15 = medium.line_height(15);
        // 300 'd' characters make this path far wider than 532 px. fit_text must shorten it, and
        // the checks before return require it to keep its start and file name.
        const std::string long_path = "/home/player/" + std::string(300, 'd') + "/sample.exe";
        const std::string fitted_path = orvex::sdl::fit_text(medium, long_path, 14, 532, 3);
        // The file screen's status sits below the accepted-sources text. With 2 wrapped lines and
        // a line height of 20, it is expected at 102 + 2 * 20 = 142.
        const int accepted_lines = static_cast<int>(
            orvex::sdl::wrap_text(medium, orvex::sdl::detail::accepted_sources_text(game), 15, 732).size());
        const std::string long_name(200, 'q');
        const std::string two_question = "Sample also needs Alpha's and Beta's game files. Download them?";
        // Line count of the two-name question at 552 px. The sizes line is expected at its height
        // plus 122, but no lower than 190.
        const int two_lines = static_cast<int>(orvex::sdl::wrap_text(medium, two_question, 15, 552).size());
        // A confirm text this many lines tall would put the place below 312.
        int confirm_lines = 1;
        // Finds the smallest count with count * lh15 + 226 above 312. With lh15 = 20: 4 lines give
        // 306, so the count becomes 5, giving 326. The "tall text" case then expects the place
        // line at 312, not below the text.
        while (confirm_lines * lh15 + 226 <= 312) {
            ++confirm_lines;
        }
        // Joins the counted lines with newlines, so the confirm text has exactly confirm_lines
        // lines.
        std::string confirm_text = "line";
        for (int i = 1; i < confirm_lines; ++i) {
            confirm_text += "\nline";
        }

        // Each case is brace-initialised in the field order of TextCase; a trailing wrap and
        // region may be left out. Cases that call lay_out inside `set` rely on it to place the
        // changed state.
        std::vector<TextCase> all = {
            // files screen: the three panels
            {"found panel title", false, [](Screen& s, Game&) { s.lay_out(); }, "FOUND ON THIS COMPUTER", true, 14,
             t.accent, 220, 184, -1, t.panel},
            {"searched, nothing found", false, [](Screen& s, Game&) { s.searched = true; s.lay_out(); },
             "No copy was found on this computer.", false, 15, t.text_dim, 220, 214, -1, t.panel},
            {"not searched yet", false, [](Screen& s, Game&) { s.lay_out(); }, "SEARCH AGAIN looks on this computer.",
             false, 15, t.text_dim, 220, 214, -1, t.panel},
            {"found copy heading", false, [](Screen& s, Game&) { s.found_place = kFolder; s.searched = true; s.lay_out(); },
             "A COPY OF SAMPLE QUEST", true, 15, t.good, 220, 202, -1, t.panel},
            {"found copy path", false, [](Screen& s, Game&) { s.found_place = kFolder; s.lay_out(); }, kFolder, false, 14,
             t.text_dim, 220, 226, -1, t.panel},
            {"found copy long path", false,
             [long_path](Screen& s, Game&) { s.found_place = long_path; s.lay_out(); }, fitted_path, false, 14,
             t.text_dim, 220, 226, -1, t.panel},
            {"own copy", false, [](Screen& s, Game&) { s.lay_out(); },
             "Pick " + orvex::sdl::detail::pick_text(game) + ", or the folder it is installed in.", false, 15,
             t.text_dim, 220, 308, -1, t.panel},
            {"catalog being asked", false, [](Screen& s, Game&) { s.catalog_asking = true; s.catalog_asked = true; s.lay_out(); },
             "Asking the game's catalog...", false, 15, t.text_dim, 220, 436, -1, t.panel},
            {"catalog asked, nothing offered", false, [](Screen& s, Game&) { s.catalog_asked = true; s.lay_out(); },
             "No download is available right now.", false, 15, t.text_dim, 220, 436, -1, t.panel},
            {"no catalog ever asked", false, [](Screen& s, Game&) { s.lay_out(); }, "This game offers no download.",
             false, 15, t.text_dim, 220, 436, -1, t.panel},
            {"offered heading", false,
             [](Screen& s, Game&) { s.offered = {source("Example Archive", 625000000)}; s.lay_out(); },
             "THE ORIGINAL GAME FILES", true, 15, t.text_main, 220, 424, -1, t.panel},
            {"offered source", false,
             [](Screen& s, Game&) { s.offered = {source("Example Archive", 625000000), source("Other", 1)}; s.lay_out(); },
             "From Example Archive" + kDot + "625 MB", false, 14, t.text_dim, 220, 448, -1, t.panel},
            {"offered source without a note", false,
             [](Screen& s, Game&) { s.offered = {source("", 1500000)}; s.lay_out(); },
             "From the game's catalog" + kDot + "1.5 MB", false, 14, t.text_dim, 220, 448, -1, t.panel},
            {"notice", false,
             [](Screen& s, Game&) { s.options.notice = "Close the other copy of the game before you change its files."; s.lay_out(); },
             "Close the other copy of the game before you change its files.", false, 14, t.warning, 204, 500, -1,
             t.background, 732},
            {"no notice", false, [](Screen& s, Game&) { s.lay_out(); }, "", false, 14, t.warning, 204, 500, -1,
             t.background, 0, {204, 488, 732, 24}},
            {"good status", false, [](Screen& s, Game&) { s.status = "Ready to set up."; s.status_good = true; s.lay_out(); },
             "Ready to set up.", false, 15, t.result, 204, 102 + accepted_lines * lh15, -1, t.background, 732},
            {"status of a problem", false,
             [](Screen& s, Game&) { s.status = "That folder holds no game."; s.status_good = false; s.lay_out(); },
             "That folder holds no game.", false, 15, t.warning, 204, 102 + accepted_lines * lh15, -1, t.background,
             732},
            // confirm screen
            {"confirm heading", false, [](Screen& s, Game&) { s.state = State::confirm; s.lay_out(); },
             "USE THESE GAME FILES?", true, 22, t.accent, 204, 108, -1, t.background},
            {"played from", false,
             [](Screen& s, Game&) {
                 // Only plays_in_place differs from the next case, and it turns the place line's
                 // "Into " into "Played from ".
                 s.state = State::confirm;
                 s.confirm_text = "An installed copy of Sample Quest.";
                 s.where_text = kFolder;
                 s.plays_in_place = true;
                 s.lay_out();
             },
             "Played from " + kFolder, false, 15, t.accent, 204, lh15 + 226, -1, t.background},
            {"into", false,
             [](Screen& s, Game&) {
                 s.state = State::confirm;
                 s.confirm_text = "An installed copy of Sample Quest.";
                 s.where_text = kFolder;
                 s.lay_out();
             },
             "Into " + kFolder, false, 15, t.accent, 204, lh15 + 226, -1, t.background},
            {"into, below a tall text", false,
             [confirm_text](Screen& s, Game&) {
                 // Captured by value, because the lambda runs after cases() has returned.
                 s.state = State::confirm;
                 s.confirm_text = confirm_text;
                 s.where_text = kFolder;
                 s.lay_out();
             },
             "Into " + kFolder, false, 15, t.accent, 204, 312, -1, t.background},
            {"confirm status", false,
             [](Screen& s, Game&) { s.state = State::confirm; s.status = "Pick an empty folder."; s.status_good = false; s.lay_out(); },
             "Pick an empty folder.", false, 15, t.warning, 204, 396, -1, t.background, 732},
            // work screen: the progress panel
            {"job heading", false, [](Screen& s, Game&) { working(s, "From the game's catalog", "", 0.42); },
             "GETTING THE ORIGINAL GAME FILES", true, 26, t.accent, 204, 116, -1, t.background},
            {"subheading without a detail", false,
             [](Screen& s, Game&) { working(s, "Sample Quest" + kDot + "From the game's catalog", "", 0.42); },
             "Sample Quest" + kDot + "From the game's catalog", false, 14, t.text_dim, 204, 142, -1, t.background},
            {"subheading from the detail on", false,
             [](Screen& s, Game&) {
                 // With a detail starting "From", the subheading keeps the subtitle's part before
                 // its "From" and appends the detail. For a 4-byte subtitle, or one without
                 // "From", the detail stands alone.
                 working(s, "Sample Quest" + kDot + "From the game's catalog", "From Mirror Two" + kDot + "625 MB", 0.42);
             },
             "Sample Quest" + kDot + "From Mirror Two" + kDot + "625 MB", false, 14, t.text_dim, 204, 142, -1,
             t.background},
            {"subtitle of 4 bytes", false, [](Screen& s, Game&) { working(s, "Copy", "From Mirror Two", 0.42); },
             "From Mirror Two", false, 14, t.text_dim, 204, 142, -1, t.background},
            {"subtitle without From", false,
             [](Screen& s, Game&) { working(s, "Sample Quest", "From Mirror Two", 0.42); }, "From Mirror Two", false, 14,
             t.text_dim, 204, 142, -1, t.background},
            {"percentage", false, [](Screen& s, Game&) { working(s, "", "", 0.42); }, "42%", true, 15, t.text_main, 936,
             169, 1, t.background},
            {"percentage past the end", false, [](Screen& s, Game&) { working(s, "", "", 1.3); }, "130%", true, 15,
             t.text_main, 936, 169, 1, t.background},
            {"percentage below 0", false, [](Screen& s, Game&) { working(s, "", "", -0.2); }, "-20%", true, 15,
             t.text_main, 936, 169, 1, t.background},
            {"percentage of NaN", false, [](Screen& s, Game&) { working(s, "", "", 0.0 / 0.0); }, "0%", true, 15,
             t.text_main, 936, 169, 1, t.background},
            {"progress title", false, [](Screen& s, Game&) { working(s, "", "", 0.42); }, "Downloading", false, 15,
             t.text_main, 204, 196, -1, t.background},
            {"progress line", false, [](Screen& s, Game&) { working(s, "", "", 0.42); },
             "263 of 625 MB" + kDot + "4.1 MB/s", false, 13, t.text_dim, 204, 216, -1, t.background},
            {"cancel words", false, [](Screen& s, Game&) { working(s, "", "", 0.42); },
             "Cancel stops within a file and changes nothing.", false, 14, t.text_dim, 204, 392, -1, t.background},
            // small window: progress panel and header
            {"small title", true, [](Screen& s, Game&) { s.state = State::asking; s.lay_out(); }, "SAMPLE QUEST", true,
             22, t.text_main, 24, 28, -1, t.header},
            {"asking heading", true, [](Screen& s, Game&) { s.state = State::asking; s.lay_out(); },
             "GETTING THE ORIGINAL GAME FILES", true, 20, t.accent, 24, 86, -1, t.background},
            {"asking subheading", true, [](Screen& s, Game&) { s.state = State::asking; s.lay_out(); },
             "Asking the game's catalog...", false, 14, t.text_dim, 24, 112, -1, t.background},
            {"needs being asked", true,
             [](Screen& s, Game& g) { s.needs_asking = true; asking_needs(s, g, {"Alpha"}, {missing_row(1)}); },
             "Asking the game's catalog for the other games' files...", false, 14, t.text_dim, 24, 112, -1,
             t.background},
            {"small job heading", true,
             [](Screen& s, Game&) { s.small_window = true; working(s, "From the game's catalog", "", 0.42); },
             "GETTING THE ORIGINAL GAME FILES", true, 20, t.accent, 24, 86, -1, t.background},
            // needs screen
            {"needs heading", false, [](Screen& s, Game& g) { asking_needs(s, g, {"Alpha"}, {found_row("/a")}); s.state = State::needs; },
             "WHAT SAMPLE NEEDS", true, 22, t.accent, 204, 104, -1, t.background},
            {"needs heading by name", false,
             [](Screen& s, Game& g) { g.short_name.clear(); asking_needs(s, g, {"Alpha"}, {found_row("/a")}); s.state = State::needs; },
             "WHAT SAMPLE QUEST NEEDS", true, 22, t.accent, 204, 104, -1, t.background},
            {"needs game panel", false,
             [](Screen& s, Game& g) { s.result_place = kFolder; asking_needs(s, g, {"Alpha"}, {found_row("/a")}); s.state = State::needs; },
             "SAMPLE QUEST", true, 14, t.accent, 220, 142, -1, t.panel},
            {"needs game found", false,
             [](Screen& s, Game& g) { s.result_place = kFolder; asking_needs(s, g, {"Alpha"}, {found_row("/a")}); s.state = State::needs; },
             "Found: " + kFolder, false, 14, t.result, 220, 160, -1, t.panel},
            {"needs row title", false,
             [](Screen& s, Game& g) { asking_needs(s, g, {"Alpha", "Beta"}, {found_row("/family/Alpha"), missing_row(1)}); s.state = State::needs; s.lay_out(); },
             "ALPHA", true, 14, t.accent, 220, 212, -1, t.panel},
            {"needs row found", false,
             [](Screen& s, Game& g) { asking_needs(s, g, {"Alpha", "Beta"}, {found_row("/family/Alpha"), missing_row(1)}); s.state = State::needs; s.lay_out(); },
             "Found: /family/Alpha", false, 14, t.result, 220, 236, -1, t.panel},
            {"needs row missing", false,
             [](Screen& s, Game& g) { asking_needs(s, g, {"Alpha", "Beta"}, {found_row("/family/Alpha"), missing_row(1)}); s.state = State::needs; s.lay_out(); },
             "Missing: no copy was found", false, 14, t.warning, 220, 304, -1, t.panel},
            {"needs row after a missing one", false,
             [](Screen& s, Game& g) { asking_needs(s, g, {"Alpha", "Beta"}, {missing_row(1), found_row("/family/Beta")}); s.state = State::needs; s.lay_out(); },
             "Found: /family/Beta", false, 14, t.result, 220, 194 + 114 + 42, -1, t.panel},
            {"needs status", false,
             [](Screen& s, Game& g) {
                 // Rows start at 194; a found row is 68 tall and a missing row 114. Row texts sit
                 // 42 below the row's top, giving 236 and 194 + 68 + 42 = 304. The status sits 2
                 // below the last row: 194 + 68 + 114 + 2.
                 asking_needs(s, g, {"Alpha", "Beta"}, {found_row("/family/Alpha"), missing_row(1)});
                 s.state = State::needs;
                 s.status = "Beta's download failed.";
                 s.status_good = false;
                 s.lay_out();
             },
             "Beta's download failed.", false, 14, t.warning, 204, 194 + 68 + 114 + 2, -1, t.background, 572},
            {"needs status without rows", false,
             [](Screen& s, Game&) { s.state = State::needs; s.status = "Nothing more is needed."; s.lay_out(); },
             "Nothing more is needed.", false, 14, t.result, 204, 196, -1, t.background, 572},
            // small needs question
            {"question heading", true, [](Screen& s, Game& g) { asking_needs(s, g, {"Alpha"}, {missing_row(1)}); },
             "MORE GAME FILES NEEDED", true, 20, t.accent, 24, 86, -1, t.background},
            {"question of one", true, [](Screen& s, Game& g) { asking_needs(s, g, {"Alpha"}, {missing_row(1)}); },
             "Sample also needs Alpha's game files. Download them?", false, 15, t.text_main, 24, 108, -1,
             t.background, 552},
            {"question of two", true,
             [](Screen& s, Game& g) { asking_needs(s, g, {"Alpha", "Beta"}, {missing_row(1), missing_row(1)}); },
             two_question, false, 15, t.text_main, 24, 108, -1, t.background, 552},
            {"question of three", true,
             [](Screen& s, Game& g) {
                 // Three missing names are joined as "Alpha's, Beta's and Gamma's".
                 asking_needs(s, g, {"Alpha", "Beta", "Gamma"}, {missing_row(1), missing_row(1), missing_row(1)});
             },
             "Sample also needs Alpha's, Beta's and Gamma's game files. Download them?", false, 15, t.text_main, 24,
             108, -1, t.background, 552},
            {"question by name", true,
             [](Screen& s, Game& g) { g.short_name.clear(); asking_needs(s, g, {"Alpha"}, {missing_row(1)}); },
             "Sample Quest also needs Alpha's game files. Download them?", false, 15, t.text_main, 24, 108, -1,
             t.background, 552},
            {"question leaves out found and unoffered", true,
             [](Screen& s, Game& g) {
                 // Has a note but no sources, so this row is not named in the question.
                 NeedRow unoffered;
                 unoffered.note = "no copy was found";
                 asking_needs(s, g, {"Alpha", "Beta", "Gamma"}, {found_row("/a"), missing_row(1), unoffered});
             },
             "Sample also needs Beta's game files. Download them?", false, 15, t.text_main, 24, 108, -1,
             t.background, 552},
            {"question sizes", true,
             [](Screen& s, Game& g) {
                 // The found row in the middle is skipped. The two 323000000-byte downloads add up
                 // to the "646 MB" the case expects.
                 asking_needs(s, g, {"Alpha", "Beta", "Gamma"},
                              {missing_row(323000000), found_row("/c"), missing_row(323000000, "Example Archive")});
                 g.needs[1].need_name = "Beta";
             },
             "646 MB" + kDot + "from Example Archive", false, 14, t.text_dim, 24,
             std::min(two_lines * lh15 + 122, 190), -1, t.background},
            // header and side bar
            {"title", false, [](Screen& s, Game&) { s.lay_out(); }, "SAMPLE QUEST", true, 28, t.text_main, 24, 27, -1,
             t.header},
            {"subtitle in use", false, [](Screen& s, Game&) { s.options.in_use = kFolder; s.lay_out(); },
             "SETUP" + kDot + "GAME FILES", true, 13, t.accent, 25, 51, -1, t.header},
            {"subtitle of a first setup", false, [](Screen& s, Game&) { s.lay_out(); },
             "SETUP" + kDot + "THE GAME NEEDS ITS ORIGINAL FILES", true, 13, t.accent, 25, 51, -1, t.header},
            {"a long title stops at 14", false, [long_name](Screen& s, Game& g) { g.name = long_name; s.lay_out(); },
             std::string(200, 'Q'), true, 14, t.text_main, 24, 27, -1, t.header, 0, {22, 17, 800, 20}},
            {"side bar", false, [](Screen& s, Game&) { s.lay_out(); }, "GAME FILES", true, 16, t.text_main, 20, 105, -1,
             t.selected},
            // buttons
            {"plain label", false, [](Screen& s, Game&) { one_button(s, button(ButtonStyle::plain, "PLAIN"), -1, -1); },
             "PLAIN", true, 17, t.button_text, 320, 509, 0, t.button},
            {"focused plain label", false,
             [](Screen& s, Game&) { one_button(s, button(ButtonStyle::plain, "PLAIN"), 0, -1); }, "PLAIN", true, 17,
             t.accent, 320, 509, 0, plain_focus},
            {"hovered plain label", false,
             [](Screen& s, Game&) { one_button(s, button(ButtonStyle::plain, "PLAIN"), -1, 0); }, "PLAIN", true, 17,
             t.accent, 320, 509, 0, plain_focus},
            {"disabled plain label", false,
             [](Screen& s, Game&) { one_button(s, button(ButtonStyle::plain, "PLAIN", false), -1, -1); }, "PLAIN", true,
             17, t.text_dim, 320, 509, 0, t.button_off},
            {"focused disabled label", false,
             [](Screen& s, Game&) { one_button(s, button(ButtonStyle::plain, "PLAIN", false), 0, 0); }, "PLAIN", true,
             17, t.text_dim, 320, 509, 0, t.button_off},
            {"main label", false, [](Screen& s, Game&) { one_button(s, button(ButtonStyle::main, "MAIN"), -1, -1); },
             "MAIN", true, 17, t.on_accent, 320, 509, 0, t.accent},
            {"focused main label", false,
             [](Screen& s, Game&) { one_button(s, button(ButtonStyle::main, "MAIN"), 0, -1); }, "MAIN", true, 17,
             t.on_accent, 320, 509, 0, main_focus},
            {"disabled main label", false,
             [](Screen& s, Game&) { one_button(s, button(ButtonStyle::main, "MAIN", false), -1, -1); }, "MAIN", true,
             17, t.text_dim, 320, 509, 0, t.button_off},
            {"tall button label", false,
             [](Screen& s, Game&) {
                 // A box at 470 with height 50 has its middle at 495. The label grows to 20 px and
                 // is expected at 496.
                 Button tall = button(ButtonStyle::plain, "TALL");
                 tall.y = 470;
                 tall.h = 50;
                 one_button(s, tall, -1, -1);
             },
             "TALL", true, 20, t.button_text, 320, 496, 0, t.button},
            {"low button label", false,
             [](Screen& s, Game&) {
                 Button low = button(ButtonStyle::plain, "LOW");
                 low.h = 37;
                 one_button(s, low, -1, -1);
             },
             "LOW", true, 16, t.button_text, 320, 507, 0, t.button},
            {"a label too wide stops at 11", false,
             [](Screen& s, Game&) {
                 // Width 60 centres the label at 220 + 60 / 2 = 250. The label cannot fit, so it
                 // stays at 11 px, and the region is cut to the box less 2 px on each side.
                 Button narrow = button(ButtonStyle::plain, "A LABEL MUCH TOO WIDE FOR IT");
                 narrow.w = 60;
                 narrow.h = 30;
                 one_button(s, narrow, -1, -1);
             },
             "A LABEL MUCH TOO WIDE FOR IT", true, 11, t.button_text, 250, 504, 0, t.button, 0, {222, 490, 56, 26}},
            {"plate label", false,
             [](Screen& s, Game&) {
                 // A plate label and detail on the confirm screen are drawn centred on 464, the
                 // label in bold at 20 px and the detail at 13 px below it.
                 s.plate_label = "THE SAMPLE QUEST DISC";
                 s.plate_detail = "/media/cdrom";
                 s.state = State::confirm;
                 s.lay_out();
             },
             "THE SAMPLE QUEST DISC", true, 20, t.button_text, 464, 154, 0, t.button},
            {"plate detail", false,
             [](Screen& s, Game&) {
                 s.plate_label = "THE SAMPLE QUEST DISC";
                 s.plate_detail = "/media/cdrom";
                 s.state = State::confirm;
                 s.lay_out();
             },
             "/media/cdrom", false, 13, t.text_dim, 464, 174, 0, t.button},
            {"text button", false,
             [](Screen& s, Game&) {
                 // A text-style button draws its label left-aligned from the box's x at 220, over
                 // the background. The region is narrowed to the label's own strip.
                 Button wide = button(ButtonStyle::text, "USE MY OWN COPY INSTEAD");
                 wide.w = 300;
                 one_button(s, wide, -1, -1);
             },
             "USE MY OWN COPY INSTEAD", true, 17, t.accent, 220, 508, -1, t.background, 0, {218, 497, 240, 18}},
            // picker note
            {"folder picker note", false,
             [](Screen& s, Game&) { s.lay_out(); s.pick_open_needed = true; s.want_folder = true; },
             "Opening the folder picker...", false, 14, t.accent, 480, 513, 0, t.panel},
            {"file picker note", false, [](Screen& s, Game&) { s.lay_out(); s.pick_open_needed = true; },
             "Opening the file picker...", false, 14, t.accent, 480, 513, 0, t.panel},
        };
        // These checks run on each call of cases(). They show that fit_text kept the path's start
        // and file name while shortening it.
        EXPECT_NE(fitted_path, long_path);
        EXPECT_TRUE(fitted_path.starts_with("/ho") && fitted_path.ends_with("sample.exe")) << fitted_path;
        return all;
    }

    // The region a case compares, in logical pixels.
    SDL_FRect region_of(const TextCase& c)
    {
        // A region given by the case wins when its width is above 0.
        if (c.region.w > 0) {
            return c.region;
        }
        // Same font choice as check, so the box matches the drawn text.
        Font& font = c.bold ? expect_bold : expect_medium;
        const int line = font.line_height(c.px);
        // Wrapped cases count their lines at the wrap width; others have one line.
        const int lines =
            c.wrap > 0 ? static_cast<int>(orvex::sdl::wrap_text(font, c.text, c.px, c.wrap).size()) : 1;
        // A wrapped text's box is the full wrap width, not the widest line.
        const int width = c.wrap > 0 ? c.wrap : font.width(c.text, c.px);
        // A centred text with x = 320 and width 60 starts at 320 - 30 = 290. A right-aligned text
        // of width 40 at x = 936 starts at 896.
        const int left = c.alignment < 0 ? c.x : c.alignment == 0 ? c.x - width / 2 : c.x - width;
        // Ink stays within half a line of the middle; texts above and below
        // come closer than a line.
        return orvex::sdl::frect(left - 2, c.y - line / 2, width + 4, lines * line);
    }

    // Draws the Screen's frame, then draws the text alone over a blank canvas of the case's under
    // colour, and compares just the text's region. Any other drawing in that region, or a shift in
    // place, size or colour, shows as a difference.
    void check(const TextCase& c, const setup_draw_test::CanvasSize& canvas_size)
    {
        SCOPED_TRACE(c.name + " at " + canvas_size.name);
        // A fresh game for every case and canvas, because `set` may change its names or append
        // needs.
        game = kv3test::sample_game();
        // The Screen opens on the fixture's game, so `set` must run after open to act on that
        // Screen and game.
        Screen& s = open(canvas_size, c.small);
        c.set(s, game);
        // The frame is drawn after `set`, so it shows the state the case built.
        draw();
        // The reference canvas starts as plain under colour, standing in for whatever the frame
        // has under the text.
        uitest::Canvas& alone = blank(c.under);
        Font& font = c.bold ? expect_bold : expect_medium;
        // Wrapped texts go through draw_wrapped with the case's wrap width, the same wrap that
        // region_of measures.
        if (c.wrap > 0) {
            orvex::sdl::draw_wrapped(font, alone.renderer(), c.text, c.px, orvex::sdl::colour_word(c.colour), c.x, c.y,
                                     c.wrap, c.alignment);
        } else {
            font.draw(alone.renderer(), c.text, c.px, orvex::sdl::colour_word(c.colour), c.x, c.y, c.alignment);
        }
        // Each entry in found describes one mismatch between the lone drawing and the frame inside
        // the region. An empty list means the region matches pixel for pixel.
        const std::vector<std::string> found = differences(alone, region_of(c));
        EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
    }
};

// Every case runs on each canvas size given for its window kind, so one case checks several
// scales.
TEST_F(ScreenDrawText, EachTextAtItsPlaceSizeAndColour)
{
    for (const TextCase& c : cases()) {
        // canvas_sizes depends on small, because the small window has its own sizes.
        for (const setup_draw_test::CanvasSize& canvas_size : setup_draw_test::canvas_sizes(c.small)) {
            check(c, canvas_size);
        }
    }
}

// The Screen's fonts follow the output's pixels, never below 1.
TEST_F(ScreenDrawText, TextScaleFollowsTheOutput)
{
    // The expected scale is the canvas width over 960, but at least 1. So 1920 gives 2, 1440 gives
    // 1.5, and 800 gives 1 rather than 0.83.
    const std::vector<std::pair<setup_draw_test::CanvasSize, float>> table = {
        {{"960x540", 960, 540}, 1.0f},
        {{"1920x1080", 1920, 1080}, 2.0f},
        {{"800x450", 800, 450}, 1.0f},
        {{"1440x810", 1440, 810}, 1.5f},
    };
    for (const auto& [canvas_size, scale] : table) {
        // The same fixture opens a new Screen for each row of the table.
        Screen& s = open(canvas_size, false);
        s.lay_out();
        // The scale is read after a full lay_out and draw, as for the text cases.
        draw();
        // Both fonts must carry the same scale, read from their implementation.
        EXPECT_FLOAT_EQ(s.bold.impl->scale, scale) << canvas_size.name;
        EXPECT_FLOAT_EQ(s.medium.impl->scale, scale) << canvas_size.name;
    }
}

} // namespace
