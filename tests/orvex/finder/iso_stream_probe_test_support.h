// Running the ISO 9660 stream probe over a text for its tests, and what it
// learnt in one line.
#ifndef TESTS_ORVEX_FINDER_ISO_STREAM_PROBE_TEST_SUPPORT_H
#define TESTS_ORVEX_FINDER_ISO_STREAM_PROBE_TEST_SUPPORT_H

#include "orvex/finder/private/iso_stream_probe.h"

#include "tests/orvex/finder/stream_test_support.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

struct Probe {
    std::string name;
    std::uint64_t largest = 0;
};

struct Probed {
    orvex::StreamDisc disc;
    std::vector<orvex::FileProbe> probes;
    // What the stream served, and how often it was asked again after it
    // ended or failed.
    std::size_t served = 0;
    int calls_after_stop = 0;

    // "cleared", or as "iso=1 raw=1/16 label=[GAME] probe=1 bytes=5000"
    // (probe: the index of the probe read, or none).
    std::string line() const
    {
        if (!disc.iso && !disc.raw && disc.data_offset == 0 && disc.label.empty() && disc.probe == nullptr &&
            disc.bytes.empty()) {
            return "cleared";
        }
        std::string index = "none";
        for (std::size_t i = 0; i < probes.size(); ++i) {
            if (disc.probe == &probes[i]) {
                index = std::to_string(i);
            }
        }
        if (disc.probe != nullptr && index == "none") {
            index = "foreign";
        }
        return "iso=" + std::to_string(disc.iso) + " raw=" + std::to_string(disc.raw) + "/" +
               std::to_string(disc.data_offset) + " label=[" + disc.label + "] probe=" + index +
               " bytes=" + std::to_string(disc.bytes.size());
    }

    std::string bytes() const { return std::string(disc.bytes.begin(), disc.bytes.end()); }
};

// Probes `stream` served in pieces of at most `piece` bytes, ending (0) or
// failing (-1) as `stop_value` says once `stop_at` bytes are served.
inline Probed probe_stream(std::shared_ptr<const std::string> stream, const std::vector<Probe>& probes,
                           std::size_t piece = 1 << 20, std::size_t stop_at = std::string::npos, long stop_value = 0)
{
    Probed probed;
    for (const Probe& p : probes) {
        probed.probes.push_back({1, p.name, p.largest, {}});
    }
    std::vector<const orvex::FileProbe*> pointers;
    for (const orvex::FileProbe& p : probed.probes) {
        pointers.push_back(&p);
    }
    const TextReader reader(std::move(stream), piece, stop_at, stop_value);
    probed.disc = orvex::probe_iso_stream(reader.reader(), pointers);
    probed.served = reader.served();
    probed.calls_after_stop = reader.calls_after_stop();
    return probed;
}

inline Probed probe_stream(const std::string& stream, const std::vector<Probe>& probes, std::size_t piece = 1 << 20,
                           std::size_t stop_at = std::string::npos, long stop_value = 0)
{
    return probe_stream(std::make_shared<const std::string>(stream), probes, piece, stop_at, stop_value);
}

}  // namespace test_support

#endif  // TESTS_ORVEX_FINDER_ISO_STREAM_PROBE_TEST_SUPPORT_H
