// The menu's update road against the test server: the start-up check finds
// v1.4.0, UPDATE NOW and CLOSE AND UPDATE put it in place and end the run;
// and what stops it on the way (closing during a stalled download, a copy
// that cannot update itself, a backup hook that throws), a restart hook that
// draws, and CHECK NOW.
#include "menu_update_fixture.h"

#include "orvex/update/notes/update_choices.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <stdexcept>

namespace {

using menutest::button;

using menutest::MenuUpdateTest;
using orvex::sdl::GameMenu;
using orvex::sdl::MenuButton;

// Reads the "game" file in `folder`. The tests compare it with "old program" and "new program" to
// tell whether the swap happened.
std::string program_text(const std::string& folder)
{
    return kv3test::read_file(std::filesystem::path(folder) / "game");
}

// Adds the two steps most tests share: reaching a menu whose start-up check has found v1.4.0, and
// pressing through the offer until the update job is taken.
class MenuUpdateFlow : public MenuUpdateTest {
protected:
    // The menu of the old copy once its start-up check found v1.4.0.
    GameMenu::Impl& found_update(orvex::sdl::MenuHooks made)
    {
        // The old copy and the published release must exist before make_menu. The start-up check
        // belongs to the menu being made, and settle waits for it to be taken.
        install_old_copy();
        publish();
        make_menu(std::move(made));
        // This is EXPECT rather than ASSERT because gtest's fatal assertions can only return from
        // void functions, and this one returns a reference.
        EXPECT_TRUE(settle());
        return state();
    }

    // UPDATES, UPDATE NOW, CLOSE AND UPDATE, then frames until the job is
    // taken.
    void update_now()
    {
        GameMenu::Impl& s = state();
        // Tab 1 is UPDATES. The frame lays out its buttons, so 42 can be found by button().
        s.open(1);
        s.frame();
        ASSERT_NE(button(s.buttons, 42), nullptr);
        s.press(42);
        s.frame();
        ASSERT_NE(button(s.buttons, 43), nullptr);
        // After UPDATE NOW, focus rests on 44 rather than on the confirming button 43.
        EXPECT_EQ(s.focus, 44);
        s.press(43);
        // Pressing 43 sets the job kind at once, with no frame needed. settle then runs frames
        // until the job is taken.
        EXPECT_EQ(s.work_kind, GameMenu::Impl::Work::update);
        ASSERT_TRUE(settle());
    }
};

TEST_F(MenuUpdateFlow, TheStartUpCheckFindsTheUpdateAndUpdateNowPutsItInPlaceAndQuits)
{
    // The window size fixes the layout, so the button heights checked below (552 here, 554 in the
    // release-page test) hold only at 1280 x 720.
    window(1280, 720);
    GameMenu::Impl& s = found_update(update_hooks());
    EXPECT_EQ(s.known_update.state, 2);
    EXPECT_EQ(s.known_update.tag, "v1.4.0");
    // An empty refusal means this folder copy may update itself. The development copy below gets a
    // refusal text instead.
    EXPECT_EQ(s.update_refusal, "");
    EXPECT_TRUE(logged("menu: start-up check: " + s.known_update.message)) << s.known_update.message;

    // UPDATES shows it: the offer's buttons and the title.
    s.open(1);
    s.frame();
    const MenuButton* offer = button(s.buttons, 42);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->label, "UPDATE NOW");
    EXPECT_FLOAT_EQ(offer->y, 552);
    s.close();

    update_now();
    EXPECT_EQ(program_text(folder("game")), "new program");
    const std::vector<std::string> log = update_log();
    ASSERT_GE(log.size(), 4u) << ::testing::PrintToString(log);
    // Only the last four entries are compared, so whatever was logged before UPDATE NOW does not
    // matter. update_log has already cut off each 20-character time stamp.
    const std::vector<std::string> last(log.end() - 4, log.end());
    EXPECT_EQ(last[0], "== UPDATE NOW: 1.4.0 (folder), this copy 1.3.9");
    EXPECT_EQ(last[1], std::string("downloaded ") + menutest::kPackage
                           + " from github; SHA256SUMS signed with the game's key, its checksum matches");
    EXPECT_EQ(last[2], "swapped in (folder), restarting");
    // Only the start is compared because the backup's details follow it.
    EXPECT_TRUE(last[3].starts_with("updated: The game closes now and starts again updated. (backup: ")) << last[3];
    EXPECT_TRUE(logged("menu: update: swapped in (folder), restarting"));
    EXPECT_FALSE(s.shown);
    // Ending the run means the menu hides and exactly one quit request waits in SDL's queue. It is
    // flushed so the next test starts without it.
    EXPECT_EQ(quit_events(), 1);
    SDL_FlushEvent(SDL_EVENT_QUIT);
}

TEST_F(MenuUpdateFlow, ClosingTheMenuDuringAStalledDownloadCancelsIt)
{
    window(1280, 720);
    found_update(update_hooks());
    // The control makes the test server stall the package's download ("stall_after": 100), so the
    // job is still running when the menu closes.
    server().set_control(std::string(R"({"/v1.4.0/)") + menutest::kPackage + R"(": {"stall_after": 100}})");
    GameMenu::Impl& s = state();
    s.open(1);
    // No frame runs between open and the two presses; the presses act on the ids directly.
    s.press(42);
    s.press(43);
    // This waits up to 20 s for the server to see the package request, then 200 ms more, so the
    // download is under way before close() cancels it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!server().requested(std::string("/v1.4.0/") + menutest::kPackage, "")
           && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    s.close();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(logged("menu: no update: The download was canceled."));
    EXPECT_EQ(update_log().back(), "no update: The download was canceled.");
    EXPECT_EQ(program_text(folder("game")), "old program");
    EXPECT_EQ(quit_events(), 0);
}

TEST_F(MenuUpdateFlow, ACopyThatCannotUpdateItselfIsOfferedTheReleasePage)
{
    window(1280, 720);
    orvex::sdl::MenuHooks made = update_hooks();
    // Only the copy kind changes while the update source stays a folder. The refusal is already
    // set when the check is taken.
    made.copy_kind = orvex::CopyKind::development;
    GameMenu::Impl& s = found_update(std::move(made));
    EXPECT_EQ(s.update_refusal, "This copy can't update itself: get the new version from its release page.");
    s.open(1);
    s.frame();
    // UPDATE NOW (42) is absent, and 45 takes its place a little lower.
    EXPECT_EQ(button(s.buttons, 42), nullptr);
    const MenuButton* page = button(s.buttons, 45);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->label, "OPEN THE RELEASE PAGE");
    EXPECT_FLOAT_EQ(page->y, 554);
}

TEST_F(MenuUpdateFlow, AnUpdateThatCannotBePutInPlaceKeepsTheGameAndSaysWhy)
{
    window(1280, 720);
    found_update(update_hooks());
    // The manifest goes after the check: the copy is no longer one the kit
    // may replace, which only the update itself finds out.
    std::filesystem::remove(std::filesystem::path(folder("game")) / "rewrought-files.sha256");
    update_now();
    GameMenu::Impl& s = state();
    // A failed swap keeps the menu shown with an error status, and the confirmation is cleared.
    EXPECT_TRUE(s.shown);
    EXPECT_TRUE(s.status_is_error);
    EXPECT_FALSE(s.status.empty());
    EXPECT_FALSE(s.confirm_update);
    EXPECT_TRUE(logged("menu: no update: " + s.status));
    EXPECT_EQ(update_log().back(), "no update: " + s.status);
    EXPECT_EQ(program_text(folder("game")), "old program");
    EXPECT_EQ(quit_events(), 0);
}

TEST_F(MenuUpdateFlow, ABackupHookThatThrowsEndsTheUpdateNotTheGame)
{
    window(1280, 720);
    orvex::sdl::MenuHooks made = update_hooks();
    // The hook's exception text becomes the status, the menu's log line and update.log's last
    // entry.
    made.update_source.backup_hook = []() -> std::vector<std::string> { throw std::runtime_error("the saves are busy"); };
    found_update(std::move(made));
    update_now();
    EXPECT_TRUE(logged("menu: no update: the saves are busy"));
    EXPECT_EQ(update_log().back(), "no update: the saves are busy");
    EXPECT_EQ(state().status, "the saves are busy");
    EXPECT_EQ(program_text(folder("game")), "old program");
}

TEST_F(MenuUpdateFlow, ARestartHookThatDrawsAFrameRunsOnceWithoutAQuit)
{
    window(1280, 720);
    int restarts = 0;
    orvex::sdl::MenuHooks made = update_hooks();
    // With a restart hook there is no quit request. The hook runs once after the swap, and the
    // frame it draws must not start it again.
    made.restart_hook = [this, &restarts] {
        ++restarts;
        state().frame();
    };
    found_update(std::move(made));
    update_now();
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(program_text(folder("game")), "new program");
    EXPECT_EQ(quit_events(), 0);
}

TEST_F(MenuUpdateFlow, CheckNowTwiceStartsOneCheck)
{
    window(1280, 720);
    install_old_copy();
    publish();
    // No start-up check this time: the player turned it off.
    orvex::UpdateChoices off;
    // Writing these choices before make_menu means no start-up check runs, so update_checked stays
    // false.
    off.ask_at_start = false;
    ASSERT_TRUE(orvex::write_update_choices(folder("data"), off));
    // The live settings were read just now: the first opening fetches no
    // catalog of its own, so every catalog asked is CHECK NOW's.
    kv3test::write_file(std::filesystem::path(folder("data")) / "setup-kit-live.json",
                        "{\"read\":" + std::to_string(std::time(nullptr)) + ",\"layers\":[]}\n");
    make_menu(update_hooks());
    ASSERT_TRUE(settle());
    GameMenu::Impl& s = state();
    EXPECT_FALSE(s.update_checked);
    // Requests so far are counted so that only those made after CHECK NOW are looked at.
    const std::size_t asked = server().requests().size();

    s.open(1);
    s.press(41);
    // The second press comes while the first check runs and must start nothing. lay_out shows the
    // label without taking the job.
    s.press(41);
    s.lay_out();
    const MenuButton* check = button(s.buttons, 41);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->label, "CHECKING...");
    ASSERT_TRUE(settle());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "menu: CHECK NOW"), 1);
    std::size_t catalogs = 0;
    const std::vector<std::string> requests = server().requests();
    for (std::size_t i = asked; i < requests.size(); ++i) {
        catalogs += kv3test::request_field(requests[i], "path") == "/catalog.json" ? 1 : 0;
    }
    // One catalog request proves the two presses made a single check.
    EXPECT_EQ(catalogs, 1u);
    EXPECT_EQ(s.known_update.state, 2) << s.known_update.message;
    EXPECT_TRUE(logged("menu: checked: " + s.known_update.message));
    s.lay_out();
    EXPECT_EQ(button(s.buttons, 41)->label, "CHECK NOW");
}

TEST_F(MenuUpdateFlow, ACheckNowAnswerBeforeTheStartUpOneIsKept)
{
    window(1280, 720);
    install_old_copy();
    publish();
    make_menu(update_hooks());
    GameMenu::Impl& s = state();
    // CHECK NOW is pressed while the start-up check is still running.
    s.press(41);
    // Both end; CHECK NOW's answer is taken first.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // This waits until CHECK NOW's job is done and the start-up check has stopped running, so both
    // answers are ready.
    while ((!s.work_done.load() || s.startup_check->running()) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(s.work_done.load());
    // The thread is joined and its work taken by hand, so CHECK NOW's answer comes before any
    // frame could take the start-up one.
    s.work_thread.join();
    s.take_work();
    EXPECT_TRUE(s.update_checked);
    const std::string held = s.known_update.message;
    ASSERT_TRUE(settle());
    // The start-up check is dropped without replacing the held answer or logging its own line.
    EXPECT_EQ(s.startup_check, nullptr);
    EXPECT_EQ(s.known_update.message, held);
    for (const std::string& line : lines) {
        EXPECT_FALSE(line.starts_with("menu: start-up check: ")) << line;
    }
}

} // namespace
