// The name of a game's package, as the kit's signed catalog gives it for the
// way the running copy was installed.
#ifndef ORVEX_UPDATE_CATALOG_CATALOG_PACKAGE_H
#define ORVEX_UPDATE_CATALOG_CATALOG_PACKAGE_H

#include "orvex/update/copy_kind.h"

#include <string>

namespace orvex {

// The package name template that the catalog names for the game `key` and
// the copy's kind (copy_kind_package_key), placeholders kept; "" when it
// names none that is acceptable, and the caller keeps the game's own.
// The first entry of "games" whose "key" is `key` is looked at: its "files"
// object's member, else, when that is empty or missing, its "assets"
// object's. Acceptable is 1 to 160 bytes of ASCII letters, digits and
// "{}+-._", holding "{tag}" or "{version}" and no "..". A bad "files" text
// does not fall back to "assets".
std::string asset_name_for_kind(const std::string& catalog, const std::string& key, CopyKind kind);

} // namespace orvex

#endif
