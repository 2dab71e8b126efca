// What one home's offer of an update must pass before its package is taken:
// a listed size the kit can hold, and checksums signed by one of the game's
// own keys that list the package. The check asks it of a release before
// offering it, the download again before fetching the package.
#ifndef ORVEX_UPDATE_CATALOG_SIGNED_OFFER_H
#define ORVEX_UPDATE_CATALOG_SIGNED_OFFER_H

#include "orvex/update/catalog/update_verdict.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orvex::sdl {

// The work files an offer's checksums are fetched into, in the update work
// folder.
inline constexpr const char* kSumsName = "SHA256SUMS";
inline constexpr const char* kSignatureName = "SHA256SUMS.sig";

// The most an update's package may be, listed or not: 4 GiB, more than any
// game's. A package listed larger is refused before it is asked for, and one
// listed without a size may grow to this. Tests lower it; the kit never
// changes it.
extern std::atomic<std::uint64_t> package_size_ceiling;

// Checks `offer` before its package is fetched: its listed size (0: none)
// at most package_size_ceiling, then "SHA256SUMS" and "SHA256SUMS.sig" into
// `sums_file` and `signature_file` (each under sums_seconds, a fresh
// settings copy per transfer, without cache), the signature checked against
// `keys`, the package's line looked up. "" with `*sha256` (when not null)
// the listed hash in lower case; else the reason: "it is listed larger than
// <ceiling> bytes, the most an update may be", "no checksums (<why>)", "no
// checksums' signature (<why>)", "its checksums' signature does not check
// against the game's keys" or "its checksums do not list <name>". Both
// files are gone when it returns. `progress` hears each transfer's fraction
// and cancels with false, which sets `*stopped`.
std::string signed_package_sum(const orvex::UpdateDownload& offer, const std::vector<std::string>& keys,
                               bool allow_file, const std::filesystem::path& sums_file,
                               const std::filesystem::path& signature_file,
                               const std::function<bool(double)>& progress, bool* stopped, std::string* sha256);

}  // namespace orvex::sdl

#endif
