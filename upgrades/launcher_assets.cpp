/*
 * Finds the launcher package among a release's assets and picks the newest launcher release
 * holding one. package_form gives each platform the middle and suffix of its package name and a
 * phrase for messages; asset_by_prefix matches asset names against those under each of two name
 * prefixes in turn; newest_launcher_release keeps published, launcher-tagged releases that hold a
 * package for the platform and compares their tags as versions.
 */
#include "upgrades/launcher_assets.h"

#include "orvex/files/relative_path.h"
#include "upgrades/versions.h"

namespace upgrades::update {

namespace {

struct PackageForm {
    const char* middle;
    const char* suffix;
    const char* words;
};

// Every platform other than Windows and Mac gets the AppImage form.
PackageForm package_form(Platform platform)
{
    switch (platform) {
    case Platform::Windows:
        return {"Setup-", ".exe", "the Windows Setup"};
    case Platform::Mac:
        return {"", "-mac.dmg", "the Mac app (.dmg)"};
    default:
        return {"", "-x86_64.AppImage", "the Linux AppImage"};
    }
}

bool starts_with(const std::string& text, const std::string& start)
{
    return text.size() >= start.size() && text.compare(0, start.size(), start) == 0;
}

bool ends_with(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

const char* package_name(Platform platform) { return package_form(platform).words; }

const Asset* asset_by_prefix(const Release& release, const std::string& middle, const std::string& suffix)
{
    // The prefix order decides: an asset under the first prefix is returned before any under the
    // second, whatever their order in the list.
    for (const char* prefix : {"Hexfall-Launcher-", "KV3-Rewrought-"}) {
        const std::string start = prefix + middle;
        for (const Asset& asset : release.assets) {
            // An asset with no download address, or whose name orvex::is_plain_file_name rejects,
            // is passed over, so a later asset can still match.
            if (starts_with(asset.name, start) && ends_with(asset.name, suffix) && !asset.url.empty() &&
                orvex::is_plain_file_name(asset.name)) {
                return &asset;
            }
        }
    }
    return nullptr;
}

const Asset* launcher_asset(const Release& release, Platform platform)
{
    const PackageForm form = package_form(platform);
    return asset_by_prefix(release, form.middle, form.suffix);
}

// The zip form has no middle part and does not depend on the platform.
const Asset* launcher_zip_asset(const Release& release) { return asset_by_prefix(release, "", "-win64.zip"); }

// Null when no release qualifies; the result points into `releases` and is valid only while that
// vector is unchanged.
const Release* newest_launcher_release(const std::vector<Release>& releases, Platform platform)
{
    const Release* newest = nullptr;
    for (const Release& release : releases) {
        if (release.draft != 0 || release.prerelease != 0 || !is_launcher_tag(release.tag) ||
            launcher_asset(release, platform) == nullptr) {
            continue;
        }
        // Only a strictly newer tag replaces the choice, so of two equal versions the earlier in
        // the list stays.
        if (newest == nullptr || compare_versions(release.tag, newest->tag) > 0) {
            newest = &release;
        }
    }
    return newest;
}

} // namespace upgrades::update
