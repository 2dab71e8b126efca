#ifndef UPGRADES_CATALOG_CATALOG_CHECKS_H
#define UPGRADES_CATALOG_CATALOG_CHECKS_H

#include "net/homes/catalog_records.h"

#include <string>
#include <string_view>
#include <vector>

namespace upgrades::update {

// Reads a catalog from the cache or the network (tolerantly), then leaves
// out every game this launcher must not offer: a repository outside the
// maker's account or not a plain name, names that are not plain, a newer
// launcher needed than `launcher_version`, art that is not a plain .png or
// a checksum that is not one. One line per game left out goes to
// `warnings` (cleared first). False only when the read refuses the text,
// with its reason in `error`.
bool check_catalog(std::string_view text, const std::string& launcher_version, Catalog& catalog,
                   std::vector<std::string>& warnings, std::string& error);

// The catalog to use from now on: `current` when `newer` is not of a higher
// revision; else `current` with `newer`'s revision, homes (when it gave
// any), address and key lists and counts, and its families and games laid
// over the current ones by key. Nothing of `current` is ever removed. A
// newer game of a family that neither lists is skipped, with a line in
// `warnings` when given.
Catalog merge_catalog(const Catalog& current, const Catalog& newer, std::vector<std::string>* warnings);

} // namespace upgrades::update

#endif
