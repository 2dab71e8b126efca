// Reads the last 40 lines of a 1 GiB log and compares it, in the same run,
// with `tail -n 40` of the same file:
//
//   bench_log_tail [FOLDER]
//
// The log is made in a fresh folder under FOLDER (default: TMPDIR or /tmp)
// and deleted at the end: a sparse body with 16 MiB of real log lines at its
// end, so making it costs no gigabyte of writes; both sides only read the
// file's end. The peer's output goes to /dev/null. Each side runs several
// times, alternating; the medians count.

#include "bench/support/bench_support.h"
#include "screens/launcher.h"
#include "screens/play/log_tail.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kSize = 1ull << 30;
constexpr std::uint64_t kText = 16ull << 20;
constexpr int kCount = 40;
constexpr int kRounds = 21;

using Clock = std::chrono::steady_clock;

bool make_log(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    bool ok = ::ftruncate(fd, static_cast<off_t>(kSize - kText)) == 0 &&
              ::lseek(fd, 0, SEEK_END) == static_cast<off_t>(kSize - kText);
    std::string text;
    for (std::uint64_t line = 0; ok && text.size() < kText; ++line) {
        char buffer[128] = {};
        const int n = std::snprintf(buffer, sizeof buffer,
                                    "kv3: frame %llu: drew the map in %.2f ms, %u objects in view\n",
                                    static_cast<unsigned long long>(line), 1.0 + static_cast<double>(line % 97) / 10,
                                    static_cast<unsigned>(line % 5000));
        text.append(buffer, static_cast<std::size_t>(n));
    }
    text.resize(kText);
    text.back() = '\n';
    std::size_t done = 0;
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        ok = n > 0;
        done += ok ? static_cast<std::size_t>(n) : 0;
    }
    return ::close(fd) == 0 && ok;
}

bool run_peer(const fs::path& log)
{
    const std::string count = std::to_string(kCount);
    const std::string file = log.string();
    char* argv[] = {const_cast<char*>("tail"), const_cast<char*>("-n"), const_cast<char*>(count.c_str()),
                    const_cast<char*>(file.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "tail", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool run_ours(const fs::path& log)
{
    return sdlfe::log_tail(log.string(), kCount).size() == static_cast<std::size_t>(kCount);
}

// Seconds of one run; negative on a failure.
double timed(const fs::path& log, bool ours)
{
    const Clock::time_point start = Clock::now();
    const bool ok = ours ? run_ours(log) : run_peer(log);
    const double seconds = bench::seconds_since(start);
    return ok ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path top = bench::work_folder(argc, argv, "log-tail");
    if (top.empty()) {
        return 1;
    }
    const fs::path log = top / "kv3.log";
    int result = 0;
    std::vector<double> ours;
    std::vector<double> peer;
    if (!make_log(log)) {
        std::fprintf(stderr, "cannot make %s\n", log.c_str());
        result = 1;
    }
    for (int round = 0; result == 0 && round < kRounds; ++round) {
        const double a = timed(log, true);
        const double b = timed(log, false);
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "round %d failed (%s)\n", round, a < 0 ? "ours" : "tail");
            result = 1;
        }
        ours.push_back(a);
        peer.push_back(b);
    }
    std::error_code ec;
    fs::remove_all(top, ec);
    if (result != 0) {
        return result;
    }
    const double ours_median = bench::median(ours);
    const double peer_median = bench::median(peer);
    std::printf("log_tail of 1 GiB, last %d lines: %.3f ms (median of %d)\n", kCount, ours_median * 1e3, kRounds);
    std::printf("tail -n %d of it:              %.3f ms (median of %d)\n", kCount, peer_median * 1e3, kRounds);
    std::printf("log tail: %.2f x tail\n", ours_median / peer_median);
    return 0;
}
