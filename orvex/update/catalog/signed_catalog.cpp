/*
 * Fetches the game's signed catalog by trying each catalog address in order. fetch_pair downloads
 * the catalog and then its signature into two work files in `folder`. The text must then pass
 * signing_key against the game's keys, and after that too_old checks it against a floor: the
 * larger of the built-with revision and the user folder's record. The first address that passes
 * raises that record and ends the walk. Both work files are removed after every address.
 * fetch_original_sources runs the same fetch and hands the text to read_catalog_originals.
 */
#include "orvex/update/catalog/signed_catalog.h"

#include "orvex/checks/signature.h"
#include "orvex/text/join_texts.h"
#include "orvex/update/download/download.h"
#include "orvex/update/download/download_helpers.h"
#include "orvex/update/catalog/catalog_revision.h"
#include "orvex/update/settings/kit_settings.h"

#include <algorithm>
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
    if (!download(address, catalog_file, 0, orvex::kit_settings().catalog_seconds, allow_file, progress, &why, stopped,
                  true)) {
        return why;
    }
    // The signature is asked for only once the catalog came, so an address with no catalog costs
    // one request.
    if (!download(address + ".sig", signature_file, 0, orvex::kit_settings().catalog_seconds, allow_file, progress,
                  &why, stopped, true)) {
        return "no signature (" + why + ")";
    }
    return {};
}

// "" when a signed catalog may be taken above `lowest`, else why not.
std::string too_old(const std::string& catalog, int lowest, int& revision)
{
    // A missing "revision" gives 0 and still comes back true, so such a catalog passes only while
    // `lowest` is 0 or below.
    if (!orvex::catalog_revision(catalog, revision)) {
        return "its revision is not a number";
    }
    // An equal revision passes, so the catalog already in use can be fetched again. With lowest 5
    // and revision 4 the reason reads "its revision 4 is older than revision 5, the one in use".
    if (revision < lowest) {
        return "its revision " + std::to_string(revision) + " is older than revision " + std::to_string(lowest) +
               ", the one in use";
    }
    return {};
}

}  // namespace

bool fetch_signed_catalog(const std::vector<std::string>& catalogs, const std::vector<std::string>& keys,
                          const std::string& folder, bool allow_file, const std::function<bool(double)>& progress,
                          std::string* text, std::string* error, bool* cancelled, const CatalogFloor& floor)
{
    std::string catalog;
    std::vector<std::string> reasons;
    bool stopped = false;
    bool verified = false;
    // An older catalog keeps its signature for good: served again, it would
    // send the check to homes since retired and turn the live settings back.
    const int lowest = std::max(floor.built_with, orvex::taken_catalog_revision(floor.user_folder));
    int revision = 0;
    const std::string catalog_file = (fs::path(folder) / kCatalogWorkFile).string();
    const std::string signature_file = (fs::path(folder) / kCatalogSignatureWorkFile).string();
    for (const std::string& address : catalogs) {
        std::string reason = fetch_pair(address, catalog_file, signature_file, allow_file, progress, &stopped);
        if (reason.empty()) {
            catalog = read_whole_file(catalog_file);
            // The signature is checked before the revision is read, so an unsigned text's revision
            // never decides anything.
            if (orvex::signing_key(catalog, read_whole_file(signature_file), keys).empty()) {
                reason = "its signature does not check against the game's keys";
            } else {
                reason = too_old(catalog, lowest, revision);
            }
            verified = reason.empty();
            if (verified) {
                remove_quietly(catalog_file);
                remove_quietly(signature_file);
                // The result is ignored: the catalog is taken even when the record is not raised,
                // whether because the revision equals the one recorded or because the write
                // failed.
                orvex::keep_catalog_revision(floor.user_folder, revision);
                break;
            }
            // Clearing the text keeps a refused catalog from reaching `*text`.
            catalog.clear();
        }
        remove_quietly(catalog_file);
        remove_quietly(signature_file);
        reasons.push_back(address + ": " + reason);
        // The canceled address's reason is recorded before the walk stops, so it appears in
        // `*error`.
        if (stopped) {
            break;
        }
    }
    if (text != nullptr) {
        *text = std::move(catalog);
    }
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
    // With the default floor there is no user folder, so no record is read or raised, and only a
    // revision below 0 is refused.
    if (!fetch_signed_catalog(catalogs, keys, folder, allow_file, progress, &catalog, &why, nullptr)) {
        // `sources` and `error` are written without a null check, so callers must pass both.
        sources->clear();
        *error = why;
        return false;
    }
    return orvex::read_catalog_originals(catalog, game_key, allow_file, sources, error, version);
}

}  // namespace orvex::sdl
