// What the menu logs as it is built, the report address handed in at run
// time, and where its sounds go.
#include "menu_fixture.h"

#include "orvex/text/code_page.h"

namespace {

using MenuConstructionTest = menutest::MenuTest;

// One build of the menu: whether it is a kit test run, the code page variable, the start note,
// whether the theme names its own font, and the exact log lines expected.
struct BuildCase {
    const char* name;
    bool test_run;
    const char* code_page;  // ORVEX_CODE_PAGE, null for none
    std::string start_note;
    bool own_font;  // the game's theme names a face of its own
    std::vector<std::string> lines;
};

void PrintTo(const BuildCase& c, std::ostream* out)
{
    *out << c.name;
}

class MenuBuildTest : public menutest::MenuTest, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(MenuBuildTest, LogsItsConstructionLines)
{
    const BuildCase& c = GetParam();
    // Both variables are set before make_menu because the construction lines are logged while it
    // is built. Each one is restored when the test ends.
    kv3test::EnvVar test_run("HEXFALL_KIT_TEST", c.test_run ? std::optional<std::string>("1") : std::nullopt);
    kv3test::EnvVar code_page("ORVEX_CODE_PAGE",
                              c.code_page != nullptr ? std::optional<std::string>(c.code_page) : std::nullopt);
    orvex::sdl::MenuHooks made = hooks();
    made.start_note = c.start_note;
    orvex::sdl::Theme theme;
    if (c.own_font) {
        // The file named here is not used: the checks below expect an empty title_font and the
        // "font not used" line, whatever the game's theme held.
        theme.title_font = folder("none.ttf");
    }
    make_menu(std::move(made), theme);
    // Compares the whole list, so both the order and the absence of extra lines matter.
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(state().keys_on, !c.test_run);
    // The kit's look, whatever the game's theme named.
    EXPECT_TRUE(state().theme.title_font.empty());
    EXPECT_TRUE(state().title_font.loaded);
    EXPECT_TRUE(state().body_font.loaded);
    EXPECT_NE(state().click.data, nullptr);
    EXPECT_NE(state().hover.data, nullptr);
}

// Code page 1252 adds its note before the ready line, while 65001 and a value that is not a number
// add nothing. Only the Player run turns the keys on and names the SETUP hint in the corner.
INSTANTIATE_TEST_SUITE_P(
    Runs, MenuBuildTest,
    ::testing::Values(
        BuildCase{"TestRun", true, nullptr, "", false, {"menu: ready (keys off: HEXFALL_KIT_TEST)"}},
        BuildCase{"CodePage1252",
                  true,
                  "1252",
                  "",
                  false,
                  {"menu: " + orvex::code_page_note_for(1252), "menu: ready (keys off: HEXFALL_KIT_TEST)"}},
        BuildCase{"CodePageUtf8", true, "65001", "", false, {"menu: ready (keys off: HEXFALL_KIT_TEST)"}},
        BuildCase{"NotANumber", true, "west", "", false, {"menu: ready (keys off: HEXFALL_KIT_TEST)"}},
        BuildCase{"StartNoteAndFont",
                  true,
                  nullptr,
                  "Press F5 to save.",
                  true,
                  {"menu: the start note: Press F5 to save.",
                   "menu: theme: the kit's look in every game; this game's font not used",
                   "menu: ready (keys off: HEXFALL_KIT_TEST)"}},
        BuildCase{"Player",
                  false,
                  nullptr,
                  "",
                  false,
                  {"menu: the corner: the SETUP hint", "menu: ready (Shift + Alt + F1, the hint shows)"}}),
    [](const ::testing::TestParamInfo<BuildCase>& info) { return info.param.name; });

TEST_F(MenuConstructionTest, TakesOnlyAnHttpsReportAddressWithAPlace)
{
    orvex::sdl::MenuHooks made = hooks();
    made.game_report_address = "https://example.org/sample/issues";
    make_menu(std::move(made));
    auto& s = state();
    EXPECT_EQ(s.report_link, "https://example.org/sample/issues");
    // The address given at construction becomes the link, but it does not count as given.
    EXPECT_FALSE(s.report_link_given);
    for (const char* refused : {"https://", "http://x", "ftp://x", "HTTPS://x", ""}) {
        SCOPED_TRACE(refused);
        // Cleared on each pass, so a refused address that marked the menu dirty would show.
        s.dirty = false;
        // Refused here are a scheme with no place after it, plain http, another scheme, an
        // upper-case scheme, and the empty string. Each leaves the link, the given flag and dirty
        // untouched.
        s.accept_report_link(refused);
        EXPECT_EQ(s.report_link, "https://example.org/sample/issues");
        EXPECT_FALSE(s.report_link_given);
        EXPECT_FALSE(s.dirty);
    }
    // An https address with any place after the scheme is taken, and it marks the menu for redraw.
    s.accept_report_link("https://x");
    EXPECT_EQ(s.report_link, "https://x");
    EXPECT_TRUE(s.report_link_given);
    EXPECT_TRUE(s.dirty);
}

TEST_F(MenuConstructionTest, TheGamesSoundHookPlaysInTheKitsPlace)
{
    std::vector<bool> played;
    orvex::sdl::MenuHooks made = hooks();
    // The hook gets true for the hover sound and false for the click, so click then hover records
    // {false, true}, and the kit opens no stream of its own.
    made.sound_hook = [&played](bool hover) { played.push_back(hover); };
    make_menu(std::move(made));
    auto& s = state();
    s.play_sound(s.click, 1.0f);
    s.play_sound(s.hover, 0.7f);
    EXPECT_EQ(played, (std::vector<bool>{false, true}));
    EXPECT_FALSE(s.streams_opened);
}

TEST_F(MenuConstructionTest, ATestRunPlaysNoSound)
{
    // The dummy driver lets audio streams open with no sound device present.
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_AUDIO)) << SDL_GetError();
    make_menu(hooks());
    auto& s = state();
    // The run here counts as a test run, so playing opens no stream.
    s.play_sound(s.click, 1.0f);
    EXPECT_FALSE(s.streams_opened);
    {
        // A player's run opens a stream for each sound at the first play.
        kv3test::EnvVar player("HEXFALL_KIT_TEST", std::nullopt);
        // The test run is checked at each play, not only at build: once HEXFALL_KIT_TEST is
        // cleared, the next play opens both streams.
        s.play_sound(s.hover, 0.7f);
        EXPECT_TRUE(s.streams_opened);
        EXPECT_NE(s.streams[0], nullptr);
        EXPECT_NE(s.streams[1], nullptr);
    }
    // Streams are closed before the audio subsystem quits; both run after the player variable's
    // scope has restored it.
    s.close_streams();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST_F(MenuConstructionTest, TheLogFolderIsTheLogFilesFolder)
{
    // The folder is the log file path's parent. A bare file name and an empty path both give an
    // empty string.
    const std::pair<std::string, std::string> cases[] = {
        {"/home/player/.local/share/sample/logs/game.log", "/home/player/.local/share/sample/logs"},
        {"game.log", ""},
        {"", ""},
    };
    for (const auto& [file, folder_text] : cases) {
        SCOPED_TRACE(file);
        orvex::sdl::MenuHooks made = hooks();
        made.log_file = file;
        make_menu(std::move(made));
        EXPECT_EQ(state().log_folder(), folder_text);
    }
}

} // namespace
