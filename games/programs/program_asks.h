#ifndef GAMES_PROGRAMS_PROGRAM_ASKS_H
#define GAMES_PROGRAMS_PROGRAM_ASKS_H

#include <functional>
#include <string>
#include <vector>

#include "games/done.h"
#include "games/programs/game_messages.h"
#include "upgrades/run_games.h"

// The launcher's three asks of a game's program. Each blocks the calling
// thread until the program has ended.
namespace sdlfe::games {

// "--status" and the extra arguments, through a captured run of `seconds`
// (above 0) that stops when the launcher closes. The program may print other
// lines around its answer: the last object that begins {"kit": counts. True
// when a status was read into `status`; else `reason`, when given, says why:
// "no program", "it did not start (...)", "no answer in N s: stopped", "it
// exited N: <first line>", "no status in its answer: <first line>", "its
// status could not be read (...)".
bool ask_status(const std::string& program, orvex::GameStatus& status, const std::vector<std::string>& extra,
                int seconds, std::string* reason = nullptr);

// "--setup" and the words. `answer` starts empty and takes the done line;
// every other message goes to on_line (may be empty) and is what keep_going
// (must be set) sees. True when a done line came, whatever the exit;
// otherwise `answer` carries the run's cancel and a summary for the player:
// "It did not start: ...", "Stopped.", "Its setup did not answer." or "Its
// setup <exit words>; see kv3launcher.log.".
bool kit_setup(const std::string& program, const std::vector<std::string>& words, int seconds,
               const std::function<bool(const orvex::SetupMessage&)>& keep_going, orvex::SetupMessage& answer,
               const std::function<void(const orvex::SetupMessage&)>& on_line);

// "--update --to TAG" and the extra arguments, without a time limit; progress
// (may be empty) gets the latest fraction and words and cancels with false.
// When the program hands its update to a helper that finishes it later, the
// wait for that lasts at most wait_seconds.
Done ask_update(const std::string& program, upgrades::update::Game game, const std::string& tag,
                const std::vector<std::string>& extra, const std::function<bool(double, const std::string&)>& progress,
                int wait_seconds);

} // namespace sdlfe::games

#endif
