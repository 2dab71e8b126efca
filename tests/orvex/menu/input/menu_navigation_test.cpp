// Moving about the open menu with keys, gamepad and mouse, and what each
// button does when pressed.
#include "tests/orvex/menu/menu_events.h"
#include "tests/orvex/menu/menu_fixture.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using menutest::key_down;
using menutest::pad_button;

// A menu with every page's buttons: a log, a data folder, a report page,
// CHANGE and RESET SETTINGS, and two game entries, the second never
// available. Hooks record what the menu asks of the game in `calls`.
class MenuNavigation : public menutest::MenuTest {
protected:
    // Every hook pushes one word into calls, and reset, open and copy report success, so a press
    // row can compare the exact order of clicks, resumes and actions. At 1280 x 720 the menu draws
    // at scale 1 with no offset, so pointer positions in the tables are design positions.
    orvex::sdl::GameMenu& make_full_menu()
    {
        window(1280, 720);
        // Only the folder is made on disk; sample.log inside it is named but never written.
        std::filesystem::create_directories(folder("data/logs"));
        orvex::sdl::MenuHooks made = hooks();
        made.log_file = folder("data/logs/sample.log");
        made.files_folder = folder("game");
        made.game_report_address = "https://example.org/report";
        made.settings_entries = {"options.ini"};
        // The press table expects this hook only after resume, once the menu has closed: click,
        // resume, change.
        made.change_files_hook = [this] { calls.push_back("change"); };
        made.reset_hook = [this] {
            calls.push_back("reset");
            return true;
        };
        made.resume_hook = [this] { calls.push_back("resume"); };
        made.open_hook = [this](const std::string& address) {
            calls.push_back("open " + address);
            return true;
        };
        made.copy_hook = [this](const std::string& text) {
            calls.push_back("copy " + text);
            return true;
        };
        // The hook gets true for a focus move and false for a press, so hovers and clicks stay
        // apart in calls.
        made.sound_hook = [this](bool hover) { calls.push_back(hover ? "hover" : "click"); };
        // The empty availability test leaves this entry pressable; the press table expects its
        // action to run after the menu closes.
        made.items.push_back({"Sound test", [this] { calls.push_back("action Sound test"); }, {}, {}});
        // Never available; "No server" is the note AnUnavailableEntryOnlyLogsWhy expects in the
        // log line, with neither a click nor the action recorded.
        made.items.push_back({"Multiplayer", [this] { calls.push_back("action Multiplayer"); }, [] { return false; },
                              "No server"});
        return make_menu(std::move(made));
    }

    // Filled by the hooks in call order; each test gets a new fixture, so it starts empty.
    std::vector<std::string> calls;
};

// One move row: the page and focus to start from, events all sent to the open menu, and the focus,
// page and open state they must leave.
struct NavCase {
    const char* name;
    int tab;    // the page open before
    int focus;  // the focused button before
    std::vector<SDL_Event> events;
    int want_focus;
    int want_tab;
    bool want_open;
};

// Prints a row by its name in gtest's messages.
void PrintTo(const NavCase& c, std::ostream* out)
{
    *out << c.name;
}

class MenuNavigationTable : public MenuNavigation, public ::testing::WithParamInterface<NavCase> {};

// Every event must be taken, since the menu is open for each of them; Escape, East on a tab and
// Start close it only with the last event of their rows.
TEST_P(MenuNavigationTable, MovesTheFocus)
{
    const NavCase& c = GetParam();
    orvex::sdl::GameMenu& menu = make_full_menu();
    // The focus is written after open so the row's starting focus stands whatever open left there.
    state().open(c.tab);
    state().focus = c.focus;
    for (const SDL_Event& event : c.events) {
        EXPECT_TRUE(menu.handle(event)) << menutest::event_words(event);
    }
    // Traced through PadEastFromThePageBackToTheTab: from 57 on page 4, South presses KEEP THEM,
    // which the press table shows moves the focus to 55, then East leaves the page for its tab 104
    // and page 4 stays shown.
    EXPECT_EQ(state().focus, c.want_focus);
    EXPECT_EQ(state().tab, c.want_tab);
    EXPECT_EQ(menu.is_open(), c.want_open);
}

// Built once and shared by rows; Shift-Tab uses the right Shift, so the menu must accept either
// side.
const SDL_Event tab_key = key_down(SDLK_TAB);
const SDL_Event shift_tab = key_down(SDLK_TAB, SDL_KMOD_RSHIFT);
// Traced through DownFromTheLastTabToTheGamesEntries: from tab 105, Down reaches 200 and then the
// unavailable 201, and page 5 stays shown, while Down onto another tab shows that tab's page.
const SDL_Event down = key_down(SDLK_DOWN);
const SDL_Event up = key_down(SDLK_UP);

// The order of the buttons: the six tabs (100-105), the game's entries
// (200, 201), RETURN TO GAME (1), then the page's own.
INSTANTIATE_TEST_SUITE_P(
    Moves, MenuNavigationTable,
    ::testing::Values(
        NavCase{"TabFromThePagesLastButtonToTheFirstTab", 5, 31, {tab_key}, 100, 0, true},
        NavCase{"TabRepeatsToo", 5, 30, {key_down(SDLK_TAB, SDL_KMOD_NONE, true)}, 31, 5, true},
        NavCase{"ShiftTabFromTheFirstTabToThePagesLastButton", 0, 100, {shift_tab}, 10, 0, true},
        NavCase{"UpFromTheFirstTabToReturnToGame", 0, 100, {up}, 1, 0, true},
        NavCase{"DownFromReturnToGameToTheFirstTab", 2, 1, {down}, 100, 0, true},
        NavCase{"DownOntoAnotherTabShowsItsPage", 2, 102, {down}, 103, 3, true},
        NavCase{"DownFromTheLastTabToTheGamesEntries", 5, 105, {down, down}, 201, 5, true},
        NavCase{"DownWithinThePageWraps", 2, 20, {down, down, down}, 20, 2, true},
        NavCase{"RightIntoThePage", 4, 104, {key_down(SDLK_RIGHT)}, 55, 4, true},
        NavCase{"RightTwiceStaysOnThePagesFirstButton", 4, 104, {key_down(SDLK_RIGHT), key_down(SDLK_RIGHT)}, 55, 4,
                true},
        NavCase{"LeftBackToTheTab", 4, 55, {key_down(SDLK_LEFT)}, 104, 4, true},
        NavCase{"LeftOnTheTabsDoesNothing", 4, 102, {key_down(SDLK_LEFT)}, 102, 4, true},
        NavCase{"ReturnPressesTheFocusedButton", 4, 55, {key_down(SDLK_RETURN)}, 57, 4, true},
        NavCase{"ARepeatedReturnPressesNothing", 4, 55, {key_down(SDLK_RETURN, SDL_KMOD_NONE, true)}, 55, 4, true},
        NavCase{"SpaceOnATabShowsItsPage", 0, 105, {key_down(SDLK_SPACE)}, 30, 5, true},
        NavCase{"EscapeCloses", 4, 55, {key_down(SDLK_ESCAPE)}, 55, 4, false},
        NavCase{"PadSouthPresses", 4, 55, {pad_button(SDL_GAMEPAD_BUTTON_SOUTH, true)}, 57, 4, true},
        NavCase{"PadEastFromThePageBackToTheTab", 4, 57,
                {pad_button(SDL_GAMEPAD_BUTTON_SOUTH, true), pad_button(SDL_GAMEPAD_BUTTON_EAST, true)}, 104, 4,
                true},
        NavCase{"PadEastOnATabCloses", 4, 104, {pad_button(SDL_GAMEPAD_BUTTON_EAST, true)}, 104, 4, false},
        NavCase{"PadStartCloses", 4, 55, {pad_button(SDL_GAMEPAD_BUTTON_START, true)}, 55, 4, false},
        NavCase{"PadDpadRightAndDown", 5, 105,
                {pad_button(SDL_GAMEPAD_BUTTON_DPAD_RIGHT, true), pad_button(SDL_GAMEPAD_BUTTON_DPAD_DOWN, true)}, 31,
                5, true},
        NavCase{"PadDpadLeftAndUp", 5, 31,
                {pad_button(SDL_GAMEPAD_BUTTON_DPAD_LEFT, true), pad_button(SDL_GAMEPAD_BUTTON_DPAD_UP, true)}, 104, 4,
                true},
        // The tab CHECK MY FILES at (181, 294), 229 x 44: hovering focuses it
        // without showing its page.
        NavCase{"MouseOverATabFocusesIt", 0, 100, {menutest::mouse_motion(250, 310)}, 103, 0, true},
        NavCase{"MouseOverNothingKeepsTheFocus", 0, 101, {menutest::mouse_motion(20, 20)}, 101, 0, true},
        // OPEN MY DATA FOLDER at (181, 386); its edge counts.
        NavCase{"MouseClickOnATabShowsItsPage", 0, 100, {menutest::mouse_button(SDL_BUTTON_LEFT, true, 181, 386)}, 30,
                5, true},
        NavCase{"RightClickPressesNothing", 0, 100, {menutest::mouse_button(SDL_BUTTON_RIGHT, true, 250, 400)}, 100, 0,
                true}),
    [](const ::testing::TestParamInfo<NavCase>& info) { return info.param.name; });

// The window is wider than the design's 16:9, so the design area sits centred with 160 pixels on
// each side.
TEST_F(MenuNavigation, ScaledWindowMapsThePointerIntoTheDesign)
{
    // 1600 x 720: scale 1, the design area 160 from the left edge.
    SDL_Window* game_window = window(1600, 720);
    ASSERT_NE(game_window, nullptr);
    orvex::sdl::GameMenu& menu = make_full_menu();
    state().open(0);
    // Pointer x 410 less the 160 offset is design x 250; with y 400 that falls in tab 105's box,
    // which runs from 156 + 46 × 5 = 386 to 430.
    EXPECT_TRUE(menu.handle(menutest::mouse_motion(160 + 250, 400)));
    EXPECT_EQ(state().focus, 105);
    // Design x would be -60, left of the design area where no button lies, so the focus stays put.
    EXPECT_TRUE(menu.handle(menutest::mouse_motion(100, 400)));
    EXPECT_EQ(state().focus, 105);
}

// Down from 100 to 101 plays one hover, the pointer landing on tab 103 plays a second, and the
// one-pixel move within that same tab plays none because the focus does not change.
TEST_F(MenuNavigation, FocusMovesPlayTheHoverSound)
{
    orvex::sdl::GameMenu& menu = make_full_menu();
    state().open(0);
    menu.handle(key_down(SDLK_DOWN));
    menu.handle(menutest::mouse_motion(250, 310));
    menu.handle(menutest::mouse_motion(251, 311));
    // Right moves into the page without a sound.
    state().open(4);
    menu.handle(key_down(SDLK_RIGHT));
    // Two hovers and no click: Right into the page moves the focus silently.
    EXPECT_EQ(calls, (std::vector<std::string>{"hover", "hover"}));
}

// One press row: the page shown, the button pressed, the log lines, hook calls, open state, focus
// and status wanted after.
struct PressCase {
    const char* name;
    int tab;
    int id;
    std::vector<std::string> want_lines;  // the log's lines, each as the start of the line logged
    std::vector<std::string> want_calls;
    bool want_open;
    int want_focus;  // -1: the first button of the page now shown, or the tab without one
    std::string want_status;
};

void PrintTo(const PressCase& c, std::ostream* out)
{
    *out << c.name;
}

class MenuPressTable : public MenuNavigation, public ::testing::WithParamInterface<PressCase> {};

// Calls press directly, past handle, so these rows test each button's action apart from the key or
// pointer that would reach it.
TEST_P(MenuPressTable, RunsTheButtonsAction)
{
    const PressCase& c = GetParam();
    make_full_menu();
    state().open(c.tab);
    // A status set beforehand shows whether a press keeps it, clears it to "" or replaces it.
    state().status = "an earlier status";
    // Lines logged while making and opening the menu are dropped so only the press's lines are
    // compared.
    lines.clear();
    state().press(c.id);

    // The case's texts name the test's folders by these words.
    auto filled = [this](std::string text) {
        // $DATA_ADDRESS comes before $DATA because $DATA is a prefix of it; swapped, $DATA_ADDRESS
        // would become the data folder followed by _ADDRESS. Each word is replaced only at its
        // first place, which is enough as each row's texts use a word at most once.
        const std::pair<std::string, std::string> words[] = {
            {"$LOG_ADDRESS", "file://" + folder("data/logs")},
            {"$DATA_ADDRESS", "file://" + folder("data")},
            {"$LOGS", folder("data/logs")},
            {"$DATA", folder("data")},
        };
        for (const auto& [word, value] : words) {
            const std::size_t at = text.find(word);
            if (at != std::string::npos) {
                text.replace(at, word.size(), value);
            }
        }
        return text;
    };
    ASSERT_EQ(lines.size(), c.want_lines.size()) << ::testing::PrintToString(lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // rfind from position 0 returns 0 only when the line starts with the wanted text, so the
        // log may add more after it.
        EXPECT_EQ(lines[i].rfind(filled(c.want_lines[i]), 0), 0u) << lines[i];
    }
    std::vector<std::string> want_calls;
    for (const std::string& call : c.want_calls) {
        want_calls.push_back(filled(call));
    }
    EXPECT_EQ(calls, want_calls);
    EXPECT_EQ(state().shown, c.want_open);
    int want_focus = c.want_focus;
    // For -1 the wanted focus is the first group 1 button in the list, the shown page's first;
    // with none it stays the pressed tab's own id, as TabUpdates and TabCheck leave it open.
    if (want_focus == -1) {
        want_focus = c.id;
        for (const orvex::sdl::MenuButton& b : state().buttons) {
            if (b.group == 1) {
                want_focus = b.id;
                break;
            }
        }
    }
    EXPECT_EQ(state().focus, want_focus);
    // A status ending in "..." is the start of the one wanted.
    const std::string want_status = filled(c.want_status);
    // Only the text before the dots is compared, as a prefix of the status.
    if (want_status.ends_with("...")) {
        EXPECT_EQ(state().status.rfind(want_status.substr(0, want_status.size() - 3), 0), 0u) << state().status;
    } else {
        EXPECT_EQ(state().status, want_status);
    }
}

// Traced through Reset: pressing 56 on page 4 logs the backup and then done, calls reset after the
// click, and moves the focus back to 55; NoButton's id 0 matches nothing, so nothing changes. In
// AGamesEntryRunsAfterClosing, "closed" is logged and resume called before the entry's action.
INSTANTIATE_TEST_SUITE_P(
    Ids, MenuPressTable,
    ::testing::Values(
        PressCase{"NoButton", 0, 0, {}, {}, true, 100, "an earlier status"},
        PressCase{"ReturnToGame", 0, 1, {"menu: closed"}, {"click", "resume"}, false, 100, "an earlier status"},
        PressCase{"Change", 0, 10, {}, {"click"}, true, 12, "an earlier status"},
        PressCase{"CloseAndChange", 0, 11, {"menu: CHANGE: the game closes for its setup", "menu: closed"},
                  {"click", "resume", "change"}, false, 100, "an earlier status"},
        PressCase{"KeepPlaying", 0, 12, {}, {"click"}, true, 10, "an earlier status"},
        PressCase{"OpenTheLogFolder", 2, 20, {"menu: open the log folder: $LOGS"}, {"click", "open $LOG_ADDRESS"}, true,
                  102, ""},
        PressCase{"CopyTheLogPath", 2, 21, {"menu: copy: $LOGS/sample.log"}, {"click", "copy $LOGS/sample.log"}, true,
                  102, "Copied: $LOGS/sample.log"},
        PressCase{"OpenTheReportPage", 2, 22, {"menu: open the report page: https://example.org/report"},
                  {"click", "open https://example.org/report"}, true, 102, "an earlier status"},
        PressCase{"OpenTheDataFolder", 5, 30, {"menu: open the data folder: $DATA"}, {"click", "open $DATA_ADDRESS"},
                  true, 105, ""},
        PressCase{"CopyTheDataPath", 5, 31, {"menu: copy: $DATA"}, {"click", "copy $DATA"}, true, 105,
                  "Copied: $DATA"},
        PressCase{"ResetSettings", 4, 55, {}, {"click"}, true, 57, "an earlier status"},
        PressCase{"Reset", 4, 56, {"menu: reset: settings copied to $DATA/Backups/", "menu: reset: done"},
                  {"click", "reset"}, true, 55,
                  "The settings are back to their defaults. The old ones are in Backups/..."},
        PressCase{"KeepThem", 4, 57, {}, {"click"}, true, 55, "an earlier status"},
        PressCase{"TabGameFiles", 3, 100, {}, {"click"}, true, 10, ""},
        PressCase{"TabUpdates", 0, 101, {}, {"click"}, true, -1, ""},
        PressCase{"TabReport", 0, 102, {}, {"click"}, true, 20, ""},
        PressCase{"TabCheck", 0, 103, {}, {"click"}, true, -1, ""},
        PressCase{"TabReset", 0, 104, {}, {"click"}, true, 55, ""},
        PressCase{"TabData", 0, 105, {}, {"click"}, true, 30, ""},
        PressCase{"AGamesEntryRunsAfterClosing", 0, 200, {"menu: closed", "menu: the game's SOUND TEST"},
                  {"click", "resume", "action Sound test"}, false, 100, "an earlier status"},
        PressCase{"AnUnavailableEntryOnlyLogsWhy", 0, 201, {"menu: the game's MULTIPLAYER is not available: No server"},
                  {}, true, 100, "an earlier status"}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return info.param.name; });

// The thread spins until cancel is set and only then marks done, so it ends only if the press sets
// cancel.
TEST_F(MenuNavigation, CancellingACheckStopsAndDropsIt)
{
    make_full_menu();
    state().open(3);
    auto check = std::make_unique<orvex::sdl::CheckState>();
    // Taken before the move into state; moving the unique_ptr leaves the CheckState where it is,
    // so the thread's pointer stays valid.
    orvex::sdl::CheckState* running = check.get();
    running->thread = std::thread([running] {
        while (!running->cancel.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // done turns true only after the loop has seen cancel.
        running->done.store(true);
    });
    state().files_check = std::move(check);
    lines.clear();
    // Button 51 on page 3 is the one pressed to cancel; afterwards the check must be gone, with
    // one line logged and the menu still shown.
    state().press(51);
    EXPECT_EQ(lines, (std::vector<std::string>{"menu: check cancelled"}));
    EXPECT_EQ(state().files_check, nullptr);
    EXPECT_EQ(state().focus, 50);
    EXPECT_TRUE(state().shown);
}

} // namespace
