// The need job: the offered zip downloaded from the test server and
// installed, a 404, a stop while downloading, a download whose install
// fails, a file that no source names, and the bar: the download up to 0.6,
// the install from there to 1.
#include "orvex/setup/jobs/need_job.h"

#include "orvex/originals/shared_original.h"
#include "tests/orvex/setup/needs_setup_fixture.h"
#include "tests/support/file_text.h"
#include "tests/support/kit_sample_needs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using orvex::sdl::InstallResult;
using orvex::sdl::NeedJobCopy;
using orvex::sdl::Progress;

class NeedJob : public setup_needs_test::NeedsSetupTest {
protected:
    // Builds the job's input: the sample need, the offered sources, the work folder the download
    // goes to, and the family folder's key.
    NeedJobCopy copy_for(const std::vector<orvex::OriginalSource>& sources) const
    {
        NeedJobCopy copy;
        copy.need = kv3test::sample_needs().front();
        copy.sources = sources;
        copy.work_folder = work().string();
        copy.folder_key = kv3test::kSampleKey;
        return copy;
    }

    fs::path work() const { return folder() / "work"; }
    fs::path installed() const { return family() / kv3test::kSampleMusicName / "install"; }

    // Every test expects this set to be empty once its job has run.
    std::set<std::string> left_in_work() const
    {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(work())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
};

struct JobCase {
    const char* name;
    const char* control;    // the server's behaviour for "/music.zip"; "" none
    bool wrong_content;     // the zip holds another game's key file
    bool stop_downloading;  // the progress answers false on the third download report
    bool ok;
    bool stopped;
    const char* message;  // a start for "the download failed: "
};

TEST_F(NeedJob, TheOfferedFileIsDownloadedInstalledAndRemoved)
{
    // The 404 row expects "the download failed: " followed by a reason. The stall row stops on the
    // third download report. The wrong_content row serves a zip whose key file belongs to another
    // need, so the install hook refuses it.
    const JobCase cases[] = {
        {"installed", "", false, false, true, false, "Sample Music's game files are installed."},
        {"a 404", R"({"/music.zip": {"status": 404}})", false, false, false, false, "the download failed: "},
        {"stopped while downloading", R"({"/music.zip": {"stall_after": 100, "stall_seconds": 30}})", false, true, false, true,
         "The download was canceled."},
        {"an install that fails", "", true, false, false, false, "no sample-music.key of sample-music in "},
    };
    for (const JobCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(family());
        fs::remove_all(work());
        fs::create_directories(work());
        // An empty control still sends "{}" to the server, clearing whatever the previous case
        // set.
        server().set_control(c.control[0] == '\0' ? "{}" : c.control);
        make_need_zip(served() / "music.zip", kv3test::kSampleMusicKey,
                      c.wrong_content ? kv3test::kSampleMapsKey : "");
        const orvex::OriginalSource source =
            source_of(served() / "music.zip", server().url("/music.zip"), "the family's mirror");
        int downloads = 0;
        const InstallResult result = orvex::sdl::run_need_job(copy_for({source}), [&](const Progress& news) {
            // Download reports are counted only when the case stops, thanks to the short-circuit
            // of &&, so the other cases always answer true.
            return !(c.stop_downloading && news.title == "Getting the original game files" && ++downloads == 3);
        });
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.stopped, c.stopped);
        EXPECT_TRUE(result.message.starts_with(c.message)) << result.message;
        // For a failed download, the message has to carry a reason after its prefix.
        if (std::string(c.message) == "the download failed: ") {
            EXPECT_GT(result.message.size(), std::string(c.message).size());
        }
        EXPECT_EQ(result.folder, c.ok ? installed().string() : "");
        EXPECT_EQ(fs::exists(installed()), c.ok);
        // The download never outlives its job, whatever the install gave.
        EXPECT_EQ(left_in_work(), std::set<std::string>{});
        if (c.ok) {
            const std::string record = kv3test::read_file(installed() / orvex::kSourceRecordName);
            EXPECT_NE(record.find("sha256=" + source.sha256 + "\n"), std::string::npos) << record;
            EXPECT_NE(record.find("name=music.zip\n"), std::string::npos) << record;
        }
    }
}

TEST_F(NeedJob, AFileThatNoSourceNamesIsInstalledWithoutASourceAndTheDownloadsDetail)
{
    fs::create_directories(work());
    make_need_zip(work() / "renamed.zip", kv3test::kSampleMusicKey);
    const orvex::OriginalSource offered =
        source_of(work() / "renamed.zip", "https://files.example.org/music.zip", "the family's mirror");
    NeedJobCopy copy = copy_for({offered});
    // Renaming the offered source means the downloaded file's name matches no source.
    copy.sources.front().name = "music.zip";
    // Stands in for a finished download: ok, not stopped, the file's name, its path, and a detail
    // the install must pass on unchanged.
    const InstallResult downloaded{true, false, "renamed.zip", (work() / "renamed.zip").string(),
                                   "first.zip: too slow"};

    const InstallResult result =
        orvex::sdl::install_downloaded_need(copy, downloaded, [](const Progress&) { return true; });
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.folder, installed().string());
    EXPECT_EQ(result.detail, "first.zip: too slow");
    // With no SHA-256 nothing names a source of these files.
    EXPECT_FALSE(fs::exists(installed() / orvex::kSourceRecordName));
    EXPECT_EQ(left_in_work(), std::set<std::string>{});
}

TEST_F(NeedJob, TheBarRunsTo60PerCentWhileDownloadingThenTo1WhileInstalling)
{
    fs::create_directories(work());
    const orvex::OriginalSource source = serve_need_zip(kv3test::kSampleMusicKey, "music.zip");
    NeedJobCopy copy = copy_for({source});
    const auto sample = copy.need.install_hook;
    // The hook ignores the callback's answers and then runs the sample install with no callback,
    // so its three reports are the last three the job hears.
    copy.need.install_hook = [sample](const std::string& from, const std::string& target,
                                      const orvex::sdl::ProgressCallback& progress, std::string* reason) {
        for (const double fraction : {0.0, 0.5, 1.0}) {
            progress({"Filling", fraction, {}, {}});
        }
        return sample(from, target, {}, reason);
    };
    std::vector<Progress> heard;
    const InstallResult result = orvex::sdl::run_need_job(copy, [&](const Progress& news) {
        heard.push_back(news);
        return true;
    });
    ASSERT_TRUE(result.ok) << result.message;
    // More than three reports means at least one download report comes before the hook's reports.
    ASSERT_GT(heard.size(), 3U);
    const std::vector<Progress> installing(heard.end() - 3, heard.end());
    for (auto news = heard.begin(); news != heard.end() - 3; ++news) {
        EXPECT_NE(news->title, "Filling");
        EXPECT_GE(news->fraction, 0.0);
        EXPECT_LE(news->fraction, 0.6);
    }
    // The download's last report reaches above 0.5, so the download uses its share of the bar
    // before the install starts at 0.6.
    EXPECT_GT((heard.end() - 4)->fraction, 0.5);
    EXPECT_EQ(installing[0].fraction, 0.6);
    // 0.6 + 0.5 × 0.4 need not be exactly 0.8 in binary, so this value is compared with a
    // tolerance.
    EXPECT_DOUBLE_EQ(installing[1].fraction, 0.8);
    EXPECT_EQ(installing[2].fraction, 1.0);
    EXPECT_EQ(installing[2].title, "Filling");
}

} // namespace
