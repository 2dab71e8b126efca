/*
 * Today's local date as YYYY-MM-DD, or an empty string when the clock or local-time conversion
 * fails.
 */
#include "orvex/local_date.h"

#include <ctime>

namespace orvex {

std::string local_date_text()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || ::localtime_r(&now, &local) == nullptr) {
        return {};
    }
    char text[32] = {};
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return std::string(text, length);
}

} // namespace orvex
