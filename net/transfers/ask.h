#ifndef NET_TRANSFERS_ASK_H
#define NET_TRANSFERS_ASK_H

#include <atomic>
#include <cstdint>
#include <string>

namespace sdlfe {

// Counts the asks that named a temporary answer file, to keep the names of
// concurrent asks apart.
extern std::atomic<int> ask_counter;

// The largest answer an ask takes, in bytes. Asks fetch small texts (release
// lists, SHA256SUMS, catalogs and their pictures); a server that sends more
// is refused rather than allowed to fill memory.
constexpr std::uint64_t ask_answer_limit = 8 * 1024 * 1024;

// Removes the answer files that asks of earlier runs left when they were
// stopped (a kill, a crash), from this user's private temporary folder and
// from the shared one where older launchers asked: only this user's plain
// files of the answers' own name, untouched for an hour. Logs what it
// removed.
void remove_old_answers();

// Asks one address with the curl program and holds the whole answer in
// memory; curl writes it into a file of this user's private temporary
// folder (orvex::private_temp_base), removed again after the ask. Without
// that folder nothing is asked, and `error` says why. `seconds` is curl's time limit; the launcher kills curl 5 seconds
// after it. Only https is asked, a file:// address only with `allow_file`,
// and plain http to 127.0.0.1 only while KV3_DOWNLOAD_LOCAL_HTTP is set.
// `no_cache` adds the no-cache request headers (the catalog fetch).
// True when curl ended with exit code 0: `answer` then holds the body,
// possibly empty. False: `answer` is empty and `error` says why in one line;
// on true `error` is left as it was. Ends at once, refusing, when the
// launcher is closing, and stops a running ask when it starts closing.
// With KV3_CURL_ARGS_TO set, each ask appends its curl arguments to that
// file, one a line.
bool ask_url(std::string const& address, int seconds, std::string& answer, std::string& error,
             bool allow_file, bool no_cache);

}  // namespace sdlfe

#endif
