/*
 * Tests for moving the player's data folder. check_data_destination judges a picked folder and
 * reports the data's file count, its size and the free room there. move_data_folder lists the
 * files, copies them while reporting progress to a callback that may stop it, rewrites config
 * paths, and switches the data-folder.txt pointer in the usual folder, undoing its work when a
 * step fails. adopt_data_copy later removes the old copy once the pointer names the new one and
 * that copy holds every copied file. The fixture roots each test in a temporary folder, and two
 * global hooks let tests force low free space or a switch that fails its check.
 */
#include "orvex/data/data_move.h"

#include "orvex/data/data_folder.h"
#include "tests/support/folder_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::run_unprivileged;

// The room the destination check needs beyond the data's own size: data plus this passes, and one
// byte less is refused.
constexpr std::uint64_t margin = 16ull * 1024 * 1024;

// Points the free-space hook at a count for one test.
class FreeSpace {
public:
    // Keeps the count itself and gives the hook its address, so the object must outlive every
    // check it affects. Copying is deleted because a copy's destructor would reset the hook while
    // it still pointed at the other object.
    explicit FreeSpace(std::uint64_t bytes) : count(bytes) { orvex::free_space_override() = &count; }
    ~FreeSpace() { orvex::free_space_override() = nullptr; }
    FreeSpace(const FreeSpace&) = delete;
    FreeSpace& operator=(const FreeSpace&) = delete;

private:
    std::uint64_t count = 0;
};

class DataMove : public test_support::FolderTest {
protected:
    orvex::DataGame game;

    void SetUp() override
    {
        FolderTest::SetUp();
        game.name = "Korvath 3";
        game.config_files = {"kv3.cfg"};
        game.log_prefix = "kv3: ";
    }

    void TearDown() override
    {
        // Reset here too, so a test that fails before clearing the after-switch hook cannot leave
        // it set for the next test.
        orvex::after_switch_hook() = nullptr;
        FolderTest::TearDown();
    }

    // The player's data in the usual folder: 3 files, 24 bytes.
    void make_data(const std::string& folder)
    {
        // The config names a file under this folder and ends its lines in CR LF, so a move's
        // rewrite shows in both the path and the line ends.
        write(folder + "/kv3.cfg", "music=" + path(folder) + "/m.ogg\r\nvolume=7\r\n");
        write(folder + "/saves/one.sav", "first save");
        write(folder + "/saves/deep/two.sav", "second save!");
        write(folder + "/kv3launcher.log", "the run log");
    }

    // Every entry below the folder, folders included, as sorted relative names, so comparisons do
    // not depend on directory order.
    std::vector<std::string> names_in(const std::string& folder) const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path(folder))) {
            names.push_back(entry.path().lexically_relative(path(folder)).generic_string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    orvex::DataMoveResult move(const std::string& from, const std::string& to,
                               const orvex::DataMoveProgress& progress = {})
    {
        // Every move shares one usual folder, which is where the pointer file lives.
        return orvex::move_data_folder(path(from), path(to), path("usual"), game, progress);
    }
};

TEST_F(DataMove, WhereAPickedFolderPutsTheData)
{
    fs::create_directories(path("usual"));
    fs::create_directories(path("empty"));
    write("busy/notes.txt", "x");
    write("ours/kv3-data-folder.txt", "");
    write("ours/kv3.cfg", "");
    // A picked folder is used as given when it is the usual folder (trailing slash kept), empty,
    // missing, or already marked as the data folder. One that holds other files gets a subfolder
    // named by the third argument.
    const std::pair<std::string, std::string> cases[] = {
        {path("usual"), path("usual")},
        {path("usual") + "/", path("usual") + "/"},
        {path("empty"), path("empty")},
        {path("missing"), path("missing")},
        {path("busy"), path("busy/Korvath 3 Data")},
        {path("ours"), path("ours")},
    };
    for (const auto& [picked, expected] : cases) {
        EXPECT_EQ(orvex::data_move_destination(picked, path("usual"), "Korvath 3 Data"), expected) << picked;
    }
}

TEST_F(DataMove, TheDestinationCheck)
{
    make_data("usual");
    fs::create_directory_symlink(path("usual"), path("usual-link"));
    write("busy/notes.txt", "x");
    write("unfinished/kv3-data-copying.txt", "");
    write("unfinished/saves/one.sav", "half");
    write("a-file", "x");
    struct Case {
        const char* what;
        std::string from;
        std::string to;
        bool plain_names_only;
        std::string problem;
    };
    // A trailing slash, a . part or a link to the data all count as the data folder itself. A
    // folder holding a copying note counts as an unfinished copy that may be reused. A missing
    // folder passes but is not created, which the check after the loop confirms. A relative path
    // cannot be reached.
    const Case cases[] = {
        {"a trailing /", "usual", path("usual") + "/", false, "Your data is already in that folder."},
        {"a . part", "usual", path("./usual"), false, "Your data is already in that folder."},
        {"a link", "usual", path("usual-link"), false, "Your data is already in that folder."},
        {"inside the data", "usual", path("usual/saves/new"), false,
         "That folder is inside your data folder. Pick one outside it."},
        {"around the data", "usual", root_.string(), false, "Your data folder is inside that folder. Pick another."},
        {"a file", "usual", path("a-file"), false, "That is a file, not a folder: " + path("a-file")},
        {"not empty", "usual", path("busy"), false,
         "That folder already holds files: " + path("busy") + ". Pick an empty one."},
        {"an unfinished copy", "usual", path("unfinished"), false, ""},
        {"a missing folder", "usual", path("new/deeper"), false, ""},
        {"plain names: not ASCII", "usual", path("K\xc3\xb6rvath"), true,
         "On this version of Windows the folder's name must use plain English letters: " + path("K\xc3\xb6rvath")},
        {"plain names: ASCII", "usual", path("Korvath"), true, ""},
        {"the usual folder with files", "busy", path("usual"), false,
         "The usual folder still holds an older copy of your data. Remove what is in it first: " + path("usual")},
        {"unreachable", "usual", "nowhere-relative/x", false, "That folder cannot be reached: nowhere-relative/x"},
    };
    for (const Case& c : cases) {
        game.plain_names_only = c.plain_names_only;
        const orvex::DataDestinationCheck check =
            orvex::check_data_destination(path(c.from), c.to, path("usual"), game);
        EXPECT_EQ(check.problem, c.problem) << c.what;
        if (c.problem.empty()) {
            // The launcher log is not counted: three files, their bytes being the config plus 10
            // and 12 for the two saves.
            EXPECT_EQ(check.files, 3u) << c.what;
            EXPECT_EQ(check.data_bytes, read(path("usual/kv3.cfg")).size() + 10 + 12) << c.what;
            EXPECT_GT(check.free_bytes, 0u) << c.what;
        }
    }
    EXPECT_FALSE(fs::exists(path("new")));
}

TEST_F(DataMove, RoomExactlyEnoughOrOneByteShort)
{
    make_data("usual");
    // The same total the check reports as data_bytes.
    const std::uint64_t data = read(path("usual/kv3.cfg")).size() + 10 + 12;
    {
        const FreeSpace room(data + margin);
        EXPECT_EQ(orvex::check_data_destination(path("usual"), path("dest"), path("usual"), game).problem, "");
    }
    {
        // One byte short of data plus margin: the check refuses, and the move refuses too, so dest
        // is never made (checked after the blocks).
        const FreeSpace room(data + margin - 1);
        const orvex::DataDestinationCheck check =
            orvex::check_data_destination(path("usual"), path("dest"), path("usual"), game);
        // Sizes print in GB with one decimal, so a few hundred bytes show as 0.0.
        EXPECT_EQ(check.problem, "Not enough room there: your data needs 0.0 GB, and that drive has 0.0 GB free.");
        EXPECT_EQ(check.free_bytes, data + margin - 1);
        EXPECT_EQ(check.data_bytes, data);
        EXPECT_FALSE(move("usual", "dest").moved);
    }
    {
        const FreeSpace room(1'500'000'000);
        // The save grows to 2,000,000,000 bytes against 1,500,000,000 free; divided by 10^9 these
        // print as 2.0 and 1.5.
        fs::resize_file(path("usual/saves/one.sav"), 2'000'000'000);
        EXPECT_EQ(orvex::check_data_destination(path("usual"), path("dest"), path("usual"), game).problem,
                  "Not enough room there: your data needs 2.0 GB, and that drive has 1.5 GB free.");
    }
    EXPECT_FALSE(fs::exists(path("dest")));
}

TEST_F(DataMove, AnUnwritableDestinationAsAnUnprivilegedUser)
{
    make_data("usual");
    fs::create_directories(path("locked"));
    ::chmod(path("locked").c_str(), 0755);
    // Others may read and enter usual, so the unprivileged child can still measure the data it
    // would move.
    fs::permissions(path("usual"), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    const std::string usual = path("usual");
    const std::string to = path("locked/new/Korvath 3 Data");
    // The message names locked, the nearest folder that exists, not the full target path.
    const std::string expected = "That folder cannot be written to: " + path("locked");
    const int code = run_unprivileged([&] {
        return orvex::check_data_destination(usual, to, usual, game).problem == expected ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    // Nothing was made inside locked, not even the missing new folder.
    EXPECT_EQ(names_in("locked"), std::vector<std::string>{});
}

TEST_F(DataMove, TheFilesOfTheData)
{
    // The marker, pointer, copying note, a log and Thumbs.db are left out at the top level only;
    // the same kinds of names inside sub are listed.
    write("data/kv3-data-folder.txt", "");
    write("data/data-folder.txt", "");
    write("data/kv3-data-copying.txt", "");
    write("data/game.log", "log");
    write("data/Thumbs.db", "");
    write("data/sub/x.log", "nested log");
    write("data/sub/data-folder.txt", "nested pointer");
    write("data/B.sav", "bb");
    write("data/a.sav", "a");
    write("data/back\\slash.sav", "12345");
    write("outside.txt", "linked");
    fs::create_symlink(path("outside.txt"), path("data/link.txt"));
    std::uint64_t total = 0;
    std::string error;
    const std::vector<std::string> names = orvex::list_data_files(path("data"), total, error);
    EXPECT_EQ(error, "");
    // Names come back in byte order, so B.sav before a.sav; a backslash stays part of a name, and
    // the link is listed under its own name.
    EXPECT_EQ(names, (std::vector<std::string>{"B.sav", "a.sav", "back\\slash.sav", "link.txt", "sub/data-folder.txt",
                                               "sub/x.log"}));
    // 2, 1 and 5 bytes of saves, 6 for the link's target read through the link, then 14 and 10 for
    // the two nested files.
    EXPECT_EQ(total, 2u + 1 + 5 + 6 + 14 + 10);

    total = 0;
    orvex::list_data_files(path("missing"), total, error);
    // A missing folder gives an error made of the path and the system's message.
    EXPECT_EQ(error, "Cannot read " + path("missing") + ": No such file or directory");
}

TEST_F(DataMove, OddEntriesRefuseTheMoveWithNothingWritten)
{
    // Each odd entry is made inside saves in a fresh copy of the data, and each must stop the move
    // before anything is written.
    enum class Odd { fifo, socket, link_to_folder };
    for (const Odd odd : {Odd::fifo, Odd::socket, Odd::link_to_folder}) {
        fs::remove_all(path("usual"));
        fs::remove_all(path("dest"));
        make_data("usual");
        const std::string name = path("usual/saves/odd");
        switch (odd) {
        case Odd::fifo:
            ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0);
            break;
        case Odd::socket: {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // sun_path has a fixed size; this keeps the copied name, and the zero after it from
            // the zeroed struct, inside it.
            ASSERT_LT(name.size(), sizeof address.sun_path);
            std::copy(name.begin(), name.end(), address.sun_path);
            ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            ::close(fd);
            break;
        }
        case Odd::link_to_folder:
            fs::create_directory_symlink(path("usual/saves/deep"), name);
            break;
        }
        const orvex::DataMoveResult result = move("usual", "dest");
        EXPECT_FALSE(result.moved);
        EXPECT_EQ(result.message,
                  "Cannot move saves/odd (not a plain file, a link to a folder, or unreadable). Nothing was changed.");
        EXPECT_FALSE(fs::exists(path("dest")));
        // No pointer file was left in the usual folder either.
        EXPECT_FALSE(fs::exists(path("usual/data-folder.txt")));
    }
}

TEST_F(DataMove, MovedAwayAndBackHome)
{
    make_data("usual");
    std::vector<std::string> seen;
    // The callback gets the fraction done and the file's name; returning true lets the copy go on.
    const orvex::DataMoveResult away = move("usual", "picked/Korvath 3 Data", [&](double part, const std::string& name) {
        seen.push_back(std::to_string(static_cast<int>(part * 100)) + " " + name);
        return true;
    });
    ASSERT_TRUE(away.moved) << away.message;
    EXPECT_EQ(away.message, "");
    const std::string cfg_size = std::to_string(read(path("usual/kv3.cfg")).size());
    // The launcher log is not copied, and the names come back sorted.
    EXPECT_EQ(away.copied, (std::vector<std::string>{"kv3.cfg", "saves/deep/two.sav", "saves/one.sav"}));
    EXPECT_EQ(away.copied_bytes, read(path("usual/kv3.cfg")).size() + 12 + 10);
    // One call per copied file, the first reporting 0 percent for the first name.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "0 kv3.cfg");
    const std::string to = path("picked/Korvath 3 Data");
    // The pointer holds the full target path and a line feed, and its .new staging file is gone.
    EXPECT_EQ(read(path("usual/data-folder.txt")), to + "\n");
    EXPECT_FALSE(fs::exists(path("usual/data-folder.txt.new")));
    EXPECT_EQ(names_in("picked/Korvath 3 Data"),
              (std::vector<std::string>{"kv3-data-folder.txt", "kv3.cfg", "saves", "saves/deep", "saves/deep/two.sav",
                                        "saves/one.sav"}));
    // The copy's config is re-rooted at the new folder and its lines now end in LF.
    EXPECT_EQ(read(to + "/kv3.cfg"), "music=" + to + "/m.ogg\nvolume=7\n");
    EXPECT_EQ(read(to + "/saves/deep/two.sav"), "second save!");
    // The old copy stays until it is removed on purpose.
    EXPECT_EQ(read(path("usual/saves/one.sav")), "first save");
    EXPECT_EQ(read(path("usual/kv3.cfg")), "music=" + path("usual") + "/m.ogg\r\nvolume=7\r\n");

    // Home again: the old copy there is removed first, then the pointer goes.
    const orvex::OldCopyRemoval removal =
        orvex::adopt_data_copy(path("usual"), to, away.copied, path("usual"), game);
    EXPECT_EQ(removal.message, "");
    // Only the three copied files go; the pointer and the launcher log, never copied, stay.
    EXPECT_EQ(removal.removed, 3);
    EXPECT_EQ(names_in("usual"), (std::vector<std::string>{"data-folder.txt", "kv3launcher.log"}));
    const orvex::DataMoveResult home = move("picked/Korvath 3 Data", "usual");
    ASSERT_TRUE(home.moved) << home.message;
    // Moving home removes the pointer and leaves no marker or copying note, so the usual folder is
    // found as the data folder again.
    EXPECT_FALSE(fs::exists(path("usual/data-folder.txt")));
    EXPECT_FALSE(fs::exists(path("usual/kv3-data-folder.txt")));
    EXPECT_FALSE(fs::exists(path("usual/kv3-data-copying.txt")));
    EXPECT_EQ(read(path("usual/kv3.cfg")), "music=" + path("usual") + "/m.ogg\nvolume=7\n");
    EXPECT_EQ(orvex::locate_data_folder(path("usual"), game).folder, path("usual"));
}

TEST_F(DataMove, AStopBeforeTheSecondFileLeavesTheDestinationAsItWas)
{
    make_data("usual");
    // An earlier move was cut short here: one file it made is overwritten
    // (and so removed again), the other is not.
    write("dest/kv3-data-copying.txt", "");
    write("dest/kv3.cfg", "stale");
    write("dest/other.txt", "stale too");
    int calls = 0;
    // The first call returns true and the second false, so the copy stops before its second file.
    const orvex::DataMoveResult result = move("usual", "dest", [&](double, const std::string&) {
        return ++calls < 2;
    });
    EXPECT_FALSE(result.moved);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.message, "");
    EXPECT_EQ(result.copied, std::vector<std::string>{});
    EXPECT_EQ(result.copied_bytes, 0u);
    // The config this move overwrote goes, along with the copying note, while other.txt, which
    // this move did not make, stays.
    EXPECT_EQ(names_in("dest"), std::vector<std::string>{"other.txt"});

    calls = 0;
    const orvex::DataMoveResult fresh = move("usual", "new/dest", [&](double, const std::string&) {
        return ++calls < 2;
    });
    EXPECT_TRUE(fresh.stopped);
    // A stop in a folder the move created removes it with its parents, so new is gone too.
    EXPECT_FALSE(fs::exists(path("new")));
    EXPECT_FALSE(fs::exists(path("usual/data-folder.txt")));
}

TEST_F(DataMove, AFileThatChangesWhileCopiedUndoesTheMove)
{
    // Every read of this file gives new bytes.
    const fs::path changing = "/proc/sys/kernel/random/uuid";
    if (!fs::is_regular_file(changing)) {
        GTEST_SKIP() << "needs " << changing;
    }
    make_data("usual");
    // The link's target reads differently each time, so the check after copying finds a mismatch;
    // the zz name puts it after the other files in the sorted order.
    fs::create_symlink(changing, path("usual/saves/zz-changing.txt"));
    const orvex::DataMoveResult result = move("usual", "dest");
    EXPECT_FALSE(result.moved);
    EXPECT_EQ(result.message, "The copy of saves/zz-changing.txt does not match the original. Nothing was changed.");
    EXPECT_EQ(result.copied, std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(path("dest")));
    EXPECT_FALSE(fs::exists(path("usual/data-folder.txt")));
}

TEST_F(DataMove, AFailedSwitchIsTurnedBack)
{
    // No pointer before: the ".new" file cannot be made, and going back is
    // removing a pointer that is not there.
    make_data("usual");
    // A folder where the .new pointer would be written makes that write fail.
    write("usual/data-folder.txt.new/in-the-way", "");
    orvex::DataMoveResult result = move("usual", "dest");
    EXPECT_FALSE(result.moved);
    EXPECT_EQ(result.message, "Cannot switch over to " + path("dest") + " (the note in " + path("usual") +
                                  " cannot be written). Nothing was changed.");
    EXPECT_FALSE(fs::exists(path("dest")));
    EXPECT_FALSE(fs::exists(path("usual/data-folder.txt")));
    fs::remove_all(path("usual/data-folder.txt.new"));

    // A switch that took but does not check out is put back.
    orvex::after_switch_hook() = [this] { fs::remove(path("dest/kv3-data-folder.txt")); };
    result = move("usual", "dest");
    EXPECT_FALSE(result.moved);
    EXPECT_EQ(result.message, "Cannot switch over to " + path("dest") + " (the note in " + path("usual") +
                                  " cannot be written). Nothing was changed.");
    EXPECT_FALSE(fs::exists(path("dest")));
    EXPECT_FALSE(fs::exists(path("usual/data-folder.txt")));
    orvex::after_switch_hook() = nullptr;

    // From a moved folder, when the pointer can neither be switched nor
    // switched back, both copies stay and the pointer is untouched.
    ASSERT_TRUE(move("usual", "one").moved);
    // Blocks the .new file again, this time with a pointer to one already in place.
    write("usual/data-folder.txt.new/in-the-way", "");
    result = move("one", "two");
    EXPECT_FALSE(result.moved);
    EXPECT_EQ(result.message, "Cannot switch over to " + path("two") + ", or switch back. Both copies are kept; check " +
                                  path("usual/data-folder.txt") + ".");
    EXPECT_EQ(result.copied, std::vector<std::string>{});
    EXPECT_EQ(read(path("usual/data-folder.txt")), path("one") + "\n");
    // The new copy keeps its copying note, marking it unfinished, and both copies' saves are
    // intact.
    EXPECT_TRUE(fs::exists(path("two/kv3-data-copying.txt")));
    EXPECT_EQ(read(path("two/saves/one.sav")), "first save");
    EXPECT_EQ(read(path("one/saves/one.sav")), "first save");
}

TEST_F(DataMove, RemovingTheOldCopy)
{
    make_data("usual");
    const orvex::DataMoveResult first = move("usual", "one");
    ASSERT_TRUE(first.moved);
    // A file added after the first move is part of the data moved next.
    write("one/mine.txt", "made after the move");
    const orvex::DataMoveResult second = move("one", "two");
    ASSERT_TRUE(second.moved);
    EXPECT_EQ(second.copied, (std::vector<std::string>{"kv3.cfg", "mine.txt", "saves/deep/two.sav", "saves/one.sav"}));
    struct Case {
        const char* what;
        std::string old;
        std::string new_folder;
        std::vector<std::string> copied;
        std::string message;
    };
    // adopt_data_copy refuses when the pointer does not name the new folder, when old and new are
    // the same folder, or when a copied name is missing from the new copy; each refusal removes
    // nothing.
    const Case cases[] = {
        {"not the data folder", "two", "one", second.copied,
         "Your data folder is not the new one, so the old copy was kept."},
        {"the same folder", "two", "two", second.copied,
         "Your data folder is not the new one, so the old copy was kept."},
        {"a file missing", "one", "two", {"kv3.cfg", "gone.sav"},
         "The new copy lacks gone.sav, so the old copy was kept."},
    };
    for (const Case& c : cases) {
        const orvex::OldCopyRemoval removal =
            orvex::adopt_data_copy(path(c.old), path(c.new_folder), c.copied, path("usual"), game);
        EXPECT_EQ(removal.message, c.message) << c.what;
        EXPECT_EQ(removal.removed, 0) << c.what;
    }
    // Without its marker the old folder is not removed either, and its saves are still there
    // afterwards.
    fs::rename(path("one/kv3-data-folder.txt"), path("one/marker"));
    EXPECT_EQ(orvex::adopt_data_copy(path("one"), path("two"), second.copied, path("usual"), game).message,
              "That folder is not marked as ours, so the old copy was kept.");
    fs::rename(path("one/marker"), path("one/kv3-data-folder.txt"));
    EXPECT_EQ(read(path("one/saves/one.sav")), "first save");

    const orvex::OldCopyRemoval removal =
        orvex::adopt_data_copy(path("one"), path("two"), second.copied, path("usual"), game);
    EXPECT_EQ(removal.message, "");
    // Four files go, and the moved folder, now empty, is removed as a whole, unlike the usual
    // folder below.
    EXPECT_EQ(removal.removed, 4);
    EXPECT_EQ(removal.kept, std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(path("one")));

    // The old copy in the usual folder: its files go, the folder stays.
    const orvex::OldCopyRemoval home =
        orvex::adopt_data_copy(path("usual"), path("two"), first.copied, path("usual"), game);
    EXPECT_EQ(home.removed, 3);
    EXPECT_EQ(names_in("usual"), (std::vector<std::string>{"data-folder.txt", "kv3launcher.log"}));
}

TEST(DataMoveFolders, LongestFirstEachOnce)
{
    // The parent folders of every file, each listed once, with the two-part folders before the
    // one-part ones; e.txt adds none.
    EXPECT_EQ(orvex::folders_of({"a/b/c.txt", "a/d.txt", "e.txt", "a/b/f", "g/h/i"}),
              (std::vector<std::string>{"a/b", "g/h", "a", "g"}));
    EXPECT_EQ(orvex::folders_of({}), std::vector<std::string>{});
}

} // namespace
