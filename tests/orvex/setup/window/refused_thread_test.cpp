// The setup window's threads when the system gives none: a job, the
// catalog ask and the needs ask each end at once with "could not start"
// and the system's words, taken like any other failure, and the game goes
// on.
#include "orvex/setup/window/run_loop.h"
#include "orvex/setup/screen/screen.h"

#include "tests/orvex/sdl/refused_threads.h"
#include "tests/orvex/setup/screen_fixture.h"
#include "tests/support/kit_sample_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orvex::sdl::Screen;

// The system's words for a refused thread; each failure message below is expected to end with
// them.
const std::string kRefused = "Resource temporarily unavailable";

// A screen whose game names a catalog, so that asking it would need a thread, with downloads kept
// under the test's folder.
class SetupThreadRefused : public setup_screen_test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        options.download_folder = (folder() / "downloads").string();
        // Never asked: no thread is given to ask it.
        game.catalog_addresses = {"https://catalog.example.org/catalog.json"};
        game.catalog_key = "sample";
        game.catalog_keys = {std::string(64, 'a')};
    }
};

TEST_F(SetupThreadRefused, AJobEndsAtOnceAsAFailureThePlayerReads)
{
    Screen& s = make_screen();
    {
        // Thread starts are refused only while this lives; the braces end the refusal before the
        // failure is taken.
        const kittest::RefusedThreads refused;
        s.look_at((folder() / "copy").string(), {});
    }
    ASSERT_TRUE(s.work);
    // The job is already done and has no thread to join, so taking it cannot wait.
    EXPECT_TRUE(s.work->done.load());
    EXPECT_FALSE(s.work->thread.joinable());
    // Taking the failed job sends the screen back to the files screen with the failure as its
    // status.
    s.take_work();
    EXPECT_FALSE(s.work);
    EXPECT_EQ(s.state, Screen::State::files);
    EXPECT_EQ(s.status, "This step could not start: " + kRefused);
    EXPECT_FALSE(s.status_good);
    EXPECT_EQ(lines_starting("This step"), std::vector<std::string>{"This step could not start: " + kRefused});
}

TEST_F(SetupThreadRefused, TheCatalogAskAnswersAtOnceWithNothingOfferedAndWhy)
{
    Screen& s = make_screen();
    {
        const kittest::RefusedThreads refused;
        s.ask_catalog();
    }
    EXPECT_TRUE(s.catalog_asking);
    EXPECT_TRUE(s.catalog_done.load());
    EXPECT_FALSE(s.catalog_thread.joinable());
    // The small window waited for the answer to download.
    s.state = Screen::State::asking;
    s.small_window = true;
    s.download_when_answered = true;
    orvex::sdl::take_catalog_answer(s);
    EXPECT_FALSE(s.catalog_asking);
    EXPECT_TRUE(s.offered.empty());
    EXPECT_EQ(s.state, Screen::State::files);
    EXPECT_EQ(s.status, "No copy of Sample Quest was found on this computer, and none can be downloaded now.");
    EXPECT_EQ(lines_starting("original: none offered: "),
              std::vector<std::string>{"original: none offered: the catalog ask could not start: " + kRefused});
}

TEST_F(SetupThreadRefused, TheNeedsAskAnswersAtOnceAndEachAskedRowSaysWhy)
{
    // The game is replaced before the screen is made, so the catalog it asks is set again here.
    game = kv3test::sample_game_with_needs();
    game.catalog_addresses = {"https://catalog.example.org/catalog.json"};
    game.catalog_keys = {std::string(64, 'a')};
    Screen& s = make_screen();
    s.needs_phase = true;
    // One row for each of the game's needs, so the asked indexes 0 and 1 each have a row to note.
    s.rows.resize(game.needs.size());
    {
        const kittest::RefusedThreads refused;
        s.ask_needs({0, 1}, true);
    }
    EXPECT_TRUE(s.needs_asking);
    EXPECT_TRUE(s.needs_done.load());
    EXPECT_FALSE(s.needs_thread.joinable());
    orvex::sdl::take_needs_answer(s);
    EXPECT_FALSE(s.needs_asking);
    EXPECT_FALSE(s.work);
    EXPECT_EQ(s.state, Screen::State::needs);
    // Each asked row carries the same refusal.
    for (const orvex::sdl::NeedRow& row : s.rows) {
        EXPECT_EQ(row.note, "not found on this computer, and it can't be downloaded now (the catalog ask could not "
                            "start: " + kRefused + ")");
    }
}

} // namespace
