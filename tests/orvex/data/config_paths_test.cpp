/*
 * Tests for rewrite_moved_paths, which rewrites a key=value config file so that values under a
 * moved folder name its new place. Each case writes the file through the folder fixture, rewrites
 * it, then checks the text and that no .part file is left behind. Further tests check that the
 * permission bits survive, and that a write failure in a size-limited child leaves the old text
 * whole.
 */
#include "orvex/data/config_paths.h"

#include "tests/support/folder_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

class ConfigPaths : public test_support::FolderTest {};

TEST_F(ConfigPaths, ValuesReRootedAndLinesEndedInLf)
{
    struct Case {
        const char* what;
        std::string before;
        std::vector<orvex::FolderMove> moves;
        std::string after;
    };
    // These cases set out the rules. A file is rewritten only when some value changes, and then
    // every line ends in LF. The value is what follows the first '='. A prefix matches only the
    // whole value or a whole leading path part. Moves apply in order, so /a to /b and then /b to
    // /c send both lines to /c.
    const Case cases[] = {
        {"CRLF changed", "a=1\r\nmusic=/old/m\r\n", {{"/old", "/new"}}, "a=1\nmusic=/new/m\n"},
        {"CRLF untouched", "a=1\r\nmusic=/else/m\r\n", {{"/old", "/new"}}, "a=1\r\nmusic=/else/m\r\n"},
        {"a last line without LF", "x\nb==/old/q", {{"/old", "/new"}}, "x\nb==/old/q"},
        {"the value after the first '='", "b=/old/q=r", {{"/old", "/new"}}, "b=/new/q=r\n"},
        {"later moves see earlier ones", "p=/a/x\nq=/b/y\n", {{"/a", "/b"}, {"/b", "/c"}}, "p=/c/x\nq=/c/y\n"},
        {"relative values stay", "p=old/x\nr=/old\n", {{"/old", "/new"}}, "p=old/x\nr=/new\n"},
    };
    for (const Case& c : cases) {
        write("kv3.cfg", c.before);
        orvex::rewrite_moved_paths(path("kv3.cfg"), c.moves);
        EXPECT_EQ(read(path("kv3.cfg")), c.after) << c.what;
        EXPECT_FALSE(fs::exists(path("kv3.cfg.part"))) << c.what;
    }
    // A missing file stays missing.
    orvex::rewrite_moved_paths(path("none.cfg"), {{"/old", "/new"}});
    EXPECT_FALSE(fs::exists(path("none.cfg")));
}

TEST_F(ConfigPaths, TheModeIsKept)
{
    write("kv3.cfg", "m=/old/m\n");
    ::chmod(path("kv3.cfg").c_str(), 0600);
    orvex::rewrite_moved_paths(path("kv3.cfg"), {{"/old", "/new"}});
    EXPECT_EQ(read(path("kv3.cfg")), "m=/new/m\n");
    struct stat info {};
    ASSERT_EQ(::stat(path("kv3.cfg").c_str(), &info), 0);
    // Only the permission bits are compared, because st_mode also holds the file type bits.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ConfigPaths, AFullDiskKeepsTheOldConfigWhole)
{
    const std::string old_text = "a=1\r\nmusic=/old/m\r\nsaves=/old/saves\r\n";
    write("kv3.cfg", old_text);
    const std::string config = path("kv3.cfg");
    // The child may write no file beyond 16 bytes, as on a nearly full disk.
    const int code = test_support::run_in_child([&] {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // child, so rewrite_moved_paths must deal with the failure itself.
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits are both 16 bytes, and the old text of 36 bytes only grows when
        // rewritten, so the new file cannot be written whole.
        const rlimit limit{16, 16};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            // Exit code 3 tells a failed setrlimit apart from a run that returned 0.
            return 3;
        }
        orvex::rewrite_moved_paths(config, {{"/old", "/a/much/longer/place"}});
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(read(config), old_text);
    EXPECT_FALSE(fs::exists(config + ".part"));
}

} // namespace
