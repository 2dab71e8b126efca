// Readers for the tests of the walk's stream adapters and the ISO 9660
// stream probe: one that answers by script, one over a text that notes how
// far it was read and whether it was asked again after its end.
#ifndef TESTS_ORVEX_FINDER_STREAM_TEST_SUPPORT_H
#define TESTS_ORVEX_FINDER_STREAM_TEST_SUPPORT_H

#include "orvex/archive/byte_reader.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

// Answers call i with script[i]: a count n > 0 places min(n, room) bytes of
// the running sequence 0, 1, 2, ... (as unsigned char); 0 and -1 are given
// as they are. Past the script it gives 0. Notes the room of every call.
struct Scripted {
    struct State {
        std::vector<long> script;
        std::size_t step = 0;
        unsigned char next = 0;
        std::vector<unsigned long> rooms;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    explicit Scripted(std::vector<long> script) { state->script = std::move(script); }

    orvex::ByteReader reader() const
    {
        return [state = state](unsigned char* buffer, unsigned long room) -> long {
            state->rooms.push_back(room);
            const long answer = state->step < state->script.size() ? state->script[state->step] : 0;
            ++state->step;
            if (answer <= 0) {
                return answer;
            }
            const auto n = std::min<unsigned long>(static_cast<unsigned long>(answer), room);
            for (unsigned long i = 0; i < n; ++i) {
                buffer[i] = state->next++;
            }
            return static_cast<long>(n);
        };
    }

    std::size_t calls() const { return state->rooms.size(); }
};

// A reader over `bytes`, at most `piece` bytes a call. Once `stop_at` bytes
// are served it gives `stop_value` (0: the end, -1: a failure) at every call;
// without a stop it ends at the end of the bytes. Notes how many bytes it
// served and how often it was called again after it gave less than 1.
struct TextReader {
    struct State {
        std::shared_ptr<const std::string> bytes;
        std::size_t piece = 0;
        std::size_t stop_at = 0;
        long stop_value = 0;
        std::size_t served = 0;
        bool stopped = false;
        int calls_after_stop = 0;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    // `bytes` is shared, not copied: the caller keeps it unchanged.
    explicit TextReader(std::shared_ptr<const std::string> bytes, std::size_t piece = 1 << 20,
                        std::size_t stop_at = std::string::npos, long stop_value = 0)
    {
        state->stop_at = std::min(stop_at, bytes->size());
        state->bytes = std::move(bytes);
        state->piece = piece;
        state->stop_value = stop_value;
    }

    explicit TextReader(std::string bytes, std::size_t piece = 1 << 20, std::size_t stop_at = std::string::npos,
                        long stop_value = 0)
        : TextReader(std::make_shared<const std::string>(std::move(bytes)), piece, stop_at, stop_value)
    {
    }

    orvex::ByteReader reader() const
    {
        return [state = state](unsigned char* buffer, unsigned long room) -> long {
            if (state->stopped) {
                ++state->calls_after_stop;
            }
            if (state->served >= state->stop_at) {
                state->stopped = true;
                return state->stop_value;
            }
            const std::size_t n = std::min({static_cast<std::size_t>(room), state->piece,
                                            state->stop_at - state->served});
            std::copy_n(state->bytes->data() + state->served, n, buffer);
            state->served += n;
            return static_cast<long>(n);
        };
    }

    std::size_t served() const { return state->served; }
    int calls_after_stop() const { return state->calls_after_stop; }
};

// Gives at most `piece` bytes of `reader` a call.
inline orvex::ByteReader in_pieces(orvex::ByteReader reader, unsigned long piece)
{
    return [reader = std::move(reader), piece](unsigned char* buffer, unsigned long room) -> long {
        return reader(buffer, std::min(room, piece));
    };
}

}  // namespace test_support

#endif  // TESTS_ORVEX_FINDER_STREAM_TEST_SUPPORT_H
