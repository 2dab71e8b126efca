// The live settings file "setup-kit-live.json" in a game's user folder: the
// values the games catalog carries for the kit and for this game, kept as
// layers of the kit's settings, with the time they were read.
#ifndef ORVEX_UPDATE_SETTINGS_LIVE_SETTINGS_H
#define ORVEX_UPDATE_SETTINGS_LIVE_SETTINGS_H

#include "orvex/update/settings/kit_settings.h"

#include <cstdint>
#include <string>

namespace orvex {

// Writes the catalog's layers for the game `key` into the user folder's
// live settings file (replaced whole, through a ".part" file), exactly as
// {"read":<now>,"layers":[...]} and a line feed: the catalog's top
// "setup_kit" object; then, for each "games" entry whose "key" is `key`,
// {"report_url":<its "report">} and its "setup_kit" object. When the
// settings were started for this user folder they are read again. True when
// the file was written and holds a layer; false for an empty user folder or
// a catalog that is not one JSON object (nothing written), a failed write
// (the old file kept), and a catalog without any layer (written all the
// same). `log`, when set, gets "settings: the catalog's values kept in "
// and the path.
bool keep_catalog_values(const std::string& catalog, const std::string& key, const std::string& user_folder,
                         const SettingsLogHook& log);

// True when the catalog's values should be fetched again: the user folder
// is empty, its live settings file is missing or unusable, its "read" time
// lies after `now` (seconds since 1970), or it is at least
// `live_every_hours` old. Takes the settings' lock, so it must not be called
// with it held.
bool live_refresh_due(const std::string& user_folder, std::int64_t now);

} // namespace orvex

#endif
