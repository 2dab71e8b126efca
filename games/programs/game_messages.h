#ifndef GAMES_PROGRAMS_GAME_MESSAGES_H
#define GAMES_PROGRAMS_GAME_MESSAGES_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "games/programs/game_status.h"

// The JSON lines a game's program answers the launcher with, one object per
// line: its status for "--status", setup lines for "--setup ...", update
// lines for "--update --to TAG". The writers are the program's side, the
// readers the launcher's. No state; any thread.
namespace orvex {

// The version of these messages; a status from a newer kit is refused.
constexpr int message_version = 1;

// One line of "--setup" output: a done line when `done`, else a copy line
// when `copy` is set, else a progress line.
struct SetupMessage {
    bool done = false;
    double fraction = 0;  // "at" in millionths; not limited
    std::string stage;
    std::string message;
    bool ok = false;
    bool cancelled = false;
    std::string path;
    std::string words;
    std::string into;
    bool in_place = false;
    std::string where;
    std::string summary;
    std::string title;
    std::string pick_words;
    std::string find_sub;
    std::string find_words;
    std::string copy;
    std::string data;
    bool in_use = false;
    std::vector<std::string> missing;
};

// One line of "--update" output: a done line when `done`, else progress.
struct UpdateMessage {
    bool done = false;
    std::string step;
    std::string words;
    double fraction = 0;  // 0 to 1
    std::uint64_t got = 0;
    bool ok = false;
    bool cancelled = false;
    std::string version;
    std::string pending;
    std::string why;
    std::string helper;
};

// "ready" (1), "incomplete" (2), else "missing".
const char* state_name(int state);

// Reads a whole status text. False leaves `status` as it was and puts the
// reason in `error` when given: "not a JSON object", a reading error ("too
// deep at 40"), "more after the object", no "kit", "a newer kit (2)".
bool read_status(std::string_view text, GameStatus& status, std::string* error = nullptr);
// Read one line; false (no reason) for a line that is no message, which
// includes any object without "done". False leaves `message` as it was.
bool read_setup_message(std::string_view line, SetupMessage& message);
bool read_update_message(std::string_view line, UpdateMessage& message);

// One line each, without a line end. A status always begins {"kit": 1, .
std::string write_status(const GameStatus& status);
std::string write_setup_message(const SetupMessage& message);
std::string write_update_message(const UpdateMessage& message);

} // namespace orvex

#endif
