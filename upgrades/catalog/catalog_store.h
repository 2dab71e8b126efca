// The catalog the launcher runs with: chosen once at start from the built-in
// catalog, the signed cache in the write folder and the entries kept for
// games installed here, and later replaced by a newer fetched one.
#ifndef UPGRADES_CATALOG_CATALOG_STORE_H
#define UPGRADES_CATALOG_CATALOG_STORE_H

#include "net/homes/catalog_records.h"

#include <functional>
#include <string>

namespace sdlfe {

// A plain value: the launcher holds one and each fetch thread a copy.
struct CatalogStore {
    // Empty: no cache is read or written, nothing is kept, nothing fetched.
    std::string write_dir;
    // Given to the catalog check for each game's min_launcher.
    std::string launcher_version;
    // Holds sources.json and the launcher's own pictures.
    std::string assets_folder;
    // Why a game is kept here ("installed here", "linked here") or empty;
    // may be unset.
    std::function<std::string(const std::string&)> kept_reason;

    // The start-up load: sources, keys.txt, a check run's fetch, built-in
    // against cache, kept entries, publishing, art pruning and the log of
    // homes. Main thread, once, before any catalog thread.
    void load_at_start(bool check_run);

    // Stores `text` (with its signature) as the kept entry of every game of
    // `catalog` that the built-in catalog lacks and that is kept here.
    void keep_entries(const upgrades::update::Catalog& catalog, const std::string& text,
                      const std::string& signature) const;

    // Removes cached art that does not match the catalog in use.
    void prune_art() const;

    // Asks every catalog address; true when a newer catalog was written into
    // the cache. A test fetch asks only file:// addresses. Any thread.
    bool fetch(bool test_fetch) const;

    // Puts the cached catalog in use when it is newer than the one in use;
    // true when a new games table was published. Main thread.
    bool take_fetched() const;
};

} // namespace sdlfe

#endif
