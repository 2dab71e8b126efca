// The release homes that the kit's signed catalog names: the code hosts or
// mirrors whose release lists the update check asks, and the catalog's
// counts address.
#ifndef ORVEX_UPDATE_CATALOG_CATALOG_HOMES_H
#define ORVEX_UPDATE_CATALOG_CATALOG_HOMES_H

#include <string>
#include <vector>

namespace orvex {

// One release home.
struct CatalogHome {
    // The home's name: one plain file name, since the update check keeps the
    // home's list in a work file named after it. "gh" and "github" mark the
    // GitHub home.
    std::string key;
    // The address template of a game's release list: holds "{repo}", may
    // hold "{count}".
    std::string releases;
    // The sort key, ascending.
    int order = 0;
};

struct CatalogHomes {
    // The usable homes, 1 to 4 after a good read, sorted by `order`.
    std::vector<CatalogHome> homes;
    // The catalog's counts address, or "" when it names none that is good.
    std::string counts;
};

// Reads the catalog's "homes" and "counts". Of the homes, the first four in
// catalog order with a plain-file-name key, a template holding "{repo}" and
// a good probe address (the template filled with "repo" and 10) are kept,
// then sorted by "order" with a stable sort. An "order" that is not a run of
// digits counts 0; one beyond an int counts as the largest. `allow_file`
// lets file:/// addresses pass (test runs).
// False with an empty `homes` and `error` "not a catalog (not JSON)", "the
// catalog lists no homes" or "the catalog lists no usable home"; `counts`
// is still set in the last case. A bad or missing counts address is no
// error.
bool read_catalog_homes(const std::string& catalog, bool allow_file, CatalogHomes& out, std::string& error);

// The home's release list address: every "{repo}" of its template replaced
// by `repo`, then every "{count}" by the count in decimal.
// "https://h.example/{repo}/releases?n={count}" with "game" and 20 gives
// "https://h.example/game/releases?n=20".
std::string releases_address(const CatalogHome& home, const std::string& repo, int count);

} // namespace orvex

#endif
