// A private temporary folder per test, small file helpers, and a way to run
// one step as an unprivileged user (tests run as root in CI, and root reads
// every file whatever its mode).
#ifndef TESTS_SUPPORT_FOLDER_FIXTURE_H
#define TESTS_SUPPORT_FOLDER_FIXTURE_H

#include "tests/support/file_text.h"
#include "tests/support/other_file_system.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace test_support {

using kv3test::read_file;

class FolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        temp_.emplace();
        ASSERT_FALSE(temp_->path().empty());
        root_ = temp_->path();
        // Readable by the unprivileged user of run_unprivileged.
        ::chmod(root_.c_str(), 0755);
    }

    void TearDown() override
    {
        elsewhere_.reset();
        temp_.reset();
    }

    // A new folder on another file system than the test's folder, so that a
    // rename between the two fails; empty when there can be none (see
    // kv3test::OtherFileSystem). Removed at the end of the test.
    std::filesystem::path other_file_system()
    {
        if (!elsewhere_) {
            elsewhere_.emplace(root_);
        }
        return elsewhere_->path();
    }

    std::string path(const std::string& relative) const { return (root_ / relative).string(); }

    void write(const std::string& relative, const std::string& content) const
    {
        const std::filesystem::path file = root_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << content;
        ASSERT_TRUE(out.good()) << file;
    }

    static std::string read(const std::string& file) { return read_file(file); }

    // Every regular file under `folder` (links not followed), by its name
    // relative to it, with its bytes.
    static std::map<std::string, std::string> files_under(const std::string& folder)
    {
        std::map<std::string, std::string> files;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file()) {
                files[it->path().lexically_relative(folder).string()] = read_file(it->path());
            }
        }
        return files;
    }

    std::optional<kv3test::TempFolder> temp_;
    std::filesystem::path root_;
    std::optional<kv3test::OtherFileSystem> elsewhere_;
};

// Today's date by the local clock, as "%Y-%m-%d".
inline std::string today_text()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[16] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// Runs `step` in a child process and gives its exit code, or -1.
inline int run_in_child(const std::function<int()>& step)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(step());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Runs `step` in a child process as nobody:nogroup when the test runs as
// root (as the user itself otherwise) and gives its exit code, or -1. Another
// `id` (used as user and group) runs it as a user the user database does not
// know.
inline int run_unprivileged(const std::function<int()>& step, unsigned id = 65534)
{
    return run_in_child([&] {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0)) {
            return 120;
        }
        return step();
    });
}

// Runs a program with an argument vector in `folder`; its standard output
// and error go to `output`. Gives the exit code, or -1.
inline int run_program(const std::vector<std::string>& argv, const std::string& folder, std::string* output)
{
    char out_name[] = "/tmp/kv3-test-out-XXXXXX";
    const int out_fd = ::mkstemp(out_name);
    if (out_fd < 0) {
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out_fd, 1);
        ::dup2(out_fd, 2);
        if (::chdir(folder.c_str()) != 0) {
            ::_exit(126);
        }
        std::vector<char*> args = kv3test::c_strings(argv);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(out_fd);
    int status = 0;
    const bool waited = pid > 0 && ::waitpid(pid, &status, 0) == pid;
    *output = read_file(out_name);
    ::unlink(out_name);
    if (!waited || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Runs a tool that makes a fixture (zip, xorriso, ...) in `folder`; its
// output goes to the test log only when it fails. A tool that fails is run
// once more before the test fails: xorriso has been seen to die of a
// segmentation fault now and then on a loaded machine, and the tools only
// make the fixtures.
inline void run_tool(const std::vector<std::string>& argv, const std::string& folder)
{
    std::string output;
    if (run_program(argv, folder, &output) == 0) {
        return;
    }
    std::string again;
    ASSERT_EQ(run_program(argv, folder, &again), 0) << argv[0] << ": " << output << "\nonce more: " << again;
}

}  // namespace test_support

#endif  // TESTS_SUPPORT_FOLDER_FIXTURE_H
