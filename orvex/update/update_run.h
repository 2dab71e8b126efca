// One update of a game from its download to its apply: the game's update
// work folder held for the whole of it, and a folder of the run's own.
#ifndef ORVEX_UPDATE_UPDATE_RUN_H
#define ORVEX_UPDATE_UPDATE_RUN_H

#include "orvex/files/folders/folder_lock.h"
#include "orvex/update/update_source.h"

#include <functional>
#include <string>

namespace orvex::sdl {

// The run folders are named this and six random characters, inside the
// game's update work folder.
inline constexpr const char* kUpdateRunPrefix = "run-";

// While it lives, no other update, check or start-up repair of the game gets
// the work folder's lock, so none can change the package, the unpacked copy
// or the game's folder under this run; and its package lies in a folder no
// other run writes in, so the apply unpacks the very bytes the download
// checked. Gone with it: the run's folder and whatever it still holds (a
// package that a refused or failed apply left), then the lock.
class UpdateRun {
public:
    UpdateRun() = default;
    ~UpdateRun();
    UpdateRun(const UpdateRun&) = delete;
    UpdateRun& operator=(const UpdateRun&) = delete;

    // Makes the game's update work folder, waits for its lock (asking
    // `keep_waiting`, which may be empty, about 40 times a second), removes
    // the run folders an earlier run left (one that a crash ended), and
    // makes this run's folder: its path, for the download and the apply.
    // "" on failure, with `*error` set ("The download was canceled." when
    // `keep_waiting` gave up, which `*cancelled` tells); either may be null.
    std::string start(const UpdateSource& source, const std::function<bool()>& keep_waiting, std::string* error,
                      bool* cancelled);

private:
    orvex::FolderLock lock_;
    std::string folder_;
};

}  // namespace orvex::sdl

#endif
