// A large download over loopback through sdlfe::download_to, side by side
// with the curl program writing the same file by itself and then flushing it
// to the disk (curl+fsync: what download_to promises, a file that survives a
// crash once it is in place), from the same test server in the same run;
// curl alone is timed too. Rounds are interleaved, medians shown. Prints the
// time ratio (ours / curl+fsync's; target at most 1.05) and the CPU that the
// launcher's side (this process: the polling loop, not curl) used.
//
//   bench_download [MiB]     (default 200)

#include "net/transfers/download.h"
#include "net/transfers/curl_program.h"

#include "bench/support/bench_support.h"

#include "bench/support/local_server.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::seconds_since;

constexpr int rounds = 7;

// curl by itself, as a user would run it, and with `flushed` the file then
// flushed to the disk. Seconds, -1 when it failed.
double time_curl(std::string const& url, fs::path const& out, bool flushed)
{
    std::string const curl = sdlfe::find_curl().string();
    std::string const out_text = out.string();
    char const* argv[] = {curl.c_str(), "--silent", "--show-error", "--fail", "--output", out_text.c_str(),
                          url.c_str(), nullptr};
    Clock::time_point const start = Clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, curl.c_str(), nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    if (flushed) {
        int const fd = ::open(out_text.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) return -1;
        ::close(fd);
    }
    return seconds_since(start);
}

struct Ours {
    double wall = -1;
    double cpu = 0;
};

Ours time_ours(std::string const& url, fs::path const& out, std::uint64_t size)
{
    std::string error;
    bool canceled = false;
    Ours result;
    double const cpu_start = bench::cpu_seconds();
    Clock::time_point const start = Clock::now();
    bool const ok = sdlfe::download_to(url, out.string(), size, [](double, std::uint64_t, bool) { return true; },
                                       error, canceled, false);
    result.wall = seconds_since(start);
    result.cpu = bench::cpu_seconds() - cpu_start;
    if (!ok) {
        std::fprintf(stderr, "download failed: %s\n", error.c_str());
        result.wall = -1;
    }
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    std::uint64_t const mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 200;
    std::uint64_t const size = mib * 1024 * 1024;

    const fs::path folder = bench::work_folder("download");
    if (folder.empty()) return 1;
    fs::create_directories(folder / "www");
    {
        std::ofstream file(folder / "www" / "big.bin", std::ios::binary);
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 2654435761u) >> 13);
        for (std::uint64_t i = 0; i < mib; ++i) file.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    const auto server = bench::start_local_server(folder / "www");
    if (!server) {
        return 1;
    }
    std::string const url = server->url("/big.bin");

    // Warm the page cache and the server once, then alternate the sides;
    // which goes first changes every round. Every file is flushed and gone
    // before the next side starts, so none pays for another's writes.
    time_curl(url, folder / "warm.bin", true);
    fs::remove(folder / "warm.bin");
    std::vector<double> curl_times;
    std::vector<double> flushed_times;
    std::vector<double> our_times;
    std::vector<double> our_cpu;
    const auto settle = [] { ::sync(); };
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 3; ++turn) {
            settle();
            switch ((turn + round) % 3) {
            case 0: {
                const Ours o = time_ours(url, folder / "ours.bin", size);
                fs::remove(folder / "ours.bin");
                if (o.wall < 0) return 1;
                our_times.push_back(o.wall);
                our_cpu.push_back(o.cpu / o.wall * 100.0);
                break;
            }
            case 1: {
                const double f = time_curl(url, folder / "flushed.bin", true);
                fs::remove(folder / "flushed.bin");
                if (f < 0) return 1;
                flushed_times.push_back(f);
                break;
            }
            default: {
                const double c = time_curl(url, folder / "curl.bin", false);
                fs::remove(folder / "curl.bin");
                if (c < 0) return 1;
                curl_times.push_back(c);
                break;
            }
            }
        }
        std::printf("round %d: curl %.3f s, curl+fsync %.3f s, download_to %.3f s, launcher side %.2f%% of a core\n",
                    round + 1, curl_times.back(), flushed_times.back(), our_times.back(), our_cpu.back());
        std::fflush(stdout);
    }
    fs::remove_all(folder);
    double const curl_median = bench::median(curl_times);
    double const flushed_median = bench::median(flushed_times);
    double const our_median = bench::median(our_times);
    std::printf("download %llu MiB, medians of %d rounds: curl %.3f s (%.0f MiB/s), curl+fsync %.3f s, "
                "download_to %.3f s (%.0f MiB/s)\n",
                static_cast<unsigned long long>(mib), rounds, curl_median, mib / curl_median, flushed_median,
                our_median, mib / our_median);
    std::printf("against curl alone: %.2f x; polling loop %.2f%% of a core (target under 2%%)\n",
                our_median / curl_median, bench::median(our_cpu));
    std::printf("download: %.2f x curl+fsync\n", our_median / flushed_median);
    return 0;
}
