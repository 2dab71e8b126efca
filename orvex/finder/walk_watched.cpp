/*
 * Wraps a byte reader so that, about every 4 MiB of requested room, it reports progress and may
 * stop the read by returning -1.
 */
#include "orvex/finder/private/walk.h"

#include <exception>
#include <memory>
#include <utility>

namespace orvex {

namespace {

// The room a watched reader may be asked for between two reports.
constexpr unsigned long kRoomBetweenReports = 4'194'303;

} // namespace

ByteReader Walk::watched(ByteReader reader, const std::string& name)
{
    // Shared, so every copy of the returned reader counts against one total.
    auto counter = std::make_shared<unsigned long>(0);
    return [this, reader = std::move(reader), name, counter](unsigned char* buffer, unsigned long room) -> long {
        // Compared with what is left, so the sum cannot wrap. With 1 MiB requests, three are
        // counted, and the fourth reports and restarts the count.
        if (room <= kRoomBetweenReports - *counter) {
            *counter += room;
        } else {
            *counter = 0;
            if (cancelled) {
                return -1;
            }
            if (progress) {
                bool go_on = false;
                // A throwing progress hook is kept in `thrown` and leaves `go_on` false, so the
                // scan is cancelled.
                try {
                    go_on = progress(fraction(), name);
                } catch (...) {
                    thrown = std::current_exception();
                }
                if (!go_on) {
                    cancelled = true;
                    return -1;
                }
                if (cancelled) {
                    return -1;
                }
            }
        }
        return reader ? reader(buffer, room) : -1;
    };
}

} // namespace orvex
