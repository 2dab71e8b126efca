// The kit's signed catalog: fetched from the game's catalog addresses in
// turn and taken only when its detached signature checks against one of the
// game's keys. A catalog that did not check never reaches a caller.
#ifndef ORVEX_UPDATE_CATALOG_SIGNED_CATALOG_H
#define ORVEX_UPDATE_CATALOG_SIGNED_CATALOG_H

#include "orvex/originals/original_sources.h"

#include <functional>
#include <string>
#include <vector>

namespace orvex::sdl {

// The two work files, made in the caller's folder and removed after every
// address whatever came of it.
inline constexpr const char* kCatalogWorkFile = "catalog.json";
inline constexpr const char* kCatalogSignatureWorkFile = "catalog.json.sig";

// The catalogs a fetch takes: none older than the revision the game was
// built with, nor than the newest revision the user folder has taken (its
// record, raised by every catalog taken). An empty user folder keeps no
// record.
struct CatalogFloor {
    int built_with = 0;
    std::string user_folder;
};

// Asks each of `catalogs` in order for the catalog, then for its signature
// (the address + ".sig"), each under the kit settings' catalog_seconds and
// the download's address rules (https://; "file:///" only with
// `allow_file`), and stops at the first catalog signed by one of `keys`.
// `folder` must exist. `progress` hears every download (its fraction is
// always 0: there is no expected size) and cancels with false, after which
// no further address is asked. Blocks on the caller's thread.
// A signed catalog is taken only at or above `floor` (see CatalogFloor);
// an older one, or one whose "revision" is no number, is refused as an
// address that failed, and the next address is asked. The one taken raises
// the user folder's record.
// True: `*text` holds the catalog's bytes and `*error` is empty. False:
// `*text` is empty and `*error` holds one "<address>: <reason>" per address
// tried, joined by "; ", or "no catalog to ask"; `*cancelled` (when not
// null) says whether `progress` canceled.
bool fetch_signed_catalog(const std::vector<std::string>& catalogs, const std::vector<std::string>& keys,
                          const std::string& folder, bool allow_file, const std::function<bool(double)>& progress,
                          std::string* text, std::string* error, bool* cancelled, const CatalogFloor& floor = {});

// The signed catalog's sources of the game `game_key`'s original files, as
// orvex::read_catalog_originals reads them for the game's version tag
// `version`. False with `*error` saying why: the fetch's reasons (a cancel
// among them, as "canceled") or the reader's own text, unchanged.
bool fetch_original_sources(const std::vector<std::string>& catalogs, const std::vector<std::string>& keys,
                            const std::string& game_key, const std::string& folder, bool allow_file,
                            const std::function<bool(double)>& progress, std::vector<orvex::OriginalSource>* sources,
                            std::string* error, const std::string& version);

}  // namespace orvex::sdl

#endif
