// Unpacking a game's package (a zip, or an AppImage through its own
// extractor) into a staging folder that carries the launcher's marker, so
// that whatever a stop leaves there can be cleared by the next try.
#ifndef GAMES_INSTALL_UNPACK_PACKAGE_H
#define GAMES_INSTALL_UNPACK_PACKAGE_H

#include <filesystem>
#include <functional>
#include <string>

namespace sdlfe::games {

// A long step's progress: (fraction of the step, stage text) -> false to
// cancel. May be empty.
using StageProgress = std::function<bool(double fraction, const std::string& text)>;

// Unpacks `package` into `staging` (made with its parents, marked with
// ".rewrought-staging" before anything else is written). A zip whose
// entries all lie in one top folder is unpacked without that level; an
// entry that would land outside `staging` refuses the whole package; links
// and special files are skipped. An AppImage runs its own extractor in
// `staging`, which makes "squashfs-root". `progress` hears the zip's packed
// bytes after each file and is asked while an extractor runs; false stops
// with the error "canceled". False with `error` set; what was written stays
// for the caller to clear.
bool unpack_into(const std::string& package, const std::filesystem::path& staging, const StageProgress& progress,
                 std::string* error);

// Writes the staging marker ".rewrought-staging" new into the folder, never
// through a link, and flushes it to the disk: a folder that carries it is
// the launcher's work and may be cleared. False when it cannot be written.
bool write_staging_marker(const std::filesystem::path& staging);

// Clears a leftover marked `staging` folder, then unpack_into without
// progress.
bool unpack_package(const std::string& package, const std::string& staging, std::string* error);

} // namespace sdlfe::games

#endif
