#ifndef GAMES_PROGRAMS_GAME_STATUS_H
#define GAMES_PROGRAMS_GAME_STATUS_H

#include <string>
#include <vector>

namespace orvex {

// A game program's answer to "--status". Reading and writing it is the
// game-program messages' business; this is the record the launcher keeps.
struct GameStatus {
    std::string game;
    std::string version;
    // 1 ready, 2 incomplete, anything else missing.
    int files_state = 0;
    std::string files_where;
    std::string files_data;
    std::vector<std::string> files_missing;
    std::vector<std::string> files_lacks;
    std::vector<std::string> first_run_pending;
    std::vector<std::string> needs;
    std::string note;
    int setup = 0;
    std::vector<std::string> notes;
    std::string user;
    int play = 0;
    int notes_once = 0;
    int update = 0;
    std::string update_failed;
};

// The note of a status whose files the search found but that are not set up
// yet: such files are not ready to play.
inline constexpr const char* found_not_set_up = "found by the search, not set up yet";

} // namespace orvex

#endif
