// The command that starts a game again once its updated copy is in place
// and the running process has ended.
#ifndef ORVEX_UPDATE_APPLY_RESTART_COMMAND_H
#define ORVEX_UPDATE_APPLY_RESTART_COMMAND_H

#include <string>
#include <vector>

namespace orvex {

// The argument vector of a "/bin/sh -c" script that waits, checking every
// 0.2 s and for at most 120 s, until process `pid` has ended, and then
// replaces itself with `program_and_arguments` (the program's path first).
// The program and its arguments follow the script as the shell's $0 and
// $@ and are never part of the script's text, so blanks, quotes, "$" or
// ";" in them reach the program unchanged; only the number is written in.
std::vector<std::string> restart_command(unsigned long pid, const std::vector<std::string>& program_and_arguments);

} // namespace orvex

#endif
