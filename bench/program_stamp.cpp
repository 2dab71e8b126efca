// Reads a 512 MiB program without a version stamp through program_stamp and
// through `cat FILE >/dev/null`, interleaved, with the file in the page cache:
//
//   bench_program_stamp [FOLDER]
//
// The file is made in a fresh folder under FOLDER (else TMPDIR, else /tmp)
// and removed at the end. The last line reads "program stamp: R x cat", R
// being our median time over cat's (lower is better).

#include "games/programs/program_files.h"

#include "bench/support/bench_support.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    constexpr std::uint64_t size = 512ull << 20;
    constexpr int rounds = 7;
    const std::filesystem::path folder = bench::work_folder(argc, argv, "program-stamp");
    if (folder.empty()) {
        return 1;
    }
    const std::string file = (folder / "program").string();
    std::uint64_t seed = 0x2545f4914f6cdd1dull;
    std::vector<std::uint64_t> block(1 << 17);
    if (!bench::write_noise_file(file, size, &seed, &block)) {
        std::fprintf(stderr, "bench_program_stamp: cannot write %s\n", file.c_str());
        return 1;
    }
    // Warm the page cache once, so that neither side pays for the disk.
    bench::run_silently({"cat", file});
    const bench::Medians medians = bench::interleaved(
        rounds, [&] { return bench::run_silently({"cat", file}); },
        [&] { return sdlfe::games::program_stamp(file).empty(); });
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (!medians.ok) {
        std::fprintf(stderr, "bench_program_stamp: a run failed\n");
        return 1;
    }
    std::printf("512 MiB, median of %d: program_stamp %.3f s, cat %.3f s\n", rounds, medians.ours, medians.peer);
    std::printf("program stamp: %.2f x cat\n", medians.ours / medians.peer);
    return 0;
}
