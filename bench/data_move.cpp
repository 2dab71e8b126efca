// Moves a 1 GiB data folder with orvex::move_data_folder and compares it, in
// the same run, with copying and checking the same tree by hand:
//
//   bench_data_move [FOLDER]
//
// The tree is made in a fresh folder under FOLDER (default: TMPDIR or /tmp)
// and deleted at the end. Both sides read it from the page cache; each round
// moves into a new destination, which is deleted again afterwards. The sides
// alternate, and the median of each side's times counts. The peer is
//   cp -r FROM TO && diff -r FROM TO > /dev/null

#include "bench/support/bench_support.h"
#include "orvex/data/data_move.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int rounds = 5;

constexpr bench::Band bands[] = {
    {2, 256ull << 20},    // 512 MiB
    {64, 4ull << 20},     // 256 MiB
    {1024, 192ull << 10}, // 192 MiB
    {16384, 4ull << 10},  //  64 MiB
};

bool run_peer(const std::string& from, const std::string& to)
{
    return bench::run_silently({"cp", "-r", from, to}) && bench::run_silently({"diff", "-r", from, to});
}

bool run_ours(const std::string& from, const std::string& to, const std::string& usual)
{
    orvex::DataGame game;
    game.name = "Korvath 3";
    game.config_files = {"kv3.cfg"};
    const orvex::DataMoveResult result = orvex::move_data_folder(from, to, usual, game, {});
    if (!result.moved) {
        std::fprintf(stderr, "move: %s\n", result.message.c_str());
    }
    return result.moved;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path top = bench::work_folder(argc, argv, "data-move");
    if (top.empty()) {
        return 1;
    }
    const fs::path data = top / "usual";
    const fs::path to = top / "moved";

    int files = 0;
    std::uint64_t bytes = 0;
    for (const bench::Band& band : bands) {
        files += band.files;
        bytes += band.size * static_cast<std::uint64_t>(band.files);
    }
    std::printf("making %d files, %.0f MiB, in %s\n", files, static_cast<double>(bytes) / (1 << 20), top.c_str());

    // Each run moves into a new destination, away from the usual folder.
    const auto settle = [&] {
        std::error_code ec;
        fs::remove_all(to, ec);
        fs::remove(data / "data-folder.txt", ec);
    };
    int code = 0;
    if (!bench::make_noise_tree(data, bands, ".sav")) {
        std::fprintf(stderr, "could not make the tree\n");
        code = 1;
    } else if (settle(), !run_ours(data.string(), to.string(), data.string())) {
        std::fprintf(stderr, "the warm-up move failed\n");
        code = 1;
    } else {
        const bench::Medians medians = bench::interleaved(
            rounds, [&] { return run_peer(data.string(), to.string()); },
            [&] { return run_ours(data.string(), to.string(), data.string()); }, settle);
        if (!medians.ok) {
            std::fprintf(stderr, "a run failed\n");
            code = 1;
        } else {
            const double mib = static_cast<double>(bytes) / (1 << 20);
            std::printf("move_data_folder:  %.3f s  (%.0f MiB/s)\n", medians.ours, mib / medians.ours);
            std::printf("cp -r && diff -r:  %.3f s  (%.0f MiB/s)\n", medians.peer, mib / medians.peer);
            std::printf("data move: %.2f x cp+diff\n", medians.ours / medians.peer);
        }
    }

    std::error_code ec;
    fs::remove_all(top, ec);
    return code;
}
