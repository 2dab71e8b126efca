// The kit's update check: whether a newer release of the game is out and
// whether it can be installed from here, from the game's signed catalog and
// its release homes' lists.
#ifndef ORVEX_UPDATE_CHECK_UPDATE_H
#define ORVEX_UPDATE_CHECK_UPDATE_H

#include "orvex/update/update_source.h"
#include "orvex/update/catalog/update_verdict.h"

#include <functional>
#include <string>

namespace orvex::sdl {

// The work file a home's release list is downloaded into: this, the home's
// key and ".json". Removed right after it was read.
inline constexpr const char* kReleasesWorkFilePrefix = "releases-";

// Fetches the source's signed catalog (fetch_signed_catalog) into the
// game's update work folder, no older than the source's catalog_revision
// nor than the newest one `user_folder` took (its record raised by the one
// taken), reads its homes and counts address, asks each home in turn for
// the game's release list (releases_count releases, under releases_seconds
// each, from a fresh settings copy per home) and judges the answers
// (judge_update) for the source's copy, with the catalog's package name for
// the copy's kind in place of the source's own when it names one. A newer
// release is offered only once one home's signed checksums list its package
// (signed_package_sum, fetched into the work folder), else the next newer
// one that is; a home whose offer failed is not asked again in this check.
// `counts_address` (may be null) is emptied first and set to the catalog's
// counts address once the homes read. `keep_going` (may be empty) is asked
// before each home and during every transfer; false stops the check, which
// then judges the answers gathered so far.
// Two checks of one game take turns: a check holds a lock on the work
// folder from its making to its end, and another waits for it (asking
// `keep_going` meanwhile). Installs and changes nothing; every work file it
// made is gone when it returns. Never fails: without a source, a work
// folder, a checked catalog or its homes the verdict is state 0 with "This
// game has no update source." or "No update could be checked for: " and the
// reason.
orvex::UpdateCheck check_update(const UpdateSource& source, const std::string& user_folder,
                                std::string* counts_address, const std::function<bool()>& keep_going);

}  // namespace orvex::sdl

#endif
