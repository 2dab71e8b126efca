// The launcher's own update: asking the release homes whether a newer
// launcher is out, and downloading its package for this copy, checked.
#ifndef UPGRADES_SELF_UPDATE_LAUNCHER_UPDATE_H
#define UPGRADES_SELF_UPDATE_LAUNCHER_UPDATE_H

#include "net/transfers/download.h"
#include "net/homes/release_records.h"
#include "net/transfers/user_agent.h"
#include "upgrades/self_update/verdict.h"

#include <filesystem>
#include <string>

namespace sdlfe {

struct UpdateDownload {
    bool ok = false;
    bool canceled = false;
    std::string file;     // the checked package, when ok
    std::string message;  // the sentence for the player
    std::string detail;   // the checked download's detail, for failures but cancel and damage
    bool first_home = false;  // when ok: from the chosen release copy's own assets at the first home
    // When ok: the SHA-256 the package was checked against, so that it can
    // be checked again right before it is put in place.
    std::string sha256;
};

// Asks the launcher's release lists and judges them for a launcher of
// version `version` ("v2.4.1"). Blocks for the asks; never fails as a whole.
upgrades::update::Verdict check_launcher_update(const std::string& version);

// Downloads this copy's package of `release` into `folder` (made when
// missing) through the checked download. Runs on a job thread.
UpdateDownload download_launcher_update(const upgrades::update::Release& release, const std::string& folder,
                                        const DownloadProgress& progress);

// The package this copy updates from, or null. A portable copy on Linux
// runs from an AppImage too, so it takes the same package as any other.
const upgrades::update::Asset* update_asset(const upgrades::update::Release& release);

// The launcher's package for this platform, or null.
const upgrades::update::Asset* platform_asset(const upgrades::update::Release& release);

// KV3_UPDATE_PORTABLE is set and not empty.
bool is_portable();

// KV3_UPDATE_PORTABLE when set and not empty, else the running program's
// folder as SDL tells it (ending in '/'), else empty.
std::filesystem::path launcher_folder();

inline constexpr const char* update_download_name = "KV3-Rewrought-update";

// The folder launcher packages are downloaded into: "KV3-Rewrought-update"
// inside the private temporary base, which is made when missing. "" when
// there is no private base; `error` (when not null) then says why.
std::string launcher_update_folder(std::string* error);

// The program file an update replaces: KV3_UPDATE_TARGET when set (empty
// for none), else the AppImage this process really runs from (empty when
// none).
std::string update_target();

} // namespace sdlfe

#endif
