#ifndef STARTUP_CRASH_HANDLER_H
#define STARTUP_CRASH_HANDLER_H

#include <string>

namespace sdlfe {

// Catches fatal signals and uncaught exceptions: writes a report line and a
// backtrace to standard error (which the run log copies) and, when allowed,
// starts this program again with "--crash-box" to show the player an error
// box naming the log. The crashed process then dies of its signal.
// KV3_LAUNCHER_WATCHES switches the box off; KV3_CRASH_TEST crashes right
// away ("abort" aborts, anything else is a segmentation fault) and ends with
// 70 after the report. Install once, on the main thread.
void install_crash_handler(const std::string& program_name, const std::string& log_path,
                           bool box_allowed);

// The crash-box mode: when the command line is exactly "--crash-box TEXT",
// shows TEXT in an error box and returns true once it is closed.
bool crash_box(int argc, const char* const* argv);

// The exit code of a crash test run.
inline constexpr int crash_test_exit_code = 70;

} // namespace sdlfe

#endif
