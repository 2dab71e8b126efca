#include "orvex/update/check_update.h"

#include "orvex/files/folders/folder_lock.h"
#include "orvex/files/io/whole_file.h"
#include "orvex/update/catalog/catalog_homes.h"
#include "orvex/update/catalog/catalog_package.h"
#include "orvex/update/download/download.h"
#include "orvex/update/catalog/kit_releases.h"
#include "orvex/update/settings/kit_settings.h"
#include "orvex/update/catalog/signed_catalog.h"
#include "orvex/update/catalog/signed_offer.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace orvex::sdl {

namespace fs = std::filesystem;

namespace {

orvex::UpdateCheck not_checked(const std::string& reason)
{
    orvex::UpdateCheck check;
    check.message = "No update could be checked for: " + reason + ".";
    return check;
}

// The downloaded list, read no further than the list reader takes: a list
// comes from a server unsigned, and the download alone lets twice as much
// through. "" with `error` set when there is nothing to judge.
std::string read_release_list(const fs::path& file, std::string& error)
{
    std::string text;
    if (!orvex::read_bounded_file(file.string(), orvex::kit_release_list_limit, text)) {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(file, ec);
        error = !ec && size > orvex::kit_release_list_limit ? "the releases list is too large"
                                                            : "the releases list could not be read";
        return {};
    }
    if (text.empty()) {
        // An empty answer is no list; said as the reader says it, so that
        // the verdict does not take the home for one never asked.
        error = "the releases list is not JSON";
    }
    return text;
}

// One home's release list, its work file gone afterwards. `*stopped` tells
// that the transfer was canceled.
orvex::HomeAnswer ask_home(const orvex::CatalogHome& home, const std::string& repo, const fs::path& folder,
                           bool allow_file, const std::function<bool(double)>& progress, bool* stopped)
{
    orvex::HomeAnswer answer{home.key, {}, {}};
    const fs::path file = folder / (kReleasesWorkFilePrefix + home.key + ".json");
    const orvex::KitSettings settings = orvex::kit_settings();
    const std::string address = orvex::releases_address(home, repo, settings.releases_count);
    if (download(address, file.string(), 0, settings.releases_seconds, allow_file, progress, &answer.error, stopped,
                 true)) {
        answer.text = read_release_list(file, answer.error);
    }
    std::error_code ignored;
    fs::remove(file, ignored);
    return answer;
}

}  // namespace

orvex::UpdateCheck check_update(const UpdateSource& source, const std::string& user_folder,
                                std::string* counts_address, const std::function<bool()>& keep_going)
{
    if (counts_address != nullptr) {
        counts_address->clear();
    }
    if (source.repo.empty() || source.catalogs.empty() || source.keys.empty()) {
        orvex::UpdateCheck check;
        check.message = "This game has no update source.";
        return check;
    }
    std::string why;
    const std::string folder = update_work_folder(source.work_base, source, &why);
    if (folder.empty()) {
        return not_checked(why);
    }
    // The start-up check and the in-game menu's check use the same work
    // file names: the second waits here until the first is done.
    const orvex::FolderLock lock = orvex::lock_folder(folder, keep_going, &why);
    if (!lock) {
        return not_checked(why);
    }

    const std::function<bool(double)> progress = [&keep_going](double) { return !keep_going || keep_going(); };
    std::string catalog;
    if (!fetch_signed_catalog(source.catalogs, source.keys, folder, source.allow_file, progress, &catalog, &why,
                              nullptr, CatalogFloor{source.catalog_revision, user_folder})) {
        return not_checked(why);
    }
    orvex::CatalogHomes homes;
    if (!orvex::read_catalog_homes(catalog, source.allow_file, homes, why)) {
        return not_checked(why);
    }
    if (counts_address != nullptr) {
        *counts_address = homes.counts;
    }

    std::vector<orvex::HomeAnswer> answers;
    for (const orvex::CatalogHome& home : homes.homes) {
        if (keep_going && !keep_going()) {
            break;
        }
        bool stopped = false;
        answers.push_back(ask_home(home, source.repo, folder, source.allow_file, progress, &stopped));
        if (stopped) {
            break;
        }
    }

    orvex::ThisCopy copy = this_copy(source);
    if (std::string package = orvex::asset_name_for_kind(catalog, source.key, source.kind); !package.empty()) {
        copy.package = std::move(package);
    }
    // A home that cannot back one offer is not asked again: a home listing
    // release after release it cannot back costs one try, not one a release.
    std::vector<std::string> refused;
    const fs::path sums_file = fs::path(folder) / kSumsName;
    const fs::path signature_file = fs::path(folder) / kSignatureName;
    const auto backed = [&](const orvex::UpdateDownload& offer) {
        if (std::find(refused.begin(), refused.end(), offer.home) != refused.end() || (keep_going && !keep_going())) {
            return false;
        }
        bool stopped = false;
        if (!signed_package_sum(offer, source.keys, source.allow_file, sums_file, signature_file, progress, &stopped,
                                nullptr)
                 .empty()) {
            refused.push_back(offer.home);
            return false;
        }
        return true;
    };
    return orvex::judge_update(copy, answers, backed);
}

}  // namespace orvex::sdl
