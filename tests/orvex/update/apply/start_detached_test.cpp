/*
 * Tests both start_detached entries by starting a helper program built beside the tests. By the
 * expected texts, the helper writes its working folder and where descriptors 0 to 2 lead, or the
 * list of its open descriptors, into the files named on its command line. The started program must
 * have its standard streams on /dev/null and no other descriptor open, even one the test left open
 * without close-on-exec. It must run in the given folder, or in the caller's folder when none is
 * given. A missing program, a missing folder or an empty argument list must give false.
 */
#include "orvex/update/apply/start_detached.h"

#include "tests/support/build_paths.h"
#include "tests/support/folder_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string stub = kv3test::binary_dir() + "/tests/child_stub";

// The file's text once it is there (the stub writes it whole), waiting up to
// 10 s for the started program.
std::string text_when_there(const fs::path& file)
{
    // Polls every 10 ms for up to 10 s; if the file never appears, whatever read_file gives for a
    // missing file is returned and the comparison fails.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(file) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return kv3test::read_file(file);
}

class StartDetached : public test_support::FolderTest {};

TEST_F(StartDetached, TheProgramRunsWithTheStandardStreamsOnNullAndNothingElseOpen)
{
    // A descriptor some library opened without the close-on-exec mark.
    const int stray = ::open("/dev/null", O_RDONLY);
    // Above 2, so the stray is not one of the standard streams and would show up in the helper's
    // list if it were passed on.
    ASSERT_GT(stray, 2);
    fs::create_directories(root_ / "work folder");
    // The test's own folder, which the helper should report when no folder is given.
    char here[4096] = {};
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);

    struct Way {
        const char* name;
        std::string folder;
        std::string expected_cwd;
    };
    const Way ways[] = {
        {"no folder", "", here},
        {"a folder", (root_ / "work folder").string(), (root_ / "work folder").string()},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const fs::path where = root_ / (std::string(way.name) + ".where");
        const fs::path fds = root_ / (std::string(way.name) + ".fds");
        ASSERT_TRUE(orvex::sdl::start_detached({stub, "where", where.string(), "fds", fds.string()}, way.folder));
        // Exactly 0, 1 and 2 means the stray descriptor did not reach the helper.
        EXPECT_EQ(text_when_there(fds), "0\n1\n2\n");
        // canonical resolves links, so the expected path can be compared with the resolved path
        // the started program reports.
        EXPECT_EQ(kv3test::read_file(where),
                  "cwd=" + fs::canonical(way.expected_cwd).string() + "\n0=/dev/null\n1=/dev/null\n2=/dev/null\n");
    }
    ::close(stray);
}

TEST_F(StartDetached, TheKitsSecondEntryStartsTheSameWay)
{
    const fs::path where = root_ / "second.where";
    ASSERT_TRUE(orvex::start_detached({stub, "where", where.string()}, root_.string()));
    EXPECT_EQ(text_when_there(where),
              "cwd=" + fs::canonical(root_).string() + "\n0=/dev/null\n1=/dev/null\n2=/dev/null\n");
}

TEST_F(StartDetached, AProgramThatCannotStartIsNotReportedStarted)
{
    const std::string missing = (root_ / "missing").string();
    EXPECT_FALSE(orvex::sdl::start_detached({missing}, ""));
    EXPECT_FALSE(orvex::sdl::start_detached({missing}, root_.string()));
    // A folder that does not exist fails even though the program is there.
    EXPECT_FALSE(orvex::sdl::start_detached({stub}, (root_ / "no such folder").string()));
    // An empty argument list has no program to start.
    EXPECT_FALSE(orvex::sdl::start_detached({}, ""));
}

}  // namespace
