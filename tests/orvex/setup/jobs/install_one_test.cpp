// Installing one needed game's files into the family folder: a need the
// game cannot install, the sample need's zip installed and recorded,
// another setup's live claim, a hook stopped or failing without words, the
// hook's fractions mapped after the base, and the picked-place job.
#include "orvex/setup/jobs/install_one.h"

#include "orvex/checks/manifest.h"
#include "orvex/originals/game_folder_mark.h"
#include "orvex/originals/need_claim.h"
#include "orvex/originals/needs.h"
#include "orvex/originals/shared_original.h"
#include "orvex/setup/jobs/need_job.h"
#include "tests/orvex/setup/needs_setup_fixture.h"
#include "tests/support/file_text.h"
#include "tests/support/kit_sample_needs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using orvex::sdl::InstallResult;
using orvex::sdl::Progress;

class InstallOne : public setup_needs_test::NeedsSetupTest {
protected:
    // The sample music need's place under the family folder; a successful install lands in its
    // "install" subfolder, and a claim is the kNeedClaimName entry inside it.
    fs::path music_place() const { return family() / kv3test::kSampleMusicName; }
};

// Which install_hook a case's need gets; none clears the hook, so the game has nothing to install
// with.
enum class Hook {
    none,
    sample,         // the sample need's own: unpacks the zip
    silent_fail,    // false, no words
    three_reports,  // reports 0, 0.5 and 1, then fills the folder
};

// One row of the table. base is where install_one starts the job's bar, and fractions are what the
// job's callback hears after mapping: each hook fraction f becomes base + f × (1 − base). With
// base 0.6 and the three_reports hook's 0, 0.5 and 1, that gives 0.6, 0.8 and 1.0.
struct OneCase {
    const char* name;
    Hook hook;
    bool plant_claim;  // a live process claims the place first
    bool go_on;        // what the job's progress callback answers
    double base;
    bool ok;
    bool stopped;
    const char* message;  // "{claim}" the claim folder
    std::vector<double> fractions;  // as the job hears them; empty: not checked
};

TEST_F(InstallOne, OneNeedIsInstalledThroughTheFamilysClaimedPlace)
{
    // A planted claim is refused before any hook runs. A false answer from the job's callback
    // makes the sample hook give up, which is reported as stopped and "cancelled". A hook that
    // returns false with no reason gets install_one's own fallback message.
    const OneCase cases[] = {
        {"no install_hook", Hook::none, false, true, 0.0, false, false, "this game can't install it", {}},
        {"installed", Hook::sample, false, true, 0.0, true, false, "Sample Music's game files are installed.", {}},
        {"a live process's claim", Hook::sample, true, true, 0.0, false, false,
         "another setup is installing them ({claim} is being filled by another setup)", {}},
        {"the hook stopping", Hook::sample, false, false, 0.0, false, true, "cancelled", {}},
        {"failing with an empty message", Hook::silent_fail, false, true, 0.0, false, false,
         "the files could not be installed", {}},
        {"hook fractions at base 0.6", Hook::three_reports, false, true, 0.6, true, false,
         "Sample Music's game files are installed.", {0.6, 0.8, 1.0}},
    };
    // One zip and its digest serve every case; the digest goes to install_one and must come back
    // in the source record.
    const fs::path zip = folder() / "music.zip";
    make_need_zip(zip, kv3test::kSampleMusicKey);
    const std::string sha256 = orvex::sha256_file(zip.string());
    for (const OneCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a family folder, so no install or claim from an earlier case
        // carries over.
        fs::remove_all(family());
        const fs::path claim = music_place() / orvex::kNeedClaimName;
        // The claim is made as another setup would make it, and its marker names this process and
        // the current time, so the claim is held by a process that stays alive for the whole test.
        if (c.plant_claim) {
            std::string refusal;
            ASSERT_TRUE(orvex::claim_game_folder(music_place().string(), kv3test::kSampleMusicKey, refusal)) << refusal;
            kv3test::write_file(claim / orvex::kNeedClaimMarkerName,
                                orvex::need_claim_marker_text(::getpid(), std::time(nullptr)));
        }
        // A copy of the sample need; each case replaces only this copy's install_hook.
        orvex::sdl::Need need = kv3test::sample_needs().front();
        bool hook_called = false;
        if (c.hook == Hook::none) {
            need.install_hook = {};
        } else if (c.hook == Hook::silent_fail) {
            need.install_hook = [&](const std::string&, const std::string&, const orvex::sdl::ProgressCallback&,
                                    std::string*) {
                hook_called = true;
                return false;
            };
        } else if (c.hook == Hook::three_reports) {
            // The sample hook is copied out before the assignment, so the wrapper calls the
            // original hook and not itself.
            const auto sample = need.install_hook;
            need.install_hook = [&, sample](const std::string& source, const std::string& target,
                                            const orvex::sdl::ProgressCallback& progress, std::string* reason) {
                hook_called = true;
                // The three reports go through the job's mapped callback, and the hook stops as
                // soon as the callback answers false. The sample hook is then run with no
                // callback, so these three are the only reports the job can hear.
                for (const double fraction : {0.0, 0.5, 1.0}) {
                    if (!progress({"Filling", fraction, "line", "detail"})) {
                        return false;
                    }
                }
                return sample(source, target, {}, reason);
            };
        } else {
            // The plain sample case wraps the hook only to note that it was called.
            const auto sample = need.install_hook;
            need.install_hook = [&, sample](const std::string& source, const std::string& target,
                                            const orvex::sdl::ProgressCallback& progress, std::string* reason) {
                hook_called = true;
                return sample(source, target, progress, reason);
            };
        }
        std::vector<Progress> heard;
        const auto started = std::chrono::steady_clock::now();
        // The job's answer to each report is the case's go_on, and c.base sets where the mapped
        // fractions begin.
        const InstallResult result = orvex::sdl::install_one(
            need, false, kv3test::kSampleKey, zip.string(), sha256, "music.zip",
            [&](const Progress& news) {
                heard.push_back(news);
                return c.go_on;
            },
            c.base);
        // Another setup's claim is not waited for: the claiming process
        // lives to the test's end, so only a wait takes this long.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));

        std::string message = c.message;
        // Seven is the length of "{claim}".
        if (const std::size_t at = message.find("{claim}"); at != std::string::npos) {
            message.replace(at, 7, claim.string());
        }
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.stopped, c.stopped);
        EXPECT_EQ(result.message, message);
        EXPECT_EQ(result.detail, "");
        // The hook runs only when the need has one and no other setup holds the claim.
        EXPECT_EQ(hook_called, c.hook != Hook::none && !c.plant_claim);
        const fs::path installed = music_place() / "install";
        // A failed install gives no folder and leaves no install subfolder behind.
        EXPECT_EQ(result.folder, c.ok ? installed.string() : "");
        EXPECT_EQ(fs::exists(installed), c.ok);
        if (!c.fractions.empty()) {
            std::vector<double> fractions;
            for (const Progress& news : heard) {
                fractions.push_back(news.fraction);
                EXPECT_EQ(news.title, "Filling");
                EXPECT_EQ(news.line, "line");
                EXPECT_EQ(news.detail, "detail");
            }
            EXPECT_EQ(fractions, c.fractions);
        }
        // The checks below apply only to successful installs.
        if (!c.ok) {
            continue;
        }
        // The manifest lists what the hook put there; the records name the
        // source and the game that relies on the files.
        EXPECT_EQ(kv3test::read_file(installed / kv3test::sample_need_key_file(kv3test::kSampleMusicKey)),
                  "sample-music 1.0\n");
        const std::string manifest = kv3test::read_file(installed / orvex::kManifestName);
        EXPECT_NE(manifest.find("data/tune.bin"), std::string::npos) << manifest;
        const std::string record = kv3test::read_file(installed / orvex::kSourceRecordName);
        EXPECT_NE(record.find("sha256=" + sha256 + "\n"), std::string::npos) << record;
        EXPECT_NE(record.find("name=music.zip\n"), std::string::npos) << record;
        EXPECT_EQ(orvex::read_users_record(installed.string()), std::vector<std::string>{kv3test::kSampleKey});
        // A successful install removes its own claim.
        EXPECT_FALSE(fs::exists(claim));
    }
}

TEST_F(InstallOne, ThePickedPlaceJobInstallsFromTheFolderWithTheWholeBar)
{
    const fs::path picked = folder() / "picked music";
    // The picked folder holds the need's key file and its data, as an installed copy would.
    kv3test::write_file(picked / kv3test::sample_need_key_file(kv3test::kSampleMusicKey), "sample-music\n");
    kv3test::write_file(picked / "data/tune.bin", "tune");
    // picked_place_job only builds the job; calling it with a progress callback runs the install.
    const orvex::sdl::Job job =
        orvex::sdl::picked_place_job(kv3test::sample_needs().front(), false, kv3test::kSampleKey, picked.string());
    std::vector<double> fractions;
    const InstallResult result = job([&](const Progress& news) {
        fractions.push_back(news.fraction);
        return true;
    });
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.message, "Sample Music's game files are installed.");
    const fs::path installed = music_place() / "install";
    EXPECT_EQ(result.folder, installed.string());
    EXPECT_EQ(kv3test::read_file(installed / "data/tune.bin"), "tune");
    // Nothing names a source of a picked place; the picked folder stays.
    EXPECT_FALSE(fs::exists(installed / orvex::kSourceRecordName));
    EXPECT_TRUE(fs::exists(picked / "data/tune.bin"));
    // With no base given, the reports cover the whole bar: every fraction stays within 0 to 1, and
    // the last one is exactly 1.
    ASSERT_FALSE(fractions.empty());
    EXPECT_EQ(fractions.back(), 1.0);
    for (const double fraction : fractions) {
        EXPECT_GE(fraction, 0.0);
        EXPECT_LE(fraction, 1.0);
    }

    // A folder without the needed game's key file is refused by the hook.
    const fs::path wrong = folder() / "wrong";
    kv3test::write_file(wrong / "readme.txt", "not the music\n");
    // The family folder is cleared so the earlier install cannot satisfy this job.
    fs::remove_all(family());
    const InstallResult refused = orvex::sdl::picked_place_job(kv3test::sample_needs().front(), false,
                                                               kv3test::kSampleKey,
                                                               wrong.string())([](const Progress&) { return true; });
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.stopped);
    // The hook's refusal is passed up as the job's message, and no install folder is created.
    EXPECT_TRUE(refused.message.starts_with("no sample-music.key of sample-music in ")) << refused.message;
    EXPECT_FALSE(fs::exists(music_place() / "install"));
}

} // namespace
