#include "orvex/menu/check/check_worker.h"

#include "orvex/checks/files_check.h"
#include "orvex/checks/manifest.h"
#include "orvex/menu/game_menu.h"

#include <exception>

namespace orvex::sdl {

namespace {

// The game's own check. It is the game's code on our thread: whatever it
// throws would end the game, so it is turned into a problem to show.
std::vector<std::string> run_own_check(const std::function<std::vector<std::string>()>& own_check)
{
    try {
        return own_check();
    } catch (const std::exception& thrown) {
        return {std::string("the game's own check failed: ") + thrown.what()};
    } catch (...) {
        return {"the game's own check failed: an unknown error"};
    }
}

} // namespace

CheckJob check_job(const MenuHooks& hooks)
{
    CheckJob job;
    if (!hooks.program_folder.empty()) {
        job.targets.push_back({kProgramLabel, hooks.program_folder});
    }
    if (!hooks.files_folder.empty()) {
        job.targets.push_back({kGameFilesLabel, hooks.files_folder});
    }
    job.leave_out = hooks.leave_out;
    job.check_leave_out = hooks.check_leave_out;
    job.own_check = hooks.own_check_hook;
    return job;
}

void run_check(CheckState& state, const CheckJob& job)
{
    const orvex::FilesProgress progress = [&state](int done, int total, const std::string& name) {
        const std::lock_guard<std::mutex> hold(state.lock);
        state.count_done = done;
        state.count_total = total;
        state.current = name;
        return !state.cancel.load();
    };
    for (const CheckTarget& target : job.targets) {
        {
            const std::lock_guard<std::mutex> hold(state.lock);
            state.label = target.label;
            state.current.clear();
            state.count_done = 0;
            state.count_total = 0;
        }
        CheckResult result;
        result.label = target.label;
        result.files = orvex::check_files(target.folder, job.leave_out, progress, job.check_leave_out);
        if (!result.files.found && job.own_check && target.label == kGameFilesLabel && !state.cancel.load()) {
            result.own_check_ran = true;
            result.own_problems = run_own_check(job.own_check);
            if (result.own_problems.empty() && !state.cancel.load()) {
                // Why a record could not be written is not the player's
                // concern: the check only does not say that one is kept.
                std::string unused;
                result.record_written = orvex::write_manifest(target.folder, job.leave_out, progress, &unused, nullptr);
            }
        }
        {
            const std::lock_guard<std::mutex> hold(state.lock);
            state.results.push_back(std::move(result));
        }
        if (state.cancel.load()) {
            break;
        }
    }
    state.done.store(true);
}

} // namespace orvex::sdl
