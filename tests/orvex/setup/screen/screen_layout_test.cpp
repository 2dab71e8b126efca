// The setup window's screens as lay_out makes them: every state in the full
// and the small window, with and without a found copy, offered sources,
// files in use, needs rows, catalog addresses and the launcher hook; the
// buttons' ids, labels, rectangles, styles and whether they are enabled,
// and the lines it logs.
#include "orvex/setup/screen/screen.h"

#include "orvex/setup/words/needs_question.h"
#include "orvex/setup/words/upper_case.h"
#include "tests/orvex/setup/screen_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using orvex::sdl::Button;
using orvex::sdl::ButtonStyle;
using orvex::sdl::NeedRow;
using orvex::sdl::Screen;
using State = orvex::sdl::Screen::State;

// Any style other than main or text is reported as plain.
const char* style_name(ButtonStyle style)
{
    return style == ButtonStyle::main ? "main" : style == ButtonStyle::text ? "text" : "plain";
}

// "13 USE THIS 780,196,140,40 main", " [detail]" for a detail and " off"
// for a disabled button.
std::vector<std::string> described(const std::vector<Button>& buttons)
{
    std::vector<std::string> lines;
    for (const Button& b : buttons) {
        // Each button is described in order as "id label x,y,w,h style", so a case can compare
        // ids, positions and styles in one list.
        std::string line = std::to_string(static_cast<int>(b.id)) + " " + b.label + " " + std::to_string(b.x) + "," +
                           std::to_string(b.y) + "," + std::to_string(b.w) + "," + std::to_string(b.h) + " " +
                           style_name(b.style);
        if (!b.detail.empty()) {
            line += " [" + b.detail + "]";
        }
        if (!b.enabled) {
            line += " off";
        }
        lines.push_back(line);
    }
    return lines;
}

// Only the size varies; every source has the same name.
orvex::OriginalSource offered_source(std::uint64_t size)
{
    orvex::OriginalSource source;
    source.name = "disc.zip";
    source.size = size;
    return source;
}

// The key and the shown name are the same word, so the row lines and question texts can be checked
// against these names.
orvex::sdl::Need need(const std::string& name)
{
    orvex::sdl::Need need;
    need.need_key = name;
    need.need_name = name;
    return need;
}

// Three needed games: the first found, the second never tried, the third
// tried and failed.
void three_rows(Screen& s)
{
    // A row holds its place, the note logged after "missing, ", its offered sources and whether it
    // was tried. The third row's tried flag turns its first button into RETRY in the layouts
    // below.
    s.rows = {NeedRow{"/family/alpha", "", {}, false}, NeedRow{"", "not found on this computer", {}, false},
              NeedRow{"", "the download failed: the file arrived damaged", {}, true}};
}

// One lay_out run: how to change the game, how to set up the screen, and the state, button
// descriptions and log lines expected afterwards.
struct LayoutCase {
    const char* name;
    std::function<void(orvex::sdl::Game&)> game;
    std::function<void(Screen&)> arrange;
    State state_after;
    std::vector<std::string> buttons;
    std::vector<std::string> log;
};

class ScreenLayout : public setup_screen_test::ScreenTest {};

TEST_F(ScreenLayout, EachScreenHasItsButtonsAndSaysSoInTheLog)
{
    const auto nothing = [](orvex::sdl::Game&) {};
    // Three needs named Alpha, Beta and Gamma, so rows 0 to 2 take these names in the logged row
    // lines.
    const auto with_needs = [](orvex::sdl::Game& g) { g.needs = {need("Alpha"), need("Beta"), need("Gamma")}; };
    // A catalog address makes the needs screen give each missing row a download button. Without
    // one, as in the needs_ask case below, no row has it.
    const auto with_needs_and_catalog = [with_needs](orvex::sdl::Game& g) {
        with_needs(g);
        g.catalog_addresses = {"https://catalog.example.org/catalog.json"};
    };
    // These three buttons are on every files screen; files_with puts each case's own buttons
    // before and after them.
    const std::vector<std::string> files_buttons = {
        "14 PICK A FILE 220,332,160,36 plain", "15 PICK A FOLDER 392,332,160,36 plain",
        "16 SEARCH AGAIN 564,332,160,36 plain"};
    const auto files_with = [&files_buttons](std::vector<std::string> before, std::vector<std::string> after) {
        before.insert(before.end(), files_buttons.begin(), files_buttons.end());
        before.insert(before.end(), after.begin(), after.end());
        return before;
    };
    // The top-right button. It reads PLAY instead only when may_play is set and files are in use,
    // and BACK on the confirm screen.
    const std::string quit = "12 QUIT 826,20,110,32 plain";
    const std::string header = "header SAMPLE QUEST";

    // A found copy puts USE THIS first as the main button. Offered sources add DOWNLOAD, which is
    // main only when no copy is found. The notice is logged on the files screen alone. Asking and
    // needs_ask keep their state only in the small window; in the full one they become the files
    // and needs screens. A small needs_ask with a job shows the work screen. On the needs screen a
    // found row gets no buttons, a tried row's download button reads RETRY, and PLAY is off while
    // any row lacks a place.
    const LayoutCase cases[] = {
        {"files: nothing found, nothing offered", nothing, [](Screen&) {}, State::files, files_with({}, {quit}),
         {"screen files: PICK A FILE, PICK A FOLDER, SEARCH AGAIN, QUIT", header, "status (none)"}},
        {"files: a copy found and sources offered make USE THIS the main button", nothing,
         [](Screen& s) {
             s.found_place = "/games/Sample Quest";
             s.offered = {offered_source(10)};
             s.status = "A copy was found on this computer. USE THIS to use it.";
             s.options.notice = "The game's files are missing.";
         },
         State::files,
         files_with({"13 USE THIS 780,196,140,40 main"}, {"11 DOWNLOAD 760,414,160,40 plain", quit}),
         {"screen files: USE THIS, PICK A FILE, PICK A FOLDER, SEARCH AGAIN, DOWNLOAD, QUIT", header,
          "status A copy was found on this computer. USE THIS to use it.", "notice The game's files are missing."}},
        {"files: sources offered and nothing found make DOWNLOAD the main button; files in use may play", nothing,
         [](Screen& s) {
             s.offered = {offered_source(10), offered_source(20)};
             s.options.may_play = true;
             s.options.in_use = "/games/in-use";
         },
         State::files, files_with({}, {"11 DOWNLOAD 760,414,160,40 main", "12 PLAY 826,20,110,32 plain"}),
         {"screen files: PICK A FILE, PICK A FOLDER, SEARCH AGAIN, DOWNLOAD, PLAY", header, "status (none)"}},
        {"files: may_play without files in use quits", nothing, [](Screen& s) { s.options.may_play = true; },
         State::files, files_with({}, {quit}),
         {"screen files: PICK A FILE, PICK A FOLDER, SEARCH AGAIN, QUIT", header, "status (none)"}},
        {"files: files in use without may_play quit", nothing, [](Screen& s) { s.options.in_use = "/games/in-use"; },
         State::files, files_with({}, {quit}),
         {"screen files: PICK A FILE, PICK A FOLDER, SEARCH AGAIN, QUIT", header, "status (none)"}},
        {"asking in the full window becomes files", nothing, [](Screen& s) { s.state = State::asking; }, State::files,
         files_with({}, {quit}), {"screen files: PICK A FILE, PICK A FOLDER, SEARCH AGAIN, QUIT", header, "status (none)"}},
        {"confirm", nothing,
         [](Screen& s) {
             s.state = State::confirm;
             s.plate_label = "sample.iso";
             s.plate_detail = "Click to pick other files";
             s.options.notice = "not on this screen";
         },
         State::confirm,
         {"33 sample.iso 204,136,520,56 plain [Click to pick other files]", "30 INSTALL 204,330,150,40 main",
          "34 CHANGE FOLDER 366,330,180,40 plain", "12 BACK 558,330,130,40 plain"},
         {"screen confirm: sample.iso, INSTALL, CHANGE FOLDER, BACK", header, "status (none)"}},
        {"work in the full window", nothing, [](Screen& s) { s.state = State::work; }, State::work,
         {"31 CANCEL 204,330,140,38 plain"}, {"screen work: CANCEL", header, "status (none)"}},
        {"asking in the small window", nothing,
         [](Screen& s) {
             s.small_window = true;
             s.state = State::asking;
             s.options.notice = "not in the small window";
         },
         State::asking,
         {"17 USE MY OWN COPY INSTEAD 24,212,250,36 text", "31 CANCEL 456,212,120,36 plain"},
         {"screen asking: USE MY OWN COPY INSTEAD, CANCEL", header, "status (none)"}},
        {"work in the small window of the needs phase", nothing,
         [](Screen& s) {
             s.small_window = true;
             s.needs_phase = true;
             s.state = State::work;
         },
         State::work, {"17 PICK THEM MYSELF 24,212,250,36 text", "31 CANCEL 456,212,120,36 plain"},
         {"screen work: PICK THEM MYSELF, CANCEL", header, "status (none)"}},
        {"the small needs question while the needs ask runs", with_needs,
         [](Screen& s) {
             s.small_window = true;
             s.state = State::needs_ask;
             s.needs_asking = true;
             s.rows.resize(3);
         },
         State::needs_ask, {"41 NOT NOW 304,212,120,36 plain"},
         {"screen needs-asking: NOT NOW", header, "status (none)"}},
        {"the small needs question once answered", with_needs,
         [](Screen& s) {
             s.small_window = true;
             s.state = State::needs_ask;
             s.rows.resize(3);
             s.rows[0].sources = {offered_source(323)};
             s.rows[1].place = "/family/beta";
             s.rows[1].sources = {offered_source(323)};
             s.rows[2].sources = {offered_source(323)};
         },
         State::needs_ask, {"41 NOT NOW 304,212,120,36 plain", "40 DOWNLOAD 436,212,140,36 main"},
         {"screen needs-ask: NOT NOW, DOWNLOAD", header, "status (none)",
          "question Sample also needs Alpha's and Gamma's game files. Download them?"}},
        {"the small needs question behind a job is the work screen", with_needs,
         [](Screen& s) {
             s.small_window = true;
             s.needs_phase = true;
             s.state = State::needs_ask;
             s.work = std::make_unique<orvex::sdl::Work>();
         },
         State::needs_ask, {"17 PICK THEM MYSELF 24,212,250,36 text", "31 CANCEL 456,212,120,36 plain"},
         {"screen work: PICK THEM MYSELF, CANCEL", header, "status (none)"}},
        {"needs without rows may play", nothing, [](Screen& s) { s.state = State::needs; }, State::needs,
         {"42 PLAY 796,476,140,40 main", quit}, {"screen needs: PLAY, QUIT", header, "status (none)"}},
        {"needs without rows and a launcher hook", [](orvex::sdl::Game& g) { g.start_launcher_hook = [] { return true; }; },
         [](Screen& s) { s.state = State::needs; }, State::needs,
         {"43 GET THEM FROM THE LAUNCHER 204,484,300,24 text", "42 PLAY 796,476,140,40 main", quit},
         {"screen needs: GET THEM FROM THE LAUNCHER, PLAY, QUIT", header, "status (none)"}},
        {"needs: three rows, the first found, with catalog addresses", with_needs_and_catalog,
         [](Screen& s) {
             s.state = State::needs;
             three_rows(s);
         },
         State::needs,
         {"108 DOWNLOAD 220,322,120,34 plain", "109 SEARCH AGAIN 350,322,150,34 plain",
          "110 PICK A FOLDER 510,322,150,34 plain", "111 PICK A FILE 670,322,130,34 plain",
          "116 RETRY 220,436,120,34 plain", "117 SEARCH AGAIN 350,436,150,34 plain",
          "118 PICK A FOLDER 510,436,150,34 plain", "119 PICK A FILE 670,436,130,34 plain",
          "42 PLAY 796,476,140,40 main off", quit},
         {"screen needs: DOWNLOAD, SEARCH AGAIN, PICK A FOLDER, PICK A FILE, RETRY, SEARCH AGAIN, PICK A FOLDER, "
          "PICK A FILE, PLAY, QUIT",
          header, "status (none)", "row Alpha: found at /family/alpha", "row Beta: missing, not found on this computer",
          "row Gamma: missing, the download failed: the file arrived damaged"}},
        {"needs_ask in the full window becomes needs; without catalog addresses no download", with_needs,
         [](Screen& s) {
             s.state = State::needs_ask;
             s.rows.resize(2);
             s.rows[1].place = "/family/beta";
             s.status = "Still missing: Alpha.";
         },
         State::needs,
         {"101 SEARCH AGAIN 220,254,150,34 plain", "102 PICK A FOLDER 380,254,150,34 plain",
          "103 PICK A FILE 540,254,130,34 plain", "42 PLAY 796,476,140,40 main off", quit},
         {"screen needs: SEARCH AGAIN, PICK A FOLDER, PICK A FILE, PLAY, QUIT", header, "status Still missing: Alpha.",
          "row Alpha: missing, ", "row Beta: found at /family/beta"}},
        {"needs: every row found may play", with_needs,
         [](Screen& s) {
             s.state = State::needs;
             s.rows = {NeedRow{"/a", "", {}, false}, NeedRow{"/b", "", {}, false}, NeedRow{"/c", "", {}, false}};
         },
         State::needs, {"42 PLAY 796,476,140,40 main", quit},
         {"screen needs: PLAY, QUIT", header, "status (none)", "row Alpha: found at /a", "row Beta: found at /b",
          "row Gamma: found at /c"}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The game is rebuilt for each case because c.game changes it and the fixture's game lasts
        // across the loop.
        game = kv3test::sample_game();
        c.game(game);
        Screen& s = make_screen();
        c.arrange(s);
        // Hover and focus are set to values lay_out must clear, so the checks below show both
        // reset to -1.
        s.hover_index = 2;
        s.focus_index = 1;
        s.lay_out();
        EXPECT_EQ(s.state, c.state_after);
        EXPECT_EQ(described(s.buttons), c.buttons);
        EXPECT_EQ(lines, c.log);
        EXPECT_EQ(s.hover_index, -1);
        EXPECT_EQ(s.focus_index, -1);
    }
}

// With no theme title, the header is the game's name with only its ASCII letters made capitals;
// bytes above ASCII are left as they are.
TEST_F(ScreenLayout, TheHeaderIsTheThemeTitleOrTheNameInAsciiCapitals)
{
    game.name = "Sample Qu\xc3\xa9st \xce\xb1-z";
    make_screen().lay_out();
    EXPECT_EQ(lines_starting("header"), std::vector<std::string>{"header SAMPLE QU\xc3\xa9ST \xce\xb1-Z"});

    // A theme title takes the name's place in the header and is shown exactly as written, without
    // capitals.
    theme.title = "The Sample Saga";
    make_screen().lay_out();
    EXPECT_EQ(lines_starting("header"), std::vector<std::string>{"header The Sample Saga"});
}

// Every byte from 1 to 255 is checked against the rule that only a to z change, each to its
// capital.
TEST(UpperCase, OnlyAsciiLettersBecomeCapitals)
{
    std::string every_byte;
    std::string expected;
    for (int c = 1; c < 256; ++c) {
        every_byte += static_cast<char>(c);
        expected += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    EXPECT_EQ(orvex::sdl::upper_case(every_byte), expected);
    // An empty string maps to an empty string.
    EXPECT_EQ(orvex::sdl::upper_case(""), "");
}

// Rows for needs_question and the question expected for them, with game.needs naming rows 0 to 2.
struct QuestionCase {
    const char* name;
    std::vector<NeedRow> rows;
    const char* question;
};

// The question names only rows that have no place and some source on offer, each with "'s", joined
// by commas and a final "and". The game is called by its short name, here "Sample".
TEST_F(ScreenLayout, TheNeedsQuestionNamesTheMissingGamesOnOffer)
{
    const std::vector<orvex::OriginalSource> on_offer = {offered_source(1)};
    // In the last case row 0 is found and row 1 has no sources, so only Gamma is named.
    const QuestionCase cases[] = {
        {"one", {NeedRow{"", "", on_offer, false}}, "Sample also needs Alpha's game files. Download them?"},
        {"two", {NeedRow{"", "", on_offer, false}, NeedRow{"", "", on_offer, false}},
         "Sample also needs Alpha's and Beta's game files. Download them?"},
        {"three",
         {NeedRow{"", "", on_offer, false}, NeedRow{"", "", on_offer, false}, NeedRow{"", "", on_offer, false}},
         "Sample also needs Alpha's, Beta's and Gamma's game files. Download them?"},
        {"found and unoffered rows left out",
         {NeedRow{"/a", "", on_offer, false}, NeedRow{"", "", {}, false}, NeedRow{"", "", on_offer, false}},
         "Sample also needs Gamma's game files. Download them?"},
    };
    game.needs = {need("Alpha"), need("Beta"), need("Gamma")};
    for (const QuestionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Screen& s = make_screen();
        s.rows = c.rows;
        EXPECT_EQ(orvex::sdl::needs_question(s), c.question);
    }
    // With the short name cleared, the question falls back to the game's full name.
    game.short_name.clear();
    Screen& s = make_screen();
    // One row with a source and no place, so only Alpha is named.
    s.rows = {NeedRow{"", "", on_offer, false}};
    EXPECT_EQ(orvex::sdl::needs_question(s), "Sample Quest also needs Alpha's game files. Download them?");
}

} // namespace
