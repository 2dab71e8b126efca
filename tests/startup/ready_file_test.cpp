/*
 * Tests the startup signal to a waiting launcher, which is held as process-wide state in sdlfe.
 * set_ready_file arms a path. write_status keeps a one-line progress file beside it, named after
 * the path with ".status" added. first_frame_shown creates the empty ready file, removes the
 * status file and prints one log line. Each fixture gets its own temporary folder, and TearDown
 * clears the path so the armed state never reaches the next test.
 */
#include "startup/ready_file.h"

#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using kv3test::read_file;

// Counts occurrences including overlapping ones, because each search restarts one byte past the
// last hit: "aaa" holds "aa" twice.
std::size_t count_of(const std::string& text, const std::string& piece)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
        ++n;
    }
    return n;
}

class ReadyFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a temporary folder every path below would be relative to the working directory,
        // so the test stops here.
        ASSERT_FALSE(temp.path().empty());
        folder = temp.path();
        ready = folder / "ready";
        status = folder / "ready.status";
    }
    void TearDown() override
    {
        // The ready path is process-wide; clearing it disarms the announcement for whichever test
        // runs next.
        sdlfe::set_ready_file("");
    }
    kv3test::TempFolder temp;
    fs::path folder;
    fs::path ready;
    fs::path status;
};

TEST_F(ReadyFile, StatusLineIsReplacedWholeAndRemoved)
{
    sdlfe::set_ready_file(ready.string());
    sdlfe::write_status("loading the world");
    EXPECT_EQ(read_file(status), "loading the world");
    sdlfe::write_status("compiling shaders 3/10");
    EXPECT_EQ(read_file(status), "compiling shaders 3/10");
    // The missing ".new" sibling shows that a status update leaves no temporary file behind.
    EXPECT_FALSE(fs::exists(folder / "ready.status.new"));
    // An empty status removes the file rather than leaving an empty one, and repeating this on a
    // missing file must not fail.
    sdlfe::write_status("");
    EXPECT_FALSE(fs::exists(status));
    sdlfe::write_status("");
    EXPECT_FALSE(fs::exists(status)) << "removing a missing file is fine";
}

TEST_F(ReadyFile, NothingWithoutALauncherWaiting)
{
    testing::internal::CaptureStdout();
    sdlfe::write_status("ignored");
    sdlfe::first_frame_shown();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The folder stays empty because no path was set in this test.
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(ReadyFile, FirstFrameIsAnnouncedOncePerPath)
{
    sdlfe::set_ready_file(ready.string());
    sdlfe::write_status("almost there");
    testing::internal::CaptureStdout();
    sdlfe::first_frame_shown();
    // The second call prints nothing more, as the count of one below shows.
    sdlfe::first_frame_shown();
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(fs::is_regular_file(ready));
    EXPECT_EQ(fs::file_size(ready), 0u);
    EXPECT_FALSE(fs::exists(status)) << "the status line ends with the first frame";
    EXPECT_EQ(count_of(log, "kv3: first frame shown "), 1u) << log;
    EXPECT_THAT(log, HasSubstr(" ms after the start (the launcher told)\n"));

    // A new path arms the announcement again.
    const fs::path second = folder / "second";
    sdlfe::set_ready_file(second.string());
    testing::internal::CaptureStdout();
    sdlfe::first_frame_shown();
    log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(fs::exists(second));
    EXPECT_EQ(count_of(log, "kv3: first frame shown "), 1u);
}

TEST_F(ReadyFile, UnwritableFolderIsNoFailure)
{
    // A regular file where the folder should be: nothing can be created.
    const fs::path blocker = folder / "blocker";
    std::ofstream(blocker) << "x";
    // The parent of the ready path is a regular file, so neither the ready file nor the status
    // file can be created.
    sdlfe::set_ready_file((blocker / "ready").string());
    testing::internal::CaptureStdout();
    sdlfe::write_status("text");
    sdlfe::first_frame_shown();
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("kv3: first frame shown"));
    // The failed writes must neither replace nor remove the file in the way.
    EXPECT_TRUE(fs::is_regular_file(blocker));
}

} // namespace
