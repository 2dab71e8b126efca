/*
 * Tests the mapping from a current family folder to its older-named counterpart, and the one-time
 * move of an older folder into the current place. The move either renames the whole folder or
 * leaves both sides as they were, and reports an outcome code and a message. remove_empty_folders
 * then trims emptied folders upward, up to a given number of levels.
 */
#include "orvex/data/older_family_folder.h"

#include "tests/support/folder_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(OlderFamilyFolder, MapsOnlyFoldersUnderHexfall)
{
    // Only a path whose parent part is exactly the current family name maps, by swapping that part
    // for the older name and dropping trailing slashes, and relative paths map too. A lowercase
    // name, the family folder with no child below it, the root and the empty text all give the
    // empty string.
    const std::pair<std::string, std::string> cases[] = {
        {"/home/p/.local/share/Hexfall/Korvath 3", "/home/p/.local/share/Tallowsoft/Korvath 3"},
        {"/home/p/.local/share/Hexfall/Korvath 3/", "/home/p/.local/share/Tallowsoft/Korvath 3"},
        {"/home/p/.local/share/Hexfall/Korvath 3//", "/home/p/.local/share/Tallowsoft/Korvath 3"},
        {"Hexfall/Korvath 3", "Tallowsoft/Korvath 3"},
        {"/Hexfall/x", "/Tallowsoft/x"},
        {"/home/p/.local/share/hexfall/Korvath 3", ""},
        {"/home/p/Hexfall", ""},
        {"/", ""},
        {"", ""},
    };
    for (const auto& [usual, older] : cases) {
        EXPECT_EQ(orvex::older_family_folder(usual), older) << usual;
    }
}

class OldFolderMove : public test_support::FolderTest {};

TEST_F(OldFolderMove, MovesWholeOrNotAtAll)
{
    // Outcome 1 means the older folder was moved and 0 that nothing was done; the next test shows
    // 2 for a failed move.
    enum class Current { missing, empty, one_file, a_file };
    struct Case {
        const char* what;
        std::vector<std::string> old_files;
        Current current;
        int outcome;
    };
    // A move happens only when the older folder holds something besides the kept names, and the
    // current place is missing or an empty folder. A folder with a file, or a plain file at the
    // current place, blocks it. Kept names and '.DS_Store' do not count as content, yet they move
    // along when a move happens.
    const Case cases[] = {
        {"only kept names", {"data-folder.txt", ".DS_Store"}, Current::missing, 0},
        {"nothing there", {}, Current::missing, 0},
        {"into a missing place", {"kv3.cfg", "saves/a.sav", ".DS_Store"}, Current::missing, 1},
        {"into an empty folder", {"kv3.cfg"}, Current::empty, 1},
        {"a current folder with a file", {"kv3.cfg"}, Current::one_file, 0},
        {"a file in the current place", {"kv3.cfg"}, Current::a_file, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both trees are rebuilt on each pass, so no case sees another's leftovers.
        fs::remove_all(path("Tallowsoft"));
        fs::remove_all(path("Hexfall"));
        fs::create_directories(path("Tallowsoft/K"));
        for (const std::string& name : c.old_files) {
            write("Tallowsoft/K/" + name, name);
        }
        switch (c.current) {
        case Current::missing:
            break;
        case Current::empty:
            fs::create_directories(path("Hexfall/K"));
            break;
        case Current::one_file:
            write("Hexfall/K/mine.txt", "mine");
            break;
        case Current::a_file:
            write("Hexfall/K", "a file");
            break;
        }
        const orvex::OldFolderMove moved =
            orvex::move_old_family_folder(path("Tallowsoft/K"), path("Hexfall/K"), {"data-folder.txt"});
        EXPECT_EQ(moved.outcome, c.outcome);
        EXPECT_EQ(moved.message, "");
        // After a move the older folder is gone and every file, including those in subfolders,
        // sits under the current place; otherwise every old file is still where it was.
        if (c.outcome == 1) {
            EXPECT_FALSE(fs::exists(path("Tallowsoft/K")));
            for (const std::string& name : c.old_files) {
                EXPECT_EQ(read(path("Hexfall/K/" + name)), name);
            }
        } else {
            EXPECT_TRUE(fs::is_directory(path("Tallowsoft/K")));
            for (const std::string& name : c.old_files) {
                EXPECT_EQ(read(path("Tallowsoft/K/" + name)), name);
            }
        }
        if (c.current == Current::one_file) {
            EXPECT_EQ(read(path("Hexfall/K/mine.txt")), "mine");
        }
        if (c.current == Current::a_file) {
            EXPECT_EQ(read(path("Hexfall/K")), "a file");
        }
    }
}

TEST_F(OldFolderMove, ARenameAcrossFileSystemsFails)
{
    // The older folder on another file system, the current place on the
    // test's.
    const fs::path shm_folder = other_file_system();
    // other_file_system gives an empty path when no separate mount is available, and without one a
    // cross-device rename cannot be forced.
    if (shm_folder.empty()) {
        GTEST_SKIP() << "no second file system: /dev/shm is the test's, and only root mounts one";
    }
    const std::string old = (shm_folder / "Tallowsoft/K").string();
    kv3test::write_file(fs::path(old) / "kv3.cfg", "keep");
    fs::create_directories(path("Hexfall/K"));

    // The rename fails across devices and nothing is copied instead. The result is outcome 2 with
    // the message, the old file kept, and the current folder still empty.
    const orvex::OldFolderMove moved = orvex::move_old_family_folder(old, path("Hexfall/K"), {});

    EXPECT_EQ(moved.outcome, 2);
    EXPECT_EQ(moved.message, "cannot move " + old + " to " + path("Hexfall/K"));
    EXPECT_EQ(read(old + "/kv3.cfg"), "keep");
    EXPECT_TRUE(fs::is_directory(path("Hexfall/K")));
    EXPECT_TRUE(fs::is_empty(path("Hexfall/K")));
}

TEST_F(OldFolderMove, EmptyFoldersRemovedUpToTheLevels)
{
    struct Case {
        const char* what;
        std::vector<std::string> files;
        int levels;
        std::vector<std::string> left;
    };
    // Removal starts at the given folder and goes upward while folders are empty, removing at most
    // 'levels' of them, so 2 from a/b/c removes c and b. The walk stops at the first folder that
    // still holds something.
    const Case cases[] = {
        {"two levels", {}, 2, {"a"}},
        {"one level", {}, 1, {"a", "a/b"}},
        {"no level", {}, 0, {"a", "a/b", "a/b/c"}},
        {"c not empty", {"a/b/c/x"}, 2, {"a", "a/b", "a/b/c", "a/b/c/x"}},
        {"b holds more", {"a/b/y"}, 2, {"a", "a/b", "a/b/y"}},
    };
    for (const Case& c : cases) {
        fs::remove_all(path("a"));
        fs::create_directories(path("a/b/c"));
        for (const std::string& file : c.files) {
            write(file, "x");
        }
        orvex::remove_empty_folders(path("a/b/c"), c.levels);
        std::vector<std::string> left;
        // Lists what is left relative to the scratch root and adds 'a' itself, since the iterator
        // yields only its contents; sorting makes the comparison stable.
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path("a"))) {
            left.push_back(fs::relative(entry.path(), root_).generic_string());
        }
        left.insert(left.begin(), "a");
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left) << c.what;
    }
}

} // namespace
