// A game's packages in a release, named by the catalog's templates for each
// platform, and the sources of its original files that fit its installed
// version. No state; any thread.
#ifndef UPGRADES_RELEASES_GAME_ASSETS_H
#define UPGRADES_RELEASES_GAME_ASSETS_H

#include "net/homes/catalog_records.h"
#include "net/homes/release_records.h"
#include "upgrades/platform.h"
#include "upgrades/run_games.h"

#include <string>
#include <vector>

namespace upgrades::update {

// The template with every "{version}" and then every "{tag}" filled in. The
// version is the tag without `tag_prefix` when it starts with it, else the
// whole tag: "Game-v{version}-win64.zip" with "qm-v1.3.0" and "qm-v" gives
// "Game-v1.3.0-win64.zip", and so does the tag "1.3.0".
std::string fill_asset_template(const std::string& name_template, const std::string& tag,
                                const std::string& tag_prefix);

// A catalog game's package names for a release tag on a platform, in the
// order to try: its "files" name first when it has one, then its "assets"
// name unless that is the same.
std::vector<std::string> asset_names(const CatalogGame& game, const std::string& tag, Platform platform);

// The first asset with a download address whose name equals one of `names`,
// trying the names in order. Null when none does.
const Asset* first_named_asset(const Release& release, const std::vector<std::string>& names);

// The game's package for `platform` in the release, by its tag; null when
// the release has none.
const Asset* game_asset(Game game, const Release& release, Platform platform);

// True for a release holding the game's package for the platform.
struct has_game_asset {
    Game game = 0;
    Platform platform = this_platform();
    bool operator()(const Release& release) const { return game_asset(game, release, platform) != nullptr; }
};

// asset_names for a game of this run's table.
std::vector<std::string> asset_names_of(Game game, const std::string& tag, Platform platform);

// The first of asset_names_of; never empty for a catalog game.
std::string first_asset_name(Game game, const std::string& tag, Platform platform);

// The sources of a game's original files to offer for its installed version
// (a version text or tag, empty when unknown): every "original" source, then
// the "compact" ones, each in catalog order, of which those with a least
// version only when the installed version is a dotted one and not older.
std::vector<CatalogGame::Original> originals_for(const CatalogGame& game, const std::string& installed_version);

} // namespace upgrades::update

#endif
