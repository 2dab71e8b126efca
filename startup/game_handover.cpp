/*
 * Decides at start-up whether a command line belongs to the main game and, if so, replaces the
 * launcher process with the game program that program_path finds, passing on every word after the
 * program name. When no word is game-side, the launcher's own start-up goes on.
 */
#include "startup/game_handover.h"

#include "startup/program_paths.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace sdlfe {

bool has_game_side_word(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--status" || word == "--setup" || word == "--ready-file") {
            return true;
        }
    }
    return false;
}

bool hand_over_to_game(int argc, char** argv)
{
    if (!has_game_side_word(argc, argv)) {
        return false;
    }
    // An empty path means no game program was found, so the launcher starts as usual instead.
    const std::string program = program_path("KV3_GAME_BIN", "kv3");
    if (program.empty()) {
        return false;
    }
    std::vector<char*> words;
    words.push_back(const_cast<char*>(program.c_str()));
    for (int i = 1; i < argc; ++i) {
        words.push_back(argv[i]);
    }
    words.push_back(nullptr);
    // The launcher ignores SIGPIPE for itself; the game gets the usual action.
    std::signal(SIGPIPE, SIG_DFL);
    execv(program.c_str(), words.data());
    // execv returns only when the replacement failed, so reaching this line always means the game
    // could not be started.
    std::perror("kv3launcher: the game beside it");
    return true;
}

} // namespace sdlfe
