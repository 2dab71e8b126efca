// Unpacking a downloaded or picked package into a staging folder that the
// launcher marks as its own work.
#ifndef GAMES_UNPACK_PACKAGE_H
#define GAMES_UNPACK_PACKAGE_H

#include <filesystem>
#include <functional>
#include <string>

namespace sdlfe::games {

// A fraction of the unpacking (0 to 1) and a stage text; false cancels.
using UnpackProgress = std::function<bool(double fraction, const std::string& text)>;

// Unpacks `package` into `staging` (made with its parents and marked with
// ".rewrought-staging" before anything else is written). The kind goes by
// the name's ending in any case: ".zip" or ".appimage". A zip whose entries
// all lie in one top folder loses that level. Links and special entries are
// skipped; a name that would land outside `staging` refuses the whole
// package. False with `error` set (may be null); what was written stays for
// the caller to clear.
bool unpack_into(const std::string& package, const std::filesystem::path& staging, const UnpackProgress& progress,
                 std::string* error);

// Clears a leftover staging folder by the rule of clear_leftover (false,
// `error` set, when something else is in the way), then unpack_into without
// progress.
bool unpack_package(const std::string& package, const std::string& staging, std::string* error);

// The AppImage branch of unpack_into: the AppImage's own extractor run in
// `staging`.
bool unpack_appimage(const std::string& package, const std::filesystem::path& staging,
                     const UnpackProgress& progress, std::string* error);

} // namespace sdlfe::games

#endif
