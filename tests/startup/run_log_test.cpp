/*
 * Tests sdlfe::RunLog. While it is open, it sends this process's standard output and standard
 * error into <folder>/<name>.log, and once it is destroyed both streams go back to where they
 * pointed before. The tests check that everything written before the end reaches the file and that
 * every descriptor the log opens is close-on-exec. They also check that the end does not wait on a
 * child still holding the output, that an unwritable folder opens nothing, and that only the
 * previous run survives as <name>.old.log.
 */
#include "startup/run_log.h"

#include "run_binary.h"
#include "tests/support/open_descriptors.h"

#include <gtest/gtest.h>

#include <csignal>
#include <algorithm>

#include <fcntl.h>
#include <cstdio>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(RunLog, CopiesBothStreamsCompletelyUpToTheEnd)
{
    kv3test::TempFolder temp;
    std::string long_line;
    // Numbers are joined by commas until the line reaches 10000 characters, so standard output
    // reaches the log as more than one chunk.
    for (int i = 0; long_line.size() < 10000; ++i) {
        long_line += std::to_string(i) + ",";
    }
    {
        sdlfe::RunLog log;
        ASSERT_TRUE(log.open(temp.path().string(), "probe"));
        EXPECT_EQ(log.file_path(), (temp.path() / "probe.log").string());
        std::printf("%s\n", long_line.c_str());
        std::fprintf(stderr, "on the error stream\n");
        // This text has no newline and is still buffered in stdio, yet it must reach the file when
        // the log ends.
        std::printf("last line");
    }
    const std::string text = kv3test::read_file(temp.path() / "probe.log");
    // The two streams interleave by chunk, in no fixed order: the error line
    // (one write, so one chunk) may fall inside the long line. Without it,
    // standard output must be there whole and in order.
    const std::string error_line = "on the error stream\n";
    const std::size_t error_at = text.find(error_line);
    ASSERT_NE(error_at, std::string::npos);
    std::string output = text;
    output.erase(error_at, error_line.size());
    EXPECT_EQ(output, long_line + "\nlast line");
    // The streams write to the terminal side again.
    std::printf("after the log\n");
    std::fflush(stdout);
    // The log is unchanged, so the line printed after the scope went to the restored stream.
    EXPECT_EQ(kv3test::read_file(temp.path() / "probe.log"), text);
}

TEST(RunLog, EverythingItOpensIsClosedOnExec)
{
    kv3test::TempFolder temp;
    // Only descriptors that appear after open are counted; those already open are left out.
    const std::vector<int> before = kv3test::open_descriptors();
    sdlfe::RunLog log;
    ASSERT_TRUE(log.open(temp.path().string(), "probe"));
    int opened = 0;
    for (int fd : kv3test::open_descriptors()) {
        if (std::find(before.begin(), before.end(), fd) == before.end()) {
            ++opened;
            EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "descriptor " << fd;
        }
    }
    // The file, the stop pipe, and each stream's pipe and saved copy.
    EXPECT_EQ(opened, 7);
}

TEST(RunLog, EndsWhileAChildStillHoldsItsOutput)
{
    kv3test::TempFolder temp;
    pid_t child = -1;
    {
        sdlfe::RunLog log;
        ASSERT_TRUE(log.open(temp.path().string(), "probe"));
        std::printf("before the child\n");
        child = fork();
        // The child inherits the redirected standard output and would keep it for 600 seconds,
        // well past the end of the scope.
        if (child == 0) {
            char sleep_word[] = "sleep";
            char seconds[] = "600";
            char* const words[] = {sleep_word, seconds, nullptr};
            execv("/bin/sleep", words);
            _exit(127);
        }
        ASSERT_GT(child, 0);
        std::printf("the child runs\n");
    }
    // The child is killed only after the log has ended, so the end of the scope must not wait for
    // it.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const std::string text = kv3test::read_file(temp.path() / "probe.log");
    EXPECT_EQ(text, "before the child\nthe child runs\n");
}

TEST(RunLog, UnwritableFolderOpensNothing)
{
    kv3test::TempFolder temp;
    // A regular file where the folder should be.
    kv3test::write_file(temp.path() / "file", "x");
    sdlfe::RunLog log;
    // The folder path names a regular file, so open fails and no file path is kept.
    EXPECT_FALSE(log.open((temp.path() / "file").string(), "probe"));
    EXPECT_EQ(log.file_path(), "");
}

TEST(RunLog, KeepsOnlyThePreviousRun)
{
    kv3test::TempFolder temp;
    for (const char* run : {"first\n", "second\n", "third\n"}) {
        sdlfe::RunLog log;
        ASSERT_TRUE(log.open(temp.path().string(), "probe"));
        std::printf("%s", run);
    }
    // The first run's text is gone: after each open, probe.old.log holds the run just before it.
    EXPECT_EQ(kv3test::read_file(temp.path() / "probe.log"), "third\n");
    EXPECT_EQ(kv3test::read_file(temp.path() / "probe.old.log"), "second\n");
}

} // namespace
