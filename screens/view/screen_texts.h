// The texts the screens make of the launcher's state, which they only read:
// the cards, the game page, the actions and the checks share them.
#ifndef SCREENS_VIEW_SCREEN_TEXTS_H
#define SCREENS_VIEW_SCREEN_TEXTS_H

#include <string>
#include <vector>

namespace sdlfe {

class Launcher;

// "A", "A and B", "A, B and C" of the games' names in this run's catalog.
std::string game_names_text(const std::vector<int>& games);
// What kv1 still needs found ("needs ... in GAME FILES"), empty for nothing.
std::string kv1_needs_text(const Launcher& launcher);
// The words of the game's release check; may hold one newline.
std::string release_text(const Launcher& launcher, int game);
// The games whose newer release the launcher can install, in run order.
std::vector<int> updatable_games(const Launcher& launcher);
// The rows the UPDATE ALL box would hold.
int update_all_count(const Launcher& launcher);

} // namespace sdlfe

#endif
