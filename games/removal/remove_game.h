// Uninstalling a copy of a game that the launcher installed: only what
// belongs to the game's program goes; what the player keeps stays.
#ifndef GAMES_REMOVAL_REMOVE_GAME_H
#define GAMES_REMOVAL_REMOVE_GAME_H

#include "upgrades/run_games.h"

#include <string>

namespace sdlfe::games {

// Removes the launcher's install of `game` from `folder`: the copy's own
// folder (its install record in it), or the games folder holding the copy
// in <folder>/<key>. Only what the copy's file list names goes; the player's
// entries (music, video, installed extras, files the list does not name,
// also inside the copy's folders) stay, and a folder left with nothing but
// its markers goes. A stop at any moment is put back by the next put-back:
// the copy is whole or gone. False with `error` set when the copy is not the
// launcher's, has no usable file list, could not be moved out (then it is
// as it was), or part of it stayed (named; the next put-back or removal
// finishes it); in that last case `left` (when given) names the first thing
// that stayed, and is empty in every other case.
bool remove_game(const std::string& folder, upgrades::update::Game game, std::string& error,
                 std::string* left = nullptr);

} // namespace sdlfe::games

#endif
