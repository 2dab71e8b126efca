// Puts a new copy of a game folder in place and compares it, in the same
// run, with moving the same entries by hand:
//
//   bench_put_in_place [FOLDER]
//
// The target and its inner stage hold 200 files each (sparse, so no data is
// written), once of 4 MiB each and once of 4 GiB each, in a fresh folder
// under FOLDER (default: TMPDIR or /tmp), deleted at the end. A swap renames
// entries only, so the big copy should cost what the small one costs. The
// peer moves the same entries aside and up and flushes the file system:
//   mv -t TARGET/.orvex-old TARGET/e*  &&  mv -t TARGET STAGE/e*  &&  sync -f TARGET
// Each side runs several times, alternating; the medians count.

#include "bench/support/bench_support.h"
#include "orvex/files/copies/put_in_place.h"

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

constexpr int kEntries = 200;
constexpr int kRounds = 7;
constexpr const char* kMark = "rewrought-files.sha256";

using Clock = std::chrono::steady_clock;

std::string entry_name(int i)
{
    char name[16] = {};
    std::snprintf(name, sizeof name, "e%03d.bin", i);
    return name;
}

// A target with its old copy and its inner stage with the new one.
bool make_layout(const fs::path& target, std::uint64_t size)
{
    std::error_code ec;
    fs::remove_all(target, ec);
    const fs::path stage = target / ".orvex-stage";
    fs::create_directories(stage, ec);
    fs::create_directories(target / ".orvex-old", ec);
    if (ec) {
        return false;
    }
    for (int i = 0; i < kEntries; ++i) {
        if (!bench::sparse_file(target / entry_name(i), size) || !bench::sparse_file(stage / entry_name(i), size)) {
            return false;
        }
    }
    return bench::sparse_file(target / kMark, 0) && bench::sparse_file(stage / kMark, 0);
}

bool run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool run_peer(const fs::path& target)
{
    std::vector<std::string> aside = {"mv", "-t", (target / ".orvex-old").string(), "--"};
    std::vector<std::string> up = {"mv", "-t", target.string(), "--"};
    for (int i = 0; i < kEntries; ++i) {
        aside.push_back((target / entry_name(i)).string());
        up.push_back((target / ".orvex-stage" / entry_name(i)).string());
    }
    aside.push_back((target / kMark).string());
    up.push_back((target / ".orvex-stage" / kMark).string());
    return run(aside) && run(up) && run({"sync", "-f", target.string()});
}

bool run_ours(const fs::path& target)
{
    std::error_code ec;
    const bool ok = orvex::put_in_place((target / ".orvex-stage").string(), target.string(), kMark, ec);
    if (!ok) {
        std::fprintf(stderr, "put in place: %s\n", ec.message().c_str());
    }
    return ok;
}

// Seconds of one run on a fresh layout; negative on a failure.
double timed(const fs::path& target, std::uint64_t size, bool ours)
{
    if (!make_layout(target, size)) {
        return -1;
    }
    // The layout's own writes are not the run's to flush.
    ::sync();
    const Clock::time_point start = Clock::now();
    const bool ok = ours ? run_ours(target) : run_peer(target);
    const double seconds = bench::seconds_since(start);
    return ok ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path top = bench::work_folder(argc, argv, "put-in-place");
    if (top.empty()) {
        return 1;
    }
    const fs::path target = top / "game";
    constexpr std::uint64_t small = 4ull << 20;
    constexpr std::uint64_t big = 4ull << 30;
    std::printf("%d entries a side, sparse, in %s\n", kEntries, top.c_str());

    std::vector<double> ours_small;
    std::vector<double> ours_big;
    std::vector<double> peer_big;
    int code = 0;
    for (int round = 0; round < kRounds && code == 0; ++round) {
        const double a = timed(target, small, true);
        const double b = timed(target, big, false);
        const double c = timed(target, big, true);
        if (a < 0 || b < 0 || c < 0) {
            std::fprintf(stderr, "a run failed\n");
            code = 1;
            break;
        }
        ours_small.push_back(a);
        peer_big.push_back(b);
        ours_big.push_back(c);
    }
    std::error_code ec;
    fs::remove_all(top, ec);
    if (code != 0) {
        return code;
    }
    const double small_s = bench::median(ours_small);
    const double big_s = bench::median(ours_big);
    const double peer_s = bench::median(peer_big);
    std::printf("ours, 200 x 4 MiB: %.4f s (median of %d)\n", small_s, kRounds);
    std::printf("ours, 200 x 4 GiB: %.4f s\n", big_s);
    std::printf("mv -t twice + sync -f, 200 x 4 GiB: %.4f s\n", peer_s);
    std::printf("4 GiB entries over 4 MiB entries: %.2f\n", big_s / small_s);
    std::printf("put in place: %.2f x mv+sync\n", big_s / peer_s);
    return 0;
}
