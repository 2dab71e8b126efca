/*
 * Tests the pure path helpers: text normalising, folder containment, plain-ASCII checks,
 * re-rooting a path from one folder to another, and a same-folder check that resolves links on
 * disk. Each helper is fed a table of cases, and the input is streamed into the failure message so
 * a failing row can be named.
 */
#include "orvex/data/data_paths.h"

#include "tests/support/folder_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(DataPaths, NormalTextsAndContainment)
{
    // Normalising collapses repeated slashes and '.' parts and resolves '..' against the part
    // before it. It drops a trailing slash except on the root and keeps a relative text relative,
    // so an empty text stays empty.
    const std::pair<std::string, std::string> normal[] = {
        {"/a//b/./c/", "/a/b/c"}, {"/", "/"}, {"//", "/"}, {"/a/b/../c", "/a/c"}, {"a/./b/", "a/b"}, {"", ""},
    };
    for (const auto& [text, expected] : normal) {
        EXPECT_EQ(orvex::normal_path_text(text), expected) << text;
    }
    struct Within {
        std::string path;
        std::string folder;
        bool expected;
    };
    // Containment goes by whole path parts, not by text prefix, so '/a/bc' is not in '/a/b'. The
    // folder counts as inside itself, and trailing slashes and '.' are ignored on either side.
    // '..' is resolved first, so '/a/b/../c' ends up outside '/a/b'.
    const Within within[] = {
        {"/a/bc", "/a/b", false},
        {"/a/b/", "/a/b", true},
        {"/a/./b/c", "/a/b", true},
        {"/a/b/c", "/a/b/", true},
        {"/a", "/a/b", false},
        {"/anything", "/", true},
        {"/", "/", true},
        {"/a/b/../c", "/a/b", false},
        // An empty folder holds every absolute path, and no relative one.
        {"/x", "", true},
        {"x", "", false},
    };
    for (const Within& c : within) {
        EXPECT_EQ(orvex::within_folder(c.path, c.folder), c.expected) << c.path << " in " << c.folder;
    }
    // Any byte outside seven-bit ASCII fails the check, while spaces and digits pass and the empty
    // text passes.
    EXPECT_TRUE(orvex::is_plain_ascii(""));
    EXPECT_TRUE(orvex::is_plain_ascii("/home/p/Korvath 3 Data"));
    EXPECT_FALSE(orvex::is_plain_ascii("/home/p/K\xc3\xb6rvath"));
    EXPECT_FALSE(orvex::is_plain_ascii("\x80"));
}

TEST(DataPaths, MovedPathReRootsOnlyAbsolutePathsWithin)
{
    struct Case {
        std::string value;
        std::string from;
        std::string to;
        std::string expected;
    };
    // Only an absolute value inside the from folder is re-rooted. Relative, unrelated, prefix-only
    // ('/older' against '/old') and empty values come back unchanged. The to text is used as
    // given, so its trailing slash shows up as the double slash in '/new//x/y', while the rest of
    // the value is normalised.
    const Case cases[] = {
        {"/home/p/Tallowsoft/Korvath 3/saves/a.sav", "/home/p/Tallowsoft/Korvath 3", "/home/p/Hexfall/Korvath 3",
         "/home/p/Hexfall/Korvath 3/saves/a.sav"},
        {"/old", "/old", "/new", "/new"},
        {"/old//x/./y", "/old/", "/new/", "/new//x/y"},
        {"saves/a.sav", "/old", "/new", "saves/a.sav"},
        {"/elsewhere/x", "/old", "/new", "/elsewhere/x"},
        {"/older/x", "/old", "/new", "/older/x"},
        {"", "/old", "/new", ""},
        {"/x/y", "/", "/new", "/new/x/y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::moved_path(c.value, c.from, c.to), c.expected) << c.value;
    }
}

class SameFolder : public test_support::FolderTest {};

TEST_F(SameFolder, ByTextOrByTheFileSystem)
{
    fs::create_directories(path("data/sub"));
    fs::create_directories(path("other"));
    fs::create_directory_symlink(path("data"), path("link"));
    struct Case {
        std::string a;
        std::string b;
        bool expected;
    };
    // Existing folders are compared after resolving links, so 'link' equals 'data'. Paths that do
    // not exist fall back to normalised text, so '/missing/a/' still equals '/missing/a', and a
    // subfolder never equals its parent.
    const Case cases[] = {
        {path("data"), path("data") + "/", true},
        {path("data"), path("data/./sub/.."), true},
        {path("link"), path("data"), true},
        {path("data"), path("other"), false},
        {path("data/sub"), path("data"), false},
        {"/missing/a/", "/missing/a", true},
        {"/missing/a", "/missing/b", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::same_folder(c.a, c.b), c.expected) << c.a << " " << c.b;
    }
}

} // namespace
