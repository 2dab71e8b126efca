// Fetching a game's original files over loopback through
// orvex::sdl::fetch_original (the slow-source watch and the SHA-256 check
// included), side by side with the curl program writing the file by itself
// (curl -o) followed by sha256sum on it, from the same test server in the
// same run, the two taking turns. The big file is listed first with a second
// source behind it, so its watch judges every sample as it would in a real
// list; the second is never asked.
//
//   bench_kit_fetch [folder] [MiB]     (default: TMPDIR, 1024)

#include "orvex/checks/sha256.h"
#include "orvex/update/download/download_helpers.h"
#include "orvex/update/originals/fetch_original.h"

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
        bench::serve_noise_file(argc, argv, "kit-fetch", 1024, "original.zip", 0x2545f4914f6cdd1dull);
    if (!noise) {
        return 1;
    }
    const std::uint64_t mib = noise->mib;
    const std::uint64_t size = noise->size;
    const fs::path& folder = noise->folder;
    const fs::path& served = noise->file;
    const auto& server = noise->server;
    fs::create_directories(folder / "work");
    orvex::OriginalSource source;
    source.url = server->url("/original.zip");
    source.sha256 = orvex::sha256_file(served.string());
    source.name = "original.zip";
    source.size = size;
    orvex::OriginalSource spare = source;
    spare.url = server->url("/spare.zip");
    spare.name = "spare.zip";
    const std::vector<orvex::OriginalSource> sources = {source, spare};

    const std::string curl = orvex::sdl::find_curl();
    const fs::path peer_file = folder / "peer.zip";
    const fs::path our_file = folder / "work" / source.name;
    const auto peer = [&] {
        return bench::run_silently({curl, "-q", "--silent", "--fail", "--output", peer_file.string(), source.url}) &&
               bench::run_silently({"sha256sum", peer_file.string()});
    };
    const auto ours = [&] {
        const orvex::sdl::InstallResult result = orvex::sdl::fetch_original(
            sources, (folder / "work").string(), false, [](const orvex::sdl::Progress&) { return true; });
        if (!result.ok) {
            std::fprintf(stderr, "fetch_original: %s (%s)\n", result.message.c_str(), result.detail.c_str());
        }
        return result.ok && result.folder == our_file.string();
    };
    // Each run starts with nothing of the last one left to write out.
    const auto settle = [&] {
        std::error_code ec;
        fs::remove(peer_file, ec);
        fs::remove(our_file, ec);
        sync();
    };
    peer();  // warms the page cache and the server
    const bench::Medians medians = bench::interleaved(5, peer, ours, settle);
    settle();
    fs::remove_all(folder);
    if (!medians.ok) {
        return 1;
    }
    std::printf("fetch %llu MiB: curl -o + sha256sum %.3f s, fetch_original %.3f s\n",
                static_cast<unsigned long long>(mib), medians.peer, medians.ours);
    std::printf("kit fetch: %.2f x curl+sha256sum\n", medians.ours / medians.peer);
    return 0;
}
