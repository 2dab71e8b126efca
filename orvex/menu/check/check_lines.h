// The words of the files check: its progress line, what the page says of
// each target, the advice after them, and the log's lines.
#ifndef ORVEX_MENU_CHECK_CHECK_LINES_H
#define ORVEX_MENU_CHECK_CHECK_LINES_H

#include "orvex/menu/check/check_state.h"

#include <string>
#include <vector>

namespace orvex::sdl {

// One line of a target's verdict. A text that begins with four spaces is a
// name under the verdict, drawn indented.
struct CheckLine {
    std::string text;
    bool problem = false;  // drawn in the warning colour
};

// "The program: 3 of 10 files", or "The program..." before a total is known.
std::string check_progress_line(const std::string& label, int done, int total);

// The verdict for one target, listing at most `listed` names or own problems
// (the rest are counted in a last line).
std::vector<CheckLine> check_result_lines(const CheckResult& result, int listed);

// True when the result shows something wrong with its files.
bool check_trouble(const CheckResult& result);

// What to do about the trouble the results show: a line for the game files,
// then one for the program. `game_name` empty reads "the game".
std::vector<std::string> check_advice(const std::vector<CheckResult>& results, const std::string& game_name);

// The log's lines for one target: every name and problem, without limit.
std::vector<std::string> check_log_lines(const CheckResult& result);

} // namespace orvex::sdl

#endif
