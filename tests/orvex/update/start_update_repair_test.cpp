/*
 * Tests the repair that a start of the game runs when an update stopped part way, by building
 * StartUpdateCheck from a source that has no keys. One test runs this process as an AppImage. It
 * checks that only a folder copy gets its marked .old and .new siblings folded back and removed,
 * with the printed notes, while the folder around an AppImage is left unchanged. The other test
 * kills a folder copy's swap after each step and checks that a start in a child process leaves one
 * whole copy. The fixture holds APPIMAGE and APPDIR for each test and builds the sources.
 */
#include "orvex/originals/game_records.h"
#include "orvex/update/apply/new_copy_swap.h"
#include "orvex/update/start_update_check.h"
#include "orvex/update/apply/update_siblings.h"

#include "tests/orvex/update/update_swap_fixture.h"
#include "tests/support/env_var.h"
#include "tests/support/kill_at_step.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using test_support::listing;
using test_support::Snapshot;

class StartRepair : public test_support::UpdateSwapTest {
protected:
    void SetUp() override
    {
        UpdateSwapTest::SetUp();
        // Each test starts with both variables held at no value, so a test body that sets them
        // does so in a narrower scope of its own.
        appimage_.emplace("APPIMAGE", std::nullopt);
        appdir_.emplace("APPDIR", std::nullopt);
    }

    void TearDown() override
    {
        // Released in the reverse order of SetUp, before the base class's teardown runs.
        appdir_.reset();
        appimage_.reset();
        UpdateSwapTest::TearDown();
    }

    // A source without keys: the start-up work ends with the repair. Its
    // work folder, whose lock the repair takes, is the test's own.
    orvex::sdl::UpdateSource repair_source(orvex::CopyKind kind, const std::string& place,
                                           const std::vector<std::string>& carried) const
    {
        orvex::sdl::UpdateSource s;
        s.key = "kv9";
        s.work_base = (root_ / "work").string();
        s.kind = kind;
        s.place = place;
        // An empty place, as the AppImage case passes, also gives an empty program name.
        s.program = place.empty() ? "" : "game";
        s.carried = carried;
        return s;
    }

    // A start of the game in a process of its own, as the next start after a
    // crash is; 0 when it ended done.
    static int start_in_child(const orvex::sdl::UpdateSource& source)
    {
        return test_support::run_in_child([&] {
            const orvex::sdl::StartUpdateCheck start(source, "");
            return start.running() ? 1 : 0;
        });
    }

    std::optional<kv3test::EnvVar> appimage_;
    std::optional<kv3test::EnvVar> appdir_;
};

TEST_F(StartRepair, OnlyAFolderCopyIsRepairedNeverAnAppImagesFolder)
{
    const fs::path apps = root_ / "Applications";
    const fs::path image = apps / "Game.AppImage";
    struct Case {
        const char* name;
        orvex::CopyKind kind;
        std::string place;
        bool repaired;
    };
    const Case cases[] = {
        {"an AppImage in the folder", orvex::CopyKind::appimage, "", false},
        {"a folder copy at that folder", orvex::CopyKind::folder, apps.string(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // Each case starts from an empty root, so the folder case sees none of the first case's
        // results.
        fs::remove_all(root_, ec);
        write("Applications/Game.AppImage", "the running image");
        write("Applications/other.AppImage", "another program");
        // Marked siblings holding a file of the AppImage's name and a
        // carried name the folder lacks.
        for (const std::string sibling : {"Applications.old", "Applications.new"}) {
            write(sibling + "/Game.AppImage", "an image in " + sibling);
            write(sibling + "/saves/slot1.sav", "a save in " + sibling);
            write(sibling + "/" + orvex::kUpdateCopyMarkName, "mark");
        }
        // The old sibling's saves are made an hour older, so the copy carried back from .new is
        // the newer one, as the expected note says.
        fs::last_write_time(root_ / "Applications.old/saves", fs::file_time_type::clock::now() - std::chrono::hours(1));
        // This process runs as the AppImage.
        const kv3test::EnvVar appdir("APPDIR", fs::read_symlink("/proc/self/exe").parent_path().string());
        const kv3test::EnvVar appimage("APPIMAGE", image.string());
        ASSERT_EQ(orvex::own_program_path(), image.string());
        // Taken before the check so the AppImage case can show that no entry under the root
        // changed.
        const Snapshot before = test_support::snapshot(root_);

        testing::internal::CaptureStdout();
        {
            // The inner block ends the check's life before the captured output is read.
            const orvex::sdl::StartUpdateCheck start(repair_source(c.kind, c.place, {"saves"}), "");
            EXPECT_FALSE(start.running());
        }
        const std::string printed = testing::internal::GetCapturedStdout();

        if (!c.repaired) {
            EXPECT_EQ(listing(test_support::snapshot(root_)), listing(before));
            EXPECT_EQ(printed, "");
            continue;
        }
        // The folder lacked saves, so the .new copy comes back in its place and the older .old
        // copy is kept beside it as saves.kept.
        EXPECT_EQ(read((apps / "saves/slot1.sav").string()), "a save in Applications.new");
        EXPECT_EQ(read((apps / "saves.kept/slot1.sav").string()), "a save in Applications.old");
        EXPECT_FALSE(fs::exists(root_ / "Applications.old"));
        EXPECT_FALSE(fs::exists(root_ / "Applications.new"));
        // The notes come in this order: the entry moved back, the entry kept, then the .old
        // sibling and the .new sibling removed.
        EXPECT_EQ(printed, "orvex: update: " + apps.string() + ".new/saves moved back into " + apps.string() +
                               " (an update had stopped part way)\n" + "orvex: update: " + apps.string() +
                               ".old/saves kept as " + apps.string() + "/saves.kept, beside the newer " +
                               apps.string() + "/saves (an update had stopped part way)\n" + "orvex: update: " +
                               apps.string() + ".old (left by an earlier update) removed\n" + "orvex: update: " +
                               apps.string() +
                               ".new (left by an earlier update) removed\n");
    }
}

TEST_F(StartRepair, AFolderCopysSwapKilledAfterEachStepIsOneWholeCopyAtTheNextStart)
{
    const orvex::sdl::UpdateSource source = repair_source(orvex::CopyKind::folder, installed_.string(), carried());
    // After each kill point the helper gives, start_in_child runs a fresh start in its own
    // process, as the next launch after a crash would. symlink_status makes even a dangling link
    // at the old sibling's name count as left over.
    expect_one_whole_copy_after_each_kill([&] { return start_in_child(source); },
                                          [&](const Snapshot&) {
                                              // Nothing the update put beside the folder stays but
                                              // the new copy's sibling, which the next swap clears.
                                              EXPECT_FALSE(fs::exists(fs::symlink_status(old_sibling())));
                                          });
}

}  // namespace
