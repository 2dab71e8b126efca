// The files check's worker: what it is given, and the work it does on its
// own thread.
#ifndef ORVEX_MENU_CHECK_CHECK_WORKER_H
#define ORVEX_MENU_CHECK_CHECK_WORKER_H

#include "orvex/files/copies/leave_out.h"
#include "orvex/menu/check/check_state.h"

#include <functional>
#include <string>
#include <vector>

namespace orvex::sdl {

struct MenuHooks;

// The label of the target whose record the game's own check may stand in
// for, and whose trouble points the player to GAME FILES.
inline constexpr const char* kGameFilesLabel = "The game files";
inline constexpr const char* kProgramLabel = "The program";

// The worker's own copies of what it needs, so that nothing the game's
// thread changes afterwards reaches a running check.
struct CheckJob {
    std::vector<CheckTarget> targets;
    std::vector<orvex::LeaveOut> leave_out;        // skipped, and left out of a new record
    std::vector<orvex::LeaveOut> check_leave_out;  // skipped as well
    std::function<std::vector<std::string>()> own_check;
};

// The check the game's hooks ask for: "The program" first when its folder is
// named, then "The game files" when that folder is.
CheckJob check_job(const MenuHooks& hooks);

// Checks each target in order into `state`, and sets its `done` last. Once
// `cancel` is set it stops within the 1 MiB piece of the file being read,
// and keeps the target in work as checked so far. The game's own check runs
// here too; a problem it throws becomes one of its problems.
void run_check(CheckState& state, const CheckJob& job);

} // namespace orvex::sdl

#endif
