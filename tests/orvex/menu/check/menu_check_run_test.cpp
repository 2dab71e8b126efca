// Runs of CHECK MY FILES: stopping while a big file is read, CHECK AGAIN,
// a check across closing the menu, how often a running check redraws, and
// what the page shows.
#include "check_fixture.h"
#include "orvex/checks/sha256_blocks.h"
#include "orvex/menu/check/check_worker.h"
#include "orvex/sdl/text/font_impl.h"

#include <atomic>
#include <cstdio>
#include <fstream>

#include <unistd.h>

namespace {

using CheckRunTest = menutest::CheckTest;

constexpr off_t kBig = off_t{1} << 30;

// A folder whose record lists a small file and then "big.bin", which has
// grown to 1 GiB since (sparse: it takes no room on the disk).
std::string big_folder(menutest::CheckTest& t, const std::string& name)
{
    const std::string top = t.files(name, {{"a.dat", "alpha"}, {"big.bin", ""}});
    menutest::CheckTest::record(top);
    EXPECT_EQ(::truncate((std::filesystem::path(top) / "big.bin").c_str(), kBig), 0);
    return top;
}

const orvex::sdl::MenuButton* button(const orvex::sdl::GameMenu::Impl& s, int id)
{
    for (const orvex::sdl::MenuButton& b : s.buttons) {
        if (b.id == id) {
            return &b;
        }
    }
    return nullptr;
}

TEST_F(CheckRunTest, TheWorkerStopsInsideTheFileInWork)
{
    orvex::sdl::CheckJob job;
    job.targets = {{"The program", big_folder(*this, "program")}, {"The game files", folder("program")}};
    orvex::sdl::CheckState check;
    check.thread = std::thread([&check, &job] { orvex::sdl::run_check(check, job); });
    // The small file is done: the worker is reading the big one now.
    for (bool reading = false; !reading;) {
        {
            const std::lock_guard<std::mutex> hold(check.lock);
            reading = check.count_done >= 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    check.cancel.store(true);
    check.thread.join();
    EXPECT_TRUE(check.done.load());
    // Stopped between two pieces of the big file, which counts as neither
    // done nor changed.
    EXPECT_EQ(check.count_done, 1);
    EXPECT_EQ(check.current, "big.bin");
    ASSERT_EQ(check.results.size(), 1U);
    EXPECT_TRUE(check.results[0].files.cancelled);
    EXPECT_EQ(check.results[0].files.matched, 1);
    EXPECT_TRUE(check.results[0].files.differing.empty());
}

// CANCEL, closing the menu and leaving the game while a big file is read each
// answer at once, not when the file has been read to its end.
class CheckStopTest : public CheckRunTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        CheckRunTest::SetUp();
        // As on a processor without SHA instructions: there, reading a
        // large file to its end takes seconds.
        orvex::detail::sha256_force_portable(true);
    }
    void TearDown() override
    {
        orvex::detail::sha256_force_portable(false);
        CheckRunTest::TearDown();
    }
};

TEST_P(CheckStopTest, AnswersWithinASecondDuringABigFile)
{
    const std::string way = GetParam();
    window(1280, 720);
    make_menu(check_hooks("", big_folder(*this, "game")));
    orvex::sdl::GameMenu::Impl& s = state();
    s.open(3);
    s.press(50);
    ASSERT_TRUE(wait_for_count(1));
    const auto asked = std::chrono::steady_clock::now();
    if (way == "Cancel") {
        s.press(51);
    } else if (way == "CloseTheMenu") {
        s.close();
    } else {
        drop_menu();
    }
    const auto took = std::chrono::steady_clock::now() - asked;
    std::printf("%s answered in %.1f ms\n", way.c_str(), std::chrono::duration<double, std::milli>(took).count());
    EXPECT_LT(took, std::chrono::seconds(1));
    if (way != "LeaveTheGame") {
        EXPECT_EQ(s.files_check, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, CheckStopTest, ::testing::Values("Cancel", "CloseTheMenu", "LeaveTheGame"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The progress line's file name is cut in its middle, as the menu's other
// paths are: the file's own name at the end still shows.
TEST_F(CheckRunTest, TheProgressLineKeepsTheEndOfALongName)
{
    window(1280, 720);
    make_menu(check_hooks("", files("game", {{"a.dat", "alpha"}})));
    orvex::sdl::GameMenu::Impl& s = state();
    s.open(3);
    // A check in work, as its worker reported last (no worker is needed).
    s.files_check = std::make_unique<orvex::sdl::CheckState>();
    std::string current = "data";
    for (int i = 0; i < 12; ++i) {
        current += "/a-rather-long-folder-name-" + std::to_string(i);
    }
    current += "/music-track-07.ogg";
    s.files_check->label = "The game files";
    s.files_check->current = current;
    s.files_check->count_done = 1;
    s.files_check->count_total = 2;
    s.dirty = true;
    s.frame();
    // The face's text cache holds each line as it was drawn; the name is the
    // only text of the page at size 15 in the body face.
    std::vector<std::string> drawn;
    for (const auto& [key, texture] : s.body_font.impl->textures) {
        if (key.px == 15) {
            drawn.push_back(key.text);
        }
    }
    ASSERT_EQ(drawn.size(), 1U);
    EXPECT_LT(drawn[0].size(), current.size());
    EXPECT_TRUE(drawn[0].starts_with("data/")) << drawn[0];
    EXPECT_NE(drawn[0].find("..."), std::string::npos) << drawn[0];
    EXPECT_TRUE(drawn[0].ends_with("/music-track-07.ogg")) << drawn[0];
}

TEST_F(CheckRunTest, CancelDuringABigFileLogsOnlyTheCancel)
{
    window(1280, 720);
    make_menu(check_hooks("", big_folder(*this, "game")));
    orvex::sdl::GameMenu::Impl& s = state();
    s.open(3);
    lines.clear();
    s.press(50);
    ASSERT_TRUE(s.files_check != nullptr);
    EXPECT_EQ(s.focus, 51);
    EXPECT_EQ(page_buttons(), std::vector<int>{51});
    ASSERT_TRUE(wait_for_count(1));
    s.press(51);
    EXPECT_EQ(s.files_check, nullptr);
    EXPECT_EQ(s.focus, 50);
    for (int i = 0; i < 3; ++i) {
        s.frame();
    }
    EXPECT_EQ(check_lines(), (std::vector<std::string>{"menu: checking the files", "menu: check cancelled"}));
    ASSERT_EQ(page_buttons(), std::vector<int>{50});
    EXPECT_EQ(button(s, 50)->label, "CHECK NOW");
}

TEST_F(CheckRunTest, CheckAgainReplacesTheResultsShown)
{
    window(1280, 720);
    menutest::Gate gate;
    gate.open();
    make_menu(gated_hooks(gate, "the sky is missing"));
    orvex::sdl::GameMenu::Impl& s = state();
    s.open(3);
    ASSERT_EQ(page_buttons(), std::vector<int>{50});
    EXPECT_EQ(button(s, 50)->label, "CHECK NOW");
    s.press(50);
    ASSERT_TRUE(finish_check());
    EXPECT_EQ(s.focus, 50);
    ASSERT_EQ(page_buttons(), std::vector<int>{50});
    EXPECT_EQ(button(s, 50)->label, "CHECK AGAIN");

    gate.close();
    lines.clear();
    s.press(50);
    ASSERT_TRUE(s.files_check != nullptr);
    EXPECT_FALSE(s.files_check->done.load());
    EXPECT_TRUE(s.files_check->results.empty());
    // Progress in place of the results, and CANCEL in place of CHECK AGAIN.
    EXPECT_EQ(page_buttons(), std::vector<int>{51});
    gate.open();
    ASSERT_TRUE(finish_check());
    EXPECT_EQ(check_lines(), (std::vector<std::string>{"menu: checking the files",
                                                       "menu: check: The game files: the game's own check, problems: 1",
                                                       "menu: check: the sky is missing"}));
}

TEST_F(CheckRunTest, AFinishedCheckOutlivesClosingARunningOneDoesNot)
{
    window(1280, 720);
    menutest::Gate gate;
    gate.open();
    std::atomic<bool> own_check_returned{false};
    orvex::sdl::MenuHooks made = check_hooks("", files("game", {{"a.dat", "alpha"}}));
    std::atomic<bool> own_check_entered{false};
    made.own_check_hook = [&] {
        own_check_entered.store(true);
        gate.wait();
        own_check_returned.store(true);
        return std::vector<std::string>{"the sky is missing"};
    };
    make_menu(std::move(made));
    orvex::sdl::GameMenu::Impl& s = state();
    s.open(3);
    s.press(50);
    ASSERT_TRUE(finish_check());
    s.close();
    s.open(3);
    ASSERT_TRUE(s.files_check != nullptr);
    EXPECT_EQ(s.files_check->results.size(), 1U);
    ASSERT_EQ(page_buttons(), std::vector<int>{50});
    EXPECT_EQ(button(s, 50)->label, "CHECK AGAIN");

    gate.close();
    own_check_returned.store(false);
    own_check_entered.store(false);
    lines.clear();
    s.press(50);
    while (!own_check_entered.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Closing waits for the game's own check to come back, on this thread.
    std::thread opener([&gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gate.open();
    });
    s.close();
    EXPECT_TRUE(own_check_returned.load());
    opener.join();
    EXPECT_EQ(s.files_check, nullptr);
    s.open(3);
    for (int i = 0; i < 3; ++i) {
        s.frame();
    }
    ASSERT_EQ(page_buttons(), std::vector<int>{50});
    EXPECT_EQ(button(s, 50)->label, "CHECK NOW");
    EXPECT_EQ(check_lines(), std::vector<std::string>{"menu: checking the files"});
}

TEST_F(CheckRunTest, ARunningCheckRedrawsAtMostFiveTimesASecond)
{
    window(1280, 720);
    menutest::Gate gate;
    std::uint64_t clock = 1000;
    orvex::sdl::MenuHooks made = gated_hooks(gate, "held");
    made.clock_hook = [&clock] { return clock; };
    make_menu(std::move(made));
    orvex::sdl::GameMenu::Impl& s = state();
    s.open(3);
    s.press(50);
    struct Step {
        std::uint64_t at_ms;
        int count;
        bool redrawn;
    };
    const Step steps[] = {
        {1000, 0, true},   // the menu opened
        {1100, 1, false},  // 100 ms since the last progress redraw
        {1200, 1, true},
        {1300, 2, false},
        {1399, 2, false},
        {1400, 2, true},
        {1700, 2, false},  // the count did not move
        {1800, 3, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at_ms);
        clock = step.at_ms;
        {
            const std::lock_guard<std::mutex> hold(s.files_check->lock);
            s.files_check->count_done = step.count;
            s.files_check->count_total = 10;
        }
        const std::uint64_t before = last.serial;
        s.frame();
        EXPECT_EQ(last.serial != before, step.redrawn);
        if (step.redrawn) {
            // The page notes the count it drew.
            EXPECT_EQ(s.check_drawn, step.count);
        }
    }
    // A layout pass between frames (navigation does one) draws nothing, so
    // the next frame still shows the new count.
    {
        const std::lock_guard<std::mutex> hold(s.files_check->lock);
        s.files_check->count_done = 4;
    }
    s.lay_out();
    clock = 2000;
    std::uint64_t before = last.serial;
    s.frame();
    EXPECT_NE(last.serial, before);
    EXPECT_EQ(s.check_drawn, 4);

    // Not on another page.
    s.tab = 0;
    clock = 2500;
    {
        const std::lock_guard<std::mutex> hold(s.files_check->lock);
        s.files_check->count_done = 5;
    }
    before = last.serial;
    s.frame();
    EXPECT_EQ(last.serial, before);
    gate.open();
    ASSERT_TRUE(finish_check());
}

TEST_F(CheckRunTest, AGameWithNoFoldersHasNothingToCheck)
{
    window(1280, 720);
    make_menu(check_hooks(folder("program"), ""));
    state().open(3);
    state().frame();
    ASSERT_EQ(page_buttons(), std::vector<int>{50});
    const orvex::sdl::MenuButton place = *button(state(), 50);
    // Below the line of text that stands in its place when nothing is checked.
    EXPECT_TRUE(menutest::near(design_pixel(place.x + 6, place.y + place.h - 6), menutest::rgba(state().theme.accent), 2));

    make_menu(check_hooks("", ""));
    state().open(3);
    state().frame();
    EXPECT_TRUE(page_buttons().empty());
    EXPECT_TRUE(menutest::near(design_pixel(place.x + 6, place.y + place.h - 6), menutest::rgba(state().theme.panel), 2));
}

TEST_F(CheckRunTest, ThePageDrawsProblemsInTheWarningColour)
{
    window(1280, 720);
    const std::string game_files = files("game", {{"a.dat", "alpha"}, {"b.dat", "beta"}});
    record(game_files);
    auto warning_rows = [this](float top) {
        int rows = 0;
        const menutest::Rgba warning = menutest::rgba(state().theme.warning);
        for (float y = top; y < top + 60; y += 1) {
            for (float x = 438; x < 1072; x += 1) {
                if (menutest::near(design_pixel(x, y), warning, 6)) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    };
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "a file changed" : "all as installed");
        kv3test::write_file(std::filesystem::path(game_files) / "b.dat", changed ? "beta, edited" : "beta");
        make_menu(check_hooks("", game_files));
        orvex::sdl::GameMenu::Impl& s = state();
        s.open(3);
        s.press(50);
        ASSERT_TRUE(finish_check());
        s.frame();
        ASSERT_EQ(page_buttons(), std::vector<int>{50});
        const orvex::sdl::MenuButton place = *button(s, 50);
        EXPECT_EQ(warning_rows(place.y + 62) > 0, changed);
    }
}

} // namespace
