/*
 * Builds the argument vector that relaunches a program once a given process ends, keeping the
 * program's arguments outside the shell script's text.
 */
#include "orvex/update/apply/restart_command.h"

namespace orvex {

std::vector<std::string> restart_command(unsigned long pid, const std::vector<std::string>& program_and_arguments)
{
    std::vector<std::string> command = {
        "/bin/sh",
        "-c",
        "n=0; while kill -0 " + std::to_string(pid) +
            " 2>/dev/null && [ $n -lt 600 ]; do n=$((n+1)); sleep 0.2; done; exec \"$0\" \"$@\"",
    };
    // The first appended string becomes the script's $0 and the rest its $@, which is what the
    // script's exec runs.
    command.insert(command.end(), program_and_arguments.begin(), program_and_arguments.end());
    return command;
}

} // namespace orvex
