/*
 * Checks an update offer before its package is fetched, in a fixed order. The listed size must be
 * within package_size_ceiling. The checksums and then their signature are downloaded, and the
 * signature must check against the game's keys. Finally the package's line must be found in the
 * checksums. signed_package_sum wraps this check and removes both work files whatever the outcome.
 * Each check loads the shared ceiling once.
 */
#include "orvex/update/catalog/signed_offer.h"

#include "orvex/checks/signature.h"
#include "orvex/checks/sums_format.h"
#include "orvex/update/download/download.h"
#include "orvex/update/download/download_helpers.h"
#include "orvex/update/settings/kit_settings.h"
#include "orvex/update/update_names.h"

namespace orvex::sdl {

// 4 × 1024³ = 4294967296 bytes. The value is atomic so that a test can lower it while checks on
// other threads load it.
std::atomic<std::uint64_t> package_size_ceiling{std::uint64_t{4} * 1024 * 1024 * 1024};

namespace {

// The offer's checks in turn; the work files are the caller's to remove.
std::string check_offer(const orvex::UpdateDownload& offer, const std::vector<std::string>& keys, bool allow_file,
                        const std::filesystem::path& sums_file, const std::filesystem::path& signature_file,
                        const std::function<bool(double)>& progress, bool* stopped, std::string* sha256)
{
    // A size no disk holds would be the download's only bound.
    const std::uint64_t ceiling = package_size_ceiling.load();
    // An offer with no listed size (0) always passes this step.
    if (offer.package.size > ceiling) {
        return "it is listed larger than " + std::to_string(ceiling) + " bytes, the most an update may be";
    }
    std::string why;
    // Each failed step returns at once, so the files of later steps are never fetched.
    if (!download(offer.sums.browser_download_url, sums_file.string(), 0, orvex::kit_settings().sums_seconds,
                  allow_file, progress, &why, stopped, true)) {
        return "no checksums (" + why + ")";
    }
    if (!download(offer.signature.browser_download_url, signature_file.string(), 0,
                  orvex::kit_settings().sums_seconds, allow_file, progress, &why, stopped, true)) {
        return "no checksums' signature (" + why + ")";
    }
    const std::string sums = read_whole_file(sums_file);
    // The signature is checked before any line is looked up, so a hash is taken only from signed
    // checksums.
    if (orvex::signing_key(sums, read_whole_file(signature_file), keys).empty()) {
        return "its checksums' signature does not check against the game's keys";
    }
    std::string listed = orvex::sha256_in_sums(sums, offer.package.name);
    if (listed.empty()) {
        return "its checksums do not list " + offer.package.name;
    }
    // `*sha256` is written only on success; a refused offer leaves it as it was.
    if (sha256 != nullptr) {
        *sha256 = std::move(listed);
    }
    return {};
}

}  // namespace

std::string signed_package_sum(const orvex::UpdateDownload& offer, const std::vector<std::string>& keys,
                               bool allow_file, const std::filesystem::path& sums_file,
                               const std::filesystem::path& signature_file,
                               const std::function<bool(double)>& progress, bool* stopped, std::string* sha256)
{
    std::string reason =
        check_offer(offer, keys, allow_file, sums_file, signature_file, progress, stopped, sha256);
    // Removal follows every outcome, including an early return where neither file was made.
    remove_quietly(sums_file);
    remove_quietly(signature_file);
    return reason;
}

}  // namespace orvex::sdl
