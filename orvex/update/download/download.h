// The kit's one road to the network: one address into one file through the
// curl program, with retries that resume, a bound on the size, progress and
// cancel.
#ifndef ORVEX_UPDATE_DOWNLOAD_DOWNLOAD_H
#define ORVEX_UPDATE_DOWNLOAD_DOWNLOAD_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace orvex::sdl {

// The wait before an ordinary retry, in steps of 100 ms (50: five
// seconds). Tests shorten it; the kit never changes it.
extern std::atomic<int> retry_wait_steps;

// The most a download without an expected size may bring, in bytes, unless
// its caller gives another bound.
inline constexpr std::uint64_t kDownloadLimitWithoutSize = 16 * 1024 * 1024;

// Downloads `url` into `file`, growing it as `file` + ".part" (a part file
// left by an earlier call is removed first) and putting it in place only
// when complete, so an earlier `file` stays until then. Only https:// is
// asked; "file:///" only with `allow_file`; plain "http://127.0.0.1:PORT"
// only while ORVEX_LOCAL_HTTP is set; nothing but "file:///" in a test run
// (HEXFALL_KIT_TEST "1").
// `expected_size` (0: unknown) drives the progress fraction; a file that
// stays short of it is retried while it grows and then kept (the caller's
// check judges it), one that grows past it, or past `limit_without_size`
// when it is 0, fails at once. `max_seconds`
// (when above 0) is curl's total time limit, and such a download is never
// retried. Transient failures are retried after a 5-second wait, resuming
// what came, at most five tries in all (one more when a server will not
// resume and the file is started over). `progress` (may be empty) hears the
// fraction about 20 times a second and cancels with false. `no_cache` sends
// the no-cache request headers.
// On false no part file is left, `*error` says why in a short lower-case
// clause and `*cancelled` whether the callback canceled; on true `*error` is
// left as it was. `error` and `cancelled` may be null.
bool download(const std::string& url, const std::string& file, std::uint64_t expected_size, int max_seconds,
              bool allow_file, const std::function<bool(double)>& progress, std::string* error, bool* cancelled,
              bool no_cache, std::uint64_t limit_without_size = kDownloadLimitWithoutSize);

} // namespace orvex::sdl

#endif
