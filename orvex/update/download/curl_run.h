// One curl run of a kit download: its command line and the watching of the
// child until it ends, is canceled, or grows its file past the bound.
#ifndef ORVEX_UPDATE_DOWNLOAD_CURL_RUN_H
#define ORVEX_UPDATE_DOWNLOAD_CURL_RUN_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "orvex/update/settings/kit_settings.h"

namespace orvex::sdl {

// What every curl run of one download needs to know of it.
struct CurlDownload {
    std::string curl;                 // the program's path
    std::string url;
    std::string part;                 // the file curl writes: the target + ".part"
    std::uint64_t expected_size = 0;  // 0: unknown
    std::uint64_t size_limit = 0;     // a part file larger than this stops the run
    int max_seconds = 0;              // curl's total time limit; 0: none
    bool is_file = false;             // a "file:///" address
    bool local = false;               // plain http to 127.0.0.1 for a test server
    bool no_cache = false;
    const std::function<bool(double)>* progress = nullptr;  // may be empty; false cancels
};

// What run_curl returns besides curl's own exit codes.
inline constexpr int kCurlNotStarted = -1;
inline constexpr int kCurlCanceled = -2;
inline constexpr int kCurlTooLarge = -3;

// The command line of one run, the program first, then "-q" and
// "--globoff", then the transfer's options with the limits of `settings`,
// the address last; "--continue-at -" when `resume`.
std::vector<std::string> curl_arguments(const CurlDownload& download, bool resume, const KitSettings& settings);

// The part file's size, 0 when it is missing.
std::uint64_t part_size(const std::string& part);

// The progress fraction for a part file of `size`: 0 when the expected size
// is unknown, at most 1.
double part_fraction(std::uint64_t size, std::uint64_t expected_size);

// Runs curl once with the kit's current settings and appends what it
// printed (at most 64 KiB: its head and its tail) to *output. Returns its
// exit code (128 + the signal when a signal ended it), kCurlNotStarted with
// *output set to why, kCurlCanceled when the progress callback said false,
// or kCurlTooLarge when the part file grew past the size limit; in those
// two cases curl was killed and waited for.
int run_curl(const CurlDownload& download, bool resume, std::string* output);

} // namespace orvex::sdl

#endif
