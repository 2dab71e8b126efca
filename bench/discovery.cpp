// Start-up discovery of six games whose 256 MiB programs carry no version
// stamp, against reading each program once with `cat FILE >/dev/null`,
// interleaved, with the files in the page cache:
//
//   bench_discovery [FOLDER]
//
// Our side does what the launcher's start does with the programs: a fresh
// Launcher finds the games with the start-up batch of status asks, waits
// for it, and reads the shown versions of the main game, the expansion and
// kv1. The files are made in a fresh folder under FOLDER (else TMPDIR, else
// /tmp) and removed at the end. The last line reads "discovery: R x cat", R
// being our median time over cat's (lower is better).

#include "screens/launcher.h"

#include "bench/support/bench_support.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    constexpr std::uint64_t size = 256ull << 20;
    constexpr int rounds = 5;
    const std::filesystem::path folder = bench::work_folder(argc, argv, "discovery");
    if (folder.empty()) {
        return 1;
    }
    std::vector<std::string> files;
    std::uint64_t seed = 0x2545f4914f6cdd1dull;
    std::vector<std::uint64_t> block(1 << 17);
    for (const char* name : {"kv3", "kv3qm", "kv1", "kv1r", "osr", "osrm"}) {
        files.push_back((folder / name).string());
        if (!bench::write_noise_file(files.back(), size, &seed, &block)) {
            std::fprintf(stderr, "bench_discovery: cannot write %s\n", files.back().c_str());
            return 1;
        }
    }
    std::filesystem::create_directories(folder / "write");
    sdlfe::LauncherOptions options;
    options.write_dir = (folder / "write").string();
    options.hidden = true;
    options.kv3_program = files[0];
    options.qm_program = files[1];
    options.kv1_program = files[2];
    options.kv1r_program = files[3];
    options.osr_program = files[4];
    options.osrm_program = files[5];
    std::vector<std::string> cat = {"cat"};
    cat.insert(cat.end(), files.begin(), files.end());
    bench::run_silently(cat);
    // The launcher's own lines go nowhere, as cat's do.
    std::fflush(stdout);
    const int kept_stdout = ::dup(1);
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ::dup2(null_fd, 1);
    const bench::Medians medians = bench::interleaved(
        rounds, [&] { return bench::run_silently(cat); },
        [&] {
            sdlfe::Launcher launcher(options);
            launcher.checks.set_asks_in_parallel(true);
            launcher.finder.find_games();
            launcher.checks.set_asks_in_parallel(false);
            for (std::thread& thread : launcher.checks.status_threads()) {
                if (thread.joinable()) {
                    thread.join();
                }
            }
            for (int which = 0; which < 3; ++which) {
                launcher.installs.program_versions[static_cast<std::size_t>(which)] =
                    launcher.games.program_version(which);
            }
            return launcher.installs.program_versions[0].empty();
        });
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::fflush(stdout);
    ::dup2(kept_stdout, 1);
    ::close(kept_stdout);
    ::close(null_fd);
    if (!medians.ok) {
        std::fprintf(stderr, "bench_discovery: a run failed\n");
        return 1;
    }
    std::printf("six 256 MiB programs, median of %d: discovery %.3f s, cat %.3f s\n", rounds, medians.ours,
                medians.peer);
    std::printf("discovery: %.2f x cat\n", medians.ours / medians.peer);
    return 0;
}
