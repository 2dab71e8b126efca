/*
 * Tests two lookups: finding the game's record file, rewrought-game.txt, in the folders above a
 * program path, and choosing the program's own path from /proc/self/exe or from the APPIMAGE and
 * APPDIR variables.
 */
#include "orvex/game_records.h"

#include "tests/support/env_var.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Upward from games/d1/.../d7/kv3, the folders d7 down to d1 are seven, and games is the eighth,
// where the record lies; from the path under d8, games is the ninth.
TEST(GameRecords, FindsTheRecordUpToEightFoldersUp)
{
    kv3test::TempFolder temp;
    fs::path deep = temp.path() / "games";
    for (int level = 1; level <= 9; ++level) {
        deep /= "d" + std::to_string(level);
    }
    fs::create_directories(deep);
    std::ofstream(temp.path() / "games" / "rewrought-game.txt") << "tag=v1\n";
    // The program's own folder is the first of the eight.
    const fs::path at_eight = temp.path() / "games/d1/d2/d3/d4/d5/d6/d7/kv3";
    const fs::path at_nine = temp.path() / "games/d1/d2/d3/d4/d5/d6/d7/d8/kv3";
    EXPECT_EQ(orvex::find_game_record(at_eight.string()), (temp.path() / "games/rewrought-game.txt").string());
    EXPECT_TRUE(orvex::has_game_record(at_eight.string()));
    EXPECT_FALSE(orvex::has_game_record(at_nine.string()));
    // A folder is not looked into, only the folders above it.
    EXPECT_FALSE(orvex::has_game_record((temp.path() / "games").string()));
    EXPECT_FALSE(orvex::has_game_record(""));
}

TEST(GameRecords, OwnProgramIsTheAppImageOnlyInsideItsMount)
{
    kv3test::TempFolder temp;
    // On Linux, /proc/self/exe links to the running test program, so its folder can stand for
    // APPDIR.
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    const std::string image = (temp.path() / "Launcher.AppImage").string();
    std::ofstream(image) << "x";
    {
        // With APPDIR unset, APPIMAGE is ignored even though its file exists.
        kv3test::EnvVar dir{"APPDIR", std::nullopt};
        kv3test::EnvVar file{"APPIMAGE", image};
        EXPECT_EQ(orvex::own_program_path(), exe);
    }
    const std::string folder = fs::path(exe).parent_path().string();
    {
        kv3test::EnvVar dir{"APPDIR", folder};
        kv3test::EnvVar file{"APPIMAGE", image};
        EXPECT_EQ(orvex::own_program_path(), image);
    }
    {
        kv3test::EnvVar dir{"APPDIR", folder};
        // Inside the mount, an APPIMAGE file that does not exist gives an empty path instead of
        // the executable.
        kv3test::EnvVar file{"APPIMAGE", image + ".gone"};
        EXPECT_EQ(orvex::own_program_path(), "");
    }
    {
        // A mount whose name only starts like APPDIR is not it.
        kv3test::EnvVar dir{"APPDIR", folder.substr(0, folder.size() - 1)};
        kv3test::EnvVar file{"APPIMAGE", image};
        EXPECT_EQ(orvex::own_program_path(), exe);
    }
}

} // namespace
