/*
 * Wraps a byte string into raw 2352-byte CD sectors, one for each started block of 2048 bytes.
 * Each sector gets the sync bytes, a BCD minute-second-frame address and a mode byte. For mode 2 a
 * Form 1 subheader follows, then the data; every other byte stays zero.
 */
#include "tests/support/raw_sectors.h"

#include <algorithm>
#include <cstring>

namespace kv3test {

namespace {

unsigned char bcd(unsigned value)
{
    // Two decimal digits in one byte, tens in the high nibble: 59 becomes 0x59.
    return static_cast<unsigned char>((value / 10) << 4 | (value % 10));
}

} // namespace

std::string raw_sectors(const std::string& cooked, int mode)
{
    constexpr std::size_t raw = 2352;
    constexpr std::size_t data = 2048;
    const std::size_t count = (cooked.size() + data - 1) / data;
    std::string out(count * raw, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        auto* sector = reinterpret_cast<unsigned char*>(out.data() + i * raw);
        // Bytes 0 and 11 stay zero from the string's fill, so the sync is one zero byte, ten 0xFF
        // bytes and another zero byte.
        std::memset(sector + 1, 0xFF, 10);
        // The address counts the two seconds of lead-in before the data.
        const unsigned frame = static_cast<unsigned>(i) + 150;
        // At 75 frames a second, sector 0 is frame 150 and so address 00:02:00.
        sector[12] = bcd(frame / 75 / 60);
        sector[13] = bcd(frame / 75 % 60);
        sector[14] = bcd(frame % 75);
        sector[15] = static_cast<unsigned char>(mode);
        const std::size_t offset = mode == 2 ? 24 : 16;
        if (mode == 2) {
            // Subheader, given twice: file, channel, submode (data, Form 1), coding.
            const unsigned char sub[4] = {0, 0, 0x08, 0};
            std::memcpy(sector + 16, sub, 4);
            std::memcpy(sector + 20, sub, 4);
        }
        // The last sector takes only what is left: 5000 bytes give 3 sectors, the last holding 904
        // bytes.
        const std::size_t take = std::min(data, cooked.size() - i * data);
        std::memcpy(sector + offset, cooked.data() + i * data, take);
    }
    return out;
}

} // namespace kv3test
