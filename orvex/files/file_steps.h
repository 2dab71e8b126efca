#ifndef ORVEX_FILES_FILE_STEPS_H
#define ORVEX_FILES_FILE_STEPS_H

#include <filesystem>
#include <system_error>

namespace orvex {

// The single changes a multi-step folder change is made of. Each one goes
// through a hook that tests set, so that a test can end the process after
// any step, or make one step fail, and see that the change still recovers.
enum class FileStep { rename, remove, write };

// Called before each step with the path it changes (a rename's source).
// Returns 0 to go on, or an errno value that the step then fails with.
using FileStepHook = int (*)(FileStep step, const std::filesystem::path& path);

// Sets the hook of this process (null for none). For tests only.
void set_file_step_hook(FileStepHook hook);

// Asks the hook about one step; 0 when there is none.
int file_step(FileStep step, const std::filesystem::path& path);

// rename(2), after the hook.
bool step_rename(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);

// rename(2) that never replaces what stands at `to` (EEXIST then), after the
// hook. Where the file system cannot promise that, a file is linked to `to`
// and then unlinked, and a folder is renamed only when nothing is at `to`.
bool step_rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);

// Swaps the two names in one step (both must exist), after the hook with
// `from`: at no moment is either name missing.
bool step_exchange(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);

// A hard link `to` of the file `from`, after the hook (a write of `to`).
bool step_link(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);

// Removes one file, link or empty folder, after the hook. Nothing there is
// no fault.
bool step_remove(const std::filesystem::path& path, std::error_code& ec);

// Removes the path with everything below it, as one step. Links are
// removed, never followed. Nothing there is no fault.
bool step_remove_all(const std::filesystem::path& path, std::error_code& ec);

// Flushes the file or folder to the disk: for a folder, the renames into
// and out of it.
bool sync_path(const std::filesystem::path& path);

// Told of each path sync_path has flushed. For tests only: a flush leaves
// no other trace short of a power cut.
using FlushWatch = void (*)(const std::filesystem::path& path);
void set_flush_watch(FlushWatch watch);

}  // namespace orvex

#endif
