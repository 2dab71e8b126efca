// A large download over loopback through sdlfe::download_to, side by side
// with the curl program writing the same file by itself, from the same test
// server in the same run. Prints the time ratio (ours / curl's) and the CPU
// that the launcher's side (this process: the polling loop, not curl) used.
//
//   bench_download [MiB]     (default 512)

#include "net/download.h"
#include "net/curl_program.h"

#include "bench/support/bench_support.h"

#include "bench/support/local_server.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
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

double cpu_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// curl by itself, as a user would run it.
double time_curl(std::string const& url, fs::path const& out)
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
    double const took = seconds_since(start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? took : -1;
}

struct Ours {
    double wall = -1;
    double cpu = 0;
};

Ours time_ours(std::string const& url, fs::path const& out, std::uint64_t size)
{
    std::string error;
    bool canceled = false;
    std::uint64_t last = 0;
    Ours result;
    double const cpu_start = cpu_seconds();
    Clock::time_point const start = Clock::now();
    bool const ok = sdlfe::download_to(url, out.string(), size,
                                       [&](double, std::uint64_t bytes, bool) {
                                           last = bytes;
                                           return true;
                                       },
                                       error, canceled, false);
    result.wall = seconds_since(start);
    result.cpu = cpu_seconds() - cpu_start;
    if (!ok) {
        std::fprintf(stderr, "download failed: %s\n", error.c_str());
        result.wall = -1;
    }
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    std::uint64_t const mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 512;
    std::uint64_t const size = mib * 1024 * 1024;

    std::string base = (fs::temp_directory_path() / "kv3-bench-download-XXXXXX").string();
    if (mkdtemp(base.data()) == nullptr) return 1;
    fs::path const folder = base;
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

    // Warm the page cache and the server once, then alternate the two.
    time_curl(url, folder / "warm.bin");
    fs::remove(folder / "warm.bin");
    std::vector<double> curl_times;
    std::vector<double> our_times;
    std::vector<double> our_cpu;
    for (int round = 0; round < 5; ++round) {
        double const c = time_curl(url, folder / "curl.bin");
        fs::remove(folder / "curl.bin");
        Ours const o = time_ours(url, folder / "ours.bin", size);
        fs::remove(folder / "ours.bin");
        if (c < 0 || o.wall < 0) return 1;
        curl_times.push_back(c);
        our_times.push_back(o.wall);
        our_cpu.push_back(o.cpu / o.wall * 100.0);
        std::printf("round %d: curl %.3f s, download_to %.3f s, launcher side %.2f%% of a core\n", round + 1, c,
                    o.wall, o.cpu / o.wall * 100.0);
    }
    std::sort(curl_times.begin(), curl_times.end());
    std::sort(our_times.begin(), our_times.end());
    std::sort(our_cpu.begin(), our_cpu.end());
    double const curl_median = curl_times[2];
    double const our_median = our_times[2];
    std::printf("download %llu MiB: curl %.3f s (%.0f MiB/s), download_to %.3f s (%.0f MiB/s)\n",
                static_cast<unsigned long long>(mib), curl_median, mib / curl_median, our_median,
                mib / our_median);
    std::printf("download: %.3f x curl (target at most 1.10), polling loop %.2f%% of a core (target under 2%%)\n",
                our_median / curl_median, our_cpu[2]);
    fs::remove_all(folder);
    return 0;
}
