#ifndef ORVEX_ORIGINALS_ORIGINAL_SOURCES_H
#define ORVEX_ORIGINALS_ORIGINAL_SOURCES_H

#include "orvex/text/json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvex {

// One place the catalog names for a game's original files.
struct OriginalSource {
    // An https:// address, or file:/// where the caller allows it.
    std::string url;
    // 64 lower-case hexadecimal digits.
    std::string sha256;
    // The plain file name it is saved under.
    std::string name;
    std::string note;
    // The exact size in bytes, 1 to 999,999,999,999.
    std::uint64_t size = 0;
    // From the entry's "compact" list (a repacked form), else "original".
    bool compact = false;
};

// Reads the "original" and then the "compact" sources of the catalog entry
// whose "key" is `key` (the last such entry). `game_version` is this game's
// version or release tag, maybe empty: a compact source whose "game_min" is
// newer is left out. True with at least one source and an empty message;
// false with no source and a message for the player.
bool read_catalog_originals(const std::string& catalog, const std::string& key, bool allow_file,
                            std::vector<OriginalSource>* sources, std::string* message,
                            const std::string& game_version);

// Reads one list ("original" or "compact") of a catalog entry and appends
// its sources; an absent list is no fault. On a fault nothing of the list is
// appended and `message` says which source failed and why.
bool read_original_sources(const JsonValue& entry, const std::string& list, bool compact, bool allow_file,
                           const std::string& game_version, std::vector<OriginalSource>* sources,
                           std::string* message);

// An https:// address with a plain host name and no port, user or query
// straight after the host; with `allow_file`, also a file:/// address.
bool is_https_address(const std::string& address, bool allow_file);

// The "report" address of the first entry with that key, when it is an
// https:// address; else empty.
std::string catalog_report_of(const std::string& catalog, const std::string& key);

}  // namespace orvex

#endif
