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

#include "bench/bench_support.h"
#include "orvex/data_move.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int rounds = 5;

struct Band {
    int files = 0;
    std::uint64_t size = 0;
};

// 1 GiB in all: big packs, middling files and many small saves.
constexpr Band bands[] = {
    {2, 256ull << 20},    // 512 MiB
    {64, 4ull << 20},     // 256 MiB
    {1024, 192ull << 10}, // 192 MiB
    {16384, 4ull << 10},  //  64 MiB
};

bool make_tree(const fs::path& tree)
{
    std::uint64_t seed = 0x9e3779b97f4a7c15ull;
    std::vector<std::uint64_t> block(1 << 17); // 1 MiB
    int index = 0;
    for (const Band& band : bands) {
        for (int i = 0; i < band.files; ++i, ++index) {
            const fs::path folder = tree / ("d" + std::to_string(index % 61)) / ("e" + std::to_string(index % 7));
            std::error_code ec;
            fs::create_directories(folder, ec);
            if (!bench::write_noise_file(folder / ("f" + std::to_string(index) + ".sav"), band.size, &seed, &block)) {
                return false;
            }
        }
    }
    return true;
}

bool run_peer(const std::string& from, const std::string& to)
{
    // The folders go in as arguments of their own, never into the script.
    return bench::run_silently({"sh", "-c", "cp -r \"$1\" \"$2\" && diff -r \"$1\" \"$2\"", "sh", from, to});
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
    const char* tmp = std::getenv("TMPDIR");
    std::string base = argc > 1 ? argv[1] : (tmp != nullptr && *tmp != '\0' ? tmp : "/tmp");
    std::string pattern = base + "/kv3-bench-data-move-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path top = pattern;
    const fs::path data = top / "usual";

    int files = 0;
    std::uint64_t bytes = 0;
    for (const Band& band : bands) {
        files += band.files;
        bytes += band.size * static_cast<std::uint64_t>(band.files);
    }
    std::printf("making %d files, %.0f MiB, in %s\n", files, static_cast<double>(bytes) / (1 << 20), top.c_str());

    int code = 0;
    std::vector<double> ours;
    std::vector<double> peer;
    if (!make_tree(data)) {
        std::fprintf(stderr, "could not make the tree\n");
        code = 1;
    }
    for (int round = 0; round < rounds + 1 && code == 0; ++round) {
        // The first round warms the page cache and is not counted.
        const fs::path to = top / "moved";
        std::error_code ec;
        bench::Clock::time_point start = bench::Clock::now();
        if (!run_ours(data.string(), to.string(), data.string())) {
            code = 1;
        }
        const double our_time = bench::seconds_since(start);
        fs::remove_all(to, ec);
        fs::remove(data / "data-folder.txt", ec);

        start = bench::Clock::now();
        if (!run_peer(data.string(), to.string())) {
            std::fprintf(stderr, "cp or diff failed\n");
            code = 1;
        }
        const double peer_time = bench::seconds_since(start);
        fs::remove_all(to, ec);
        if (round > 0) {
            ours.push_back(our_time);
            peer.push_back(peer_time);
            std::printf("round %d: move %.3f s, cp+diff %.3f s\n", round, our_time, peer_time);
        }
    }
    if (code == 0) {
        const double mib = static_cast<double>(bytes) / (1 << 20);
        const double o = bench::median(ours);
        const double p = bench::median(peer);
        std::printf("move_data_folder:  %.3f s  (%.0f MiB/s)\n", o, mib / o);
        std::printf("cp -r && diff -r:  %.3f s  (%.0f MiB/s)\n", p, mib / p);
        std::printf("data move: %.2f x cp+diff\n", o / p);
    }

    std::error_code ec;
    fs::remove_all(top, ec);
    return code;
}
