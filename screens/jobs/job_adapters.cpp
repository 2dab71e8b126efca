/*
 * Factories that wrap a job's report in the callback shapes that setup asks, installs, data moves
 * and downloads expect. Each lambda captures the report by value, so it can outlive the call that
 * made it.
 */
#include "screens/jobs/job_bodies.h"

#include <charconv>
#include <cstring>

#include "upgrades/versions.h"

namespace sdlfe {

std::function<bool(const orvex::SetupMessage&)> setup_keep_going(const Work::Report& report)
{
    return [report](const orvex::SetupMessage& message) {
        return report(own::Progress{message.stage, message.fraction, message.message});
    };
}

std::function<void(const orvex::SetupMessage&)> setup_line(const Work::Report& report)
{
    return [report](const orvex::SetupMessage& message) {
        if (message.copy.empty()) {
            report(own::Progress{message.stage, message.fraction, message.message});
        }
    };
}

std::function<bool(double, const std::string&)> release_progress(const Work::Report& report)
{
    return [report](double fraction, const std::string& stage) { return report(own::Progress{stage, fraction, {}}); };
}

orvex::DataMoveProgress move_progress(const Work::Report& report)
{
    return [report](double fraction, const std::string& file) {
        return report(own::Progress{"Copying and checking", fraction, file});
    };
}

DownloadProgress launcher_download(const Work::Report& report, Work& work, const std::string& tag)
{
    const std::string downloading = "Downloading Korvath 3 Rewrought " + upgrades::update::strip_v(tag);
    // The Work is captured by reference and must outlive the download; meter_mode becomes 2 while
    // checking and 1 while downloading. The bar is scaled so that a half-done download shows 0.45.
    return [report, &work, downloading](double fraction, std::uint64_t bytes, bool checking) {
        work.bytes.exchange(bytes);
        work.meter_mode.exchange(checking ? 2 : 1);
        return report(own::Progress{checking ? "Checking the download" : downloading, fraction * 0.9, {}});
    };
}

int update_wait_seconds(const char* text)
{
    constexpr int longest = 600;
    if (text == nullptr) {
        return longest;
    }
    long long seconds = 0;
    const char* end = text + std::strlen(text);
    const std::from_chars_result read = std::from_chars(text, end, seconds);
    // Trailing text after the digits is not an error: "30s" reads as 30, while "abc", "0" and
    // "600" all give 600.
    if (read.ec != std::errc() || seconds < 1 || seconds >= longest) {
        return longest;
    }
    return static_cast<int>(seconds);
}

} // namespace sdlfe
