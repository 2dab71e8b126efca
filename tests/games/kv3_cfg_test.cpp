#include "games/kv3_cfg.h"

#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(Kv3Cfg, SetKeyGoesFirstOnceAndKeepsTheOtherLinesAndTheirStyle)
{
    struct Case {
        const char* before;  // nullptr: no file
        const char* after;
    };
    const Case cases[] = {
        {"a=1\r\nkey=old\r\nb=2", "key=new\r\na=1\r\nb=2\r\n"},
        {"key=x\nkey=y\n", "key=new\n"},
        {"a=1\nkeys=z\nkey", "key=new\na=1\nkeys=z\nkey\n"},
        {"\na=1\r\n", "key=new\n\na=1\r\n"},  // a bare first line end says LF
        {"\r\na=1\n", "key=new\r\n\r\na=1\n"},  // only the first line end decides
        {"", "key=new\n"},
        {nullptr, "key=new\n"},
    };
    for (const Case& c : cases) {
        kv3test::TempFolder folder;
        if (c.before != nullptr) {
            kv3test::write_file(folder.path() / "kv3.cfg", c.before);
        }
        ASSERT_TRUE(sdlfe::set_cfg_key(folder.path().string(), "key", "new")) << c.before;
        EXPECT_EQ(kv3test::read_file(folder.path() / "kv3.cfg"), c.after) << (c.before ? c.before : "(no file)");
    }
}

TEST(Kv3Cfg, ReadKeyTakesTheFirstLineOfTheKey)
{
    kv3test::TempFolder folder;
    kv3test::write_file(folder.path() / "kv3.cfg", "keys=no\nkey=x\r\nkey=y\nempty=\n");
    const std::string at = folder.path().string();
    EXPECT_EQ(sdlfe::read_cfg_key(at, "key"), "x");
    EXPECT_EQ(sdlfe::read_cfg_key(at, "empty"), "");
    EXPECT_EQ(sdlfe::read_cfg_key(at, "missing"), "");
    EXPECT_EQ(sdlfe::read_cfg_key((folder.path() / "nowhere").string(), "key"), "");
}

TEST(Kv3Cfg, WritesThatCannotHappenAreReported)
{
    kv3test::TempFolder folder;
    EXPECT_FALSE(sdlfe::set_cfg_key("", "key", "v"));
    EXPECT_FALSE(sdlfe::set_cfg_key((folder.path() / "missing").string(), "key", "v"));
    // A regular file where the folder should be.
    kv3test::write_file(folder.path() / "file", "x");
    EXPECT_FALSE(sdlfe::set_cfg_install((folder.path() / "file").string(), "/games/kv3"));
}

TEST(Kv3Cfg, InstallIsStoredAbsoluteAndNormal)
{
    kv3test::TempFolder folder;
    const std::string at = folder.path().string();
    ASSERT_TRUE(sdlfe::set_cfg_install(at, "/games/./kv3/../Korvath 3"));
    EXPECT_EQ(sdlfe::read_cfg_key(at, "install"), "/games/Korvath 3");
    ASSERT_TRUE(sdlfe::set_cfg_install(at, "rel/../here"));
    EXPECT_EQ(sdlfe::read_cfg_key(at, "install"), (fs::current_path() / "here").string());
}

TEST(Kv3Cfg, PlaceOfAGameIsItsInstallRecordElseItsLink)
{
    kv3test::TempFolder folder;
    const fs::path cfg = folder.path() / "write";
    const fs::path games = folder.path() / "games";
    const fs::path picked = folder.path() / "picked";
    fs::create_directories(cfg);
    kv3test::write_file(games / "osr" / "rewrought-game.txt", "# Installed by the launcher\r\ngame=osr\r\ntag=v1\r\n");
    kv3test::write_file(games / "vdr" / "rewrought-game.txt", "game=kv3\n");
    kv3test::write_file(picked / "kv1r" / "rewrought-game.txt", "game=kv1r\n");
    kv3test::write_file(folder.path() / "osrm.AppImage", "x");
    kv3test::write_file(cfg / "kv3.cfg", "games_kv1r=" + picked.string() + "\nlink_osrm=" +
                                             (folder.path() / "osrm.AppImage").string() +
                                             "\nlink_vdr=" + (folder.path() / "gone").string() + "\n");
    struct Case {
        const char* key;
        const char* place;
    };
    const Case cases[] = {
        {"osr", "installed here"}, {"kv1r", "installed here"}, {"osrm", "linked here"},
        {"vdr", ""},               {"kv3", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sdlfe::game_place_here(cfg.string(), games.string(), c.key), c.place) << c.key;
    }
    EXPECT_EQ(sdlfe::game_place_here(cfg.string(), "", "osr"), "");
}

} // namespace
