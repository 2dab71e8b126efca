// The one log line of a game's status, after each ask.
#include "screens/games/status_asks.h"

#include "screens/launcher.h"

#include "games/programs/game_messages.h"
#include "upgrades/run_games.h"

#include <cstdio>

namespace sdlfe {

// The game number indexes both the launcher's games table and the run's game rows, so it must fit
// both bounds; a negative or too-large number logs nothing.
void StatusAsks::log_status(int game) const
{
    if (game < 0 || static_cast<std::size_t>(game) >= max_games ||
        static_cast<std::size_t>(game) >= upgrades::update::game_count()) {
        return;
    }
    const auto i = static_cast<std::size_t>(game);
    // A files state is named only when the last status ask answered; otherwise the reason kept for
    // the failed ask is shown in parentheses.
    const std::string state = launcher.checks.status_answered(i)
                                  ? std::string(orvex::state_name(launcher.games[i].status.files_state))
                                  : "no answer (" + launcher.games[i].status_reason + ")";
    std::printf("kv3: launcher: games: %s: status %s\n", upgrades::update::game_row(game).key, state.c_str());
}

} // namespace sdlfe
