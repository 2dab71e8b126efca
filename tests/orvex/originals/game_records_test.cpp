/*
 * Tests the small records kept beside a game: finding rewrought-game.txt in the folders above the
 * program, reading key=value lines and an install's first tag, and writing and reading
 * rewrought-program.txt. own_program_path picks the program's path, using /proc/self/exe unless
 * APPDIR and APPIMAGE show it runs inside an AppImage's mount. read_small_file returns empty for a
 * missing file, a folder, a FIFO or one over kMostSmallFileBytes. Tests build folders in a
 * TempFolder and set APPDIR and APPIMAGE through EnvVar objects.
 */
#include "orvex/originals/game_records.h"

#include "tests/support/env_var.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(GameRecords, FindsTheRecordUpToEightFoldersUp)
{
    kv3test::TempFolder temp;
    fs::path deep = temp.path() / "games";
    // Nine nested folders, d1 to d9, under games, with the record in games itself.
    for (int level = 1; level <= 9; ++level) {
        deep /= "d" + std::to_string(level);
    }
    fs::create_directories(deep);
    std::ofstream(temp.path() / "games" / "rewrought-game.txt") << "tag=v1\n";
    // The program's own folder is the first of the eight.
    const fs::path at_eight = temp.path() / "games/d1/d2/d3/d4/d5/d6/d7/kv3";
    // From d7 the folders looked at are d7, d6 down to d1 and games, eight in all, so the record
    // is found; from d8, games would be the ninth.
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
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    const std::string image = (temp.path() / "Launcher.AppImage").string();
    std::ofstream(image) << "x";
    {
        // Without APPDIR the program is the running executable, even with APPIMAGE set.
        kv3test::EnvVar dir{"APPDIR", std::nullopt};
        kv3test::EnvVar file{"APPIMAGE", image};
        EXPECT_EQ(orvex::own_program_path(), exe);
    }
    const std::string folder = fs::path(exe).parent_path().string();
    {
        // APPDIR at the executable's folder means it runs inside the mount, so the image is the
        // program; if the image is gone, no path is given.
        kv3test::EnvVar dir{"APPDIR", folder};
        kv3test::EnvVar file{"APPIMAGE", image};
        EXPECT_EQ(orvex::own_program_path(), image);
    }
    {
        kv3test::EnvVar dir{"APPDIR", folder};
        kv3test::EnvVar file{"APPIMAGE", image + ".gone"};
        EXPECT_EQ(orvex::own_program_path(), "");
    }
    {
        // A mount whose name only starts like APPDIR is not it.
        kv3test::EnvVar dir{"APPDIR", folder.substr(0, folder.size() - 1)};
        kv3test::EnvVar file{"APPIMAGE", image};
        // The folder must match as a whole path, not as leading text.
        EXPECT_EQ(orvex::own_program_path(), exe);
    }
}

TEST(GameRecords, RecordValueTakesTheFirstLineOfExactlyThatKey)
{
    struct Case {
        std::string text;
        const char* key;
        const char* value;
    };
    // The key must start the line and match exactly, so tags=, a leading space, TAG, #tag and a
    // bare tag don't count; the first match wins even when empty, a CR before the line feed is
    // dropped, spaces stay, and the value runs past later = signs.
    const Case cases[] = {
        {"tags=x\n tag=y\ntag=z\n", "tag", "z"},
        {"tag=first\ntag=second\n", "tag", "first"},
        {"game=kv3\r\nprogram=/g/kv3\r\n", "program", "/g/kv3"},
        {"tag= v1 \n", "tag", " v1 "},
        {"tag=\ntag=late\n", "tag", ""},
        {"tag=a=b", "tag", "a=b"},
        {"TAG=x\n#tag\ntag\n", "tag", ""},
        {"", "tag", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::record_value(c.text, c.key), c.value) << c.text;
    }
}

TEST(GameRecords, RecordedTagIsTheFirstTagOfTheInstallRecordAbove)
{
    kv3test::TempFolder temp;
    fs::create_directories(temp.path() / "kv3" / "bin");
    std::ofstream(temp.path() / "kv3" / "rewrought-game.txt", std::ios::binary)
        << "# Installed by the launcher\r\ngame=kv3\r\ntag=v2.4.0\r\ntag=v2.4.1\r\n";
    // The record sits one folder above the program's folder and its first tag wins; from kv3
    // itself the search starts above it and finds nothing.
    EXPECT_EQ(orvex::recorded_tag((temp.path() / "kv3" / "bin" / "kv3").string()), "v2.4.0");
    EXPECT_EQ(orvex::recorded_tag((temp.path() / "kv3").string()), "");
    // read_small_file keeps CR bytes and returns empty for a missing file or a folder.
    EXPECT_EQ(orvex::read_small_file((temp.path() / "kv3" / "rewrought-game.txt").string()),
              "# Installed by the launcher\r\ngame=kv3\r\ntag=v2.4.0\r\ntag=v2.4.1\r\n");
    EXPECT_EQ(orvex::read_small_file((temp.path() / "missing.txt").string()), "");
    EXPECT_EQ(orvex::read_small_file((temp.path() / "kv3").string()), "");
}

// A record's name may be planted by anyone who can write the folder: a FIFO
// there must not hang the caller, and a huge file must not fill memory.
TEST(GameRecords, SmallFileReadsNeitherAFifoNorMoreThanItsBound)
{
    kv3test::TempFolder temp;
    const fs::path fifo = temp.path() / "rewrought-files.sha256";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The read runs on another thread, so one stuck opening the FIFO shows as a timeout instead of
    // hanging the test.
    auto read = std::async(std::launch::async, [&] { return orvex::read_small_file(fifo.string()); });
    if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Let the stuck reader go before failing.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        ::close(writer);
        ADD_FAILURE() << "read_small_file waited on a FIFO";
    }
    EXPECT_EQ(read.get(), "");

    const fs::path big = temp.path() / "big.sha256";
    std::ofstream(big) << "x";
    // One byte over the bound gives an empty result, not a cut one; exactly the bound is read
    // whole.
    fs::resize_file(big, orvex::kMostSmallFileBytes + 1);
    EXPECT_EQ(orvex::read_small_file(big.string()), "");
    fs::resize_file(big, orvex::kMostSmallFileBytes);
    EXPECT_EQ(orvex::read_small_file(big.string()).size(), orvex::kMostSmallFileBytes);
}

TEST(GameRecords, ProgramRecordIsWrittenOnceAndReadBack)
{
    kv3test::TempFolder temp;
    kv3test::EnvVar dir{"APPDIR", std::nullopt};
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    const fs::path record = temp.path() / "rewrought-program.txt";

    EXPECT_EQ(orvex::read_program_record(temp.path().string()).game, "");
    ASSERT_TRUE(orvex::write_program_record(temp.path().string(), "osr", "osr-v1.2.0"));
    std::ifstream in(record, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // APPDIR is unset, so the program line holds the running executable.
    EXPECT_EQ(text, "# Where this game is, for the Hexfall launcher (it links a copy installed without it).\n"
                    "game=osr\nprogram=" + exe + "\nversion=osr-v1.2.0\n");
    const orvex::ProgramRecord read = orvex::read_program_record(temp.path().string());
    EXPECT_EQ(read.game, "osr");
    EXPECT_EQ(read.program, exe);
    EXPECT_EQ(read.version, "osr-v1.2.0");

    // The same values again: the file is left alone.
    const auto old_time = fs::last_write_time(record) - std::chrono::hours(24);
    // The write time is pushed a day back so any rewrite would change it; equal values leave it, a
    // new version rewrites.
    fs::last_write_time(record, old_time);
    ASSERT_TRUE(orvex::write_program_record(temp.path().string(), "osr", "osr-v1.2.0"));
    EXPECT_EQ(fs::last_write_time(record), old_time);
    ASSERT_TRUE(orvex::write_program_record(temp.path().string(), "osr", "osr-v1.3.0"));
    EXPECT_NE(fs::last_write_time(record), old_time);
    EXPECT_EQ(orvex::read_program_record(temp.path().string()).version, "osr-v1.3.0");

    // A record written on Windows reads the same.
    std::ofstream(record, std::ios::binary) << "# x\r\ngame=vdr\r\nprogram=C:\\vdr.exe\r\nversion=1.0\r\n";
    const orvex::ProgramRecord windows = orvex::read_program_record(temp.path().string());
    EXPECT_EQ(windows.game, "vdr");
    EXPECT_EQ(windows.program, "C:\\vdr.exe");
    EXPECT_EQ(windows.version, "1.0");
    EXPECT_EQ(orvex::read_program_record("").game, "");
}

TEST(GameRecords, ProgramRecordRefusals)
{
    kv3test::TempFolder temp;
    const fs::path record = temp.path() / "out" / "rewrought-program.txt";
    fs::create_directories(temp.path() / "out");
    kv3test::EnvVar no_dir{"APPDIR", std::nullopt};
    struct Case {
        const char* what;
        std::string folder;
        std::string game;
        std::string version;
    };
    // Empty folder or game, a line feed or CR in a value, which would add lines to the record, and
    // a folder that doesn't exist are all refused without creating the record.
    const Case cases[] = {
        {"no folder", "", "osr", "1.0"},
        {"no game", (temp.path() / "out").string(), "", "1.0"},
        {"a line feed in the version", (temp.path() / "out").string(), "osr", "1.0\ngame=kv3"},
        {"a carriage return in the game", (temp.path() / "out").string(), "osr\r", "1.0"},
        {"a folder that cannot hold it", (temp.path() / "out" / "missing").string(), "osr", "1.0"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(orvex::write_program_record(c.folder, c.game, c.version)) << c.what;
        EXPECT_FALSE(fs::exists(record)) << c.what;
    }

    // A copy the launcher installed is found by its install record instead.
    fs::create_directories(temp.path() / "games" / "osr" / "bin");
    std::ofstream(temp.path() / "games" / "osr" / "rewrought-game.txt") << "game=osr\n";
    const fs::path image = temp.path() / "games" / "osr" / "bin" / "OSR.AppImage";
    std::ofstream(image) << "x";
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    kv3test::EnvVar dir{"APPDIR", fs::path(exe).parent_path().string()};
    kv3test::EnvVar file{"APPIMAGE", image.string()};
    // The program is the AppImage, and rewrought-game.txt in games/osr, above the image's bin
    // folder, makes write_program_record refuse.
    ASSERT_EQ(orvex::own_program_path(), image.string());
    EXPECT_FALSE(orvex::write_program_record((temp.path() / "out").string(), "osr", "1.0"));
    EXPECT_FALSE(fs::exists(record));
}

} // namespace
