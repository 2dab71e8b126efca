/*
 * Fetches the games catalog and its signature from a list of addresses, taking the first pair
 * whose signature checks against one of the game's keys. fetch_pair downloads both into fixed work
 * files in the caller's folder. fetch_signed_catalog reads and checks them, and removes the work
 * files whatever the outcome. fetch_original_sources then reads the original-file sources out of
 * the checked catalog.
 */
#include "orvex/update/signed_catalog.h"

#include "orvex/checks/signature.h"
#include "orvex/text/join_texts.h"
#include "orvex/update/download.h"
#include "orvex/update/download_helpers.h"
#include "orvex/update/kit_settings.h"

#include <filesystem>
#include <system_error>

namespace orvex::sdl {

namespace fs = std::filesystem;

namespace {

// One address's catalog and its signature into the work files; "" when
// both came, else the address's reason.
std::string fetch_pair(const std::string& address, const std::string& catalog_file,
                       const std::string& signature_file, bool allow_file, const std::function<bool(double)>& progress,
                       bool* stopped)
{
    std::string why;
    // Both downloads use the catalog_seconds setting. The signature is looked for at the same
    // address with ".sig" appended.
    if (!download(address, catalog_file, 0, orvex::kit_settings().catalog_seconds, allow_file, progress, &why, stopped,
                  true)) {
        return why;
    }
    if (!download(address + ".sig", signature_file, 0, orvex::kit_settings().catalog_seconds, allow_file, progress,
                  &why, stopped, true)) {
        return "no signature (" + why + ")";
    }
    return {};
}

}  // namespace

bool fetch_signed_catalog(const std::vector<std::string>& catalogs, const std::vector<std::string>& keys,
                          const std::string& folder, bool allow_file, const std::function<bool(double)>& progress,
                          std::string* text, std::string* error, bool* cancelled)
{
    std::string catalog;
    std::vector<std::string> reasons;
    bool stopped = false;
    bool verified = false;
    const std::string catalog_file = (fs::path(folder) / kCatalogWorkFile).string();
    const std::string signature_file = (fs::path(folder) / kCatalogSignatureWorkFile).string();
    for (const std::string& address : catalogs) {
        std::string reason = fetch_pair(address, catalog_file, signature_file, allow_file, progress, &stopped);
        if (reason.empty()) {
            catalog = read_whole_file(catalog_file);
            // The pair counts as verified only when signing_key gives a non-empty result for it.
            verified = !orvex::signing_key(catalog, read_whole_file(signature_file), keys).empty();
            if (verified) {
                remove_quietly(catalog_file);
                remove_quietly(signature_file);
                break;
            }
            // A catalog that fails the check is dropped, so text is never set to catalog text that
            // did not check.
            catalog.clear();
            reason = "its signature does not check against the game's keys";
        }
        remove_quietly(catalog_file);
        remove_quietly(signature_file);
        reasons.push_back(address + ": " + reason);
        // A stop during a fetch ends the loop once its reason is recorded; later addresses are not
        // tried.
        if (stopped) {
            break;
        }
    }
    if (text != nullptr) {
        *text = std::move(catalog);
    }
    // Example: two addresses that both fail give "a: reason; b: reason".
    if (error != nullptr) {
        // Reasons of addresses tried before the one that checked are dropped.
        *error = verified          ? std::string()
                 : reasons.empty() ? std::string("no catalog to ask")
                                   : join_texts(reasons, "; ");
    }
    if (cancelled != nullptr) {
        *cancelled = stopped;
    }
    return verified;
}

bool fetch_original_sources(const std::vector<std::string>& catalogs, const std::vector<std::string>& keys,
                            const std::string& game_key, const std::string& folder, bool allow_file,
                            const std::function<bool(double)>& progress, std::vector<orvex::OriginalSource>* sources,
                            std::string* error, const std::string& version)
{
    std::string catalog;
    std::string why;
    // cancelled is not asked for here. sources and error are written without a null test, so both
    // must be given.
    if (!fetch_signed_catalog(catalogs, keys, folder, allow_file, progress, &catalog, &why, nullptr)) {
        sources->clear();
        *error = why;
        return false;
    }
    return orvex::read_catalog_originals(catalog, game_key, allow_file, sources, error, version);
}

}  // namespace orvex::sdl
