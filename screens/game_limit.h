// How many games one launcher run takes part in, which sizes every per-game
// record of the screens' parts.
#ifndef SCREENS_GAME_LIMIT_H
#define SCREENS_GAME_LIMIT_H

#include <cstddef>

namespace sdlfe {

// At most this many games take part in a run; per-game state is kept in
// arrays indexed by the game's place in the run's games table.
constexpr std::size_t max_games = 10;

} // namespace sdlfe

#endif
