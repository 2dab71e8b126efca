#ifndef NET_TRANSFERS_DOWNLOAD_H
#define NET_TRANSFERS_DOWNLOAD_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace sdlfe {

// Download progress: (fraction 0..1, bytes so far, final) -> false to cancel.
using DownloadProgress = std::function<bool(double fraction, std::uint64_t bytes, bool final)>;

// The wait before each retry, in steps of 100 ms (50: five seconds). Tests
// shorten it; the launcher never changes it.
extern std::atomic<int> retry_wait_steps;

// The most a download whose size the release does not list may write:
// 4 GiB, more than any package of a game. Tests lower it; the launcher
// never changes it.
extern std::atomic<std::uint64_t> unlisted_size_ceiling;

// The largest listed size curl takes for "--max-filesize" (its signed
// 64-bit count); a download listed larger is refused before it starts.
constexpr std::uint64_t largest_listed_size = 0x7FFFFFFFFFFFFFFF;

// Removes the file at `path` if it is there; a failure is left unsaid, for
// a part file whose absence is only tidier.
void remove_quietly(std::string const& path);

// The size of a file, 0 when it does not exist.
std::uint64_t part_size(std::string const& path);

// One curl run of download_to into `part`, resuming when `resume` is set.
// Returns curl's exit code, -1 when curl did not start, -2 when the run was
// killed (canceled by `progress` or the launcher closing), -3 when it was
// killed because `part` grew past `expected_size` (past the ceiling when
// it is 0). `captured` gets what curl printed.
int run_curl_download(std::string const& address, std::string const& part, bool resume,
                      std::uint64_t expected_size, DownloadProgress const& progress, std::string& captured);

// Downloads `address` into `part` with the curl program and leaves it there
// for the caller to check and keep (keep_download). The rules of
// download_to below hold, but nothing is put in place; on false no `part`
// is left.
bool download_part(std::string const& address, std::string const& part, std::uint64_t expected_size,
                   DownloadProgress const& progress, std::string& error, bool& canceled, bool allow_file);

// Puts a finished `part` in the place of `target` (flushed, then renamed in
// one step). On false `part` is removed, `target` is as it was and `error`
// is "the download could not be kept: " and the system's words.
bool keep_download(std::string const& part, std::string const& target, std::string& error);

// Downloads `address` into `target` with the curl program. The file grows as
// `target` + ".part" and replaces `target` in one step when curl is done.
// A connection that breaks is resumed after a wait (at most five runs in
// all, each retry only when more arrived than before); a server that will
// not resume is asked once more from the start. With a known
// `expected_size` (0: unknown) a larger file is never taken: it is dropped,
// asked once more from the start, then refused as damaged; a shorter one is
// retried while it grows. Without one, a file past unlisted_size_ceiling is
// refused as damaged; a listed size past largest_listed_size is refused at
// once, for no disk holds it. Checking the content is the caller's. `progress`
// (may be empty) hears about every 50 ms and can cancel.
// On false no ".part" file is left, `target` is as it was, `canceled` says
// whether it was canceled (by `progress` or because the launcher is
// closing) and `error` says why.
bool download_to(std::string const& address, std::string const& target, std::uint64_t expected_size,
                 DownloadProgress const& progress, std::string& error, bool& canceled, bool allow_file);

}  // namespace sdlfe

#endif
