// The most games one run takes part in, which sizes every per-game record.
#ifndef SCREENS_MAX_GAMES_H
#define SCREENS_MAX_GAMES_H

#include <cstddef>

namespace sdlfe {

// At most this many games take part in a run; per-game state is kept in
// arrays indexed by the game's place in the run's games table.
constexpr std::size_t max_games = 10;

} // namespace sdlfe

#endif
