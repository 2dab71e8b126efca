#include "upgrades/self_update/launcher_assets.h"

#include "orvex/files/paths/relative_path.h"
#include "upgrades/versions.h"

namespace upgrades::update {

namespace {

struct PackageForm {
    const char* middle;
    const char* suffix;
    const char* words;
};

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

// The name's text between `start` and `suffix` begins with the tag's
// version (with or without its "v") as a whole: "2.5.0-x86_64" and "2.5.0"
// carry v2.5.0; "2.5.01" and "2.5.0.1" do not.
bool carries_version(const std::string& name, const std::string& start, const std::string& suffix,
                     const std::string& tag)
{
    const std::string version = strip_v(tag);
    if (version.empty() || name.size() < start.size() + suffix.size()) {
        return false;
    }
    const std::string between = name.substr(start.size(), name.size() - start.size() - suffix.size());
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (const std::string& form : {version, "v" + version}) {
        if (!starts_with(between, form)) {
            continue;
        }
        const std::string rest = between.substr(form.size());
        if (rest.empty() || (!digit(rest[0]) && !(rest[0] == '.' && rest.size() > 1 && digit(rest[1])))) {
            return true;
        }
    }
    return false;
}

} // namespace

const char* package_name(Platform platform) { return package_form(platform).words; }

const Asset* asset_by_prefix(const Release& release, const std::string& middle, const std::string& suffix)
{
    for (const char* prefix : {"Hexfall-Launcher-", "KV3-Rewrought-"}) {
        const std::string start = prefix + middle;
        for (const Asset& asset : release.assets) {
            // The release list is not signed, its SHA256SUMS are: only a name
            // that carries the tag's version ties the tag to what is
            // installed, so that an old signed package cannot come under a
            // newer tag.
            if (starts_with(asset.name, start) && ends_with(asset.name, suffix) && !asset.url.empty() &&
                orvex::is_plain_file_name(asset.name) && carries_version(asset.name, start, suffix, release.tag)) {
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

const Asset* launcher_zip_asset(const Release& release) { return asset_by_prefix(release, "", "-win64.zip"); }

const Release* newest_launcher_release(const std::vector<Release>& releases, Platform platform)
{
    const Release* newest = nullptr;
    for (const Release& release : releases) {
        if (release.draft != 0 || release.prerelease != 0 || !is_launcher_tag(release.tag) ||
            launcher_asset(release, platform) == nullptr) {
            continue;
        }
        if (newest == nullptr || compare_versions(release.tag, newest->tag) > 0) {
            newest = &release;
        }
    }
    return newest;
}

} // namespace upgrades::update
