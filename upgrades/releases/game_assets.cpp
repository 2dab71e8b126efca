/*
 * Turns a catalog game's per-platform name templates into package names for a release tag, and
 * finds the matching asset in a release. game_asset chains asset_names and first_named_asset
 * through the current run table's entry from catalog_game. originals_for builds the list of
 * original-file sources, filtered by the installed version. The file keeps no state of its own.
 */
#include "upgrades/releases/game_assets.h"

#include "orvex/text/replace_all.h"
#include "upgrades/catalog/catalog_names.h"
#include "upgrades/versions.h"

namespace upgrades::update {

namespace {

// The templates' index of a platform; a value outside the three is Linux,
// as for the launcher's own packages.
std::size_t platform_index(Platform platform)
{
    const int index = static_cast<int>(platform);
    // Only 0, 1 and 2 are kept as they are; for example the value 5 or -1 gives index 2.
    return index >= 0 && index <= 2 ? static_cast<std::size_t>(index) : 2;
}

} // namespace

std::string fill_asset_template(const std::string& name_template, const std::string& tag,
                                const std::string& tag_prefix)
{
    // compare on a tag shorter than the prefix compares the whole tag and is non-zero, so "qm"
    // with prefix "qm-v" keeps "qm" whole.
    const bool prefixed = !tag_prefix.empty() && tag.compare(0, tag_prefix.size(), tag_prefix) == 0;
    std::string name = name_template;
    orvex::replace_all(name, "{version}", prefixed ? tag.substr(tag_prefix.size()) : tag);
    orvex::replace_all(name, "{tag}", tag);
    return name;
}

std::vector<std::string> asset_names(const CatalogGame& game, const std::string& tag, Platform platform)
{
    const std::size_t index = platform_index(platform);
    std::vector<std::string> names;
    if (!game.files[index].empty()) {
        names.push_back(fill_asset_template(game.files[index], tag, game.tag_prefix));
    }
    // The "assets" name is always added unless it equals the "files" name. So the list holds one
    // or two names and is never empty.
    std::string asset = fill_asset_template(game.assets[index], tag, game.tag_prefix);
    if (names.empty() || names.front() != asset) {
        names.push_back(std::move(asset));
    }
    return names;
}

const Asset* first_named_asset(const Release& release, const std::vector<std::string>& names)
{
    // Names form the outer loop, so an earlier name wins even when a later name's asset comes
    // first in the release.
    for (const std::string& name : names) {
        for (const Asset& asset : release.assets) {
            // An asset listed without an address is passed over, so a later name can still match.
            if (asset.name == name && !asset.url.empty()) {
                return &asset;
            }
        }
    }
    return nullptr;
}

const Asset* game_asset(Game game, const Release& release, Platform platform)
{
    return first_named_asset(release, asset_names(catalog_game(game), release.tag, platform));
}

std::vector<std::string> asset_names_of(Game game, const std::string& tag, Platform platform)
{
    return asset_names(catalog_game(game), tag, platform);
}

std::string first_asset_name(Game game, const std::string& tag, Platform platform)
{
    // front() is defined here because asset_names always returns at least one name.
    return asset_names_of(game, tag, platform).front();
}

std::vector<CatalogGame::Original> originals_for(const CatalogGame& game, const std::string& installed_version)
{
    std::vector<CatalogGame::Original> sources = game.original;
    const bool known = is_dotted_version(version_of_tag(installed_version));
    for (const CatalogGame::Original& source : game.compact) {
        // When known is false, only compact sources with no game_min are added. For example,
        // installed "1.4.0" with game_min "1.3.0" compares >= 0, so that source is added.
        if (source.game_min.empty() || (known && compare_tags(installed_version, source.game_min) >= 0)) {
            sources.push_back(source);
        }
    }
    return sources;
}

} // namespace upgrades::update
