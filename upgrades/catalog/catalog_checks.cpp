/*
 * Vets and combines catalogs. check_catalog reads a text, then runs game_fault on each game.
 * Refused games are dropped with a warning, and the rest are kept with their repos cut to a bare
 * name. merge_catalog lays a catalog of higher revision over the current one, replacing families
 * and games by key and sorting the result again.
 */
#include "upgrades/catalog/catalog_checks.h"

#include "net/keys/key_and_address.h"
#include "upgrades/catalog/builtin_catalog.h"
#include "upgrades/catalog/catalog_names.h"
#include "upgrades/catalog/catalog_reader.h"
#include "upgrades/versions.h"

#include <algorithm>

namespace upgrades::update {

namespace {

// The reason `game` may not be offered, or "" when it may. Takes the
// owner off its repository when it names the maker's, and lower-cases its
// art checksums.
std::string game_fault(CatalogGame& game, const std::string& launcher_version)
{
    const std::size_t slash = game.repo.find('/');
    if (slash != std::string::npos) {
        const std::string owner = repo_owner();
        if (game.repo.compare(0, slash, owner) != 0 || slash != owner.size()) {
            return "its repo " + game.repo + " is not under " + owner;
        }
        // An owner that is exactly repo_owner() is cut off, so "owner/kv3" becomes "kv3" before
        // the name checks below.
        game.repo.erase(0, slash + 1);
    }
    // The name goes into release-list addresses: one plain path element.
    if (game.repo.empty() || game.repo.find("..") != std::string::npos || !only_plain_characters(game.repo, "-._")) {
        return "its repo " + game.repo + " is not a repo's name";
    }
    if (!is_plain_name(game.key, "_-") || !is_plain_name(game.program, "_-") ||
        !is_plain_name(game.tag_prefix, "_-.") ||
        !std::all_of(game.assets.begin(), game.assets.end(),
                     [](const std::string& asset) { return is_plain_name(asset, "_-.{}"); })) {
        return "its key, program, tag prefix or an asset is not a plain name";
    }
    // Example: min_launcher "1.6.0" against launcher "1.5.2" compares greater, so the game is
    // refused. A launcher version that is not dotted skips this check.
    if (is_dotted_version(launcher_version) && compare_versions(game.min_launcher, launcher_version) > 0) {
        return "it needs launcher " + game.min_launcher + " or newer (this is " + launcher_version + ")";
    }
    if (!is_art_name(game.badge) || (!game.heading_badge.empty() && !is_art_name(game.heading_badge)) ||
        (!game.card.empty() && !is_art_name(game.card))) {
        return "its art is not a plain .png name";
    }
    const std::pair<const std::string*, std::string*> art[] = {
        {&game.badge, &game.badge_sha256},
        {&game.heading_badge, &game.heading_badge_sha256},
        {&game.card, &game.card_sha256},
    };
    for (const auto& [name, sha256] : art) {
        // A hash with no art name, or one that is_key rejects, refuses the whole game; an empty
        // hash is allowed.
        if (!sha256->empty() && (name->empty() || !is_key(sha256))) {
            return "an art's sha256 is not 64 hex digits, or names no art";
        }
    }
    return {};
}

} // namespace

bool check_catalog(std::string_view text, const std::string& launcher_version, Catalog& catalog,
                   std::vector<std::string>& warnings, std::string& error)
{
    // warnings is cleared even when read_catalog then fails, and read_catalog may add its own
    // warnings before the per-game ones.
    warnings.clear();
    if (!read_catalog(text, catalog, error, &warnings)) {
        return false;
    }
    std::vector<CatalogGame> kept;
    for (CatalogGame& game : catalog.games) {
        const std::string fault = game_fault(game, launcher_version);
        if (fault.empty()) {
            // Games that were moved out are not touched again, because catalog.games is replaced
            // by kept after the loop.
            kept.push_back(std::move(game));
        } else {
            warnings.push_back("games (" + game.key + "): " + fault);
        }
    }
    catalog.games = std::move(kept);
    return true;
}

Catalog merge_catalog(const Catalog& current, const Catalog& newer, std::vector<std::string>* warnings)
{
    Catalog merged = current;
    // An equal revision changes nothing: a fetched revision 16 over a current 16 returns the
    // current copy.
    if (newer.revision <= current.revision) {
        return merged;
    }
    merged.revision = newer.revision;
    if (newer.homes_given) {
        merged.homes = newer.homes;
        merged.homes_given = true;
    }
    // These lists are taken from newer as a whole, even when newer leaves them empty. Homes are
    // taken only when newer gives them.
    merged.catalog_sources = newer.catalog_sources;
    merged.next_keys = newer.next_keys;
    merged.revoked_keys = newer.revoked_keys;
    merged.counts = newer.counts;
    for (const Family& family : newer.families) {
        auto same = std::find_if(merged.families.begin(), merged.families.end(),
                                 [&family](const Family& f) { return f.key == family.key; });
        if (same != merged.families.end()) {
            *same = family;
        } else {
            merged.families.push_back(family);
        }
    }
    for (const CatalogGame& game : newer.games) {
        // A game's family may come from current or from newer, because the lookup runs against the
        // families after they were merged.
        if (std::none_of(merged.families.begin(), merged.families.end(),
                         [&game](const Family& f) { return f.key == game.family; })) {
            if (warnings != nullptr) {
                warnings->push_back("games (" + game.key + "): its family " + game.family + " is not listed");
            }
            continue;
        }
        auto same = std::find_if(merged.games.begin(), merged.games.end(),
                                 [&game](const CatalogGame& g) { return g.key == game.key; });
        if (same != merged.games.end()) {
            *same = game;
        } else {
            merged.games.push_back(game);
        }
    }
    // Sorted again because new families and games were appended at the end.
    sort_catalog(merged);
    return merged;
}

} // namespace upgrades::update
