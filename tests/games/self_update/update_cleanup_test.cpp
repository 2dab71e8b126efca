/*
 * Tests clean_after_update, run at start-up: it sweeps old downloads from the per-user temporary
 * base, finishes or undoes an interrupted AppImage swap beside KV3_UPDATE_TARGET, and removes
 * leftovers a portable update listed. The fixture points TMPDIR at its own folder so base()
 * predicts the path private_temp_base returns, and it starts the target variables absent so each
 * test sets only the one it needs. clean() captures stdout so tests can search the log lines. The
 * last three tests call the leftover-list and staging helpers directly.
 */
#include "games/self_update/update_cleanup.h"

#include "games/work_folders.h"
#include "orvex/files/folders/private_temp.h"
#include "upgrades/self_update/update_leftovers.h"

#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

using kv3test::EnvVar;
using kv3test::read_file;
using kv3test::write_file;

// A start's clean-up with its own temporary folder and no target or
// portable copy unless a test sets one.
class CleanAfterUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp_.path().empty());
        fs::create_directories(tmp());
    }

    fs::path tmp() const { return temp_.path() / "tmp"; }
    // The per-user base: "kv3launcher-" plus the effective uid, directly under TMPDIR.
    fs::path base() const { return tmp() / ("kv3launcher-" + std::to_string(geteuid())); }

    // Writes a file last changed `minutes` ago.
    static void old_file(const fs::path& path, int minutes)
    {
        write_file(path, "x");
        // The sweep goes by this back-dated write time; 59 and 61 minutes sit on either side of
        // its one-hour limit.
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(minutes));
    }

    std::string clean()
    {
        testing::internal::CaptureStdout();
        sdlfe::clean_after_update();
        return testing::internal::GetCapturedStdout();
    }

    kv3test::TempFolder temp_;
    EnvVar tmpdir_{"TMPDIR", (temp_.path() / "tmp").string()};
    EnvVar target_{"KV3_UPDATE_TARGET", std::nullopt};
    EnvVar image_{"APPIMAGE", std::nullopt};
    EnvVar portable_{"KV3_UPDATE_PORTABLE", std::nullopt};
};

TEST_F(CleanAfterUpdate, DownloadsOlderThanAnHourGoWithTheirFolder)
{
    // Passing true creates the base, which must sit at the path base() predicts.
    ASSERT_EQ(orvex::private_temp_base(true, nullptr), base().string());
    const fs::path update = base() / "KV3-Rewrought-update";
    const fs::path games = base() / "KV3-Rewrought-games";
    old_file(update / "new.AppImage", 59);
    old_file(games / "old.zip", 61);
    old_file(games / "older.zip", 600);
    // A folder inside is kept, since only files are aged out.
    fs::create_directories(games / "a folder");

    std::string log = clean();
    EXPECT_TRUE(fs::exists(update / "new.AppImage"));
    EXPECT_FALSE(fs::exists(games / "old.zip"));
    EXPECT_FALSE(fs::exists(games / "older.zip"));
    EXPECT_TRUE(fs::exists(games / "a folder"));
    // Each removal is logged with its full path.
    EXPECT_NE(log.find("kv3: launcher: the old download " + (games / "old.zip").string() + " removed\n"),
              std::string::npos)
        << log;

    // The last file gone, the folder goes too.
    old_file(update / "new.AppImage", 61);
    clean();
    EXPECT_FALSE(fs::exists(update));
    // The base itself stays even after the update folder inside it empties.
    EXPECT_TRUE(fs::exists(base()));
}

TEST_F(CleanAfterUpdate, TheOriginalsFolderIsSweptOnlyWithItsMarker)
{
    const std::string originals = sdlfe::games::originals_temp_folder();
    ASSERT_EQ(originals, (base() / "KV3-Rewrought-originals").string());
    // Without originals_marker the folder is not the launcher's, so even a file 300 minutes old
    // stays.
    old_file(fs::path(originals) / "disc.iso", 300);
    clean();
    EXPECT_TRUE(fs::exists(fs::path(originals) / "disc.iso"));

    old_file(fs::path(originals) / sdlfe::games::originals_marker, 300);
    clean();
    EXPECT_FALSE(fs::exists(originals));
}

TEST_F(CleanAfterUpdate, ABasePlantedByAnotherUserOrAsALinkIsNotUsed)
{
    // Only root can give the base to another uid for the second half of the test.
    if (geteuid() != 0) {
        GTEST_SKIP() << "making a folder of another user needs root";
    }
    const fs::path elsewhere = temp_.path() / "elsewhere";
    old_file(elsewhere / "KV3-Rewrought-update" / "theirs.bin", 300);

    // A link at the base's name: private_temp_base returns an empty path with a reason, and the
    // clean-up does not follow the link.
    fs::create_directory_symlink(elsewhere, base());
    std::string error;
    EXPECT_EQ(orvex::private_temp_base(true, &error), "");
    EXPECT_EQ(error, "a link or a file stands at " + base().string() + ", where this program keeps its downloads");
    EXPECT_EQ(sdlfe::games::originals_temp_folder(), "");
    clean();
    EXPECT_TRUE(fs::exists(elsewhere / "KV3-Rewrought-update" / "theirs.bin"));
    fs::remove(base());

    fs::rename(elsewhere, base());
    // A real folder owned by another uid is refused in the same way, and its files stay.
    ASSERT_EQ(chown(base().c_str(), 65534, 65534), 0);
    EXPECT_EQ(orvex::private_temp_base(true, &error), "");
    EXPECT_EQ(error, "the folder " + base().string() + ", where this program keeps its downloads, belongs to another user");
    clean();
    EXPECT_TRUE(fs::exists(base() / "KV3-Rewrought-update" / "theirs.bin"));
}

TEST_F(CleanAfterUpdate, TheBaseIsOnlyThisUsers)
{
    // Passing false does not create the base, so the result is empty while it is missing.
    EXPECT_EQ(orvex::private_temp_base(false, nullptr), "");
    EXPECT_FALSE(fs::exists(base()));
    ASSERT_EQ(orvex::private_temp_base(true, nullptr), base().string());
    // The base is created with owner-only permissions.
    EXPECT_EQ(fs::status(base()).permissions() & fs::perms::all, fs::perms::owner_all);
    // One of ours left open is closed again.
    fs::permissions(base(), fs::perms::all);
    // private_temp_folder goes through the base and narrows its mode back to owner-only.
    ASSERT_EQ(orvex::private_temp_folder("x", false, nullptr), (base() / "x").string());
    EXPECT_EQ(fs::status(base()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(CleanAfterUpdate, TheSwapsCopiesBesideTheAppImage)
{
    const fs::path program = temp_.path() / "opt" / "Launcher.AppImage";
    const std::string old_copy = program.string() + ".old";
    const std::string new_copy = program.string() + ".new";
    EnvVar target("KV3_UPDATE_TARGET", program.string());

    // Both leftovers beside a program in place go.
    write_file(program, "program");
    write_file(old_copy, "old");
    write_file(new_copy, "new");
    std::string log = clean();
    EXPECT_FALSE(fs::exists(old_copy));
    EXPECT_FALSE(fs::exists(new_copy));
    EXPECT_EQ(read_file(program), "program");
    // Removing the ".old" copy is logged with its path.
    EXPECT_NE(log.find("kv3: launcher: update: the old copy " + old_copy + " removed\n"), std::string::npos) << log;

    // Stopped between the two renames: ".old" is the only program, and it
    // comes back.
    fs::remove(program);
    write_file(old_copy, "old");
    write_file(new_copy, "new");
    log = clean();
    EXPECT_EQ(read_file(program), "old");
    EXPECT_FALSE(fs::exists(old_copy));
    EXPECT_FALSE(fs::exists(new_copy));
    // Restoring ".old" to the program's name is logged as well.
    EXPECT_NE(log.find("put back"), std::string::npos) << log;

    // A link under the name is not the swap's.
    fs::create_symlink(program, new_copy);
    clean();
    EXPECT_TRUE(fs::is_symlink(new_copy));
}

TEST_F(CleanAfterUpdate, CopiesBesideAnythingButAnAppImageStay)
{
    // launcher.bin lacks the .AppImage suffix, so a ".old" beside it is not treated as a swap's.
    const fs::path program = temp_.path() / "opt" / "launcher.bin";
    EnvVar target("KV3_UPDATE_TARGET", program.string());
    write_file(program, "program");
    write_file(program.string() + ".old", "old");
    clean();
    EXPECT_TRUE(fs::exists(program.string() + ".old"));
}

TEST_F(CleanAfterUpdate, AnAppImagePassedOnFromAnotherProgramIsNotTheTarget)
{
    const fs::path other = temp_.path() / "opt" / "Other.AppImage";
    write_file(other.string() + ".old", "theirs");
    // These variables name another program's AppImage; its ".old" stays, and nothing is restored
    // under its name.
    EnvVar image("APPIMAGE", other.string());
    EnvVar dir("APPDIR", (temp_.path() / ".mount_other").string());
    clean();
    EXPECT_EQ(read_file(other.string() + ".old"), "theirs");
    EXPECT_FALSE(fs::exists(other));
}

TEST_F(CleanAfterUpdate, APortableCopysListedLeftovers)
{
    const fs::path copy = temp_.path() / "copy";
    const fs::path outside = temp_.path() / "x.update-old";
    write_file(copy / "a.dat.update-old", "a");
    write_file(copy / "sub" / "b.dat.update-old1", "b");
    write_file(copy / "notes.txt", "notes");
    write_file(outside, "outside");
    write_file(copy / ".launcher-update" / ".rewrought-staging", "");
    // Only listed names that stay inside the copy and carry an update-old suffix are removed:
    // "../", the absolute path outside, notes.txt and the missing name are all skipped, while
    // "sub/./b" still resolves inside.
    sdlfe::write_update_leftovers(copy, {"a.dat.update-old", "sub/./b.dat.update-old1", "../x.update-old",
                                         outside.string(), "notes.txt", "gone.update-old"});
    EnvVar portable("KV3_UPDATE_PORTABLE", copy.string());

    const std::string log = clean();
    EXPECT_FALSE(fs::exists(copy / "a.dat.update-old"));
    EXPECT_FALSE(fs::exists(copy / "sub" / "b.dat.update-old1"));
    EXPECT_EQ(read_file(outside), "outside");
    EXPECT_EQ(read_file(copy / "notes.txt"), "notes");
    EXPECT_FALSE(fs::exists(copy / ".launcher-update-old.txt"));
    EXPECT_FALSE(fs::exists(copy / ".launcher-update"));
    // The count covers only the two files actually removed.
    EXPECT_NE(log.find("kv3: launcher: update: 2 files the last update replaced, removed\n"), std::string::npos)
        << log;

    // A staging folder without the launcher's marker is not its own.
    write_file(copy / ".launcher-update" / "mine.txt", "mine");
    clean();
    EXPECT_TRUE(fs::exists(copy / ".launcher-update" / "mine.txt"));
}

TEST(UpdateLeftovers, ListReadBackWithCarriageReturnsAndEmptyLines)
{
    kv3test::TempFolder temp;
    // Carriage returns and blank lines are dropped when the list is read back.
    write_file(temp.path() / ".launcher-update-old.txt", "a.update-old\r\n\r\nb/c.update-old\n");
    EXPECT_EQ(sdlfe::read_update_leftovers(temp.path()), (std::vector<std::string>{"a.update-old", "b/c.update-old"}));
    // A name with a line break would be two names.
    sdlfe::write_update_leftovers(temp.path(), {"d.update-old", "e\nf.update-old"});
    EXPECT_EQ(read_file(temp.path() / ".launcher-update-old.txt"), "d.update-old\n");
    // An empty list removes the file rather than writing an empty one.
    sdlfe::write_update_leftovers(temp.path(), {});
    EXPECT_FALSE(fs::exists(temp.path() / ".launcher-update-old.txt"));
    // A folder without a list reads as an empty list.
    EXPECT_TRUE(sdlfe::read_update_leftovers(temp.path() / "none").empty());
}

TEST(ClearLeftover, OnlyAMarkedRealFolderGoes)
{
    kv3test::TempFolder temp;
    const fs::path marked = temp.path() / "marked";
    write_file(marked / ".rewrought-staging", "");
    write_file(marked / "deep" / "file", "x");
    const fs::path unmarked = temp.path() / "unmarked";
    write_file(unmarked / "file", "x");
    const fs::path link = temp.path() / "link";
    fs::create_directory_symlink(marked, link);

    std::string error;
    // A link to a marked folder is refused with an error, and nothing behind it is removed.
    EXPECT_FALSE(sdlfe::games::clear_leftover(link.string(), ".rewrought-staging", &error));
    EXPECT_EQ(error, link.string() + " is in the way and is not the launcher's: move it and try again");
    EXPECT_TRUE(fs::exists(marked / "deep" / "file"));
    // clear_staging goes by the .rewrought-staging marker: an unmarked folder returns false and is
    // kept, a marked one is removed whole.
    EXPECT_FALSE(sdlfe::games::clear_staging(unmarked.string()));
    EXPECT_TRUE(fs::exists(unmarked / "file"));
    EXPECT_TRUE(sdlfe::games::clear_staging(marked.string()));
    EXPECT_FALSE(fs::exists(marked));
    // Nothing at the path counts as already cleared.
    EXPECT_TRUE(sdlfe::games::clear_staging((temp.path() / "none").string()));
}

} // namespace
