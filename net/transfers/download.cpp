#include "net/transfers/download.h"

#include "net/closing.h"
#include "net/transfers/curl_child.h"
#include "net/transfers/curl_program.h"
#include "net/transfers/curl_texts.h"
#include "orvex/files/io/early_writeback.h"
#include "orvex/files/io/whole_file.h"
#include "orvex/process/curl_program.h"
#include "startup/settings.h"

#include <SDL3/SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

namespace sdlfe {

std::atomic<int> retry_wait_steps{50};
std::atomic<std::uint64_t> unlisted_size_ceiling{std::uint64_t{4} << 30};

namespace {

namespace fs = std::filesystem;
using own::SettingId;

std::string whole_setting(SettingId id)
{
    return std::to_string(static_cast<long long>(std::trunc(own::setting(id))));
}

double fraction_of(std::uint64_t bytes, std::uint64_t expected_size)
{
    if (expected_size == 0) return 0.0;
    double const fraction = static_cast<double>(bytes) / static_cast<double>(expected_size);
    return fraction > 1.0 ? 1.0 : fraction;
}

// Tells the caller that the ".part" file has grown to `bytes`; false when
// the caller cancels.
bool report(DownloadProgress const& progress, std::uint64_t bytes, std::uint64_t expected_size)
{
    return !progress || progress(fraction_of(bytes, expected_size), bytes, false);
}

bool report(DownloadProgress const& progress, std::string const& part, std::uint64_t expected_size)
{
    return !progress || report(progress, part_size(part), expected_size);
}

// The most bytes a download may write: its listed size, else the ceiling.
std::uint64_t most_bytes(std::uint64_t expected_size)
{
    return expected_size > 0 ? expected_size : unlisted_size_ceiling.load();
}

// curl's exit code for an answer larger than "--max-filesize".
constexpr int curl_file_too_large = 63;

bool is_transient(int code)
{
    switch (code) {
    case 6:   // could not resolve
    case 7:   // could not connect
    case 18:  // partial file
    case 28:  // timed out, or slower than the speed rule
    case 35:  // TLS handshake
    case 52:  // empty reply
    case 55:  // send failed
    case 56:  // receive failed
        return true;
    default:
        return false;
    }
}

}  // namespace

void remove_quietly(std::string const& path)
{
    std::error_code ec;
    fs::remove(path, ec);
}

std::uint64_t part_size(std::string const& path)
{
    std::error_code ec;
    std::uintmax_t const size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

int run_curl_download(std::string const& address, std::string const& part, bool resume,
                      std::uint64_t expected_size, DownloadProgress const& progress, std::string& captured)
{
    std::vector<std::string> args = orvex::curl_command(find_curl().string());
    args.insert(args.end(), {
        "--silent", "--show-error", "--fail", "--location",
        "--connect-timeout", whole_setting(SettingId::download_connect_seconds),
        "--speed-limit", whole_setting(SettingId::download_slow_bytes_per_second),
        "--speed-time", whole_setting(SettingId::download_slow_seconds),
        "--proto", curl_protocols(address), "--proto-redir", "=https",
        "--user-agent", "KV3-Rewrought-launcher",
        "--output", part,
    });
    // curl refuses an answer that says it is larger than the release lists
    // (or than the ceiling, when it lists no size); the poll below stops one
    // that grows past it without saying.
    std::uint64_t const most = most_bytes(expected_size);
    args.insert(args.end(), {"--max-filesize", std::to_string(most)});
    if (resume) args.insert(args.end(), {"--continue-at", "-"});
    // "--url" keeps an address that starts with "-" from being read as an option.
    args.insert(args.end(), {"--url", address});

    SDL_Process* const process = start_curl(args);
    if (process == nullptr) {
        captured = "curl could not be started (" + std::string(SDL_GetError()) + ")";
        return -1;
    }
    orvex::ChildOutput output(curl_output_head_bytes, curl_output_tail_bytes);
    // The file is written out while it grows, so that the flush before it is
    // kept finds little left to do.
    orvex::EarlyWriteback writeback(part);
    for (;;) {
        std::uint64_t const bytes = part_size(part);
        writeback.grown_to(bytes);
        if (launcher_closing.load() || !report(progress, bytes, expected_size)) {
            kill_curl(process);
            captured = output.text();
            return -2;
        }
        if (bytes > most) {
            kill_curl(process);
            captured = output.text();
            return -3;
        }
        int code = -1;
        if (SDL_WaitProcess(process, false, &code)) {
            drain_curl_output(process, output);
            SDL_DestroyProcess(process);
            captured = output.text();
            return code;
        }
        if (read_curl_output(process, output) == 0) {
            wait_curl_output(process, 50);
        }
    }
}

bool download_part(std::string const& address, std::string const& part, std::uint64_t expected_size,
                   DownloadProgress const& progress, std::string& error, bool& canceled, bool allow_file)
{
    canceled = false;
    if (find_curl().empty()) {
        error = "this computer has no curl to download with";
        return false;
    }
    bool const file_address = is_file_address(address);
    if (file_address && !allow_file) {
        error = "not an https address";
        return false;
    }
    if (expected_size > largest_listed_size) {
        // curl takes no such bound, and no disk holds such a file.
        error = "its listed size, " + std::to_string(expected_size) + " bytes, is more than any disk has space for";
        return false;
    }
    remove_quietly(part);

    auto cancel = [&]() {
        remove_quietly(part);
        canceled = true;
        error = "canceled";
        return false;
    };

    int attempt = 1;
    bool resume = false;
    bool restarted = false;
    std::uint64_t last_stop = 0;
    for (;;) {
        std::string captured;
        int code = run_curl_download(address, part, resume, expected_size, progress, captured);
        if (code == -2) return cancel();

        // More than the release lists is never the file it lists: whatever
        // the server sent is dropped, and it is asked once more from the start.
        if (expected_size > 0 && (code == -3 || code == curl_file_too_large || part_size(part) > expected_size)) {
            remove_quietly(part);
            if (!restarted && !file_address) {
                std::printf("kv3: launcher: download: %s is larger than its listed %llu bytes; starting it over\n",
                            address.c_str(), static_cast<unsigned long long>(expected_size));
                std::fflush(stdout);
                restarted = true;
                ++attempt;
                resume = false;
                continue;
            }
            error = "it arrived damaged: larger than its listed " + std::to_string(expected_size) + " bytes";
            return false;
        }
        // Without a listed size, past the ceiling is no package either; asking
        // again would bring the same.
        std::uint64_t const ceiling = unlisted_size_ceiling.load();
        if (expected_size == 0 && (code == -3 || code == curl_file_too_large || part_size(part) > ceiling)) {
            remove_quietly(part);
            error = "it arrived damaged: larger than the " + std::to_string(ceiling) +
                    " bytes a file without a listed size may have";
            return false;
        }

        bool short_file = false;
        if (code == 0) {
            if (expected_size == 0 || file_address || part_size(part) >= expected_size) return true;
            short_file = true;
            code = 18;
        }
        if (code == -1 || file_address) {
            remove_quietly(part);
            error = curl_error_text(captured, code);
            return false;
        }
        bool const refused_range = code == 33 || (code == 22 && captured.find("416") != std::string::npos);
        if (refused_range) {
            if (resume && !restarted) {
                remove_quietly(part);
                std::printf("kv3: launcher: download: %s will not resume; starting it over\n", address.c_str());
                std::fflush(stdout);
                restarted = true;
                ++attempt;
                resume = false;
                continue;
            }
        } else if (is_transient(code)) {
            std::uint64_t const size = part_size(part);
            if (attempt <= 4 && (attempt == 1 || size > last_stop)) {
                std::printf("kv3: launcher: download: %s stopped at %llu bytes (curl %d); trying again in 5 s\n",
                            address.c_str(), static_cast<unsigned long long>(size), code);
                std::fflush(stdout);
                for (int step = 0; step < retry_wait_steps.load(); ++step) {
                    if (launcher_closing.load() || !report(progress, part, expected_size)) return cancel();
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
                last_stop = size;
                resume = size != 0;
                ++attempt;
                continue;
            }
            if (short_file) return true;  // keep what came; the caller's hash check judges it
        }
        remove_quietly(part);
        error = curl_error_text(captured, code);
        return false;
    }
}

bool keep_download(std::string const& part, std::string const& target, std::string& error)
{
    std::error_code ec;
    if (!orvex::rename_part_into_place(part, target, ec)) {
        remove_quietly(part);
        error = "the download could not be kept: " + ec.message();
        return false;
    }
    return true;
}

bool download_to(std::string const& address, std::string const& target, std::uint64_t expected_size,
                 DownloadProgress const& progress, std::string& error, bool& canceled, bool allow_file)
{
    std::string const part = target + ".part";
    return download_part(address, part, expected_size, progress, error, canceled, allow_file) &&
           keep_download(part, target, error);
}

}  // namespace sdlfe
