// Where a copy of an original game that is installed already may sit: the
// Wine prefixes of the home folder and of WINEPREFIX (Steam's compatibility
// folders, CrossOver and Whisky bottles included), places under the home
// folder, and the folders around the running program. Path texts use "/".
#ifndef ORVEX_ORIGINALS_INSTALLED_COPY_PLACES_H
#define ORVEX_ORIGINALS_INSTALLED_COPY_PLACES_H

#include <string>
#include <vector>

namespace orvex {

// Steam's Flatpak application, whose compatibility folders hold prefixes.
inline constexpr const char* kSteamFlatpakId = "com.valvesoftware.Steam";
// Whisky's app, whose container holds bottles.
inline constexpr const char* kWhiskyBundleId = "com.isaacmarovitz.Whisky";

// A game's own words on where its installed copy may be.
struct InstalledCopyPlaces {
    // Folder names of the installed game under a Windows Program Files
    // folder.
    std::vector<std::string> folder_names;
    // Folder names under a drive's root or under the home folder.
    std::vector<std::string> home_places;
    // The subfolders of the folders around the running program are places
    // too.
    bool look_beside_program = false;
};

// Fills `result` (emptied first) with the folders to look at, in order and
// each once: folders of the game inside every Wine prefix that exist, then
// the home places, then the program's folder, its parent and (inside an app
// bundle) the bundle's folder, and the folder of the running AppImage, each
// followed by up to 200 of its visible subfolders, sorted, when
// `look_beside_program` is set. Nothing is created.
void installed_copy_places(std::vector<std::string>& result, const InstalledCopyPlaces& places,
                           const std::string& program_folder);

// The text without trailing spaces, '/' and '\\': "a/b\\ / " gives "a/b".
std::string trim_path_text(std::string text);

// Appends `text` unless it is empty or in the list already.
void push_unique(std::vector<std::string>& list, const std::string& text);

// The path without its last part: "/a/b" gives "/a".
std::string folder_of(const std::string& path);

// A program path or a folder, quoted or not, as a folder: "\"C:/G/x.EXE\""
// gives "C:/G", "/games/g/" gives "/games/g".
std::string exe_name_matches(std::string text);

// The full paths of every entry of `folder` in listing order, up to the
// first error; empty when it cannot be opened.
std::vector<std::string> subfolders(const std::string& folder);

} // namespace orvex

#endif
