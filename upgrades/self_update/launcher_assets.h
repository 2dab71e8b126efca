// The launcher's own packages in a release, recognised by their names:
// "Hexfall-Launcher-" (preferred) or "KV3-Rewrought-", a middle text, and a
// suffix per platform. No state; any thread.
#ifndef UPGRADES_SELF_UPDATE_LAUNCHER_ASSETS_H
#define UPGRADES_SELF_UPDATE_LAUNCHER_ASSETS_H

#include "net/homes/release_records.h"
#include "upgrades/platform.h"

#include <string>
#include <vector>

namespace upgrades::update {

// The player's words for the launcher package of a platform: "the Linux
// AppImage", "the Windows Setup", "the Mac app (.dmg)".
const char* package_name(Platform platform);

// The first asset of the release's own list named prefix + `middle` + the
// release tag's version (with or without its "v") + `suffix` with a download
// address, trying every asset under the first prefix before the second. Only
// a name that is one plain path element counts: it comes from an unsigned
// list and the download is saved under it.
const Asset* asset_by_prefix(const Release& release, const std::string& middle, const std::string& suffix);

// The launcher's package for `platform` ("-x86_64.AppImage" on Linux), or null.
const Asset* launcher_asset(const Release& release, Platform platform);

// The launcher's Windows zip ("-win64.zip"), or null.
const Asset* launcher_zip_asset(const Release& release);

// The newest release that is neither a draft nor a pre-release, has a
// launcher tag (v and three numbers) and a package for `platform`; of equal
// versions the first listed. Null when there is none.
const Release* newest_launcher_release(const std::vector<Release>& releases, Platform platform);

} // namespace upgrades::update

#endif
