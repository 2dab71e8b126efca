#ifndef NET_KEYS_SOURCES_H
#define NET_KEYS_SOURCES_H

#include "startup/json_reader.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace upgrades::update {

// The content of one sources.json: what the launcher must not take from the
// network unchecked.
struct Sources {
    std::vector<std::string> catalog = {};       // 1 to 6 catalog addresses, file order, no two equal
    std::vector<std::string> keys = {};          // 0 to 8 public keys, 64 lowercase hex digits each
    std::vector<std::string> unsigned_sums = {}; // 0 to 6 address prefixes whose SHA256SUMS may be unsigned
};

// Reads `text` as a sources.json. On false `error` says why (for example
// "catalog lists more than 6") and `sources` holds whatever was filled before
// the fault. With `allow_file_addresses` (check runs only) a "file:///"
// address without ".." passes too.
bool read_sources(const std::string& text, bool allow_file_addresses, Sources* sources,
                  std::string* error);

// Reads the list member `name` of `top` into `list`: at most `most` strings,
// each handed to `test` (which may rewrite it, as is_key lower-cases), none
// repeated. A missing member is an error only when `needed`.
bool read_sources_list(const JsonValue& top, const char* name, bool needed, std::size_t most,
                       const std::function<bool(std::string*)>& test, std::vector<std::string>* list,
                       std::string* error);

// The sources.json at `path` when it reads without fault, else the built-in
// copy. `log_line` says which, and for the built-in copy why, for the run log:
// "sources: PATH" or "sources: the built-in copy (PATH: REASON)".
Sources load_sources(const std::string& path, bool allow_file_addresses, std::string* log_line);

// The sources.json compiled into the program.
const std::string& builtin_sources_text();

} // namespace upgrades::update

#endif
