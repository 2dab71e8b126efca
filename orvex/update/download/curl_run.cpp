/*
 * Builds curl's command line for one download and runs curl as a child, watching it in one loop.
 * Each pass reads the part file's size, which feeds the progress callback and the size bound, then
 * polls whether curl has ended, then reads one piece of its merged output into a head-and-tail
 * buffer. The settings are read afresh on each run.
 */
#include "orvex/update/download/curl_run.h"

#include "orvex/process/child_start.h"

#include <filesystem>
#include <system_error>

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_process.h>

#include "orvex/files/io/early_writeback.h"
#include "orvex/process/child_output.h"
#include "orvex/process/curl_program.h"
#include "orvex/process/output_wait.h"

namespace orvex::sdl {

namespace {

// curl prints one error line at most; this only bounds a flood.
constexpr std::size_t kKeptHeadBytes = 32 * 1024;
constexpr std::size_t kKeptTailBytes = 32 * 1024;
constexpr std::size_t kPieceBytes = 4096;
// The longest wait for output on an idle pass, so the part size and progress are looked at about
// every 50 ms even while curl prints nothing.
constexpr int kIdleMs = 50;
// How long what is left in the pipe is read once curl has ended; a
// grandchild holding the pipe open cannot keep the download waiting.
constexpr unsigned kRestMs = 2000;

// Kills curl forcibly and waits for it before destroying the handle, so no child is left running
// once the run returns.
void stop(SDL_Process* process)
{
    SDL_KillProcess(process, true);
    SDL_WaitProcess(process, true, nullptr);
    SDL_DestroyProcess(process);
}

} // namespace

std::vector<std::string> curl_arguments(const CurlDownload& download, bool resume, const KitSettings& settings)
{
    std::vector<std::string> args = curl_command(download.curl);
    args.insert(args.end(), {
        "--silent", "--show-error", "--fail", "--location",
        "--connect-timeout", std::to_string(settings.download_connect_seconds),
        "--speed-limit", std::to_string(settings.download_slow_bytes_per_second),
        "--speed-time", std::to_string(settings.download_slow_seconds),
        "--proto", download.is_file ? "=file" : download.local ? "=http" : "=https",
        "--proto-redir", "=https",
        "--user-agent", "orvex-setup-kit",
        "--output", download.part,
    });
    // Without a total limit, only a transfer slower than the speed limit for the speed time ends a
    // stalled download.
    if (download.max_seconds > 0) {
        args.insert(args.end(), {"--max-time", std::to_string(download.max_seconds)});
    }
    if (download.no_cache) {
        args.insert(args.end(), {"--header", "Cache-Control: no-cache", "--header", "Pragma: no-cache"});
    }
    // "-" makes curl take the offset from the part file already there, so a resumed try appends to
    // what earlier tries brought.
    if (resume) {
        args.insert(args.end(), {"--continue-at", "-"});
    }
    args.push_back(download.url);
    return args;
}

std::uint64_t part_size(const std::string& part)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(part, ec);
    // A part file curl has not made yet counts as 0 bytes.
    return ec ? 0 : size;
}

double part_fraction(std::uint64_t size, std::uint64_t expected_size)
{
    if (expected_size == 0) {
        return 0.0;
    }
    const double fraction = static_cast<double>(size) / static_cast<double>(expected_size);
    // Clamped: 150 bytes of an expected 100 gives 1.0, not 1.5.
    return fraction > 1.0 ? 1.0 : fraction;
}

int run_curl(const CurlDownload& download, bool resume, std::string* output)
{
    const std::vector<std::string> args = curl_arguments(download, resume, kit_settings());
    write_curl_arguments("ORVEX_CURL_ARGS_TO", args);
    ChildStart start;
    start.args = args;
    start.output = SDL_PROCESS_STDIO_APP;
    // curl's error line goes to the same pipe, so it ends up in the kept text.
    start.errors_to_output = true;
    SDL_Process* process = start_child(start);
    if (process == nullptr) {
        *output = "curl could not be started (" + std::string(SDL_GetError()) + ")";
        return kCurlNotStarted;
    }

    SDL_IOStream* stream = SDL_GetProcessOutput(process);
    const auto read = [stream](char* buffer, std::size_t size) -> std::size_t {
        return stream == nullptr ? 0 : SDL_ReadIO(stream, buffer, size);
    };
    ChildOutput kept(kKeptHeadBytes, kKeptTailBytes);
    const std::function<bool(double)>* progress = download.progress;
    EarlyWriteback writeback(download.part);
    for (;;) {
        const std::uint64_t size = part_size(download.part);
        writeback.grown_to(size);
        if (progress != nullptr && *progress && !(*progress)(part_fraction(size, download.expected_size))) {
            stop(process);
            *output += kept.text();
            return kCurlCanceled;
        }
        // Checked on each pass while curl runs, so a file growing past the bound is stopped within
        // about one idle wait instead of being fetched whole.
        if (size > download.size_limit) {
            stop(process);
            *output += kept.text();
            return kCurlTooLarge;
        }
        int code = 0;
        // A wait that does not block: true only once curl has exited, after which the rest of the
        // pipe is read for at most kRestMs.
        if (SDL_WaitProcess(process, false, &code)) {
            kept.drain(read, kRestMs);
            SDL_DestroyProcess(process);
            *output += kept.text();
            // SDL gives a signal's number negated, which would read as one
            // of our own codes.
            return code < 0 ? 128 - code : code;
        }
        char buffer[kPieceBytes];
        // A piece read means more may be waiting, so the loop goes straight round; only an empty
        // read waits.
        if (const std::size_t got = read(buffer, sizeof buffer); got > 0) {
            kept.add(buffer, got);
        } else {
            wait_for_output(stream, kIdleMs);
        }
    }
}

} // namespace orvex::sdl
