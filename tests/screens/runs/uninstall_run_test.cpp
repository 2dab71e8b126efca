// UNINSTALL AND REMOVE GAME FILES pressed on Korvath 3's page in a run of the
// built program: the launcher's copy goes with the original game files it
// was made from, and the player's files stay.
#include "tests/support/file_text.h"
#include "tests/support/launcher_run.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(UninstallRun, TheCopyAndItsMarkedGameFilesGoAndThePlayersDataStays)
{
    const kv3test::TempFolder temp;
    const fs::path root = temp.path();
    const fs::path copy = root / "games" / "kv3";
    // The launcher's install of the main game: its record, its file list
    // and its program (the test game), with a save of the player's inside.
    kv3test::make_test_game(copy / "kv3", "");
    kv3test::write_file(root / "games" / "rewrought-games.txt", "# games\n");
    kv3test::write_file(copy / "rewrought-game.txt",
                        "# installed by the launcher\ngame=kv3\ntag=v1.0.0\nfile=kv3.zip\nsha256=00\nfrom=github\n");
    kv3test::write_file(copy / "rewrought-files.sha256", std::string(64, '0') + "  kv3\n");
    kv3test::write_file(copy / "saves" / "slot1.sav", "the player's save");
    // The original game files the launcher copied into the data folder.
    const fs::path write = root / "write";
    kv3test::write_file(write / "install" / "kv3-install.txt", "copied by the launcher\n");
    kv3test::write_file(write / "install" / "KORV3.DAT", "the original game's data");
    kv3test::write_file(write / "kv3.cfg", "install=" + (write / "install").string() + "\nvolume=7\n");
    kv3test::write_file(write / "pilots" / "ace.pilot", "the player's pilot");

    // Onto the game's page, UNINSTALL, then the panel's second button.
    const std::map<std::string, std::string> env = {
        {"KV3_GAMES_DIR", (root / "games").string()},
        {"KV3_LAUNCHER_MUTE", "1"},
        {"KV3_LAUNCHER_FRAMES", "10"},
        {"KV3_LAUNCHER_FRAMES_HOLD", "checks"},
        {"KV3_LAUNCHER_PRESS", "KORVATH 3 SETTINGS"},
        {"KV3_LAUNCHER_NAV_LATE", "1"},
        {"KV3_LAUNCHER_NAV", "next,next,press,next,next,press"},
    };
    const kv3test::LauncherOutcome run = kv3test::run_launcher_in(root, {}, env);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string& log = run.out;
    ASSERT_NE(log.find("kv3: launcher: screen game: UNINSTALL, UNINSTALL AND REMOVE GAME FILES, KEEP IT\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("kv3: launcher: work: UNINSTALLING KORVATH 3\n"), std::string::npos) << log;
    EXPECT_NE(log.find("kv3: launcher: Korvath 3 was uninstalled, with its game files. Your pilots, saves, "
                       "settings and mods are kept.\n"),
              std::string::npos)
        << log;

    EXPECT_FALSE(fs::exists(copy / "kv3"));
    EXPECT_FALSE(fs::exists(copy / "rewrought-game.txt"));
    EXPECT_FALSE(fs::exists(write / "install"));
    EXPECT_FALSE(fs::exists(write / ".install.removing"));
    EXPECT_EQ(kv3test::read_file(copy / "saves" / "slot1.sav"), "the player's save");
    EXPECT_EQ(kv3test::read_file(write / "pilots" / "ace.pilot"), "the player's pilot");
    EXPECT_EQ(kv3test::read_file(write / "kv3.cfg"), "install=\nvolume=7\n");
}

} // namespace
