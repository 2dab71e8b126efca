// Swaps a new copy of a game into its folder, and carries a copy's player
// entries into a new copy in the games folder:
//
//   bench_swap_in [FOLDER]
//
// in a fresh folder under FOLDER (default: TMPDIR or /tmp), deleted at the
// end.
// - The swap moves 200 entries (sparse files, so no data is written) of
//   4 MiB each and then of 4 GiB each: renames only, so the big one should
//   cost what the small one costs.
// - The carry copies and checks a 1 GiB "music" folder into the new copy;
//   the peer is the same copy and check by hand, in the same run:
//     cp -r kv3/music copy  &&  diff -r kv3/music copy
// Each side runs several times, alternating; the medians count.

#include "bench/support/bench_support.h"
#include "games/install/swap_in.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kEntries = 200;
constexpr int kRounds = 5;
constexpr int kv3 = 0;
const std::string record = "# installed by the launcher\ngame=kv3\ntag=v1\nfile=kv3.zip\nsha256=00\nfrom=github\n";

bool write_text(const fs::path& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && ok;
}

// The game's folder with its copy and a new one staged, 200 entries each.
bool make_swap_layout(const fs::path& folder, std::uint64_t size)
{
    std::error_code ec;
    fs::remove_all(folder, ec);
    const fs::path part = folder / ".rewrought-part";
    fs::create_directories(part, ec);
    std::string sums;
    for (int i = 0; i < kEntries; ++i) {
        const std::string name = "e" + std::to_string(i) + ".bin";
        sums += std::string(64, 'a') + "  " + name + "\n";
        if (!bench::sparse_file(folder / name, size) || !bench::sparse_file(part / name, size)) {
            return false;
        }
    }
    return !ec && write_text(folder / "rewrought-game.txt", record) && write_text(part / "rewrought-game.txt", record) &&
           write_text(folder / "rewrought-files.sha256", sums) && write_text(part / "rewrought-files.sha256", sums) &&
           write_text(part / ".rewrought-staging", "");
}

double swap_median(const fs::path& folder, std::uint64_t size)
{
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        if (!make_swap_layout(folder, size)) {
            return -1;
        }
        ::sync();
        const bench::Clock::time_point start = bench::Clock::now();
        std::string error;
        if (!sdlfe::games::swap_in(folder, kv3, &error)) {
            std::fprintf(stderr, "swap: %s\n", error.c_str());
            return -1;
        }
        times.push_back(bench::seconds_since(start));
    }
    return bench::median(times);
}

bool make_staged(const fs::path& staged)
{
    std::error_code ec;
    fs::create_directories(staged, ec);
    return !ec && write_text(staged / "rewrought-game.txt", record) && write_text(staged / "kv3.bin", "new") &&
           write_text(staged / "rewrought-files.sha256", std::string(64, 'a') + "  kv3.bin\n") &&
           write_text(staged / ".rewrought-staging", "");
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path top = bench::work_folder(argc, argv, "swap-in");
    if (top.empty()) {
        return 1;
    }
    int code = 0;
    {
        const double small = swap_median(top / "game", 4ull << 20);
        const double big = swap_median(top / "game", 4ull << 30);
        std::error_code ec;
        fs::remove_all(top / "game", ec);
        if (small <= 0 || big <= 0) {
            code = 1;
        } else {
            std::printf("swap of %d entries: 4 MiB %.4f s, 4 GiB %.4f s: %.2f x\n", kEntries, small, big, big / small);
        }
    }
    const fs::path games = top / "games";
    const fs::path dest = games / "kv3";
    const fs::path staged = games / ".kv3-staged";
    const fs::path peer_copy = games / "peer-music";
    const bench::Band bands[] = {{64, 16ull << 20}};
    if (code == 0 && (!make_staged(dest) || !bench::make_noise_tree(dest / "music", bands, ".ogg"))) {
        std::fprintf(stderr, "could not make the games folder\n");
        code = 1;
    }
    if (code == 0) {
        const bench::Medians medians = bench::interleaved(
            kRounds,
            [&] {
                return bench::run_silently({"cp", "-r", (dest / "music").string(), peer_copy.string()}) &&
                       bench::run_silently({"diff", "-r", (dest / "music").string(), peer_copy.string()});
            },
            [&] {
                std::string error;
                const bool ok = sdlfe::games::carry_into_new_copy(games.string(), kv3, staged, &error);
                if (!ok) {
                    std::fprintf(stderr, "carry: %s\n", error.c_str());
                }
                return ok;
            },
            [&] {
                std::error_code ec;
                fs::remove_all(peer_copy, ec);
                make_staged(staged);
                ::sync();
            });
        if (!medians.ok) {
            code = 1;
        } else {
            std::printf("carry of a 1 GiB music: %.3f s, cp -r + diff -r %.3f s\n", medians.ours, medians.peer);
            std::printf("carry: %.2f x cp+diff\n", medians.ours / medians.peer);
        }
    }
    std::error_code ec;
    fs::remove_all(top, ec);
    return code;
}
