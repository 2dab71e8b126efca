// The launcher's work folders: where packages are downloaded, and how a
// folder an earlier try left behind is cleared without ever taking
// something that is not the launcher's.
#ifndef GAMES_WORK_FOLDERS_H
#define GAMES_WORK_FOLDERS_H

#include <string>

namespace sdlfe::games {

// The marker of a staging folder, written before its first file.
inline constexpr const char* staging_marker = ".rewrought-staging";

// The download folders' names inside the private temporary base.
inline constexpr const char* games_download_name = "KV3-Rewrought-games";
inline constexpr const char* originals_download_name = "KV3-Rewrought-originals";
// The originals folder's marker; only a folder carrying it is swept.
inline constexpr const char* originals_marker = "rewrought-original-download.txt";

// Puts `text` in `*error` when an error text is asked for (not null).
inline void set_error(std::string* error, const std::string& text)
{
    if (error != nullptr) {
        *error = text;
    }
}

// Removes the leftover work folder `folder` with everything in it when it is
// a real folder (not a link) holding the file `marker`, or an empty one (what a
// removal cut short between the marker and the folder leaves). True when nothing is
// in the way now (also when nothing was there); false with `error` set when
// something else stands there, which is left alone, or the removal failed.
bool clear_leftover(const std::string& folder, const std::string& marker, std::string* error);

// clear_leftover with the staging marker, its error text dropped.
bool clear_staging(const std::string& folder);

// Where downloads of a game's original files are kept: the originals folder
// inside the private temporary base, which is made when missing (the folder
// itself is not). "" with `error` (when not null) set when there is no
// private base (another user's folder or a link in its place).
std::string originals_temp_folder(std::string* error = nullptr);

// Where release packages of the games are downloaded: the games folder
// inside the private temporary base, made (mode 0700) when missing. "" with
// `error` set when there is no private base or a link or a file stands in
// its place.
std::string games_temp_folder(std::string* error);

} // namespace sdlfe::games

#endif
