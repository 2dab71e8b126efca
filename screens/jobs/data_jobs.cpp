/*
 * Job bodies that move the player's data folder and remove the old copy left behind it. Each turns
 * the data library's answer into a Result whose message goes on the screen. MoveJob also hands out
 * the list of copied files when its moved pointer is set.
 */
#include "screens/jobs/job_bodies.h"

#include "startup/write_folder.h"

namespace sdlfe {

own::Result MoveJob::operator()(const Work::Report& report) const
{
    orvex::DataMoveResult move =
        orvex::move_data_folder(data_folder, destination, usual, own::data_game(), move_progress(report));
    // moved is an optional out pointer; when it is null, the copied list is dropped.
    if (moved) {
        *moved = std::move(move.copied);
    }
    own::Result result;
    result.ok = move.moved;
    result.canceled = move.stopped;
    if (move.moved) {
        result.message = "Your data is now in " + destination + ".";
    } else if (move.stopped) {
        result.message = "Stopped. Nothing was changed.";
    } else {
        result.message = move.message;
    }
    return result;
}

own::Result OldCopyRemovalJob::operator()(const Work::Report&) const
{
    const orvex::OldCopyRemoval removal = orvex::adopt_data_copy(old_copy, data_folder, moved, usual, own::data_game());
    own::Result result;
    // A removal message means the removal could not go ahead, so the result stays not ok and no
    // count of kept files is given.
    if (!removal.message.empty()) {
        result.message = removal.message;
        return result;
    }
    // Success means no file was kept. For example, 3 kept files give "3 files of the old copy
    // could not be removed, in" followed by the folder.
    result.ok = removal.kept.empty();
    result.message = result.ok ? "The old copy is removed."
                               : std::to_string(removal.kept.size()) +
                                     " files of the old copy could not be removed, in " + old_copy + ".";
    return result;
}

} // namespace sdlfe
