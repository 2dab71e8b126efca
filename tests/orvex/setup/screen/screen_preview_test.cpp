// The setup window's sample screens as a Screen of the sample game (headless,
// no window) gets them: for each name the state, the window flag, the log,
// the sample job's texts and progress, and the values the sample screens
// show; the sample job's body and how fast a cancel ends it.
#include "orvex/setup/jobs/preview_job.h"
#include "orvex/setup/screen/screen.h"
#include "tests/orvex/setup/screen_fixture.h"
#include "tests/support/kit_sample_game.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using orvex::sdl::InstallResult;
using orvex::sdl::JobKind;
using orvex::sdl::Progress;
using orvex::sdl::Screen;
using setup_screen_test::ScreenTest;
using setup_screen_test::wait_until;
using State = Screen::State;

// Separator the screen puts between the parts of a subtitle or a progress line; every expected
// text below is built with it so that it matches byte for byte.
const std::string kDot = "  \xC2\xB7  ";
const std::string kDownloadTitle = "GETTING THE ORIGINAL GAME FILES";
// The download sample's subtitle is its source and its size. The needs download samples put "1 of
// N" and this separator in front of it.
const std::string kDownloadSubtitle = "From archive.org" + kDot + "625 MB";
// 263 of 625 MB is 0.4208, which fits the 0.42 fraction that the download and copy cases expect
// next to this line.
const std::string kSpeed = "263 of 625 MB" + kDot + "4.1 MB/s";
// The work screen's button line, shared by the download and copy samples; the needsx sample offers
// PICK THEM MYSELF instead.
const std::string kWorkScreen = "screen work: USE MY OWN COPY INSTEAD, CANCEL";

// One row of the table: the name given to preview, the game to build, and everything the screen
// must hold afterwards.
struct PreviewCase {
    // Used as the gtest parameter name, so it must be unique and contain only letters, digits and
    // underscores; that is why "needs-ask" is labelled needs_ask.
    const char* label;
    const char* name;
    // When true, SetUp swaps in the sample game with needs and a catalog address.
    bool needs;
    State state;
    bool small;
    // Every log line, in order.
    std::vector<std::string> log;
    // The sample job, when one runs: its kind, title, subtitle and the
    // progress it shows from the start.
    bool job;
    JobKind kind;
    std::string title;
    std::string subtitle;
    std::string progress_title;
    double fraction;
    std::string progress_line;
};

// gtest calls this to name each instantiated case, giving names such as
// Names/PreviewTable.ShowsTheSampleScreen/needs_ask.
std::string case_name(const ::testing::TestParamInfo<PreviewCase>& info)
{
    return info.param.label;
}

// The download sample's lines after "preview <name>".
std::vector<std::string> download_log(const std::string& name)
{
    // The lines come in the order they are logged: the work title first, then the buttons, the
    // header and an empty status.
    return {"preview " + name, "work: " + kDownloadTitle, kWorkScreen, "header SAMPLE QUEST", "status (none)"};
}

// Every fallback to the download sample expects the same work state, small window, download job
// and 0.42 progress, so only the label, the name and the needs flag vary.
PreviewCase download_case(const char* label, const char* name, bool needs)
{
    return {label, name, needs, State::work, true, download_log(name), true, JobKind::download, kDownloadTitle,
            kDownloadSubtitle, "Downloading", 0.42, kSpeed};
}

// Names that preview does not know, the empty one included, fall back to the download sample
// rather than leaving the screen as it was.
const std::vector<PreviewCase> kCases = {
    {"files",
     "files",
     false,
     State::files,
     false,
     {"preview files", "screen files: USE THIS, PICK A FILE, PICK A FOLDER, SEARCH AGAIN, DOWNLOAD, QUIT",
      "header SAMPLE QUEST",
      "status No game files are set up yet. Use the copy found here, pick your own, or download them."},
     false,
     JobKind::look,
     {},
     {},
     {},
     0,
     {}},
    {"needs",
     "needs",
     true,
     State::needs,
     false,
     {"preview needs", "screen needs: RETRY, SEARCH AGAIN, PICK A FOLDER, PICK A FILE, PLAY, QUIT",
      "header SAMPLE QUEST", "status Still missing: Sample Maps. PLAY waits until it is found.",
      "row Sample Music: found at C:/Games/Hexfall/Sample Music/install",
      "row Sample Maps: missing, the download failed: the file arrived damaged"},
     false,
     JobKind::look,
     {},
     {},
     {},
     0,
     {}},
    {"needs_ask",
     "needs-ask",
     true,
     State::needs_ask,
     true,
     {"preview needs-ask", "screen needs-ask: NOT NOW, DOWNLOAD", "header SAMPLE QUEST", "status (none)",
      "question Sample also needs Sample Music's and Sample Maps's game files. Download them?"},
     false,
     JobKind::look,
     {},
     {},
     {},
     0,
     {}},
    // The test is the prefix: six letters are a needs name too.
    {"needsx",
     "needsx",
     true,
     State::work,
     true,
     {"preview needsx", "work: GETTING SAMPLE MUSIC'S GAME FILES", "screen work: PICK THEM MYSELF, CANCEL",
      "header SAMPLE QUEST", "status (none)"},
     true,
     JobKind::need_install,
     "GETTING SAMPLE MUSIC'S GAME FILES",
     "1 of 2" + kDot + kDownloadSubtitle,
     "Downloading",
     0.25,
     kSpeed},
    // "need" is not a needs name, and a game without needs has no needs
    // screens: both show the download sample.
    download_case("need", "need", true),
    download_case("needs_without_needs", "needs", false),
    download_case("needs_ask_without_needs", "needs-ask", false),
    {"asking",
     "asking",
     false,
     State::asking,
     true,
     {"preview asking", "screen asking: USE MY OWN COPY INSTEAD, CANCEL", "header SAMPLE QUEST", "status (none)"},
     false,
     JobKind::look,
     {},
     {},
     {},
     0,
     {}},
    {"copy",
     "copy",
     true,
     State::work,
     true,
     {"preview copy", "work: INSTALLING SAMPLE QUEST", kWorkScreen, "header SAMPLE QUEST", "status (none)"},
     true,
     JobKind::install,
     "INSTALLING SAMPLE QUEST",
     "From C:/Games/Sample Quest",
     "Copying the game files",
     0.42,
     "data/zbd/korvlib.zbd"},
    download_case("install", "install", false),
    download_case("empty_name", "", false),
};

// Each case gets a fresh fixture, so a needs game set by one case never leaks into the next.
class PreviewTable : public ScreenTest, public ::testing::WithParamInterface<PreviewCase> {
protected:
    void SetUp() override
    {
        // The base SetUp assigns the plain sample game, so it must run first; the needs branch
        // below then overrides it.
        ScreenTest::SetUp();
        if (GetParam().needs) {
            game = kv3test::sample_game_with_needs();
            // A catalog is named, so the needs rows offer downloads.
            game.catalog_addresses = {"https://example.invalid/catalog.json"};
        }
    }
};

TEST_P(PreviewTable, ShowsTheSampleScreen)
{
    const PreviewCase& c = GetParam();
    Screen& screen = make_screen();
    screen.preview(c.name);

    EXPECT_EQ(screen.state, c.state);
    EXPECT_EQ(screen.small_window, c.small);
    // The whole log is compared, so an extra, missing or reordered line fails the case.
    EXPECT_EQ(lines, c.log);
    // ASSERT rather than EXPECT, so a null job is never dereferenced below.
    ASSERT_EQ(screen.work != nullptr, c.job);
    if (!c.job) {
        return;
    }
    EXPECT_EQ(screen.work->kind, c.kind);
    EXPECT_EQ(screen.work->title, c.title);
    EXPECT_EQ(screen.work->subtitle, c.subtitle);
    {
        // The job's thread may be writing progress at the same time, so it is read only under the
        // job's own mutex.
        const std::lock_guard<std::mutex> lock(screen.work->mutex);
        EXPECT_EQ(screen.work->progress.title, c.progress_title);
        EXPECT_DOUBLE_EQ(screen.work->progress.fraction, c.fraction);
        EXPECT_EQ(screen.work->progress.line, c.progress_line);
        EXPECT_EQ(screen.work->progress.detail, "");
    }
    // No sample job ends by itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(screen.work->done.load());
}

INSTANTIATE_TEST_SUITE_P(Names, PreviewTable, ::testing::ValuesIn(kCases), case_name);

using PreviewValues = ScreenTest;

// These values back the files sample's status, which says a copy was found here and a download is
// offered.
TEST_F(PreviewValues, FilesShowsAFoundCopyAndTheSampleDownload)
{
    Screen& screen = make_screen();
    screen.preview("files");
    EXPECT_EQ(screen.found_place, "C:/Games/Sample Quest");
    EXPECT_TRUE(screen.searched);
    EXPECT_TRUE(screen.status_good);
    ASSERT_EQ(screen.offered.size(), 1U);
    EXPECT_EQ(screen.offered[0].note, "archive.org");
    // 625'000'000 bytes is the "625 MB" of the download subtitle, counting decimal megabytes.
    EXPECT_EQ(screen.offered[0].size, 625'000'000U);
    EXPECT_EQ(screen.offered[0].url, "");
    EXPECT_EQ(screen.offered[0].sha256, "");
    EXPECT_EQ(screen.offered[0].name, "");
    EXPECT_FALSE(screen.offered[0].compact);
}

// A third need is added, so every needs sample must list all three rows rather than a fixed two.
TEST_F(PreviewValues, NeedsRowsHoldTheirSamples)
{
    game = kv3test::sample_game_with_needs();
    game.needs.push_back(kv3test::sample_need("sample-voices", "Sample Voices", "3.0"));
    for (const char* name : {"needs", "needs-ask", "needs-get"}) {
        SCOPED_TRACE(name);
        Screen& screen = make_screen();
        // make_screen replaces the previous screen and empties lines, so each name starts clean.
        screen.preview(name);
        EXPECT_TRUE(screen.needs_phase);
        // The folder name comes from the game's short name; the last test below shows the fallback
        // when it is empty.
        EXPECT_EQ(screen.result_place, "C:/Games/Hexfall/Sample/install");
        ASSERT_EQ(screen.rows.size(), 3U);
        for (const orvex::sdl::NeedRow& row : screen.rows) {
            ASSERT_EQ(row.sources.size(), 1U);
            EXPECT_EQ(row.sources[0].size, 323'000'000U);
            EXPECT_EQ(row.sources[0].note, "archive.org");
        }
        // Only the needs sample fills in a found place for the first row and a failed try for the
        // others; needs-ask and needs-get leave them empty.
        const bool screen_sample = std::string(name) == "needs";
        EXPECT_EQ(screen.rows[0].place, screen_sample ? "C:/Games/Hexfall/Sample Music/install" : "");
        for (std::size_t i = 1; i < 3; ++i) {
            EXPECT_EQ(screen.rows[i].tried, screen_sample);
            EXPECT_EQ(screen.rows[i].note, screen_sample ? "the download failed: the file arrived damaged" : "");
        }
        EXPECT_TRUE(screen.offered.empty());
    }
}

TEST_F(PreviewValues, NeedsDownloadCountsEveryRow)
{
    game = kv3test::sample_game_with_needs();
    game.needs.push_back(kv3test::sample_need("sample-voices", "Sample Voices", "3.0"));
    Screen& screen = make_screen();
    screen.preview("needs-download");
    // Only row 0 is queued, but the count covers all three rows, so the subtitle reads need_index
    // 0 plus 1, "1 of 3", not "1 of 1".
    EXPECT_EQ(screen.download_list, std::vector<std::uint64_t>{0});
    EXPECT_EQ(screen.download_count, 3U);
    ASSERT_NE(screen.work, nullptr);
    EXPECT_EQ(screen.work->need_index, 0U);
    EXPECT_EQ(screen.work->subtitle, "1 of 3" + kDot + kDownloadSubtitle);
}

TEST_F(PreviewValues, NeedsWithoutAShortNameUsesTheName)
{
    game = kv3test::sample_game_with_needs();
    // With no short name, the install folder takes the game's full name, Sample Quest.
    game.short_name.clear();
    Screen& screen = make_screen();
    screen.preview("needs");
    EXPECT_EQ(screen.result_place, "C:/Games/Hexfall/Sample Quest/install");
}

// How CANCEL reaches a sample job: the ORVEX_SETUP_NAV_INSTALL steps that
// follow its start, the back key (Escape) or the button itself, a while
// after it started.
enum class Press { nav_install, escape, button };

struct CancelCase {
    const char* name;
    bool needs;
    Press press;
    // The screen the stopped job leaves.
    State state;
};

// A cancel reaches the sample job at its next report, at most 5 ms later;
// taken, the job is a stopped one.
TEST_F(PreviewValues, CancelEndsTheSampleJobAtOnce)
{
    // "install" is not a sample name, so it runs the download sample; "copy" runs the install job.
    // needs-get needs the needs game and goes back to the needs screen.
    const CancelCase cases[] = {
        {"install", false, Press::nav_install, State::files},
        {"install", false, Press::escape, State::files},
        {"copy", false, Press::button, State::files},
        {"needs-get", true, Press::escape, State::needs},
    };
    for (const CancelCase& c : cases) {
        // The press is traced as its enum value: 0 for nav_install, 1 for escape, 2 for button.
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(static_cast<int>(c.press)));
        game = c.needs ? kv3test::sample_game_with_needs() : kv3test::sample_game();
        Screen& screen = make_screen();
        // For nav_install the cancel happens inside preview, so the clock starts before it; the
        // other presses restart it just before the key or the button.
        auto pressed = std::chrono::steady_clock::now();
        if (c.press == Press::nav_install) {
            // Set before preview so the steps run as the job starts. From no focus, next reaches
            // USE MY OWN COPY INSTEAD, the second next reaches CANCEL, and press activates it.
            screen.nav_install = "next,next,press";
            screen.preview(c.name);
            ASSERT_NE(screen.work, nullptr);
        } else {
            screen.preview(c.name);
            ASSERT_NE(screen.work, nullptr);
            // Proves the job is still running after 30 ms, so it is the press that ends it, not
            // the job itself.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            EXPECT_FALSE(screen.work->done.load());
            pressed = std::chrono::steady_clock::now();
            if (c.press == Press::escape) {
                // Step 3 is the back step, which in the work state activates CANCEL.
                screen.focus(3);
            } else {
                screen.activate(orvex::sdl::ButtonId::cancel);
            }
        }
        ASSERT_TRUE(wait_until([&screen] { return screen.work->done.load(); }));
        // The sample job never ends by itself, and it looks for a cancel every
        // few milliseconds: the bound leaves room for a loaded machine that
        // runs the job's thread late, not for a job that waits on something.
        EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::milliseconds(250));
        {
            const std::lock_guard<std::mutex> lock(screen.work->mutex);
            EXPECT_FALSE(screen.work->result.ok);
            EXPECT_TRUE(screen.work->result.stopped);
            EXPECT_EQ(screen.work->result.message, "Stopped. Nothing was changed.");
            EXPECT_EQ(screen.work->result.folder, "");
            EXPECT_EQ(screen.work->result.detail, "");
        }
        // Taking the finished job on the test thread is what moves the screen to the state the
        // stopped job leaves and copies its message into the status.
        screen.take_work();
        EXPECT_EQ(screen.work, nullptr);
        EXPECT_EQ(screen.state, c.state);
        EXPECT_EQ(screen.status, "Stopped. Nothing was changed.");
        EXPECT_FALSE(screen.small_window);
        EXPECT_FALSE(screen.finished);
        EXPECT_EQ(screen.outcome, 1);
    }
}

// The reporter answers true for calls 1 to 3 and false on call 4 (++calls reaches 4, and 4 < 4
// fails), so the job must report exactly four times and stop at the first false.
TEST(PreviewJob, ReportsTheSampleUntilAnsweredFalse)
{
    const Progress sample{"Downloading", 0.42, "a line", "a detail"};
    int calls = 0;
    std::vector<Progress> seen;
    const InstallResult result = orvex::sdl::preview_job(
        [&](const Progress& news) {
            seen.push_back(news);
            return ++calls < 4;
        },
        sample);
    ASSERT_EQ(seen.size(), 4U);
    for (const Progress& news : seen) {
        EXPECT_EQ(news.title, sample.title);
        EXPECT_EQ(news.fraction, sample.fraction);
        EXPECT_EQ(news.line, sample.line);
        EXPECT_EQ(news.detail, sample.detail);
    }
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.message, "Stopped. Nothing was changed.");

    // With no reporter, the job still returns a stopped result instead of running on.
    const InstallResult without = orvex::sdl::preview_job({}, sample);
    EXPECT_TRUE(without.stopped);
}

} // namespace
