// One run of a benchmark that unpacks a 1 GiB zip of mixed file sizes and
// compares it with bsdtar, in the same run:
//
//   bsdtar -xf ZIP   (in an empty folder)
//
// The zip is made by `zip` (stored: game data is mostly packed already) from
// a tree of noise files in a fresh folder under the benchmark's first
// argument (default: TMPDIR or /tmp), deleted at the end. Each side's output
// folder is removed (untimed) before every run; the two sides alternate and
// the medians count.
#ifndef BENCH_SUPPORT_ZIP_UNPACK_RUN_H
#define BENCH_SUPPORT_ZIP_UNPACK_RUN_H

#include "bench/support/bench_support.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace bench {

// Our side: unpacks `zip` into `out`, which does not exist yet; false (with
// a message printed) when it failed.
using ZipUnpacker = std::function<bool(const std::filesystem::path& zip, const std::filesystem::path& out)>;

// Runs both sides and prints the medians, then the verdict line
// "<key>: R x bsdtar", R our median over the peer's. The process's exit
// code: 0, or 1 when something failed.
inline int zip_unpack_run(int argc, char** argv, const std::string& name, const std::string& key,
                          const ZipUnpacker& ours)
{
    namespace fs = std::filesystem;
    // The machine may be shared: five rounds keep one slow run from the verdict.
    constexpr int rounds = 5;
    // 1 GiB in all: a few large packs, a band of middle-sized files, many small.
    static constexpr Band bands[] = {{6, 128ull << 20}, {200, 1ull << 20}, {4000, 16ull << 10}, {2000, 3ull << 10}};

    const fs::path work = work_folder(argc, argv, name);
    if (work.empty()) {
        return 1;
    }
    const fs::path tree = work / "tree" / "Game-v1.0.0";
    const fs::path zip = work / "game.zip";
    const fs::path ours_out = work / "ours";
    const fs::path peer_out = work / "peer";
    int code = 0;
    std::printf("making a 1 GiB tree of 6206 files and its zip in %s\n", work.c_str());
    if (!make_noise_tree(tree, bands, ".dat") ||
        !run_silently({"zip", "-qr0", zip.string(), "Game-v1.0.0"}, (work / "tree").string())) {
        std::fprintf(stderr, "could not make the zip\n");
        code = 1;
    }
    std::error_code ec;
    fs::remove_all(work / "tree", ec);

    const auto settle = [&]() {
        std::error_code ignored;
        fs::remove_all(ours_out, ignored);
        fs::remove_all(peer_out, ignored);
        fs::create_directories(peer_out, ignored);
    };
    const auto peer = [&]() { return run_silently({"bsdtar", "-xf", zip.string()}, peer_out.string()); };
    const auto our_side = [&]() { return ours(zip, ours_out); };
    Medians medians;
    if (code == 0) {
        settle();
        if (!peer() || !our_side()) {
            code = 1;
        } else {
            medians = interleaved(rounds, peer, our_side, settle);
            code = medians.ok ? 0 : 1;
        }
    }
    fs::remove_all(work, ec);
    if (code != 0) {
        return code;
    }
    std::printf("ours %.3f s, bsdtar -xf %.3f s (medians of %d)\n", medians.ours, medians.peer, rounds);
    std::printf("%s: %.2f x bsdtar\n", key.c_str(), medians.ours / medians.peer);
    return 0;
}

}  // namespace bench

#endif  // BENCH_SUPPORT_ZIP_UNPACK_RUN_H
