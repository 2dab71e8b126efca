/*
 * Tests how the launcher plans and labels job-meter parts. It covers the progress line text, the
 * original-files and setup parts added after a game's own part, the plan built from a game's
 * needs, and the lines logged when a meter starts or drops its original parts. publish installs
 * the fixed games catalog with chosen original and compact sources for the first game and one
 * source each for the second and third. The fixture publishes a one-source default before each
 * test and restores the fixed games afterwards. A plan is a vector of MeterItem, each holding a
 * name, text, size and setup flag.
 */
#include "screens/launcher.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/screens/screen_fixture.h"
#include "upgrades/run_games.h"

namespace {

using Original = upgrades::update::CatalogGame::Original;
using Item = sdlfe::JobEnds::MeterItem;

// Builds a download source from the given url, note and size, always named files.zip;
// add_original_parts takes the part size from size.
Original source(const std::string& url, const std::string& note, std::uint64_t size)
{
    Original original;
    original.url = url;
    original.note = note;
    original.size = size;
    original.name = "files.zip";
    return original;
}

// The fixed games: kv3, qm and kv1 (which needs both) with original
// sources, the rest without.
void publish(std::vector<Original> kv3_original, std::vector<Original> kv3_compact)
{
    // Indexes 0, 1 and 2 are the first three games of the fixed catalog, and only the first game's
    // sources vary from call to call.
    upgrades::update::Catalog catalog = screentest::fixed_games_catalog();
    catalog.games[0].original = std::move(kv3_original);
    catalog.games[0].compact = std::move(kv3_compact);
    catalog.games[1].original = {source("https://qm.example/q.zip", "", 2000000)};
    catalog.games[2].original = {source("https://kv1.example/k.zip", "", 3000000)};
    upgrades::update::publish_run_games(catalog);
}

// Setup items get a " (setup)" suffix, so a whole plan, flags included, compares as one vector of
// strings.
std::vector<std::string> names(const std::vector<Item>& plan)
{
    std::vector<std::string> out;
    for (const Item& item : plan) {
        out.push_back(item.name + (item.setup ? " (setup)" : ""));
    }
    return out;
}

class MeterPlans : public ::testing::Test {
protected:
    MeterPlans() : launcher(sdlfe::LauncherOptions{}) {}
    void SetUp() override { publish({source("https://kv3.example/k3.zip", "", 1000000)}, {}); }
    void TearDown() override { screentest::publish_games(); }

    sdlfe::Launcher launcher;
};

TEST_F(MeterPlans, TheProgressLine)
{
    // With no work at all, the line is the default text with no percentage.
    EXPECT_EQ(launcher.jobs.work_progress_text(), "Getting its game files");
    launcher.jobs.testing_work() = sdlfe::new_work();
    // A nonempty third field ("d") suppresses the percentage. The fraction is rounded to the
    // nearest percent, so 0.004 shows 0% and 0.005 shows 1%. An empty stage falls back to the
    // default text and still gets the percentage.
    const std::vector<std::pair<sdlfe::own::Progress, std::string>> cases = {
        {{"Unpacking", 0, "d"}, "Unpacking"},
        {{"Unpacking", 0.004, ""}, "Unpacking \u00b7 0%"},
        {{"Unpacking", 0.005, ""}, "Unpacking \u00b7 1%"},
        {{"Unpacking", 1.0, ""}, "Unpacking \u00b7 100%"},
        {{"", 0.5, ""}, "Getting its game files \u00b7 50%"},
    };
    for (const auto& [progress, text] : cases) {
        launcher.jobs.work()->last_progress = progress;
        EXPECT_EQ(launcher.jobs.work_progress_text(), text) << progress.fraction;
    }
    // The test created this work itself, so it frees it and clears the pointer before the launcher
    // is destroyed.
    sdlfe::delete_work(launcher.jobs.work());
    launcher.jobs.testing_work() = nullptr;
}

TEST_F(MeterPlans, TheOriginalPartsNameTheFirstSourcesHost)
{
    struct Case {
        const char* what;
        std::vector<Original> original;
        std::vector<Original> compact;
        std::string note;
        std::uint64_t bytes;
    };
    // The text names the note when there is one. Otherwise it names the part of the address after
    // :// up to the next slash, keeping any port. An address without :// is used whole. Only the
    // first source counts, and compact sources are used when there are no original ones.
    const std::vector<Case> cases = {
        {"a note", {source("https://a.example/x.zip", "the makers' page", 5)}, {}, "the makers' page", 5},
        {"an address with a path", {source("https://files.example:8080/a/b.zip", "", 7)}, {}, "files.example:8080", 7},
        {"an address without a path", {source("https://files.example", "", 7)}, {}, "files.example", 7},
        {"an address without ://", {source("files.example/a/b.zip", "", 7)}, {}, "files.example/a/b.zip", 7},
        {"the first of two",
         {source("https://one.example/a", "", 1), source("https://two.example/b", "", 2)}, {}, "one.example", 1},
        {"compact only", {}, {source("https://small.example/c.zip", "", 3)}, "small.example", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        publish(c.original, c.compact);
        // add_original_parts appends an original part and a size-less setup part after the
        // existing game part, so the plan grows from 1 item to 3.
        std::vector<Item> plan = {Item{"game:kv3", "Korvath 3", 9, false}};
        launcher.job_ends.add_original_parts(0, plan);
        ASSERT_EQ(plan.size(), 3u);
        EXPECT_EQ(plan[1].name, "original:kv3");
        EXPECT_EQ(plan[1].text, "the original game files from " + c.note);
        EXPECT_EQ(plan[1].size, c.bytes);
        EXPECT_FALSE(plan[1].setup);
        EXPECT_EQ(plan[2].name, "setup:kv3");
        EXPECT_EQ(plan[2].text, "setting up");
        EXPECT_EQ(plan[2].size, 0u);
        EXPECT_TRUE(plan[2].setup);
    }
    // With no sources published, nothing is appended for game 0, for game 3 or for index 42, which
    // lies past the catalog.
    publish({}, {});
    std::vector<Item> plan;
    launcher.job_ends.add_original_parts(0, plan);
    launcher.job_ends.add_original_parts(3, plan);
    launcher.job_ends.add_original_parts(42, plan);
    EXPECT_TRUE(plan.empty());
}

TEST_F(MeterPlans, TheNeedsPlan)
{
    // The fourth argument of checked becomes the game part's size, as the sizes 100, 200 and 300
    // asserted below show.
    launcher.games[0].check = screentest::checked(3, "v1.0.0", 0, 100);
    launcher.games[1].check = screentest::checked(3, "v1.0.0", 1, 200);
    launcher.games[2].check = screentest::checked(3, "v1.0.0", 2, 300);
    // The needs come first, in the order listed (slot 1, then slot 0), followed by game 2's own
    // parts. Slot 1 gets no original parts because the expansion's folder is known.
    launcher.actions.kept.needs = {1, 0};
    // The expansion's files are known; the main game's are not.
    launcher.installs.expansion_folder = "/qm";
    std::vector<Item> plan = launcher.job_ends.needs_plan(2);
    EXPECT_EQ(names(plan), (std::vector<std::string>{"game:qm", "game:kv3", "original:kv3", "setup:kv3 (setup)",
                                                     "game:kv1", "original:kv1", "setup:kv1 (setup)"}));
    EXPECT_EQ(plan[0].text, "Quillmoor");
    EXPECT_EQ(plan[0].size, 200u);
    EXPECT_EQ(plan[1].text, "Korvath 3");
    EXPECT_EQ(plan[1].size, 100u);
    EXPECT_EQ(plan[4].text, "Korvath 1 Rewoven");
    EXPECT_EQ(plan[4].size, 300u);

    // Installed by the launcher before: its own original files are not fetched again.
    launcher.games[2].record_found = true;
    EXPECT_EQ(names(launcher.job_ends.needs_plan(2)),
              (std::vector<std::string>{"game:qm", "game:kv3", "original:kv3", "setup:kv3 (setup)", "game:kv1"}));
    // Only the needs: the game's own step is left out.
    launcher.actions.kept.needs_only = true;
    EXPECT_EQ(names(launcher.job_ends.needs_plan(2)),
              (std::vector<std::string>{"game:qm", "game:kv3", "original:kv3", "setup:kv3 (setup)"}));
    // No release judged: the size is unknown.
    launcher.games[1].check = screentest::checked(3, "v1.0.0", 1);
    EXPECT_EQ(launcher.job_ends.game_meter_item(1, "n").size, 0u);
    EXPECT_EQ(launcher.job_ends.game_meter_item(1, "n").text, "n");
}

TEST_F(MeterPlans, StartingAMeterAndLeavingTheOriginalsOut)
{
    // Without a meter, nothing is logged.
    testing::internal::CaptureStdout();
    launcher.jobs.leave_out_originals(0, "they are there");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // These pre-set values show that start_job_meter resets the logged line to empty and the time
    // to 0, so the first tick after it logs afresh.
    launcher.jobs.testing_meter_line_logged() = "an older line";
    launcher.jobs.testing_meter_logged_at() = 99;
    launcher.games[0].check = screentest::checked(3, "v1.0.0", 0, 25000000);
    std::vector<Item> plan = {launcher.job_ends.game_meter_item(0, "Korvath 3")};
    launcher.job_ends.add_original_parts(0, plan);
    testing::internal::CaptureStdout();
    launcher.jobs.start_job_meter("Korvath 3", std::move(plan));
    // The start line lists each part with its size: 25,000,000 bytes show as 25 MB and the
    // 1,000,000-byte default source as 1.0 MB. The sum, 26 MB, is given in brackets, and the setup
    // part has no size to show.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "kv3: launcher: job: Korvath 3: game:kv3 25 MB, original:kv3 1.0 MB, setup:kv3 (26 MB in all)\n");
    ASSERT_TRUE(launcher.jobs.meter());
    EXPECT_EQ(launcher.jobs.meter()->label, "Korvath 3");
    EXPECT_EQ(launcher.jobs.testing_meter_line_logged(), "");
    EXPECT_EQ(launcher.jobs.testing_meter_logged_at(), 0);

    // A game whose originals are not in the meter: nothing.
    testing::internal::CaptureStdout();
    // Game 1 has no original part in this meter, so the call finds nothing to leave out and logs
    // nothing.
    launcher.jobs.leave_out_originals(1, "not needed");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    testing::internal::CaptureStdout();
    // Leaving out the original part also drops the setup part from the count, so the total falls
    // from 26 MB to 25 MB.
    launcher.jobs.leave_out_originals(0, "your own copy is used");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "kv3: launcher: job: original:kv3 left out: your own copy is used (25 MB in all)\n");
    EXPECT_FALSE(launcher.jobs.meter()->counted("original:kv3"));
    EXPECT_FALSE(launcher.jobs.meter()->counted("setup:kv3"));
    EXPECT_TRUE(launcher.jobs.meter()->counted("game:kv3"));
    // Once out, it is not left out again.
    testing::internal::CaptureStdout();
    launcher.jobs.leave_out_originals(0, "again");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

} // namespace
