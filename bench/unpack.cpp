// Unpacks a 1 GiB zip of mixed file sizes into a staging folder the way a
// game's package is unpacked, and compares it, in the same run, with
//
//   bsdtar -xf ZIP   (in an empty folder)
//
//   bench_unpack [FOLDER]
//
// The zip is made by `zip` (stored: game data is mostly packed already) from
// a tree of noise files in a fresh folder under FOLDER (default: TMPDIR or
// /tmp), deleted at the end. Each side's output folder is removed (untimed)
// before every run; the two sides alternate and the medians count. The last
// line reads "unpack: R x bsdtar", R our median over the peer's.

#include "games/unpack_package.h"

#include "bench/support/bench_support.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int rounds = 3;

// 1 GiB in all: a few large packs, a band of middle-sized files, many small.
constexpr bench::Band bands[] = {{6, 128ull << 20}, {200, 1ull << 20}, {4000, 16ull << 10}, {2000, 3ull << 10}};

}  // namespace

int main(int argc, char** argv)
{
    const fs::path work = bench::work_folder(argc, argv, "unpack");
    if (work.empty()) {
        return 1;
    }
    const fs::path tree = work / "tree" / "Game-v1.0.0";
    const fs::path zip = work / "game.zip";
    const fs::path ours_out = work / "ours";
    const fs::path peer_out = work / "peer";
    int code = 0;
    std::printf("making a 1 GiB tree of 6206 files and its zip in %s\n", work.c_str());
    if (!bench::make_noise_tree(tree, bands, ".dat") ||
        !bench::run_silently({"zip", "-qr0", zip.string(), "Game-v1.0.0"}, (work / "tree").string())) {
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
    const auto peer = [&]() { return bench::run_silently({"bsdtar", "-xf", zip.string()}, peer_out.string()); };
    const auto ours = [&]() {
        std::string error;
        if (!sdlfe::games::unpack_into(zip.string(), ours_out, {}, &error)) {
            std::fprintf(stderr, "unpack: %s\n", error.c_str());
            return false;
        }
        return true;
    };
    bench::Medians medians;
    if (code == 0) {
        settle();
        if (!peer() || !ours()) {
            code = 1;
        } else {
            medians = bench::interleaved(rounds, peer, ours, settle);
            code = medians.ok ? 0 : 1;
        }
    }
    fs::remove_all(work, ec);
    if (code != 0) {
        return code;
    }
    std::printf("ours %.3f s, bsdtar -xf %.3f s (medians of %d)\n", medians.ours, medians.peer, rounds);
    std::printf("unpack: %.2f x bsdtar\n", medians.ours / medians.peer);
    return 0;
}
