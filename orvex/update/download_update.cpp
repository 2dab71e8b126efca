/*
 * Fetches a signed update package by walking the verdict's homes in order. For each home, try_home
 * gets the signed checksum line, then the package, then checks the package's size and SHA-256. The
 * two checksum files share fixed names in the folder and are removed after every home's try,
 * whether it passed or not; a failed package is removed too. The loop stops at the first home that
 * passes or at a cancel; otherwise it gathers each home's reason into one failure text.
 */
#include "orvex/update/download_update.h"

#include "orvex/checks/sha256.h"
#include "orvex/checks/sums_format.h"
#include "orvex/files/paths/relative_path.h"
#include "orvex/text/join_texts.h"
#include "orvex/update/download/download.h"
#include "orvex/update/download/download_helpers.h"
#include "orvex/update/catalog/signed_offer.h"
#include "orvex/update/update_names.h"

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

namespace orvex::sdl {

namespace fs = std::filesystem;

namespace {

// One home's try: "" when its package arrived whole and checked, else why
// not. `*stopped` tells that a transfer was canceled.
std::string try_home(const orvex::UpdateDownload& offer, const std::vector<std::string>& keys, bool allow_file,
                     const fs::path& sums_file, const fs::path& signature_file, const fs::path& package_file,
                     const std::function<bool(const Progress&)>& progress, bool* stopped)
{
    // Turns a transfer fraction into one Progress with the home as its line, and keeps going when
    // there is no callback. Its answer is the transfer's go-on flag, so false cancels the download
    // in progress.
    const auto report = [&](double fraction) {
        return !progress || progress(Progress{kDownloadingUpdateTitle, fraction, offer.home, {}});
    };
    // The checksum files come without a size: their fraction is always 0.
    const std::function<bool(double)> small_progress = [&](double) { return report(0); };
    const std::function<bool(double)> package_progress = [&](double fraction) { return report(fraction); };

    // Takes the package's listed SHA-256 from the checked checksum list; the file's own hash is
    // compared with it at the end.
    std::string listed;
    std::string why =
        signed_package_sum(offer, keys, allow_file, sums_file, signature_file, small_progress, stopped, &listed);
    if (!why.empty()) {
        return why;
    }
    // why doubles as download's error out-parameter, so a failed transfer returns its own reason.
    // max_seconds 0 gives the package no time limit, which also leaves it retryable.
    if (!download(offer.package.browser_download_url, package_file.string(), offer.package.size, 0, allow_file,
                  package_progress, &why, stopped, false, package_size_ceiling.load())) {
        return why;
    }
    // download keeps a file that stopped short for the caller to judge, so the exact size is
    // tested here when one is listed. For example, listed 1000 and file 990 gives "it came short";
    // a listed 0 skips the test.
    if (offer.package.size != 0) {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(package_file, ec);
        if (ec || size != offer.package.size) {
            return "it came short";
        }
    }
    if (orvex::sha256_file(package_file.string()) != listed) {
        return "it does not match its checksum";
    }
    return {};
}

}  // namespace

bool download_update(const UpdateSource& source, const orvex::UpdateCheck& check, const std::string& folder,
                     const std::function<bool(const Progress&)>& progress, std::string* package_path,
                     bool* from_github, std::string* failure, bool* cancelled)
{
    // The outputs are reset first, so a false return never carries a path or flag from an earlier
    // call.
    if (cancelled != nullptr) {
        *cancelled = false;
    }
    if (package_path != nullptr) {
        package_path->clear();
    }
    if (from_github != nullptr) {
        *from_github = false;
    }
    const auto fail = [failure](const std::string& text) {
        if (failure != nullptr) {
            *failure = text;
        }
        return false;
    };
    if (check.downloads.empty()) {
        return fail("no signed copy of the update to download");
    }
    const fs::path sums_file = fs::path(folder) / kSumsName;
    const fs::path signature_file = fs::path(folder) / kSignatureName;
    std::vector<std::string> reasons;
    for (const orvex::UpdateDownload& offer : check.downloads) {
        // The package's name comes from a release list and is joined onto
        // the folder: anything but one plain file name could write outside.
        if (!orvex::is_plain_file_name(offer.package.name)) {
            reasons.push_back(offer.home + ": its package name is not a plain file name");
            continue;
        }
        // Safe to join only because the name passed the plain-file-name test above.
        const fs::path package_file = fs::path(folder) / offer.package.name;
        bool stopped = false;
        const std::string reason = try_home(offer, source.keys, source.allow_file, sums_file, signature_file,
                                            package_file, progress, &stopped);
        // The checksum files are removed after every try, so the next home fetches its own copies.
        remove_quietly(sums_file);
        remove_quietly(signature_file);
        if (reason.empty()) {
            if (package_path != nullptr) {
                *package_path = package_file.string();
            }
            if (from_github != nullptr) {
                *from_github = orvex::is_github_source(offer.home);
            }
            return true;
        }
        // A failed home's package is removed before a cancel or the next home is handled.
        remove_quietly(package_file);
        // A cancel ends the whole loop: later homes are not tried.
        if (stopped) {
            if (cancelled != nullptr) {
                *cancelled = true;
            }
            return fail("The download was canceled.");
        }
        reasons.push_back(offer.home + ": " + reason);
    }
    // Reached only when every home failed or was skipped. For example, two homes give "a: reason1;
    // b: reason2".
    return fail(orvex::join_texts(reasons, "; "));
}

}  // namespace orvex::sdl
