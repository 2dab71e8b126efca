/*
 * Judges one game from the merged answers of its release homes. merge_answers gathers the lists,
 * and the notes come from the game's tags. newest_game_release picks the tag, pick_release picks a
 * copy holding the package, and a comparison with the installed tag chooses state 3 or 4. When no
 * answer could be read, state 1 gets a message from the first failed answer. release_game_asset
 * goes back from a finished verdict to its package.
 */
#include "upgrades/releases/game_verdict.h"

#include "upgrades/releases/game_assets.h"
#include "upgrades/versions.h"

namespace upgrades::update {

bool is_game_tag(Game game, const std::string& tag)
{
    const std::string& prefix = catalog_game(game).tag_prefix;
    // A tag shorter than the prefix fails here as well.
    if (tag.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    // The rest after the prefix is checked as a launcher tag with "v" in front: "pack-v1.2.3" with
    // prefix "pack-v" checks "v1.2.3".
    return is_launcher_tag("v" + tag.substr(prefix.size()));
}

const Release* newest_game_release(Game game, const Releases& all, Platform platform)
{
    const Release* newest = nullptr;
    for (const Release& release : all.releases) {
        if (release.draft != 0 || release.prerelease != 0 || !is_game_tag(game, release.tag) ||
            game_asset(game, release, platform) == nullptr) {
            continue;
        }
        // Strictly greater only, so of equal versions the first listed stays.
        if (newest == nullptr || compare_tags(release.tag, newest->tag) > 0) {
            newest = &release;
        }
    }
    return newest;
}

GameVerdict judge_game(Game game, const std::string& installed, const std::vector<Answer>& answers,
                       Platform platform)
{
    GameVerdict verdict;
    verdict.platform = platform;
    const std::string name = catalog_game(game).name;
    const Releases all = merge_answers(answers);
    // Even one answer read as an empty list leads here, and gives state 2 rather than 1.
    if (all.answers_read > 0) {
        verdict.notes =
            notes_from_releases(all, [game](const Release& release) { return is_game_tag(game, release.tag); });
        const Release* newest = newest_game_release(game, all, platform);
        if (newest == nullptr) {
            verdict.state = 2;
            verdict.message = "No release of " + name + " for this computer yet.";
            return verdict;
        }
        // Uses the exact newest tag. The copy chosen is the first one holding the package,
        // first-home copies before the others.
        verdict.release = pick_release(all, newest->tag, has_game_asset{game, platform});
        if (installed.empty()) {
            verdict.state = 3;
            verdict.message = name + " " + version_of_tag(newest->tag) + " can be installed.";
        } else if (compare_tags(newest->tag, installed) <= 0) {
            verdict.state = 4;
            verdict.message = name + " " + version_of_tag(installed) + " is the newest.";
        } else {
            verdict.state = 3;
            verdict.message =
                name + " " + version_of_tag(newest->tag) + " is out (installed: " + version_of_tag(installed) + ").";
        }
        return verdict;
    }
    verdict.state = 1;
    // With no failed answer and none read, the answers list was empty.
    if (all.first_failed == nullptr) {
        verdict.message = "Could not check for " + name + ".";
    } else if (!all.first_failed->text.empty()) {
        verdict.message = "The releases list for " + name + " could not be read (" + all.first_error + ").";
    } else {
        const std::string& error = all.first_failed->error;
        verdict.message = "Could not reach the releases of " + name + (error.empty() ? "." : ": " + error + ".");
    }
    return verdict;
}

const Asset* release_game_asset(const GameVerdict& verdict)
{
    // Indices 0 to 5 are the six fixed games that make_run_games always places first in the table.
    for (Game game = 0; game < 6; ++game) {
        if (!is_game_tag(game, verdict.release.tag)) {
            continue;
        }
        if (const Asset* asset = game_asset(game, verdict.release, verdict.platform)) {
            return asset;
        }
    }
    return nullptr;
}

} // namespace upgrades::update
