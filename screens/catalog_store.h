// Stand-in for the catalog store under the name it will have: it reads,
// fetches and checks no catalog and publishes no games table, so the run
// uses the built-in catalog's.
#ifndef SCREENS_CATALOG_STORE_H
#define SCREENS_CATALOG_STORE_H

#include <functional>
#include <string>

namespace sdlfe {

struct CatalogStore {
    std::string write_folder;
    std::string version;
    std::string assets;
    std::function<std::string(const std::string&)> game_folder;
    bool quiet = false;

    void load_at_start(bool quiet_load);
    // Puts a catalog fetched during the run in use when it is newer; the
    // stand-in never has one.
    bool take_fetched() { return false; }
};

} // namespace sdlfe

#endif
