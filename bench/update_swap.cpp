// Puts an unpacked new copy of a game (20,000 files, 1 GiB) in the place of
// its installed copy, and compares it, in the same run, with doing it by
// hand:
//
//   bench_update_swap [FOLDER]
//
// The peer copies the new copy beside the installed one and moves the two:
//   cp -a NEW GAME.new  &&  mv GAME GAME.old  &&  mv GAME.new GAME
// Ours does that with the player's saves carried across, the new copy
// flushed to the disk before the names change, and the old copy removed.
// For scale, the same work by hand is timed as well (not the verdict):
//   cp -a NEW GAME.new  &&  sync -f GAME.new  &&  mv GAME GAME.old  &&
//   mv GAME.new GAME  &&  rm -rf GAME.old
// Everything lives in a fresh folder under FOLDER (default: TMPDIR or /tmp),
// removed at the end. Before every run the disk is flushed and what a peer
// run left beside is removed, untimed; the sides alternate, medians count.

#include "bench/support/bench_support.h"
#include "orvex/update/apply/new_copy_swap.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 5;
// 20,000 files, 1 GiB in all: many small ones, some big ones.
constexpr bench::Band kBands[] = {
    {19000, 16 << 10},
    {960, 512 << 10},
    {40, 6 << 20},
};

bool make_new_copy(const fs::path& copy)
{
    if (!bench::make_noise_tree(copy / "data", kBands, ".pak")) {
        return false;
    }
    std::uint64_t seed = 7;
    std::vector<std::uint64_t> block(1 << 13);
    return bench::write_noise_file(copy / "game", 1 << 20, &seed, &block);
}

// The saves a player keeps in the installed folder, there before each run.
bool make_saves(const fs::path& installed)
{
    std::error_code ec;
    if (fs::exists(installed / "saves", ec)) {
        return true;
    }
    fs::create_directories(installed / "saves", ec);
    std::uint64_t seed = 11;
    std::vector<std::uint64_t> block(1 << 13);
    for (int i = 0; i < 8; ++i) {
        if (!bench::write_noise_file(installed / "saves" / ("slot" + std::to_string(i) + ".sav"), 64 << 10, &seed,
                                     &block)) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path top = bench::work_folder(argc, argv, "update-swap");
    if (top.empty()) {
        return 1;
    }
    const fs::path new_copy = top / "unpacked";
    const fs::path installed = top / "game";
    const std::string fresh = installed.string() + ".new";
    const std::string old = installed.string() + ".old";
    std::printf("making 20,000 files (1 GiB) in %s\n", top.c_str());
    std::fflush(stdout);
    if (!make_new_copy(new_copy) || !bench::run_silently({"cp", "-a", new_copy.string(), installed.string()})) {
        std::fprintf(stderr, "could not make the copies\n");
        return 1;
    }

    const auto settle = [&] {
        std::error_code ec;
        fs::remove_all(old, ec);
        fs::remove_all(fresh, ec);
        make_saves(installed);
        ::sync();
    };
    const auto peer = [&] {
        return bench::run_silently({"cp", "-a", new_copy.string(), fresh}) &&
               bench::run_silently({"mv", installed.string(), old}) &&
               bench::run_silently({"mv", fresh, installed.string()});
    };
    const auto ours = [&] {
        std::string error;
        const bool ok =
            orvex::put_new_copy_in_place(new_copy.string(), installed.string(), "game", error, {"saves"});
        if (!ok) {
            std::fprintf(stderr, "put in place: %s\n", error.c_str());
        }
        return ok;
    };
    const bench::Medians medians = bench::interleaved(kRounds, peer, ours, settle);
    const auto same_work = [&] {
        return bench::run_silently({"cp", "-a", new_copy.string(), fresh}) &&
               bench::run_silently({"sync", "-f", fresh}) && bench::run_silently({"mv", installed.string(), old}) &&
               bench::run_silently({"mv", fresh, installed.string()}) && bench::run_silently({"rm", "-rf", old});
    };
    const bench::Medians by_hand = medians.ok ? bench::interleaved(kRounds, same_work, ours, settle) : medians;

    std::error_code ec;
    fs::remove_all(top, ec);
    if (!medians.ok || !by_hand.ok) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    std::printf("cp -a + mv + mv: %.3f s (median of %d)\n", medians.peer, kRounds);
    std::printf("put_new_copy_in_place (flushed, old copy removed): %.3f s\n", medians.ours);
    std::printf("the same work by hand (cp -a, sync -f, mv, mv, rm -rf): %.3f s, ours %.3f s in that run: %.2f x\n",
                by_hand.peer, by_hand.ours, by_hand.ours / by_hand.peer);
    std::printf("update swap: %.2f x cp+mv\n", medians.ours / medians.peer);
    return 0;
}
