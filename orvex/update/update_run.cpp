/*
 * A run takes its work folder, then the folder's lock, then clears stale run folders and makes its
 * own; the destructor undoes it in reverse, removing the run folder while the lock is still held
 * and only then letting the lock go.
 */
#include "orvex/update/update_run.h"

#include "orvex/files/file_steps.h"
#include "orvex/files/paths/path_kind.h"
#include "orvex/files/folders/private_temp.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace orvex::sdl {

namespace fs = std::filesystem;

namespace {

// Run folders of runs that ended without clearing up: no run holds them
// while this one holds the lock.
void remove_left_runs(const fs::path& work)
{
    std::vector<fs::path> left;
    std::error_code ec;
    // Paths are gathered first and removed after the walk, so no folder is deleted under the open
    // iterator; a read error just ends the walk.
    for (fs::directory_iterator it(work, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().starts_with(kUpdateRunPrefix) && is_real_folder(it->path())) {
            left.push_back(it->path());
        }
    }
    for (const fs::path& folder : left) {
        std::error_code ignored;
        orvex::step_remove_all(folder, ignored);
    }
}

}  // namespace

UpdateRun::~UpdateRun()
{
    // Removal errors are ignored; a run folder left behind matches the prefix and is cleared by a
    // later run's remove_left_runs.
    if (!folder_.empty()) {
        std::error_code ignored;
        orvex::step_remove_all(folder_, ignored);
    }
    lock_.reset();
}

std::string UpdateRun::start(const UpdateSource& source, const std::function<bool()>& keep_waiting,
                             std::string* error, bool* cancelled)
{
    if (cancelled != nullptr) {
        *cancelled = false;
    }
    std::string why;
    const std::string work = update_work_folder(source.work_base, source, &why);
    if (!work.empty()) {
        lock_ = orvex::lock_folder(work, keep_waiting, &why);
    }
    if (lock_) {
        remove_left_runs(work);
        folder_ = orvex::make_fresh_folder_in(work, kUpdateRunPrefix, &why);
    }
    // Any failed step leaves folder_ empty, and the lock is dropped at once so a failed start
    // holds nothing.
    if (folder_.empty()) {
        lock_.reset();
        // A wait given up reads as the download's own cancel does.
        const bool gave_up = !work.empty() && why == "canceled";
        if (gave_up) {
            why = "The download was canceled.";
        }
        if (cancelled != nullptr) {
            *cancelled = gave_up;
        }
        if (error != nullptr) {
            *error = why;
        }
    }
    return folder_;
}

}  // namespace orvex::sdl
