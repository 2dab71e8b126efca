#ifndef UPGRADES_CATALOG_CATALOG_READER_H
#define UPGRADES_CATALOG_CATALOG_READER_H

#include "net/homes/catalog_records.h"
#include "startup/json_reader.h"

#include <string>
#include <string_view>
#include <vector>

namespace upgrades::update {

// Reads a games catalog document into `catalog` (reset first). On false
// `error` holds the one reason and `catalog` is only partly filled.
//
// With `warnings` (tolerant, for copies from the cache or the network) a
// faulty home list, address or key list, counts address, family, game or
// part of a game is left out and one line appended to `warnings` (never
// cleared); only faults of the document as a whole refuse it. Without it
// (strict, for the built-in copy) the first fault of any kind refuses it.
bool read_catalog(std::string_view text, Catalog& catalog, std::string& error,
                  std::vector<std::string>* warnings);
bool read_catalog(std::string_view text, Catalog& catalog, std::string& error);

// Stable-sorts the games, then the families, by order: ties keep their
// place.
void sort_catalog(Catalog& catalog);

// Reads one "original" or "compact" list (`list_name` is which) into `out`:
// 1 to 4 sources, every one whole. On a fault `problem` says why and `out`
// is left as it was.
bool read_originals(JsonValue& value, std::string_view list_name, std::vector<CatalogGame::Original>& out,
                    std::string& problem);

} // namespace upgrades::update

#endif
