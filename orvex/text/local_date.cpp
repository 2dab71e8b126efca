/*
 * Formats the current moment with strftime into a 32-byte buffer, by the local clock or in UTC; a
 * failure to read the clock or split it into parts gives an empty text.
 */
#include "orvex/text/local_date.h"

#include <ctime>

namespace orvex {

namespace {

std::string now_text(const char* format, bool utc)
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    if (now == static_cast<std::time_t>(-1) ||
        (utc ? ::gmtime_r(&now, &parts) : ::localtime_r(&now, &parts)) == nullptr) {
        return {};
    }
    char text[32] = {};
    // strftime returns 0 when the result does not fit, so an overlong format also gives an empty
    // text.
    const std::size_t length = std::strftime(text, sizeof text, format, &parts);
    return std::string(text, length);
}

} // namespace

std::string local_date_text()
{
    return now_text("%Y-%m-%d", false);
}

std::string local_time_text()
{
    return now_text("%Y-%m-%d %H:%M:%S", false);
}

std::string utc_time_text()
{
    return now_text("%Y-%m-%dT%H:%M:%SZ", true);
}

} // namespace orvex
