// An exclusive lock on a folder, for jobs that share a folder's fixed file
// names and must take turns in it. The lock sits on the folder itself, not
// on a file inside, so no rewrite or removal of a file can drop it.
#ifndef ORVEX_FILES_FOLDERS_FOLDER_LOCK_H
#define ORVEX_FILES_FOLDERS_FOLDER_LOCK_H

#include "orvex/files/io/file_handle.h"

#include <functional>
#include <memory>
#include <string>

namespace orvex {

// Held while the handle is open; closing it (or dropping it) lets the next
// waiter in.
using FolderLock = std::unique_ptr<FileHandle>;

// Opens `folder` as a folder (a link under its name is not followed) and
// takes an exclusive flock on it, waiting while another holder has it.
// The lock is per opening, so two threads of one process take turns as two
// processes do. `keep_waiting` (may be empty: wait for good) is asked about
// 40 times a second while the wait lasts; false gives up.
// Null on failure, with `error` (when not null) "canceled" after a give-up,
// or "<folder> could not be opened" or "<folder> could not be locked".
FolderLock lock_folder(const std::string& folder, const std::function<bool()>& keep_waiting, std::string* error);

}  // namespace orvex

#endif
