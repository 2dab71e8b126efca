#ifndef UPGRADES_CATALOG_CATALOG_ART_H
#define UPGRADES_CATALOG_CATALOG_ART_H

#include "net/homes/catalog_records.h"

#include <array>
#include <string>
#include <utility>

namespace sdlfe {

// A game's pictures as {name, sha256}: badge, heading badge, card.
using ArtList = std::array<std::pair<std::string, std::string>, 3>;
ArtList art_of(const upgrades::update::CatalogGame& game);

// Brings the cache's pictures up to `catalog`, fetched from the "art/" folder
// beside `address`. Pictures the assets folder carries are never fetched; a
// picture is kept only when it is a PNG with the catalog's SHA-256.
void fetch_art(const upgrades::update::Catalog& catalog, const std::string& address,
               const std::string& cache_folder, const std::string& assets_folder, bool test_fetch);

} // namespace sdlfe

#endif
