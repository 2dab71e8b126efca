#ifndef STARTUP_GAME_HANDOVER_H
#define STARTUP_GAME_HANDOVER_H

namespace sdlfe {

// True when a word after the program name is exactly "--status", "--setup"
// or "--ready-file": such a command line is meant for the main game.
bool has_game_side_word(int argc, const char* const* argv);

// When the command line is meant for the main game and its program is found
// (KV3_GAME_BIN, else "kv3" beside the launcher), replaces this process with
// it, passing every word on unchanged. Returns only when start-up goes on
// (false: no game-side word or no program) or when the program could not be
// started (true, after a perror line; main then ends with 1).
bool hand_over_to_game(int argc, char** argv);

} // namespace sdlfe

#endif
