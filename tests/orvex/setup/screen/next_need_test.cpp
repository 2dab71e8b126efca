// Working off the download list of needed games' files: every row placed
// ends the setup, rows placed meanwhile are skipped, an emptied list with a
// row still missing shows the needs screen, the job line counts the series,
// and a Work that runs keeps the list waiting.
#include "orvex/setup/screen/screen.h"

#include "tests/orvex/setup/needs_setup_fixture.h"
#include "tests/orvex/setup/screen_fixture.h"
#include "tests/support/file_text.h"
#include "tests/support/kit_sample_needs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using orvex::sdl::JobKind;
using orvex::sdl::Screen;
using setup_screen_test::Gate;
using setup_screen_test::wait_until;

class NextNeed : public setup_needs_test::NeedsSetupTest {
protected:
    // A Screen whose three rows are offered one source each (which the
    // server does not have, so the jobs end at once), the second without a
    // note.
    Screen& screen_with_sources()
    {
        Screen& s = make_screen();
        s.needs_folder = (folder() / "needs").string();
        fs::create_directories(s.needs_folder);
        for (std::size_t i = 0; i < s.rows.size(); ++i) {
            orvex::OriginalSource source;
            source.url = server().url("/missing" + std::to_string(i) + ".zip");
            source.sha256 = std::string(64, 'a');
            source.name = "missing" + std::to_string(i) + ".zip";
            source.note = i == 1 ? "" : "the family's mirror";
            source.size = 1234 + 2'000'000 * i;
            s.rows[i].sources = {source};
        }
        return s;
    }

    // A folder that exists, for a row's place.
    std::string placed(const std::string& name) const
    {
        const fs::path place = folder() / "placed" / name;
        fs::create_directories(place);
        return place.string();
    }

    // Ends the running job, as the window would after taking it.
    static void end_job(Screen& s)
    {
        ASSERT_TRUE(s.work);
        s.work.reset();
    }
};

TEST_F(NextNeed, EveryRowPlacedStartsNoJobAndEndsTheSetup)
{
    Screen& s = screen_with_sources();
    s.rows[0].place = placed("music");
    s.rows[1].place = placed("maps");
    s.rows[2].place = placed("voices");
    s.download_list = {0, 2, 1};
    s.download_count = 3;
    s.next_need();
    EXPECT_FALSE(s.work);
    EXPECT_TRUE(s.download_list.empty());
    EXPECT_TRUE(s.finished);
    EXPECT_EQ(s.outcome, 0);
    EXPECT_EQ(s.needs_places, (std::vector<std::string>{s.rows[0].place, s.rows[1].place, s.rows[2].place}));
    EXPECT_EQ(lines, std::vector<std::string>{"needs: all found"});
}

TEST_F(NextNeed, AnEmptiedListLooksForTheNeedsAgainAndShowsWhatIsStillMissing)
{
    // The player installed Sample Music meanwhile where its find_hook looks.
    kv3test::write_file(home() / "sample-music" / "sample-music.key", "sample-music 1.0\n");
    Screen& s = screen_with_sources();
    s.rows[2].place = placed("voices");
    s.rows[1].note = "the download failed: it could not be fetched (check the internet connection)";
    s.next_need();
    EXPECT_FALSE(s.work);
    EXPECT_FALSE(s.finished);
    EXPECT_EQ(s.state, Screen::State::needs);
    EXPECT_EQ(s.rows[0].place, (home() / "sample-music").string());
    EXPECT_EQ(s.rows[0].note, "");
    // An earlier, more telling note stays.
    EXPECT_EQ(s.rows[1].note, "the download failed: it could not be fetched (check the internet connection)");
    EXPECT_EQ(s.status, "Still missing: Sample Maps. PLAY waits until it is found.");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "needs: Sample Music found at " + (home() / "sample-music").string());
}

TEST_F(NextNeed, RowsPlacedMeanwhileAreSkippedAndTheJobLineCountsTheSeries)
{
    struct Start {
        std::vector<std::uint64_t> list;
        std::uint64_t count;
        bool first_placed;
        std::vector<std::string> subtitles;  // of the jobs started in turn
        std::vector<std::uint64_t> rows;     // the rows they serve
    };
    const std::string dot = "  \xC2\xB7  ";
    const std::string mirror = "From the family's mirror" + dot;
    const std::string catalog = "From the game's catalog" + dot;
    const Start starts[] = {
        {{0}, 1, false, {mirror + "1 KB"}, {0}},
        {{0, 1, 2}, 3, false, {"1 of 3" + dot + mirror + "1 KB", "2 of 3" + dot + catalog + "2.0 MB",
                               "3 of 3" + dot + mirror + "4.0 MB"},
         {0, 1, 2}},
        {{0, 1, 2}, 3, true, {"2 of 3" + dot + catalog + "2.0 MB", "3 of 3" + dot + mirror + "4.0 MB"}, {1, 2}},
    };
    const std::vector<std::string> titles = {"GETTING SAMPLE MUSIC'S GAME FILES", "GETTING SAMPLE MAPS'S GAME FILES",
                                             "GETTING SAMPLE VOICES'S GAME FILES"};
    for (const Start& start : starts) {
        SCOPED_TRACE(start.subtitles.front());
        Screen& s = screen_with_sources();
        if (start.first_placed) {
            s.rows[0].place = placed("music");
        }
        s.download_list = start.list;
        s.download_count = start.count;
        for (std::size_t i = 0; i < start.subtitles.size(); ++i) {
            s.next_need();
            ASSERT_TRUE(s.work);
            EXPECT_EQ(s.work->kind, JobKind::need_install);
            EXPECT_EQ(s.work->need_index, start.rows[i]);
            EXPECT_EQ(s.work->title, titles[start.rows[i]]);
            EXPECT_EQ(s.work->subtitle, start.subtitles[i]);
            EXPECT_EQ(s.state, Screen::State::work);
            EXPECT_EQ(s.download_list.size(), start.subtitles.size() - i - 1);
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [](const std::string& line) { return line.starts_with("work: "); }),
                      1);
            EXPECT_NE(std::find(lines.begin(), lines.end(), "work: " + titles[start.rows[i]]), lines.end());
            lines.clear();
            end_job(s);
        }
    }
}

TEST_F(NextNeed, AWorkThatRunsKeepsTheListWaitingUntilItIsTaken)
{
    Screen& s = screen_with_sources();
    Gate gate;
    auto picked = std::make_unique<orvex::sdl::Work>();
    picked->kind = JobKind::need_install;
    picked->need_index = 0;
    picked->title = "INSTALLING SAMPLE MUSIC'S GAME FILES";
    s.start_work(std::move(picked), [&gate](const orvex::sdl::ProgressCallback&) {
        gate.wait();
        return orvex::sdl::InstallResult{true, false, "Sample Music's game files are installed.", "/music", {}};
    });
    const orvex::sdl::Work* running = s.work.get();
    // A needs answer asking to download at once.
    s.download_list = {1};
    s.download_count = 1;
    s.next_need();
    EXPECT_EQ(s.work.get(), running);
    EXPECT_FALSE(s.work->cancel.load());
    EXPECT_EQ(s.download_list, std::vector<std::uint64_t>{1});

    gate.open();
    ASSERT_TRUE(wait_until([&s] { return s.work->done.load(); }));
    // Taking that job goes on with the list.
    s.take_work();
    ASSERT_TRUE(s.work);
    EXPECT_EQ(s.work->need_index, 1U);
    EXPECT_TRUE(s.download_list.empty());
}

} // namespace
