/*
 * Takes an exclusive flock on a folder's own descriptor. It polls with LOCK_NB every 25 ms, so the
 * caller's keep_waiting can cancel the wait. The returned handle owns the descriptor and with it
 * the lock; a failure gives null and a short error text.
 */
#include "orvex/files/folders/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace orvex {

namespace {

constexpr auto kWaitStep = std::chrono::milliseconds(25);

FolderLock no_lock(std::string* error, const std::string& text)
{
    if (error != nullptr) {
        *error = text;
    }
    return nullptr;
}

}  // namespace

FolderLock lock_folder(const std::string& folder, const std::function<bool()>& keep_waiting, std::string* error)
{
    auto handle = std::make_unique<FileHandle>(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!handle->is_open()) {
        return no_lock(error, folder + " could not be opened");
    }
    // Polled rather than blocking, so that a caller giving up is heard
    // while another job holds the folder.
    for (;;) {
        if (::flock(handle->get(), LOCK_EX | LOCK_NB) == 0) {
            return handle;
        }
        // EWOULDBLOCK means another holder and EINTR an interrupted call, so both wait another
        // step; any other errno ends the attempt.
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return no_lock(error, folder + " could not be locked");
        }
        // An empty keep_waiting never cancels; otherwise it is asked once before each 25 ms sleep.
        if (keep_waiting && !keep_waiting()) {
            return no_lock(error, "canceled");
        }
        std::this_thread::sleep_for(kWaitStep);
    }
}

}  // namespace orvex
