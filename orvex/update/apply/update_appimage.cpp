#include "orvex/update/apply/update_appimage.h"

#include "orvex/files/io/fd_io.h"
#include "orvex/files/io/file_handle.h"
#include "orvex/files/file_steps.h"
#include "orvex/files/paths/path_kind.h"
#include "orvex/files/copies/put_in_place.h"
#include "orvex/process/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace orvex {

namespace {

constexpr auto poll_pause = std::chrono::milliseconds(100);

// What the child needs, built before the fork: after it, in a process with
// other threads, the child may not allocate or take a lock.
struct Extractor {
    std::vector<std::string> texts;
    std::vector<char*> args;
    std::vector<char*> environment;
    std::string folder;
};

Extractor extractor_for(const std::string& appimage, const fs::path& work)
{
    Extractor extractor;
    std::error_code ec;
    const fs::path absolute = fs::absolute(appimage, ec);
    extractor.texts.push_back(ec ? appimage : absolute.string());
    extractor.texts.push_back("--appimage-extract");
    extractor.texts.push_back("PATH=/usr/local/bin:/usr/bin:/bin");
    for (const char* name : {"HOME", "TMPDIR"}) {
        if (const char* value = std::getenv(name); value != nullptr) {
            extractor.texts.push_back(std::string(name) + "=" + value);
        }
    }
    for (std::size_t i = 0; i < extractor.texts.size(); ++i) {
        (i < 2 ? extractor.args : extractor.environment).push_back(extractor.texts[i].data());
    }
    extractor.args.push_back(nullptr);
    extractor.environment.push_back(nullptr);
    extractor.folder = work.string();
    return extractor;
}

// The child, between fork and exec: async-signal-safe calls only.
[[noreturn]] void become_extractor(const Extractor& extractor)
{
    const int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
        ::dup2(null_fd, STDIN_FILENO);
        ::dup2(null_fd, STDOUT_FILENO);
        ::dup2(null_fd, STDERR_FILENO);
    }
    // The descriptors of SDL and of every library, which need not be
    // close-on-exec, stay with the game.
    close_above_stderr();
    if (::chdir(extractor.folder.c_str()) == 0) {
        ::execve(extractor.args[0], extractor.args.data(), extractor.environment.data());
    }
    ::_exit(127);
}

enum class Waited { ended, too_long, lost };

// Polls the child up to ten times a second for `limit_seconds`; kills it
// when it has not ended by then.
Waited wait_for(pid_t pid, int limit_seconds, int& status)
{
    const long long polls = limit_seconds < 1 ? 0 : static_cast<long long>(limit_seconds) * 10;
    for (long long poll = 0; poll < polls; ++poll) {
        const pid_t got = ::waitpid(pid, &status, WNOHANG);
        if (got == pid) {
            return Waited::ended;
        }
        if (got < 0 && errno == ECHILD) {
            // Someone else took its end: its number may already be another
            // process's, which must not be killed.
            return Waited::lost;
        }
        if (got < 0 && errno != EINTR) {
            break;
        }
        std::this_thread::sleep_for(poll_pause);
    }
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return Waited::too_long;
}

bool may_run(const fs::path& program)
{
    struct stat status {};
    return ::stat(program.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(program.c_str(), X_OK) == 0;
}

} // namespace

bool is_appimage(const std::string& path)
{
    // Non-blocking, so that a pipe under the name cannot hold us.
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.is_open()) {
        return false;
    }
    unsigned char head[11] = {};
    std::size_t got = 0;
    while (got < sizeof head) {
        const ssize_t part = read_retrying(file.get(), head + got, sizeof head - got);
        if (part <= 0) {
            return false;
        }
        got += static_cast<std::size_t>(part);
    }
    return head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F' && head[8] == 'A' &&
           head[9] == 'I' && head[10] == 2;
}

bool unpack_appimage(const std::string& appimage, const std::string& target, const std::string& program,
                     int limit_seconds, std::string& error)
{
    // A trailing '/' would make a dangling link at the target look free.
    const fs::path place = beside(target, "");
    if (name_taken(place)) {
        error = target + " is in the way";
        return false;
    }
    const fs::path work = beside(target, ".appimage");
    std::error_code ec;
    fs::remove_all(work, ec);
    if (!ec) {
        fs::create_directories(work, ec);
    }
    if (ec) {
        error = "the unpacking folder could not be made (" + ec.message() + ")";
        return false;
    }
    const auto fail = [&](const std::string& reason) {
        std::error_code ignored;
        fs::remove_all(work, ignored);
        fs::remove_all(place, ignored);
        error = reason;
        return false;
    };
    struct stat status {};
    if (::stat(appimage.c_str(), &status) == 0) {
        ::chmod(appimage.c_str(), (status.st_mode & 07777) | S_IXUSR);
    }
    const Extractor extractor = extractor_for(appimage, work);
    pid_t pid = -1;
    {
        // As every child here is made: no other spawn runs while this one
        // copies the descriptor table.
        std::lock_guard<std::mutex> hold(process_mutex);
        prepare_spawn();
        pid = ::fork();
        if (pid == 0) {
            become_extractor(extractor);
        }
    }
    if (pid < 0) {
        return fail("the update could not be unpacked (it could not be started)");
    }
    int end = 0;
    if (wait_for(pid, limit_seconds, end) != Waited::ended) {
        return fail("the update could not be unpacked: the AppImage did not finish in " +
                    std::to_string(limit_seconds) + " s");
    }
    if (!WIFEXITED(end) || WEXITSTATUS(end) != 0) {
        return fail("the update could not be unpacked: the AppImage's --appimage-extract failed");
    }
    const fs::path tree = work / "squashfs-root";
    if (program.empty()) {
        return fail("the update could not be unpacked: it does not hold the program");
    }
    if (!may_run(tree / program)) {
        return fail("the update could not be unpacked: it does not hold " + program);
    }
    if (!step_rename(tree, place, ec)) {
        return fail("the unpacked update could not be moved into place (" + ec.message() + ")");
    }
    fs::remove_all(work, ec);
    return true;
}

} // namespace orvex
