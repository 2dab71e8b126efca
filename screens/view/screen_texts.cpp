// The small texts that the cards, the game page and the other screens share:
// the words of a game's release check, needs, found copy and versions, and
// which games UPDATE ALL can update.
#include "screens/view/screen_texts.h"

#include "screens/launcher.h"

#include "upgrades/run_games.h"
#include "upgrades/versions.h"

#include <algorithm>
#include <cctype>

namespace sdlfe {

// Puts ", " between names and " and " before the last, so three games give "A, B and C". A game
// rejected by game_of_run adds no name, but its separator is still added.
std::string game_names_text(const std::vector<int>& games)
{
    std::string text;
    for (std::size_t k = 0; k < games.size(); ++k) {
        if (k > 0) {
            text += k + 1 == games.size() ? " and " : ", ";
        }
        if (game_of_run(games[k])) {
            text += upgrades::update::catalog_game(upgrades::update::to_game(games[k])).name;
        }
    }
    return text;
}

std::string kv1_needs_text(const Launcher& launcher)
{
    // The main game counts as known only when it was found and its folder is set.
    const bool main_known = launcher.installs.kv3_install.found && !launcher.installs.kv3_install.folder.empty();
    const bool expansion_known = !launcher.installs.expansion_folder.empty();
    // With both games known, nothing is needed and the text is empty.
    if (main_known && expansion_known) {
        return "";
    }
    std::string what;
    if (expansion_known) {
        what = "Korvath 3: find it";
    } else if (!main_known) {
        what = "Korvath 3 and Quillmoor: find them";
    } else {
        what = "Quillmoor: find it";
    }
    return "needs " + what + " in GAME FILES";
}

std::string release_text(const Launcher& launcher, int game)
{
    // A game outside the records has no release text.
    if (game < 0 || static_cast<std::size_t>(game) >= max_games) {
        return "";
    }
    const upgrades::update::GameVerdict& check = launcher.games[static_cast<std::size_t>(game)].check;
    switch (check.state) {
    case 0:
        return "Checking for the newest version...";
    case 1:
        return "Can't reach the server:\nthe gear can install from a file";
    case 2:
        return "No download for this computer yet";
    case 3:
    case 4: {
        std::string text = "DOWNLOAD gets " + upgrades::update::version_of_tag(check.release.tag);
        // The size is appended only when package_size reports more than zero bytes.
        if (const std::uint64_t size = launcher.queries.package_size(game); size > 0) {
            text += " (" + upgrades::update::size_text(size) + ")";
        }
        return text;
    }
    default:
        return "";
    }
}

std::vector<int> updatable_games(const Launcher& launcher)
{
    // This build's platform is one on which the launcher installs games.
    std::vector<int> updatable;
    // Only the first rows that exist both in the catalog and in the records are checked.
    const std::size_t count = std::min(upgrades::update::game_count(), max_games);
    for (std::size_t i = 0; i < count; ++i) {
        const GameRecord& record = launcher.games[i];
        // A game counts only when no program was given for it, it has an install kind, and its
        // check is in state 3; state 4 is not counted here.
        if (!record.program_given && record.install_kind != install_none && record.check.state == 3) {
            updatable.push_back(static_cast<int>(i));
        }
    }
    return updatable;
}

int update_all_count(const Launcher& launcher)
{
    // The launcher's own update, when there is one, adds one more row.
    return static_cast<int>(updatable_games(launcher).size()) + (launcher.checks.launcher_update() ? 1 : 0);
}

} // namespace sdlfe
