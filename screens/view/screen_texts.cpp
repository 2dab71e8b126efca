// The small texts that the cards, the game page and the other screens share:
// the words of a game's release check, needs, found copy and versions, and
// which games UPDATE ALL can update.
#include "screens/launcher.h"

#include "upgrades/run_games.h"
#include "upgrades/versions.h"

#include <algorithm>
#include <cctype>

namespace sdlfe {

std::string Launcher::game_names_text(const std::vector<int>& games) const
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

std::string Launcher::kv1_needs_text() const
{
    const bool main_known = installs.kv3_install.found && !installs.kv3_install.folder.empty();
    const bool expansion_known = !installs.expansion_folder.empty();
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

std::string Launcher::release_text(int game) const
{
    if (game < 0 || static_cast<std::size_t>(game) >= max_games) {
        return "";
    }
    const upgrades::update::GameVerdict& check = games[static_cast<std::size_t>(game)].check;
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
        if (const std::uint64_t size = queries.package_size(game); size > 0) {
            text += " (" + upgrades::update::size_text(size) + ")";
        }
        return text;
    }
    default:
        return "";
    }
}

std::vector<int> Launcher::updatable_games() const
{
    // This build's platform is one on which the launcher installs games.
    std::vector<int> updatable;
    const std::size_t count = std::min(upgrades::update::game_count(), max_games);
    for (std::size_t i = 0; i < count; ++i) {
        if (!games[i].program_given && games[i].install_kind != install_none && games[i].check.state == 3) {
            updatable.push_back(static_cast<int>(i));
        }
    }
    return updatable;
}

int Launcher::update_all_count() const
{
    return static_cast<int>(updatable_games().size()) + (checks.launcher_update() ? 1 : 0);
}

} // namespace sdlfe
