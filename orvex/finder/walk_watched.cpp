#include "orvex/finder/private/walk.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace orvex {

namespace {

// The room a watched reader may be asked for between two reports.
constexpr unsigned long kRoomBetweenReports = 4'194'303;

} // namespace

ByteReader Walk::watched(ByteReader reader, const std::string& name)
{
    auto counter = std::make_shared<unsigned long>(0);
    return [this, reader = std::move(reader), name, counter](unsigned char* buffer, unsigned long room) -> long {
        if (room <= kRoomBetweenReports - *counter) {
            *counter += room;
        } else {
            *counter = 0;
            if (cancelled) {
                return -1;
            }
            if (progress) {
                double fraction = 0.0;
                if (archive != nullptr) {
                    fraction = static_cast<double>(archive->packed_bytes_read()) /
                               static_cast<double>(std::max<std::uint64_t>(total, 1));
                }
                if (!(fraction < 1.0)) {
                    fraction = 1.0;
                }
                if (!progress(fraction, name)) {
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
