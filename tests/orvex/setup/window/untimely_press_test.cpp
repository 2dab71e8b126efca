// Presses and picks that fall between a job's or an ask's end and the
// window taking it, each in both orders: a needs row's pick while another
// row's catalog ask is out, and USE MY OWN COPY INSTEAD as the install of
// the game's own files ends. The orders are made by holding the job or the
// ask and handing the picker's answer over by hand, never by timing; the
// jobs after them run for real on zips served over HTTP.
#include "orvex/setup/window/run_loop.h"
#include "orvex/setup/screen/screen.h"

#include "orvex/update/originals/original_work_folder.h"
#include "tests/orvex/setup/needs_setup_fixture.h"
#include "tests/orvex/setup/screen_fixture.h"
#include "tests/support/file_text.h"
#include "tests/support/kit_sample_game.h"
#include "tests/support/test_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using orvex::sdl::ButtonId;
using orvex::sdl::Screen;
using setup_screen_test::Gate;
using setup_screen_test::wait_until;

class UntimelyPress : public setup_needs_test::NeedsSetupTest {
protected:
    void SetUp() override
    {
        NeedsSetupTest::SetUp();
        // Sample Music and Sample Maps: both placed ends the setup.
        game = kv3test::sample_game_with_needs();
    }

    // Each order starts from a home without the needed games' files.
    void start_over()
    {
        screen.reset();
        fs::remove_all(home());
        fs::create_directories(home());
    }

    // The run loop's passes until nothing runs any more: each finished job
    // and each answered ask is taken as the loop takes them.
    static void run_out(Screen& s)
    {
        while (!s.finished && (s.work || s.needs_asking)) {
            if (s.work) {
                ASSERT_TRUE(wait_until([&s] { return s.work->done.load(); }, 20));
            } else {
                ASSERT_TRUE(wait_until([&s] { return s.needs_done.load(); }, 20));
            }
            orvex::sdl::take_answers(s);
        }
    }

    // The log says both needed games were installed by their jobs.
    void expect_both_installed() const
    {
        for (const char* name : {kv3test::kSampleMusicName, kv3test::kSampleMapsName}) {
            const std::string line =
                std::string("needs: ") + name + " installed at " + (family() / name / "install").string();
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
        }
    }
};

TEST_F(UntimelyPress, APickOnOneRowWhileAnotherRowsAskIsOutLeavesThatRowsDownloadToFollow)
{
    const orvex::OriginalSource maps = serve_need_zip(kv3test::kSampleMapsKey, "maps.zip");
    const fs::path music = folder() / "picked" / "music.zip";
    make_need_zip(music, kv3test::kSampleMusicKey);
    // Sample Maps' install waits until the pick was taken: a download
    // started before then is still running when the pick's job starts.
    Gate pick_taken;
    game.needs[1].install_hook = [install = game.needs[1].install_hook, &pick_taken](
                                     const std::string& source, const std::string& target,
                                     const orvex::sdl::ProgressCallback& progress, std::string* reason) {
        pick_taken.wait();
        return install(source, target, progress, reason);
    };
    for (const bool answer_first : {true, false}) {
        SCOPED_TRACE(answer_first ? "the answer lands while the picker is open"
                                  : "the picker answers before the answer lands");
        start_over();
        pick_taken.close();
        Screen& s = make_screen();
        s.needs_phase = true;
        std::string why;
        s.needs_folder = orvex::sdl::original_work_folder(options.download_folder, "sample-needs", &why);
        ASSERT_FALSE(s.needs_folder.empty()) << why;
        s.show_needs({});
        // Sample Maps' DOWNLOAD had no sources yet: as ask_needs leaves it
        // while its thread asks the catalog.
        s.rows[1].tried = true;
        s.needs_asking = true;
        s.needs_download_when_answered = true;
        s.needs_asked_rows = {1};
        // Sample Music's PICK A FILE, and the loop opened the picker.
        s.activate(orvex::sdl::row_button(0, 3));
        ASSERT_TRUE(s.pick_pending);
        s.pick_open_needed = false;

        const auto answer_lands = [&s, &maps] {
            s.needs_answers = {{maps}};
            s.needs_reasons = {""};
            s.needs_done.store(true);
        };
        const auto picker_answers = [&s, &music] {
            const std::lock_guard<std::mutex> lock(s.pick.mutex);
            s.pick.answered = true;
            s.pick.path = music.string();
        };
        if (answer_first) {
            answer_lands();
            orvex::sdl::take_answers(s);
            picker_answers();
        } else {
            picker_answers();
            orvex::sdl::take_answers(s);
            answer_lands();
        }
        orvex::sdl::take_answers(s);
        pick_taken.open();
        run_out(s);

        expect_both_installed();
        EXPECT_TRUE(s.finished);
        EXPECT_EQ(s.outcome, 0);
        EXPECT_EQ(s.needs_places, (std::vector<std::string>{(family() / kv3test::kSampleMusicName / "install").string(),
                                                            (family() / kv3test::kSampleMapsName / "install").string()}));
    }
}

TEST_F(UntimelyPress, ATakeOverPressedAsTheInstallEndsLeavesTheNeededGamesDownloadsAlone)
{
    // The needs ask asks a signed catalog that offers both needed games;
    // a catalog names https:// addresses only, so the rows then take the
    // same zips as this test serves them.
    const orvex::OriginalSource music = serve_need_zip(kv3test::kSampleMusicKey, "music.zip");
    const orvex::OriginalSource maps = serve_need_zip(kv3test::kSampleMapsKey, "maps.zip");
    std::string catalog = R"({"revision":2,"games":[)";
    for (const orvex::OriginalSource* source : {&music, &maps}) {
        const std::string need_key = source == &music ? kv3test::kSampleMusicKey : kv3test::kSampleMapsKey;
        catalog += std::string(source == &music ? "" : ",") + R"({"key":")" + need_key +
                   R"(","original":[{"url":"https://files.example.org/)" + source->name + R"(","sha256":")" +
                   source->sha256 + R"(","size":)" + std::to_string(source->size) + R"(,"name":")" + source->name +
                   R"("}]})";
    }
    catalog += "]}";
    kv3test::TestKey key;
    kv3test::write_file(served() / "catalog.json", catalog);
    kv3test::write_file(served() / "catalog.json.sig", key.sign(catalog));
    game.catalog_addresses = {server().url("/catalog.json")};
    game.catalog_keys = {key.public_hex()};

    for (const bool ended_first : {true, false}) {
        SCOPED_TRACE(ended_first ? "pressed once the install ended, before it is taken"
                                 : "pressed while the install runs, which ends without seeing it");
        start_over();
        Screen& s = make_screen();
        // The small window installs a copy it found at start.
        s.small_window = true;
        Gate release;
        auto install = std::make_unique<orvex::sdl::Work>();
        install->kind = orvex::sdl::JobKind::install;
        install->title = "INSTALLING SAMPLE QUEST";
        const std::string files = (folder() / "files").string();
        s.start_work(std::move(install), [&release, files](const orvex::sdl::ProgressCallback&) {
            release.wait();
            return orvex::sdl::InstallResult{true, false, "Sample Quest's game files are installed.", files, {}};
        });
        if (ended_first) {
            release.open();
            ASSERT_TRUE(wait_until([&s] { return s.work->done.load(); }));
            s.activate(ButtonId::pick_own);
        } else {
            s.activate(ButtonId::pick_own);
            release.open();
            ASSERT_TRUE(wait_until([&s] { return s.work->done.load(); }));
        }
        orvex::sdl::take_answers(s);
        // The game's own files are in place: the needed games' are asked for.
        ASSERT_EQ(s.state, Screen::State::needs_ask);
        ASSERT_TRUE(s.needs_asking);
        ASSERT_TRUE(wait_until([&s] { return s.needs_done.load(); }, 20));
        orvex::sdl::take_answers(s);
        ASSERT_EQ(s.state, Screen::State::needs_ask) << ::testing::PrintToString(lines);
        ASSERT_FALSE(s.work);
        ASSERT_EQ(s.rows[0].sources.size(), 1U);
        ASSERT_EQ(s.rows[1].sources.size(), 1U);
        s.rows[0].sources = {music};
        s.rows[1].sources = {maps};

        s.activate(ButtonId::needs_download);
        run_out(s);

        expect_both_installed();
        EXPECT_TRUE(s.finished);
        EXPECT_EQ(s.outcome, 0);
        EXPECT_EQ(s.result_place, files);
    }
}

} // namespace
