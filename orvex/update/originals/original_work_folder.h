// The folder a game's original files are downloaded into, one per game key,
// and its removal once the setup no longer needs it.
#ifndef ORVEX_UPDATE_ORIGINALS_ORIGINAL_WORK_FOLDER_H
#define ORVEX_UPDATE_ORIGINALS_ORIGINAL_WORK_FOLDER_H

#include <string>
#include <string_view>

namespace orvex::sdl {

// The work folder's name is this followed by the game's key.
inline constexpr const char* kOriginalFolderPrefix = "orvex-original-";
// The marker that makes such a folder the kit's, and its whole content.
inline constexpr const char* kOriginalMarkerName = "orvex-original-download.txt";
inline constexpr std::string_view kOriginalMarkerText =
    "orvex-setup-kit: a game's original files while they download; removed after.\n";

// "orvex-original-" + `key` inside `base`, or inside this user's private
// temporary base when `base` is empty, with its marker written. `key` is a
// game's key, or for another game's files that key followed by "-needs". A
// folder of that name is taken only when it is the kit's (marked) or empty;
// see orvex::marked_work_folder. "" with `error` (when not null) set on
// failure; on success `error` is left alone.
std::string original_work_folder(const std::string& base, const std::string& key, std::string* error);

// Removes the marker and then the folder, but only when the folder is the
// kit's (it holds the marker) and nothing else is in it: a fetched file or
// anything left there is kept, and so is the folder. An empty path does
// nothing. Never fails; errors are ignored.
void remove_original_work_folder(const std::string& folder);

// Removes a marked work folder with everything in it, for a setup that
// ends: its downloads are of no use to anyone after it. A folder without
// the marker (or a link standing in its place) and an empty path are left
// alone. Links inside are removed, never followed. Errors are ignored.
void remove_stale_original_folders(const std::string& folder);

}  // namespace orvex::sdl

#endif
