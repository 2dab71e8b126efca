/*
 * Ties the launcher's self-update to its settings and environment. The check asks the release
 * homes with the seconds and count settings and hands every answer to judge_here. The download
 * refuses older releases, picks this platform's package and fetches it through the checked
 * download into the given folder. KV3_UPDATE_API redirects the check, KV3_UPDATE_PORTABLE marks a
 * portable copy and its folder, and KV3_UPDATE_TARGET names the file to replace.
 */
#include "upgrades/self_update/launcher_update.h"

#include "net/transfers/checked_download.h"
#include "net/homes/home_url.h"
#include "orvex/originals/game_records.h"
#include "orvex/files/folders/private_temp.h"
#include "startup/settings.h"
#include "upgrades/self_update/launcher_assets.h"
#include "upgrades/platform.h"
#include "upgrades/versions.h"

#include <SDL3/SDL.h>

#include <cstdlib>
#include <system_error>

namespace sdlfe {

namespace fs = std::filesystem;

namespace {

int whole_setting(own::SettingId id) { return static_cast<int>(own::setting(id)); }

const char* set_or_null(const char* name) { return std::getenv(name); }

std::string set_and_not_empty(const char* name)
{
    const char* value = std::getenv(name);
    // A variable set to the empty text also gives "", so callers cannot tell it from an unset one.
    return value == nullptr ? std::string() : std::string(value);
}

} // namespace

upgrades::update::Verdict check_launcher_update(const std::string& version)
{
    const int seconds = whole_setting(own::SettingId::update_check_seconds);
    const int count = whole_setting(own::SettingId::update_check_count);
    std::vector<upgrades::update::Answer> answers;
    // With the override set, only its list is asked; otherwise both repositories are asked in
    // turn, each blocking, and their answers are joined in that order before one verdict is made.
    if (const char* override_text = set_or_null("KV3_UPDATE_API"); override_text != nullptr) {
        answers = ask_homes(release_homes(override_text, "", count), seconds, true, "update check");
    } else {
        for (const char* repo : {"kv3-launcher", "korv3-launcher"}) {
            std::vector<upgrades::update::Answer> some =
                ask_homes(release_homes(nullptr, repo, count), seconds, false, "update check");
            answers.insert(answers.end(), some.begin(), some.end());
        }
    }
    return upgrades::update::judge_here(version, answers);
}

const upgrades::update::Asset* platform_asset(const upgrades::update::Release& release)
{
    return upgrades::update::launcher_asset(release, upgrades::update::this_platform());
}

const upgrades::update::Asset* update_asset(const upgrades::update::Release& release)
{
    // Every copy, portable ones included, takes this platform's package.
    return platform_asset(release);
}

UpdateDownload download_launcher_update(const upgrades::update::Release& release, const std::string& folder,
                                        const DownloadProgress& progress)
{
    UpdateDownload result;
    // Whatever offered it: a launcher older than this one is never fetched
    // to replace it.
    if (upgrades::update::compare_versions(release.tag, launcher_version()) < 0) {
        result.message = "This release (" + upgrades::update::strip_v(release.tag) + ") is older than this launcher (" +
                         launcher_version() + "): nothing was installed.";
        return result;
    }
    // The age test refuses only a strictly older tag, so a release of the same version can still
    // be downloaded.
    const upgrades::update::Asset* asset = update_asset(release);
    if (asset == nullptr) {
        result.message = std::string("This release has no ") +
                         upgrades::update::package_name(upgrades::update::this_platform()) + " to download.";
        return result;
    }
    if (folder.empty()) {
        result.message = "The update could not be downloaded: there is no private temporary folder for it.";
        return result;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The file is saved under the asset's own name, which asset_by_prefix accepts only as one
    // plain path element, so it stays inside `folder`.
    const std::string target = (fs::path(folder) / asset->name).string();
    // allow_file is true only when KV3_UPDATE_API is set, the same condition that redirects the
    // check.
    const bool allow_file = set_or_null("KV3_UPDATE_API") != nullptr;
    const CheckedDownload got = download_checked(release, *asset, target, progress, allow_file, "update download");
    switch (got.code) {
    case DownloadCode::ok:
        result.ok = true;
        result.file = target;
        result.first_home = got.first_home;
        result.sha256 = got.sha256;
        result.message = "Downloaded and checked: " + asset->name + ".";
        break;
    case DownloadCode::canceled:
        result.canceled = true;
        result.message = "The download was canceled. Nothing was installed.";
        break;
    case DownloadCode::mismatch:
        result.message = "The download arrived damaged, so nothing was installed. Try again; if it happens "
                         "again, download it from the release's page.";
        break;
    // Every other code gets the shared failure text and keeps the download's detail, which the
    // cancel and damage cases leave empty.
    default:
        result.message = download_failure_text(got, asset->name);
        result.detail = got.detail;
        break;
    }
    return result;
}

bool is_portable() { return !set_and_not_empty("KV3_UPDATE_PORTABLE").empty(); }

fs::path launcher_folder()
{
    const std::string portable = set_and_not_empty("KV3_UPDATE_PORTABLE");
    if (!portable.empty()) {
        return portable;
    }
    const char* base = SDL_GetBasePath();
    // SDL_GetBasePath can return null, which gives an empty path.
    return base == nullptr ? fs::path() : fs::path(base);
}

std::string launcher_update_folder(std::string* error)
{
    return orvex::private_temp_folder(update_download_name, true, error);
}

std::string update_target()
{
    const char* given = std::getenv("KV3_UPDATE_TARGET");
    // KV3_UPDATE_TARGET set to "" still wins and names no target, unlike KV3_UPDATE_PORTABLE,
    // where an empty value counts as unset.
    return given != nullptr ? std::string(given) : orvex::running_appimage();
}

} // namespace sdlfe
