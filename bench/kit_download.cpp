// A large download over loopback through orvex::sdl::download, side by side
// with the curl program writing the same file by itself (curl -o), from the
// same test server in the same run, the two taking turns. Prints the time
// ratio (ours / curl's), the CPU that this process (not curl) used while
// ours ran, which includes starting the writing out of the file for its
// flush, and the CPU of the polling loop alone, over a download that
// trickles for two seconds.
//
//   bench_kit_download [folder] [MiB]     (default: TMPDIR, 512)

#include "orvex/update/download/download.h"
#include "orvex/update/download/download_helpers.h"

#include "bench/support/bench_support.h"
#include "bench/support/local_server.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    const std::optional<bench::ServedNoise> noise =
        bench::serve_noise_file(argc, argv, "kit-download", 512, "big.bin", 0x9e3779b97f4a7c15ull);
    if (!noise) {
        return 1;
    }
    const std::uint64_t mib = noise->mib;
    const std::uint64_t size = noise->size;
    const fs::path& folder = noise->folder;
    const auto& server = noise->server;
    std::uint64_t seed = noise->seed;
    const std::string url = server->url("/big.bin");
    const std::string curl = orvex::sdl::find_curl();
    const fs::path peer_file = folder / "peer.bin";
    const fs::path our_file = folder / "ours.bin";

    const auto peer = [&] {
        return bench::run_silently({curl, "-q", "--silent", "--fail", "--output", peer_file.string(), url});
    };
    std::vector<double> cpu_share;
    // Downloads `from` into our file: whether it came whole, and the share of
    // a core this process used meanwhile.
    const auto timed_download = [&](const std::string& from, std::uint64_t bytes, double* share) {
        std::string error;
        bool cancelled = false;
        const double cpu_start = bench::cpu_seconds();
        const bench::Clock::time_point start = bench::Clock::now();
        const bool ok = orvex::sdl::download(from, our_file.string(), bytes, 0, false, [](double) { return true; },
                                             &error, &cancelled, false);
        *share = (bench::cpu_seconds() - cpu_start) / bench::seconds_since(start) * 100.0;
        if (!ok) {
            std::fprintf(stderr, "download failed: %s\n", error.c_str());
        }
        std::error_code ec;
        return ok && fs::file_size(our_file, ec) == bytes;
    };
    const auto ours = [&] {
        double share = 0;
        const bool ok = timed_download(url, size, &share);
        cpu_share.push_back(share);
        return ok;
    };
    // Each run starts with nothing of the last one left to write out.
    const auto settle = [&] {
        std::error_code ec;
        fs::remove(peer_file, ec);
        fs::remove(our_file, ec);
        sync();
    };
    peer();  // warms the page cache and the server
    const bench::Medians medians = bench::interleaved(7, peer, ours, settle);
    settle();

    // The loop alone: two seconds of a download that brings little.
    constexpr std::uint64_t kSlowBytes = 2 * 1024 * 1024;
    std::vector<std::uint64_t> slow_block(1 << 17);
    const bool slow_written = bench::write_noise_file(folder / "www" / "slow.bin", kSlowBytes, &seed, &slow_block);
    server->set_control(R"({"/slow.bin": {"trickle": 1048576}})");
    double polling = 0;
    const bool slow_ok = slow_written && timed_download(server->url("/slow.bin"), kSlowBytes, &polling);
    settle();
    fs::remove_all(folder);
    if (!medians.ok || !slow_ok) {
        return 1;
    }
    std::printf("download %llu MiB: curl -o %.3f s (%.0f MiB/s), ours %.3f s (%.0f MiB/s)\n",
                static_cast<unsigned long long>(mib), medians.peer, mib / medians.peer, medians.ours,
                mib / medians.ours);
    std::printf("this process while ours ran: %.2f%% of a core (median; the flush's writing out included)\n",
                bench::median(cpu_share));
    std::printf("polling: %.2f%% of a core over a 2 s trickle (target under 2%%)\n", polling);
    std::printf("kit download: %.2f x curl\n", medians.ours / medians.peer);
    return 0;
}
