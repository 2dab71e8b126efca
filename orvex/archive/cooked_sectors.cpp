#include "orvex/archive/cooked_sectors.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

namespace orvex {

namespace {

constexpr unsigned long raw_sector_size = 2352;
constexpr std::uint64_t user_data_size = 2048;

struct State {
    ByteReader source;
    int data_offset = 16;
    unsigned char sector[raw_sector_size] = {};
    // Bytes of the current sector's user data served; a full count means no
    // sector is loaded.
    std::uint64_t pos = user_data_size;
    bool ended = false;
    bool failed = false;
};

// Fills the sector whole; 1 when it is, 0 at the end (a partial sector is
// dropped), -1 on an error of the source.
int load_sector(State& state)
{
    unsigned long got = 0;
    while (got < raw_sector_size) {
        const long n = state.source ? state.source(state.sector + got, raw_sector_size - got) : -1;
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            return 0;
        }
        got += static_cast<unsigned long>(std::min<long>(n, static_cast<long>(raw_sector_size - got)));
    }
    return 1;
}

} // namespace

ByteReader cooked_sectors(ByteReader raw, int data_offset)
{
    auto state = std::make_shared<State>();
    state->source = std::move(raw);
    state->data_offset = std::clamp(data_offset, 0, static_cast<int>(raw_sector_size - user_data_size));
    return [state](unsigned char* destination, unsigned long count) -> long {
        if (state->failed) {
            return -1;
        }
        unsigned long served = 0;
        while (served < count) {
            if (state->pos >= user_data_size) {
                if (state->ended) {
                    break;
                }
                const int loaded = load_sector(*state);
                if (loaded < 0) {
                    // A half-read sector cannot be resumed in step with the
                    // source, so the stream stays failed.
                    state->failed = true;
                    return -1;
                }
                if (loaded == 0) {
                    state->ended = true;
                    return static_cast<long>(served);
                }
                state->pos = 0;
            }
            const auto take = static_cast<unsigned long>(
                std::min<std::uint64_t>(user_data_size - state->pos, count - served));
            std::memcpy(destination + served, state->sector + state->data_offset + state->pos, take);
            state->pos += take;
            served += take;
        }
        return static_cast<long>(served);
    };
}

} // namespace orvex
