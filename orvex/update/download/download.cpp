#include "orvex/update/download/download.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

#include "orvex/files/io/whole_file.h"
#include "orvex/process/curl_program.h"
#include "orvex/update/download/curl_run.h"
#include "orvex/update/download/download_helpers.h"

namespace orvex::sdl {

std::atomic<int> retry_wait_steps{50};

namespace {

// curl's codes worth another try: name not resolved, connection failed,
// partial file, timeout, TLS connect error, empty reply, send error,
// receive error.
bool is_transient(int code)
{
    switch (code) {
    case 6:
    case 7:
    case 18:
    case 28:
    case 35:
    case 52:
    case 55:
    case 56:
        return true;
    default:
        return false;
    }
}

bool fail(std::string* error, const std::string& text)
{
    if (error != nullptr) {
        *error = text;
    }
    return false;
}

bool address_allowed(const CurlDownload& download, bool allow_file)
{
    if (download.is_file) {
        return allow_file;
    }
    return download.local || (download.url.size() > 7 && download.url.starts_with("https://"));
}

std::string too_large_text(std::uint64_t expected_size, std::uint64_t limit)
{
    if (expected_size > 0) {
        return "it is larger than the expected " + std::to_string(expected_size) + " bytes";
    }
    return "it is larger than " + std::to_string(limit) + " bytes, the most without a known size";
}

} // namespace

bool download(const std::string& url, const std::string& file, std::uint64_t expected_size, int max_seconds,
              bool allow_file, const std::function<bool(double)>& progress, std::string* error, bool* cancelled,
              bool no_cache, std::uint64_t limit_without_size)
{
    if (cancelled != nullptr) {
        *cancelled = false;
    }
    CurlDownload job;
    job.url = url;
    job.is_file = url.size() >= 8 && url.starts_with("file:///");
    if (!job.is_file && kit_test_run()) {
        return fail(error, "no network in a test run (HEXFALL_KIT_TEST)");
    }
    job.curl = find_curl();
    if (job.curl.empty()) {
        return fail(error, "this computer has no curl to download with");
    }
    job.local = std::getenv("ORVEX_LOCAL_HTTP") != nullptr && url.size() > 16 && url.starts_with("http://127.0.0.1:");
    if (!address_allowed(job, allow_file)) {
        return fail(error, "not an https:// address");
    }
    job.part = file + ".part";
    job.expected_size = expected_size;
    job.size_limit = expected_size > 0 ? expected_size : limit_without_size;
    job.max_seconds = max_seconds;
    job.no_cache = no_cache;
    job.progress = &progress;
    // A download never goes on with a part file of an earlier call: it
    // resumes only within its own tries.
    remove_quietly(job.part);

    const auto cancel = [&] {
        remove_quietly(job.part);
        if (cancelled != nullptr) {
            *cancelled = true;
        }
        return fail(error, "canceled");
    };

    int attempt = 1;
    bool resume = false;
    bool restarted = false;
    std::uint64_t previous_size = 0;
    std::string output;
    int code = 0;
    for (;;) {
        output.clear();
        code = run_curl(job, resume, &output);
        if (code == kCurlCanceled) {
            return cancel();
        }
        const std::uint64_t size = part_size(job.part);
        // More than was asked for is never the file, and another try would
        // only bring it again.
        if (code == kCurlTooLarge || size > job.size_limit) {
            remove_quietly(job.part);
            return fail(error, too_large_text(expected_size, job.size_limit));
        }
        const bool short_file = expected_size > 0 && size < expected_size;
        if (code == 0 && !short_file) {
            break;
        }
        if (code == kCurlNotStarted || job.is_file || max_seconds > 0) {
            break;
        }
        bool retry = false;
        if (code == 33 || (code == 22 && output.find("416") != std::string::npos)) {
            if (resume && !restarted) {
                // The server will not resume: start over once, at once.
                remove_quietly(job.part);
                resume = false;
                restarted = true;
                ++attempt;
                continue;
            }
            retry = short_file;
        } else if (code == 22) {
            retry = short_file;
        } else {
            retry = is_transient(code) || short_file;
        }
        // Another try only while tries are left and the last one brought
        // something.
        if (!retry || attempt > 4 || (attempt > 1 && previous_size >= size)) {
            break;
        }
        for (int step = 0; step < retry_wait_steps.load(); ++step) {
            if (progress && !progress(part_fraction(part_size(job.part), expected_size))) {
                return cancel();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        previous_size = size;
        resume = size > 0;
        ++attempt;
    }

    const std::string text = clean_curl_text(output);
    if (code != 0) {
        remove_quietly(job.part);
        return fail(error, text.empty() ? "curl stopped (" + std::to_string(code) + ")" : text);
    }
    std::error_code ec;
    if (!std::filesystem::exists(job.part, ec)) {
        return fail(error, text.empty() ? "nothing came" : text);
    }
    // Flushed, then renamed over the target in one step: a failure leaves
    // the earlier file as it was.
    if (!rename_part_into_place(job.part, file, ec)) {
        remove_quietly(job.part);
        return fail(error, "the download could not be kept: " + ec.message());
    }
    return true;
}

} // namespace orvex::sdl
