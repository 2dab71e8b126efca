/*
 * Reads the game's row, the environment override and two settings, asks the release homes within
 * the time limit, and hands the answers to judge_game for this platform's verdict.
 */
#include "games/check_releases.h"

#include "net/homes/home_url.h"
#include "startup/settings.h"
#include "upgrades/platform.h"
#include "upgrades/run_games.h"

#include <cstdlib>

namespace sdlfe::games {

upgrades::update::GameVerdict check_releases(int game, const std::string& installed)
{
    const upgrades::update::GameRow& row = upgrades::update::game_row(game);
    const std::string label = std::string("games: ") + row.key;
    // The override's text picks the homes. Whether it is set at all is the separate flag given to
    // ask_homes.
    const char* override_text = std::getenv("KV3_GAMES_API");
    const auto count = static_cast<int>(own::setting(own::SettingId::releases_count));
    const auto seconds = static_cast<int>(own::setting(own::SettingId::releases_seconds));
    const std::vector<upgrades::update::Answer> answers =
        ask_homes(release_homes(override_text, row.repo, count), seconds, override_text != nullptr, label);
    return upgrades::update::judge_game(game, installed, answers, upgrades::update::this_platform());
}

} // namespace sdlfe::games
