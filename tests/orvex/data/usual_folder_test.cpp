/*
 * Checks settle_usual_folder, which moves a game's older "Tallowsoft/<game>" folder into the usual
 * "Hexfall/<game>" one and returns the folder to use. After a move it leaves a data-folder.txt
 * pointer in the older place, writes the data-folder marker, and rewrites old paths in the config
 * files of the game and of games reached through pointers. The fixture gives a DataGame with one
 * config file and a log prefix. settle captures standard output and error around the call, so the
 * logged lines can be compared. The portable state is cleared on tear-down.
 */
#include "orvex/data/usual_folder.h"

#include "orvex/data/data_folder.h"
#include "tests/support/folder_fixture.h"
#include "orvex/data/portable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

class SettleUsualFolder : public test_support::FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        game.name = "Korvath 3";
        game.config_files = {"kv3.cfg"};
        game.log_prefix = "kv3: ";
        // usual and old are siblings under the fixture root; settle_usual_folder is given only
        // usual and finds old from it.
        usual = path("Hexfall/Korvath 3");
        old = path("Tallowsoft/Korvath 3");
    }

    void TearDown() override
    {
        orvex::set_portable_state({});
        FolderTest::TearDown();
    }

    // Settles, giving what it logged on standard output and error.
    std::string settle(std::string* out, std::string* err, const std::string& which = "")
    {
        CaptureStdout();
        CaptureStderr();
        // The third argument allows moving; the last test passes false to see where data is used
        // without a move.
        const std::string answer = orvex::settle_usual_folder(which.empty() ? usual : which, game, true);
        *out = GetCapturedStdout();
        *err = GetCapturedStderr();
        return answer;
    }

    orvex::DataGame game;
    std::string usual;
    std::string old;
};

TEST_F(SettleUsualFolder, MovesTheOlderFolderAndReRootsEveryGamesConfig)
{
    // The main game's older folder, and the expansion's, moved by an earlier
    // run that left its pointer behind.
    write("Tallowsoft/Korvath 3/kv3.cfg",
          "music=" + old + "/music/a.ogg\r\nqm=" + path("Tallowsoft/Quillmoor") + "/x\r\nkeep=/else\r\n");
    write("Tallowsoft/Korvath 3/saves/one.sav", "save");
    // Quillmoor was moved earlier and left only its pointer, so its config is found and rewritten
    // at the pointed place.
    write("Tallowsoft/Quillmoor/data-folder.txt", path("Hexfall/Quillmoor") + "\n");
    write("Hexfall/Quillmoor/kv3.cfg", "main=" + old + "/saves\n");
    // usual exists but is empty, which does not stop the move.
    fs::create_directories(usual);

    std::string out;
    std::string err;
    EXPECT_EQ(settle(&out, &err), usual);

    EXPECT_EQ(out, "kv3: the family folder: " + old + " moved to " + usual +
                       " (a pointer left there for earlier versions)\n");
    EXPECT_EQ(err, "");
    EXPECT_EQ(read(usual + "/saves/one.sav"), "save");
    // The marker written into usual makes it recognisable as the data folder.
    EXPECT_EQ(read(usual + "/kv3-data-folder.txt"), "The Korvath 3 data folder. Leave this file here.\n");
    // The pointer left behind names usual, one path followed by a newline.
    EXPECT_EQ(read(old + "/data-folder.txt"), usual + "\n");
    EXPECT_EQ(read(usual + "/kv3.cfg"), "music=" + usual + "/music/a.ogg\nqm=" + path("Hexfall/Quillmoor") +
                                            "/x\nkeep=/else\n");
    EXPECT_EQ(read(path("Hexfall/Quillmoor/kv3.cfg")), "main=" + usual + "/saves\n");

    // Later starts find only the pointer there and change nothing.
    EXPECT_EQ(settle(&out, &err), usual);
    EXPECT_EQ(out, "");
    EXPECT_EQ(read(old + "/data-folder.txt"), usual + "\n");
    EXPECT_EQ(read(usual + "/saves/one.sav"), "save");
}

TEST_F(SettleUsualFolder, AMovedDataFolderIsFollowed)
{
    // The older folder pointed at data moved elsewhere.
    const std::string data = path("elsewhere/K3");
    // The marker marks elsewhere/K3 as a data folder.
    write("elsewhere/K3/kv3-data-folder.txt", "");
    write("elsewhere/K3/kv3.cfg", "saves=" + old + "/saves\n");
    // Here old holds a pointer to elsewhere/K3 rather than data of its own.
    write("Tallowsoft/Korvath 3/data-folder.txt", data + "\n");
    write("Tallowsoft/Korvath 3/kv3launcher.log", "log");

    std::string out;
    std::string err;
    EXPECT_EQ(settle(&out, &err), usual);
    EXPECT_EQ(read(old + "/data-folder.txt"), data + "\n");
    // The pointer itself moves to usual, and the data stays where it is, with no marker added to
    // usual.
    EXPECT_EQ(read(usual + "/data-folder.txt"), data + "\n");
    EXPECT_FALSE(fs::exists(usual + "/kv3-data-folder.txt"));
    // The data folder's config is still rewritten from old to usual.
    EXPECT_EQ(read(data + "/kv3.cfg"), "saves=" + usual + "/saves\n");
}

TEST_F(SettleUsualFolder, CasesThatMoveNothing)
{
    struct Case {
        const char* what;
        std::vector<std::string> old_files;
        std::vector<std::string> usual_files;
        bool portable;
        std::string usual_given; // empty: the usual folder of the fixture
    };
    // Each row is a reason not to move. The move is skipped for portable use, for a parent named
    // "hexfall" in lowercase, for an older folder holding only a pointer and ".DS_Store", for a
    // usual folder that already holds config, and when there is no older folder.
    const Case cases[] = {
        {"portable use", {"kv3.cfg"}, {}, true, ""},
        {"a parent not named Hexfall", {"kv3.cfg"}, {}, false, path("hexfall/Korvath 3")},
        {"only a pointer and .DS_Store", {"data-folder.txt", ".DS_Store"}, {}, false, ""},
        {"the usual folder holds data", {"kv3.cfg"}, {"kv3.cfg"}, false, ""},
        {"no older folder", {}, {}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three parents are cleared, so each row starts with none of the folders.
        fs::remove_all(path("Tallowsoft"));
        fs::remove_all(path("Hexfall"));
        fs::remove_all(path("hexfall"));
        for (const std::string& name : c.old_files) {
            write("Tallowsoft/Korvath 3/" + name, "old " + name);
        }
        for (const std::string& name : c.usual_files) {
            write("Hexfall/Korvath 3/" + name, "new " + name);
        }
        orvex::PortableState portable;
        portable.on = c.portable;
        // The portable folder is only named, never made.
        portable.folder = c.portable ? path("p/user-data") : "";
        orvex::set_portable_state(portable);
        const std::string given = c.usual_given.empty() ? usual : c.usual_given;

        std::string out;
        std::string err;
        // In every row the answer is the folder given.
        EXPECT_EQ(settle(&out, &err, given), given);

        EXPECT_EQ(out + err, "");
        for (const std::string& name : c.old_files) {
            EXPECT_EQ(read(old + "/" + name), "old " + name);
        }
        for (const std::string& name : c.usual_files) {
            EXPECT_EQ(read(usual + "/" + name), "new " + name);
        }
        // No marker is written where nothing was moved.
        EXPECT_FALSE(fs::exists(given + "/kv3-data-folder.txt"));
    }
}

TEST_F(SettleUsualFolder, AFailedRenameKeepsTheOlderFolderInUse)
{
    // Hexfall on another file system, Tallowsoft on the test's.
    const fs::path shm_folder = other_file_system();
    if (shm_folder.empty()) {
        GTEST_SKIP() << "no second file system: /dev/shm is the test's, and only root mounts one";
    }
    // Hexfall is a link into the other file system, so renaming old to usual crosses file systems.
    fs::create_directory_symlink(shm_folder, path("Hexfall"));
    write("Tallowsoft/Korvath 3/kv3.cfg", "a=1\n");

    std::string out;
    std::string err;
    // When the move fails, old is returned and stays in use.
    EXPECT_EQ(settle(&out, &err), old);

    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "kv3: the family folder: cannot move " + old + " to " + usual + "; " + old + " stays in use\n");
    EXPECT_EQ(read(old + "/kv3.cfg"), "a=1\n");
    // The usual folder is still left in place, although the move failed.
    EXPECT_TRUE(fs::is_directory(usual));
}

TEST_F(SettleUsualFolder, WithoutMovingANeverMovedOlderFolderIsUsedWhereItIs)
{
    write("Tallowsoft/Korvath 3/kv3.cfg", "a=1\n");
    // With moving off, the older folder is used while it holds data and usual does not exist.
    EXPECT_EQ(orvex::settle_usual_folder(usual, game, false), old);
    fs::create_directories(usual);
    // An empty usual does not outrank old.
    EXPECT_EQ(orvex::settle_usual_folder(usual, game, false), old);
    write("Tallowsoft/Korvath 3/data-folder.txt", usual + "\n");
    // A pointer in old naming usual sends the answer to usual.
    EXPECT_EQ(orvex::settle_usual_folder(usual, game, false), usual);
    fs::remove(old + "/data-folder.txt");
    write("Hexfall/Korvath 3/kv3.cfg", "b=2\n");
    // Without a pointer, usual wins once it holds config of its own.
    EXPECT_EQ(orvex::settle_usual_folder(usual, game, false), usual);
    // Nothing was copied or moved in any of these calls.
    EXPECT_EQ(read(old + "/kv3.cfg"), "a=1\n");
}

} // namespace
