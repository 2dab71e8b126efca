/*
 * Tests for finding and checking the data folder. locate_data_folder reads the first line of
 * data-folder.txt in the usual folder and falls back to the usual folder when that line is blank
 * or the file is absent. It reports a problem when the folder it points to is missing or lacks its
 * kv3-data-folder.txt marker. verify_data_folder checks that a folder exists and can be written,
 * without leaving or touching a probe file, while holds_files and ignored_in_data_folder decide
 * which entries count as the player's files. The fixture gives each test a fresh temporary root
 * holding an empty usual folder, and a game named Korvath 3.
 */
#include "orvex/data/data_folder.h"

#include "tests/support/folder_fixture.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class DataFolder : public ::testing::Test {
protected:
    kv3test::TempFolder temp;
    fs::path root;
    orvex::DataGame game;

    void SetUp() override
    {
        // An empty path means no temporary folder was made; without this stop, root would be empty
        // and the later paths would be relative to the working directory.
        ASSERT_FALSE(temp.path().empty());
        root = temp.path();
        game.name = "Korvath 3";
        fs::create_directories(root / "usual");
    }

    static void write(const fs::path& path, const std::string& text) { kv3test::write_file(path, text); }
};

TEST_F(DataFolder, PointerFirstLineNamesTheFolder)
{
    const std::string data = (root / "data").string();
    fs::create_directories(data);
    write(fs::path(data) / "kv3-data-folder.txt", "");
    struct Case {
        std::string pointer;
        std::string folder;
        bool pointed;
    };
    // Trailing blanks and line ends are dropped from the first line, and later lines are ignored.
    // A first line that is empty or only blanks counts as no pointer, so the usual folder is used
    // with pointed false.
    const Case cases[] = {
        {data + "\r\n", data, true},
        {data + "  \r\n\r\nsecond line\n", data, true},
        {data, data, true},
        {"\r\n", (root / "usual").string(), false},
        {"   ", (root / "usual").string(), false},
        {"", (root / "usual").string(), false},
    };
    for (const Case& each : cases) {
        write(root / "usual" / "data-folder.txt", each.pointer);
        const orvex::DataFolderLocation where = orvex::locate_data_folder((root / "usual").string(), game);
        EXPECT_EQ(where.folder, each.folder) << each.pointer;
        EXPECT_EQ(where.pointed, each.pointed) << each.pointer;
        EXPECT_EQ(where.problem, "") << each.pointer;
    }
}

TEST_F(DataFolder, LeadingBlanksStayAndTheNormaliserIsUsed)
{
    write(root / "usual" / "data-folder.txt", "  /x/k \nsecond\n");
    // A normaliser that brackets its input shows that it receives the first line with trailing
    // blanks trimmed but leading ones kept, and that its result becomes folder.
    game.normalise = [](const std::string& text) { return "[" + text + "]"; };
    const orvex::DataFolderLocation where = orvex::locate_data_folder((root / "usual").string(), game);
    EXPECT_EQ(where.folder, "[  /x/k]");
    EXPECT_TRUE(where.pointed);
    // The problem speaks of the folder as it was read.
    EXPECT_EQ(where.problem,
              "Your Korvath 3 data folder is not there:   /x/k\n\nIf it is on another drive, connect that drive.");
}

TEST_F(DataFolder, NoPointerMeansTheUsualFolderUnchecked)
{
    // With no pointer file, the usual folder is returned as given and with no problem, even though
    // it does not exist.
    const orvex::DataFolderLocation where = orvex::locate_data_folder((root / "missing").string(), game);
    EXPECT_EQ(where.folder, (root / "missing").string());
    EXPECT_FALSE(where.pointed);
    EXPECT_EQ(where.problem, "");
}

TEST_F(DataFolder, VerifyLeavesNoProbeBehind)
{
    const fs::path data = root / "data";
    fs::create_directories(data);
    write(data / "kv3-data-folder.txt", orvex::data_marker_text(game));
    EXPECT_EQ(orvex::verify_data_folder(data.string(), game), "");
    // A successful check removes the probe it wrote to test writing.
    EXPECT_FALSE(fs::exists(data / ".write-test"));
    EXPECT_EQ(orvex::data_marker_text(game), "The Korvath 3 data folder. Leave this file here.\n");
    // A regular file in place of the folder.
    write(root / "plain", "x");
    // A path that is a regular file gets the same message as a missing folder, naming the full
    // path.
    EXPECT_EQ(orvex::verify_data_folder((root / "plain").string(), game),
              "Your Korvath 3 data folder is not there: " + (root / "plain").string() +
                  "\n\nIf it is on another drive, connect that drive.");
}

TEST_F(DataFolder, APointedFolderWithoutItsMarkerIsNotOurs)
{
    const fs::path data = root / "data";
    // The folder holds data but no marker, so pointing at it gives a problem, while folder and
    // pointed still say where the pointer leads.
    write(data / "kv3.cfg", "a=1\n");
    write(data / "saves" / "one.sav", "save");
    write(root / "usual" / "data-folder.txt", data.string() + "\n");
    const orvex::DataFolderLocation where = orvex::locate_data_folder((root / "usual").string(), game);
    EXPECT_TRUE(where.pointed);
    EXPECT_EQ(where.folder, data.string());
    EXPECT_EQ(where.problem, "This folder is not your Korvath 3 data folder (it has no kv3-data-folder.txt): " +
                                 data.string() + "\n\nIf it is on another drive, that drive may not be connected.");
}

TEST_F(DataFolder, TheWriteTestNeverTouchesAFileOfThatName)
{
    const fs::path data = root / "data";
    write(data / "kv3-data-folder.txt", "");
    write(root / "outside.sav", "the player's save");
    // Runs once with a regular file and once with a symlink to a file outside the folder, both
    // named .write-test. The check must pass both times and leave the file, the link and the
    // link's target as they were.
    for (const bool as_link : {false, true}) {
        fs::remove(data / ".write-test");
        if (as_link) {
            fs::create_symlink(root / "outside.sav", data / ".write-test");
        } else {
            write(data / ".write-test", "mine");
        }
        EXPECT_EQ(orvex::verify_data_folder(data.string(), game), "") << as_link;
        EXPECT_EQ(fs::is_symlink(data / ".write-test"), as_link);
        EXPECT_EQ(kv3test::read_file(data / ".write-test"), as_link ? "the player's save" : "mine");
        EXPECT_EQ(kv3test::read_file(root / "outside.sav"), "the player's save");
        // Only the marker and .write-test remain, so the probe used some other name and removed it
        // again.
        EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 2);
    }
}

TEST_F(DataFolder, AReadOnlyFolderAsAnUnprivilegedUser)
{
    const fs::path data = root / "data";
    write(data / "kv3-data-folder.txt", "");
    ::chmod(root.c_str(), 0755);
    ::chmod(data.c_str(), 0755);
    const std::string folder = data.string();
    const std::string expected = "Your Korvath 3 data folder cannot be written (read-only or full): " + folder;
    // The child runs the check as a user without write rights; the 0755 modes let it read and
    // enter the folder but not write there, so the check must report the folder as read-only or
    // full.
    const int code = test_support::run_unprivileged(
        [&] { return orvex::verify_data_folder(folder, game) == expected ? 0 : 1; });
    EXPECT_EQ(code, 0);
    // Only the marker is left: the failed probe created nothing.
    EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 1);
}

TEST_F(DataFolder, WhatCountsAsFiles)
{
    struct Case {
        const char* what;
        std::vector<std::string> names;
        bool holds;
    };
    // Fixed names such as the pointer, the marker, the copying note, Thumbs.db and DESKTOP.INI are
    // ignored, and so are lower-case .log names and the leftovers of a stopped switch or probe.
    // a.LOG, names that only begin like an ignored name, and the saves folder count. The old.log/
    // case expects false, so a folder named like a log is ignored too.
    const Case cases[] = {
        {"empty", {}, false},
        {"only ignored names",
         {"kv3-data-copying.txt", "data-folder.txt", "kv3-data-folder.txt", "game.log", "Thumbs.db", ".DS_Store",
          "DESKTOP.INI", ".log"},
         false},
        {"what a killed switch or probe left",
         {"data-folder.txt.new", ".write-test.4242-0", ".orvex-write-probe.4242-1"}, false},
        {"a.LOG counts", {"game.log", "a.LOG"}, true},
        {"a folder counts", {"saves/"}, true},
        {"a folder named like a log counts", {"old.log/"}, false},
        {"x.log.txt counts", {"x.log.txt"}, true},
        {"thumbs.db.bak counts", {"thumbs.db.bak"}, true},
    };
    for (const Case& c : cases) {
        fs::remove_all(root / "folder");
        fs::create_directories(root / "folder");
        for (const std::string& name : c.names) {
            // A trailing slash in a case's name marks a folder to create instead of a file.
            if (name.back() == '/') {
                fs::create_directories(root / "folder" / name);
            } else {
                write(root / "folder" / name, "x");
            }
        }
        EXPECT_EQ(orvex::holds_files((root / "folder").string()), c.holds) << c.what;
    }
    // A missing folder reports true, the same answer as a folder that holds files.
    EXPECT_TRUE(orvex::holds_files((root / "missing").string()));
    // ignored_in_data_folder judges one bare name: "log" lacks the dot, and the pointer's name in
    // other capitals is not ignored.
    EXPECT_FALSE(orvex::ignored_in_data_folder("log"));
    EXPECT_TRUE(orvex::ignored_in_data_folder(".log"));
    EXPECT_FALSE(orvex::ignored_in_data_folder("Data-Folder.txt"));
}

} // namespace
