#ifndef ORVEX_TEXT_LOCAL_DATE_H
#define ORVEX_TEXT_LOCAL_DATE_H

#include <string>

namespace orvex {

// Today's date by the local clock, as "%Y-%m-%d" (such as "2026-12-13");
// empty when the clock cannot be read.
std::string local_date_text();

// Now by the local clock, as "%Y-%m-%d %H:%M:%S" (such as
// "2026-12-13 05:47:23"); empty when the clock cannot be read.
std::string local_time_text();

// Now in UTC, as "%Y-%m-%dT%H:%M:%SZ" (such as "2026-12-13T04:47:23Z");
// empty when the clock cannot be read.
std::string utc_time_text();

} // namespace orvex

#endif
