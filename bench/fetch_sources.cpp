// Fetching a game's original files over loopback through
// sdlfe::games::fetch_sources (the slow-source watch and the SHA-256 check
// included), side by side with the curl program followed by sha256sum on
// the same file, from the same test server in the same run.
//
//   bench_fetch_sources [folder] [MiB]     (default: TMPDIR, 1024)

#include "games/originals/original_files.h"
#include "games/originals/slow_rule.h"
#include "net/transfers/curl_program.h"
#include "orvex/checks/sha256.h"

#include "bench/support/bench_support.h"
#include "bench/support/local_server.h"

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
        bench::serve_noise_file(argc, argv, "fetch", 1024, "original.zip", 0x2545f4914f6cdd1dull);
    if (!noise) {
        return 1;
    }
    const std::uint64_t mib = noise->mib;
    const std::uint64_t size = noise->size;
    const fs::path& folder = noise->folder;
    const fs::path& served = noise->file;
    const auto& server = noise->server;
    fs::create_directories(folder / "work");
    upgrades::update::CatalogGame::Original source;
    source.url = server->url("/original.zip");
    source.sha256 = orvex::sha256_file(served.string());
    source.name = "original.zip";
    source.size = size;

    const std::string curl = sdlfe::find_curl().string();
    const fs::path peer_file = folder / "peer.zip";
    const auto peer = [&]() {
        const bool ok = bench::run_silently({curl, "--silent", "--fail", "--output", peer_file.string(), source.url}) &&
                        bench::run_silently({"sha256sum", peer_file.string()});
        fs::remove(peer_file);
        return ok;
    };
    const orvex::SlowRule rule = sdlfe::games::slow_rule();
    const auto ours = [&]() {
        std::string file;
        std::string left;
        bool canceled = false;
        const std::string error = sdlfe::games::fetch_sources(
            {source}, (folder / "work").string(), rule,
            [](double, std::uint64_t, std::optional<std::string_view>) { return true; }, file, canceled, left);
        if (!error.empty()) {
            std::fprintf(stderr, "fetch_sources: %s\n", error.c_str());
        }
        std::error_code ignored;
        fs::remove(file, ignored);
        return error.empty();
    };
    // Warm the page cache and the server once.
    peer();
    const bench::Medians medians = bench::interleaved(5, peer, ours);
    fs::remove_all(folder);
    if (!medians.ok) {
        return 1;
    }
    std::printf("fetch %llu MiB: curl+sha256sum %.3f s, fetch_sources %.3f s\n",
                static_cast<unsigned long long>(mib), medians.peer, medians.ours);
    std::printf("fetch: %.2f x curl+sha256sum\n", medians.ours / medians.peer);
    return 0;
}
