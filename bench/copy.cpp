// Copies a folder with one 1 GiB file and a folder of 20,000 files of 4 KiB
// with the kit's folder copy and compares it, in the same run, with
//
//   cp -r SOURCE TARGET
//
//   bench_copy [FOLDER]
//
// The sources are made in a fresh folder under FOLDER (default: TMPDIR or
// /tmp), deleted at the end. Each side copies each source once before
// timing, then the two alternate; each copy is removed before the next, and
// the medians count. Dirty pages are written out before each timed copy, so
// neither side pays for the other's writes.

#include "orvex/files/copies/copy_folder.h"

#include "bench/support/bench_support.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int rounds = 5;

bool make_sources(const fs::path& big, const fs::path& many)
{
    std::uint64_t seed = 0x9e3779b97f4a7c15ull;
    std::vector<std::uint64_t> block(1 << 17);
    std::error_code ec;
    fs::create_directories(big, ec);
    if (!bench::write_noise_file(big / "game.pak", 1ull << 30, &seed, &block)) {
        return false;
    }
    for (int i = 0; i < 20000; ++i) {
        const fs::path folder = many / ("d" + std::to_string(i % 40)) / ("e" + std::to_string(i % 5));
        fs::create_directories(folder, ec);
        if (!bench::write_noise_file(folder / ("f" + std::to_string(i) + ".dat"), 4096, &seed, &block)) {
            return false;
        }
    }
    return true;
}

bool run_cp(const std::string& from, const std::string& to)
{
    return bench::run_silently({"cp", "-r", from, to});
}

bool run_ours(const std::string& from, const std::string& to)
{
    const orvex::CopyResult result = orvex::copy_folder(from, to, {}, {});
    if (!result.ok) {
        std::fprintf(stderr, "copy: %s\n", result.message.c_str());
    }
    return result.ok;
}

// Removes the copy and writes every dirty page out, untimed.
void settle(const fs::path& copy)
{
    std::error_code ec;
    fs::remove_all(copy, ec);
    ::sync();
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path work = bench::work_folder(argc, argv, "copy");
    if (work.empty()) {
        return 1;
    }
    const fs::path copy = work / "copy";
    struct Case {
        const char* name;
        fs::path source;
    };
    const Case cases[] = {{"one 1 GiB file", work / "big"}, {"20,000 files of 4 KiB", work / "many"}};

    std::printf("making the sources in %s\n", work.c_str());
    int code = make_sources(cases[0].source, cases[1].source) ? 0 : 1;
    if (code != 0) {
        std::fprintf(stderr, "could not make the sources\n");
    }
    double ours_total = 0;
    double peer_total = 0;
    for (const Case& c : cases) {
        if (code != 0) {
            break;
        }
        settle(copy);
        const bool warm = run_cp(c.source.string(), copy.string());
        settle(copy);
        if (!warm || !run_ours(c.source.string(), copy.string())) {
            std::fprintf(stderr, "a warm-up copy of %s failed\n", c.name);
            code = 1;
            break;
        }
        const bench::Medians times = bench::interleaved(
            rounds, [&c, &copy]() { return run_cp(c.source.string(), copy.string()); },
            [&c, &copy]() { return run_ours(c.source.string(), copy.string()); }, [&copy]() { settle(copy); });
        if (!times.ok) {
            code = 1;
            break;
        }
        const double o = times.ours;
        const double t = times.peer;
        ours_total += o;
        peer_total += t;
        std::printf("%-22s copy_folder %.3f s, cp -r %.3f s (%.2f x)\n", c.name, o, t, o / t);
    }

    std::error_code ec;
    fs::remove_all(work, ec);
    if (code != 0 || peer_total <= 0) {
        std::fprintf(stderr, "the benchmark failed\n");
        return 1;
    }
    std::printf("copy: %.2f x cp\n", ours_total / peer_total);
    return 0;
}
