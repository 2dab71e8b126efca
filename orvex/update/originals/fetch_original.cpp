/*
 * Downloads a game's original file from a list of sources, in order, and stops at the first that
 * arrives with its exact size and SHA-256. Each attempt gets an equal slice of the progress range.
 * Its progress callback also feeds a SlowWatch, so a slow source can be left for the next.
 * Failures are gathered as reasons joined with "; ". They become the detail of either the success
 * or the final failure, and a failed attempt's target and part file are removed.
 */
#include "orvex/update/originals/fetch_original.h"

#include "orvex/checks/sha256.h"
#include "orvex/files/paths/relative_path.h"
#include "orvex/originals/slow_watch.h"
#include "orvex/text/saturating.h"
#include "orvex/update/download/curl_run.h"
#include "orvex/update/download/download.h"
#include "orvex/update/download/download_helpers.h"
#include "orvex/update/originals/slow_rule.h"
#include "orvex/update/originals/source_detail.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace orvex::sdl {

namespace fs = std::filesystem;

namespace {

constexpr const char* kGettingTitle = "Getting the original game files";
constexpr const char* kCheckingTitle = "Checking the original game files";

void add_reason(std::string& reasons, const std::string& reason)
{
    if (!reasons.empty()) {
        reasons += "; ";
    }
    reasons += reason;
}

InstallResult canceled()
{
    InstallResult result;
    result.stopped = true;
    result.message = "The download was canceled.";
    return result;
}

}  // namespace

InstallResult fetch_original(const std::vector<orvex::OriginalSource>& sources, const std::string& folder,
                             bool allow_file, const std::function<bool(const Progress&)>& progress)
{
    InstallResult result;
    if (sources.empty()) {
        result.message = "there is nothing to download";
        return result;
    }
    // An empty callback counts as always agreeing to go on.
    const auto report = [&progress](const Progress& step) { return !progress || progress(step); };
    const double count = static_cast<double>(sources.size());
    bool damaged = false;
    std::string reasons;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const orvex::OriginalSource& source = sources[i];
        // The name is joined onto the folder: anything but one plain file
        // name could write outside it.
        if (!orvex::is_plain_file_name(source.name)) {
            add_reason(reasons, "its file name is not a plain name");
            continue;
        }
        const std::string target = (fs::path(folder) / source.name).string();
        const std::string part = target + ".part";
        // With 4 sources and i = 2, base is 0.5 and share is 0.25. The download then reports 0.5
        // to 0.725, and checking reports 0.7375.
        const double base = static_cast<double>(i) / count;
        const double share = 1.0 / count;
        const bool last = i + 1 == sources.size();
        // last tells the watch this is the final source. The switch branch below reads sources[i +
        // 1], so it relies on the watch never switching away from the last one.
        orvex::SlowWatch watch(slow_rule(), source.size, last);
        const auto start = std::chrono::steady_clock::now();
        const std::string detail = source_detail(source);
        bool switched = false;

        // Returning false stops the download. switched sets a slow switch apart from the player's
        // stop, which is seen through download_canceled instead.
        const std::function<bool(double)> on_progress = [&](double fraction) {
            if (!report({kGettingTitle, base + 0.9 * share * orvex::fraction_0_to_1(fraction), source.name, detail})) {
                return false;
            }
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            // part_size reads the growing part file, so the watch judges the bytes on disk against
            // the elapsed milliseconds.
            if (watch.judge(ms.count(), part_size(part))) {
                switched = true;
                return false;
            }
            return true;
        };
        std::string error;
        bool download_canceled = false;
        const bool ok =
            download(source.url, target, source.size, 0, allow_file, on_progress, &error, &download_canceled, false);

        std::string failure;
        if (ok) {
            std::error_code ec;
            const std::uintmax_t size = fs::file_size(target, ec);
            if (ec || size != source.size) {
                // When the size cannot be read, the reason names 0 bytes.
                failure = "it is " + std::to_string(ec ? 0 : size) + " bytes, not " + std::to_string(source.size);
                damaged = true;
            } else {
                // A stop during checking removes the finished file as well, so a canceled fetch
                // leaves nothing.
                if (!report({kCheckingTitle, base + 0.95 * share, source.name, detail})) {
                    remove_quietly(target);
                    return canceled();
                }
                // A digest mismatch counts as damage, like a wrong size, and selects the "arrived
                // damaged" message at the end.
                if (orvex::sha256_file(target) != source.sha256) {
                    failure = "it does not match its SHA-256";
                    damaged = true;
                } else {
                    result.ok = true;
                    result.message = source.name;
                    result.folder = target;
                    // The detail carries why the sources before this one were passed over.
                    result.detail = reasons;
                    return result;
                }
            }
        } else if (switched) {
            const orvex::OriginalSource& next = sources[i + 1];
            // The switch note is this source's whole reason, and it names both hosts. No failure
            // line is added for it.
            add_reason(reasons, source.name + " from " + url_host(source.url) + ": " + watch.words + ": trying " +
                                    next.name + " from " + url_host(next.url));
            remove_quietly(target);
            remove_quietly(part);
            continue;
        } else if (download_canceled) {
            remove_quietly(target);
            return canceled();
        } else {
            failure = error.empty() ? "it could not be downloaded" : error;
        }
        add_reason(reasons, failure);
        remove_quietly(target);
        remove_quietly(part);
    }
    result.detail = reasons;
    if (reasons.empty()) {
        result.message = "there is nothing to download";
    } else if (damaged) {
        result.message = "the file arrived damaged";
    } else {
        result.message = "it could not be fetched (check the internet connection)";
    }
    return result;
}

}  // namespace orvex::sdl
