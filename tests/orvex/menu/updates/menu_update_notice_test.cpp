// The update notice in the corner as a player meets it: from the start-up
// check's answer against the test server, from an update that did not
// finish, and from the launcher's news; what it says, how long it shows,
// and the hot key that then opens the update prompt instead of the menu.
#include "tests/orvex/menu/menu_events.h"
#include "menu_update_fixture.h"

#include "orvex/update/notes/update_choices.h"
#include "orvex/update/notes/update_report.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using menutest::MenuUpdateTest;
using orvex::sdl::GameMenu;
using orvex::sdl::MenuButton;

const char* const kAvailable = "menu: the update notice: Sample Quest 1.4.0 (Shift + Alt + F1)";
const char* const kStartNote = "Press F5 to save.";

std::vector<int> prompt_ids(const std::vector<MenuButton>& buttons)
{
    std::vector<int> ids;
    for (const MenuButton& b : buttons) {
        if (b.id >= 46 && b.id <= 49) {
            ids.push_back(b.id);
        }
    }
    return ids;
}

class MenuUpdateNotice : public MenuUpdateTest {
protected:
    // The old copy's hooks, with a clock that moves only when the test says.
    orvex::sdl::MenuHooks clocked(const std::string& start_note = "")
    {
        orvex::sdl::MenuHooks made = update_hooks();
        made.clock_hook = [this] { return clock_ms; };
        made.start_note = start_note;
        return made;
    }

    // The start-up check ended and was taken, at a clock that stood still.
    void taken()
    {
        ASSERT_TRUE(settle());
        ASSERT_EQ(state().startup_check, nullptr);
    }

    // Frames every 100 ms up to `ms` after the clock's start.
    void run_to(std::uint64_t ms)
    {
        while (clock_ms < kStart + ms) {
            clock_ms = std::min(clock_ms + 100, kStart + ms);
            state().frame();
        }
    }

    // The note showing: "notice", "start note", "SETUP" or "" for none.
    std::string note()
    {
        const GameMenu::Impl& s = state();
        if (!s.corner_shown) {
            return "";
        }
        return s.notice_shown ? "notice" : s.start_note_shown ? "start note" : "SETUP";
    }

    std::vector<std::string> notice_lines() const
    {
        std::vector<std::string> found;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(found),
                     [](const std::string& line) { return line.starts_with("menu: the update notice: "); });
        return found;
    }

    // The one-line box of the last picture, whole, holds `title` and
    // `second`: it ends exactly where their widths say, on the window of
    // 640 x 360 points.
    void expect_box_of(const std::string& title, const std::string& second)
    {
        GameMenu::Impl& s = state();
        ASSERT_EQ(s.corner_alpha, 255);
        ASSERT_EQ(last.width, 640);
        const int w = 14 + s.title_font.width(title, 21) + 11 + s.body_font.width(second, 21) + 14;
        const int middle = 360 - 16 - 19;
        EXPECT_GT(last.at(20, middle).a, 0);
        EXPECT_EQ(last.at(19, middle).a, 0);
        EXPECT_GT(last.at(20 + w - 1, middle).a, 0) << title;
        EXPECT_EQ(last.at(20 + w, middle).a, 0) << title;
    }

    // The hot key with the menu closed: the update prompt on UPDATES, with
    // `focus` and `ids`, logged as `line`; the next time the hot key opens
    // the menu as always.
    void hot_key_opens_the_prompt(int focus, const std::vector<int>& ids, const std::string& line)
    {
        GameMenu::Impl& s = state();
        ASSERT_FALSE(s.shown);
        ASSERT_TRUE(s.hotkey_opens_prompt);
        EXPECT_TRUE(s.handle(menutest::hot_key()));
        EXPECT_TRUE(s.shown);
        EXPECT_EQ(s.tab, 1);
        EXPECT_TRUE(s.prompt_open);
        EXPECT_FALSE(s.hotkey_opens_prompt);
        EXPECT_EQ(s.focus, focus);
        EXPECT_EQ(note(), "");
        EXPECT_TRUE(logged(line)) << ::testing::PrintToString(lines);
        clock_ms += 100;
        s.frame();
        EXPECT_EQ(prompt_ids(s.buttons), ids);

        s.handle(menutest::key_up(SDLK_F1, SDL_KMOD_LSHIFT | SDL_KMOD_LALT));
        s.handle(menutest::hot_key());
        EXPECT_FALSE(s.shown);
        s.handle(menutest::key_up(SDLK_F1, SDL_KMOD_LSHIFT | SDL_KMOD_LALT));
        s.handle(menutest::hot_key());
        EXPECT_TRUE(s.shown);
        EXPECT_EQ(s.tab, 0);
        EXPECT_FALSE(s.prompt_open);
    }

    static constexpr std::uint64_t kStart = 1000;
    std::uint64_t clock_ms = kStart;
};

TEST_F(MenuUpdateNotice, TheStartUpChecksFindingTakesTheCornerFromTheStartNote)
{
    window(640, 360);
    install_old_copy();
    publish();
    make_menu(clocked(kStartNote));
    GameMenu::Impl& s = state();
    ASSERT_EQ(note(), "start note");
    taken();
    ASSERT_EQ(s.known_update.state, 2) << s.known_update.message;
    EXPECT_EQ(note(), "notice");
    EXPECT_TRUE(s.start_note_waiting);
    EXPECT_EQ(s.unfinished_version, "");
    EXPECT_EQ(notice_lines(), std::vector<std::string>{kAvailable});

    // Its clock starts at the frame after the one that took the answer.
    run_to(400);
    expect_box_of("UPDATE AVAILABLE", "1.4.0 \xC2\xB7 press Shift + Alt + F1");
    run_to(14900);
    EXPECT_EQ(note(), "notice");
    run_to(15000);
    EXPECT_EQ(note(), "start note");
    EXPECT_EQ(s.corner_alpha, 0);

    hot_key_opens_the_prompt(46, {46, 47, 48}, "menu: the update prompt: Sample Quest 1.4.0");
    EXPECT_FALSE(s.start_note_waiting);
    EXPECT_FALSE(s.setup_hint_waiting);
}

struct UnfinishedCase {
    const char* name;
    bool open;  // the menu is open when the start-up check ends
};

void PrintTo(const UnfinishedCase& c, std::ostream* out)
{
    *out << c.name;
}

class UnfinishedUpdate : public MenuUpdateNotice, public ::testing::WithParamInterface<UnfinishedCase> {};

TEST_P(UnfinishedUpdate, IsNamedInTheCornerOnlyWhileTheMenuIsClosed)
{
    const UnfinishedCase& c = GetParam();
    window(640, 360);
    install_old_copy();
    publish();
    // The update to 1.4.0 left its note, but this copy is still 1.3.9; and
    // the player had turned the check at start off.
    orvex::UpdateReport report;
    report.from = "1.3.9";
    report.to = "1.4.0";
    ASSERT_TRUE(orvex::write_update_report(folder("data"), report));
    orvex::UpdateChoices off;
    off.ask_at_start = false;
    ASSERT_TRUE(orvex::write_update_choices(folder("data"), off));
    make_menu(clocked());
    GameMenu::Impl& s = state();
    ASSERT_EQ(note(), "SETUP");
    if (c.open) {
        s.open(0);
    }
    taken();
    // It was looked at again at once, whatever the choice.
    ASSERT_EQ(s.known_update.state, 2) << s.known_update.message;
    if (c.open) {
        EXPECT_EQ(s.unfinished_version, "");
        EXPECT_EQ(note(), "");
        EXPECT_FALSE(s.hotkey_opens_prompt);
        EXPECT_TRUE(notice_lines().empty());
        return;
    }
    EXPECT_EQ(s.unfinished_version, "1.4.0");
    EXPECT_EQ(note(), "notice");
    EXPECT_EQ(notice_lines(), std::vector<std::string>{"menu: the update notice: 1.4.0 did not finish (this is 1.3.9)"});
    run_to(1000);
    expect_box_of("UPDATE DIDN'T FINISH", "press Shift + Alt + F1");

    // UPDATE NOW, RELEASE PAGE, NOT NOW.
    hot_key_opens_the_prompt(46, {46, 49, 47}, "menu: the update did not finish: 1.4.0 (this is 1.3.9)");
    // Closed once after it was taken, an unfinished update is no longer named.
    EXPECT_EQ(s.unfinished_version, "");
}

INSTANTIATE_TEST_SUITE_P(Menu, UnfinishedUpdate,
                         ::testing::Values(UnfinishedCase{"Closed", false}, UnfinishedCase{"Open", true}),
                         [](const ::testing::TestParamInfo<UnfinishedCase>& info) { return info.param.name; });

TEST_F(MenuUpdateNotice, TheLaunchersNewsShowsFirstAndItsPromptOnlyWaits)
{
    kv3test::EnvVar launcher("HEXFALL_LAUNCHER", std::string("2.4.1"));
    kv3test::EnvVar news("HEXFALL_UPDATE_AVAILABLE", std::string("v1.4.0"));
    window(640, 360);
    install_old_copy();
    publish();
    make_menu(clocked(kStartNote));
    GameMenu::Impl& s = state();
    EXPECT_EQ(note(), "notice");
    EXPECT_TRUE(s.start_note_waiting);
    EXPECT_TRUE(s.news_from_launcher);
    EXPECT_TRUE(logged("menu: ready (Shift + Alt + F1, the hint shows)"));
    EXPECT_FALSE(logged("menu: the corner: the start note"));

    // A start by the launcher checks nothing itself: its answer leaves the
    // notice as it is.
    taken();
    EXPECT_TRUE(s.news_from_launcher);
    EXPECT_EQ(notice_lines(), std::vector<std::string>{kAvailable});
    run_to(400);
    EXPECT_EQ(note(), "notice");
    expect_box_of("UPDATE AVAILABLE", "1.4.0 \xC2\xB7 press Shift + Alt + F1");
    // Asked before the menu first opens: that opening starts the refresh of
    // the catalog's values, which a launcher's start does not hold back.
    const std::vector<std::string> requests = server().requests();
    EXPECT_TRUE(std::none_of(requests.begin(), requests.end(), [](const std::string& r) {
        return kv3test::request_field(r, "path") == "/catalog.json";
    })) << "nothing was asked of the network";

    // Pressed while the notice shows: the prompt offers only LATER.
    hot_key_opens_the_prompt(47, {47}, "menu: the update prompt: Sample Quest 1.4.0");
}

TEST_F(MenuUpdateNotice, TheHotKeyKeepsItsPromiseAfterTheNoticeHasGone)
{
    kv3test::EnvVar launcher("HEXFALL_LAUNCHER", std::string("2.4.1"));
    kv3test::EnvVar news("HEXFALL_UPDATE_AVAILABLE", std::string("v1.4.0"));
    window(640, 360);
    install_old_copy();
    make_menu(clocked(kStartNote));
    run_to(15100);
    EXPECT_EQ(note(), "start note");
    run_to(25200);
    EXPECT_EQ(note(), "SETUP");
    run_to(60000);
    EXPECT_EQ(note(), "");
    hot_key_opens_the_prompt(47, {47}, "menu: the update prompt: Sample Quest 1.4.0");
}

} // namespace
