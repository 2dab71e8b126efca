// What a background job's reporting costs a download: a large download over
// loopback through sdlfe::download_to as a job, with Work::progress and
// Work::meter() as its callbacks, side by side with the same job whose
// callbacks do nothing, from the same test server in the same run; the main
// thread reads the progress every 16 ms in both, as the screens do. Rounds
// are interleaved, medians shown.
//
//   bench_job_callbacks [MiB]     (default 1024)

#include "bench/support/bench_support.h"
#include "net/transfers/download.h"
#include "screens/jobs/work.h"

#include "bench/support/local_server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int rounds = 9;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The download as a background job, read by this thread every 16 ms until
// the job is done, as the screens do. With `report` its callbacks are
// Work::progress and the record's meter; without, they do nothing.
double time_job(const std::string& url, const fs::path& out, std::uint64_t size, bool report, long long& reads)
{
    sdlfe::Work* work = sdlfe::new_work();
    const sdlfe::games::Meter meter = work->meter();
    const Clock::time_point start = Clock::now();
    work->start("DOWNLOADING", [&](const sdlfe::Work::Report& progress) {
        sdlfe::own::Result result;
        std::string error;
        bool canceled = false;
        const auto reporting = [&](double fraction, std::uint64_t bytes, bool) {
            meter.sized(bytes);
            return progress(sdlfe::own::Progress{"Downloading", fraction, ""});
        };
        const auto empty = [](double, std::uint64_t, bool) { return true; };
        result.ok = report ? sdlfe::download_to(url, out.string(), size, reporting, error, canceled, false)
                           : sdlfe::download_to(url, out.string(), size, empty, error, canceled, false);
        result.message = error;
        return result;
    });
    while (!work->done.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        sdlfe::own::Progress seen;
        {
            std::lock_guard<std::mutex> hold(work->mutex);
            seen = work->last_progress;
        }
        reads += seen.fraction >= 0 && work->bytes.load() <= size && work->meter_mode.load() >= 0 ? 1 : 0;
    }
    const double took = seconds_since(start);
    const bool ok = work->result.ok;
    if (!ok) {
        std::fprintf(stderr, "download failed: %s\n", work->result.message.c_str());
    }
    sdlfe::delete_work(work);
    return ok ? took : -1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
    const std::uint64_t size = mib * 1024 * 1024;

    std::error_code ignored;
    std::string base = (fs::temp_directory_path(ignored) / "kv3-bench-job-callbacks-XXXXXX").string();
    if (mkdtemp(base.data()) == nullptr) {
        return 1;
    }
    const fs::path folder = base;
    fs::create_directories(folder / "www", ignored);
    {
        std::ofstream file(folder / "www" / "big.bin", std::ios::binary);
        std::vector<char> block(1 << 20);
        for (std::size_t i = 0; i < block.size(); ++i) {
            block[i] = static_cast<char>((i * 2654435761u) >> 13);
        }
        for (std::uint64_t i = 0; i < mib; ++i) {
            file.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }
    const auto server = bench::start_local_server(folder / "www");
    if (!server) {
        return 1;
    }
    const std::string url = server->url("/big.bin");
    long long reads = 0;

    // Warm the page cache and the server once, then alternate the two;
    // which goes first changes every round, and the disk has written the
    // last run's file before the next starts, so that neither pays for the
    // other's writes.
    time_job(url, folder / "warm.bin", size, false, reads);
    fs::remove(folder / "warm.bin", ignored);
    std::vector<double> empty_times;
    std::vector<double> job_times;
    for (int round = 0; round < rounds; ++round) {
        for (const bool second : {false, true}) {
            const bool report = second == (round % 2 == 0);
            ::sync();
            const fs::path out = folder / (report ? "job.bin" : "empty.bin");
            const double took = time_job(url, out, size, report, reads);
            fs::remove(out, ignored);
            if (took < 0) {
                fs::remove_all(folder, ignored);
                return 1;
            }
            (report ? job_times : empty_times).push_back(took);
        }
        std::printf("round %d: empty callbacks %.3f s, job callbacks %.3f s\n", round + 1, empty_times.back(),
                    job_times.back());
        std::fflush(stdout);
    }
    const double empty_median = bench::median(empty_times);
    const double job_median = bench::median(job_times);
    std::printf("download %llu MiB: empty callbacks %.3f s (%.0f MiB/s), job callbacks %.3f s (%.0f MiB/s), "
                "%lld progress reads\n",
                static_cast<unsigned long long>(mib), empty_median, mib / empty_median, job_median,
                mib / job_median, reads);
    std::printf("job callbacks: %.2f x empty callbacks\n", job_median / empty_median);
    fs::remove_all(folder, ignored);
    return 0;
}
