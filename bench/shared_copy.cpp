// A shared copy of another game's 1 GiB source of 8 files into a new
// install folder, checked file by file, compared in the same run with
//
//   cp -r SOURCE TARGET && sha256sum TARGET/*
//
//   bench_shared_copy [FOLDER]
//
// The other game's copy is made in a family folder in a fresh folder under
// FOLDER (default: TMPDIR or /tmp), deleted at the end. Each side runs once
// before timing, then the two alternate; each copy is removed and dirty
// pages are written out before the next, and the medians count.

#include "orvex/checks/sha256.h"
#include "orvex/originals/shared_original.h"

#include "bench/support/bench_support.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int rounds = 5;
constexpr int files = 8;
constexpr std::uint64_t file_size = (1ull << 30) / files;

// The other game's copy with its mark and source record, and the list of
// the source's files.
bool make_source(const fs::path& game, orvex::SourceFiles* source)
{
    const fs::path install = game / "install";
    std::error_code ec;
    fs::create_directories(install, ec);
    std::uint64_t seed = 0x9e3779b97f4a7c15ull;
    std::vector<std::uint64_t> block(1 << 17);
    source->sha256 = std::string(64, 'a');
    source->name = "bench disc";
    for (int i = 0; i < files; ++i) {
        const std::string name = "data" + std::to_string(i) + ".pak";
        if (!bench::write_noise_file(install / name, file_size, &seed, &block)) {
            return false;
        }
        source->files.push_back({name, orvex::sha256_file((install / name).string()), file_size});
    }
    std::ofstream mark(game / "rewrought-game-folder.txt", std::ios::binary);
    mark << "game=kv1\n";
    mark.close();
    std::string error;
    return mark.good() && orvex::write_source_record(install.string(), source->sha256, source->name, "", error);
}

bool run_peer(const fs::path& from, const fs::path& to)
{
    std::vector<std::string> sums = {"sha256sum"};
    for (int i = 0; i < files; ++i) {
        sums.push_back("data" + std::to_string(i) + ".pak");
    }
    return bench::run_silently({"cp", "-r", from.string(), to.string()}) && bench::run_silently(sums, to.string());
}

bool run_ours(const orvex::SourceFiles& source, const fs::path& to)
{
    const orvex::SharedCopyResult result = orvex::shared_copy_files({source}, "kv1r", to.string(), {}, {}, {}, {});
    if (!result.done) {
        std::fprintf(stderr, "shared copy: %s\n", result.message.c_str());
    }
    return result.done;
}

void settle(const fs::path& peer_copy, const fs::path& our_copy)
{
    std::error_code ec;
    fs::remove_all(peer_copy, ec);
    fs::remove_all(our_copy, ec);
    ::sync();
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path work = bench::work_folder(argc, argv, "shared-copy");
    if (work.empty()) {
        return 1;
    }
    ::setenv("HOME", (work / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
    const fs::path game = work / "home" / "Hexfall" / "kv1";
    const fs::path peer_copy = work / "peer";
    const fs::path our_copy = work / "ours" / "install";

    std::printf("making a source of %d files of %llu MiB in %s\n", files,
                static_cast<unsigned long long>(file_size >> 20), work.c_str());
    orvex::SourceFiles source;
    int code = make_source(game, &source) ? 0 : 1;
    if (code != 0) {
        std::fprintf(stderr, "could not make the source\n");
    }
    bench::Medians times;
    if (code == 0) {
        settle(peer_copy, our_copy);
        const bool warm = run_peer(game / "install", peer_copy);
        settle(peer_copy, our_copy);
        if (!warm || !run_ours(source, our_copy)) {
            std::fprintf(stderr, "a warm-up copy failed\n");
            code = 1;
        }
    }
    if (code == 0) {
        times = bench::interleaved(
            rounds, [&]() { return run_peer(game / "install", peer_copy); }, [&]() { return run_ours(source, our_copy); },
            [&]() { settle(peer_copy, our_copy); });
        code = times.ok && times.peer > 0 ? 0 : 1;
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    if (code != 0) {
        std::fprintf(stderr, "the benchmark failed\n");
        return 1;
    }
    std::printf("shared copy %.3f s, cp -r + sha256sum %.3f s\n", times.ours, times.peer);
    std::printf("shared copy: %.2f x cp+sha256sum\n", times.ours / times.peer);
    return 0;
}
