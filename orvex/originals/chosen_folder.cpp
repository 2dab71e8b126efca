/*
 * Decides whether a folder the player picked may become one game's folder, and marks it when it
 * may. check_and_mark_game_folder runs its checks in a fixed order: a real directory, a markable
 * key, not a protected place, then any existing mark, then foreign content. Only after all of them
 * pass does it write the mark, through replace_file_text. Paths are compared in their real or
 * lexically normal form, without a trailing separator, so "/g/", "/g" and a link to it give one
 * answer. The other functions find the program's entry in a folder, choose a subfolder when the
 * picked one is occupied, and look for a mark beside a place.
 */
#include "orvex/originals/chosen_folder.h"

#include "orvex/files/io/file_text.h"
#include "orvex/files/paths/path_kind.h"
#include "orvex/files/folders/foreign_entries.h"
#include "orvex/files/folders/foreign_files.h"
#include "orvex/originals/game_folder_mark.h"
#include "orvex/originals/game_records.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace orvex {

namespace fs = std::filesystem;

namespace {

// A trailing separator makes an empty last part: "/g/" names what "/g"
// names, and should compare so.
fs::path without_trailing_separator(fs::path path)
{
    // "/g/" has an empty filename and the relative path "g/", so it becomes "/g". A bare root "/"
    // has no relative path and is kept as it is.
    if (!path.has_filename() && path.has_relative_path()) {
        path = path.parent_path();
    }
    return path;
}

// Absolute, links resolved as far as the path exists, the rest appended;
// empty when that cannot be told.
fs::path real_form(const fs::path& path)
{
    std::error_code error;
    // Any failure gives an empty path, which never_a_game_folder treats as a protected place.
    const fs::path absolute = fs::absolute(path, error);
    if (error) {
        return {};
    }
    const fs::path canonical = fs::weakly_canonical(absolute, error);
    if (error) {
        return {};
    }
    // lexically_normal keeps a trailing separator ("/a/b/" stays "/a/b/"), so it is stripped
    // afterwards.
    return without_trailing_separator(canonical.lexically_normal());
}

// A failed test counts as two different files.
bool same_file(const fs::path& a, const fs::path& b)
{
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

// Whether `path` names an entry directly inside `folder`. When both exist they are compared by
// file identity, which sees through links. Otherwise the lexically normal forms must be equal.
bool stands_in(const fs::path& path, const std::string& folder)
{
    // A bare name such as "game" has no parent, so it is never counted as inside a folder.
    if (folder.empty() || path.empty() || !path.has_parent_path()) {
        return false;
    }
    const fs::path normal = without_trailing_separator(fs::path(folder).lexically_normal());
    const fs::path parent = path.parent_path();
    if (path_exists(parent) && path_exists(normal)) {
        return same_file(parent, normal);
    }
    return without_trailing_separator(parent.lexically_normal()) == normal;
}

// The message pointer is optional; with null, the refusal only shows in the false return.
void refuse(std::string* message, const std::string& text)
{
    if (message != nullptr) {
        *message = text;
    }
}

} // namespace

bool check_and_mark_game_folder(const std::string& folder, const std::string& key,
                                const std::vector<std::string>& accepted, std::string* message,
                                const std::string& program)
{
    std::error_code error;
    // A failed test fills `error` and yields false, so an unreadable path is refused like a
    // missing one.
    if (folder.empty() || !fs::is_directory(folder, error)) {
        refuse(message, folder + " is not a folder");
        return false;
    }
    // A line feed in the key would write a mark naming two games.
    if (!is_markable_key(key)) {
        refuse(message, "that is not a game's key");
        return false;
    }
    if (never_a_game_folder(folder)) {
        refuse(message, folder + " is never made a game's folder");
        return false;
    }
    // An existing regular mark decides on its own: the folder's content is not looked at.
    const fs::path mark = fs::path(folder) / kGameFolderMarkName;
    if (fs::is_regular_file(mark, error)) {
        if (is_game_folder_of(folder, key)) {
            return true;
        }
        refuse(message, folder + " is another game's folder");
        return false;
    }
    bool no_manifest = false;
    bool incomplete = false;
    std::vector<std::string> foreign = files_not_in_manifest(folder, accepted, 1, &no_manifest, &incomplete);
    // Content that could not be listed may hide foreign files, so the folder is refused rather
    // than marked.
    if (incomplete) {
        refuse(message, "part of " + folder + " can't be read");
        return false;
    }
    if (no_manifest) {
        // With no manifest, the program's own entry (or the ".app" bundle around it) is left out
        // of the foreign check.
        const std::string own = program_entry_in(folder, program.empty() ? own_program_path() : program, "");
        bool unlisted = false;
        const std::string entry = foreign_entries(folder, own, accepted, &unlisted);
        if (unlisted) {
            refuse(message, "part of " + folder + " can't be read");
            return false;
        }
        if (!entry.empty()) {
            foreign.push_back(entry);
        }
    }
    // Only the first foreign name goes into the message.
    if (!foreign.empty()) {
        refuse(message, folder + " holds files that are not the game's (" + foreign.front() + ")");
        return false;
    }
    // The game's folder in one step: until the rename the only trace is the
    // ".new" file, which a failure removes.
    if (!replace_file_text(mark.string(), game_folder_mark_text(key), ".new")) {
        refuse(message, folder + " could not be written to");
        return false;
    }
    return true;
}

bool never_a_game_folder(const std::string& path)
{
    if (path.empty()) {
        return true;
    }
    const fs::path normal = real_form(path);
    // Covers the top of a drive however it was written, for example "/", "/." or "/..".
    if (normal.empty() || normal == normal.root_path() || normal.relative_path().empty()) {
        return true;
    }
    // Both variables are checked, so with both set, either home and its three subfolders are
    // refused.
    for (const char* variable : {"HOME", "USERPROFILE"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') {
            continue;
        }
        const fs::path home = real_form(value);
        if (home.empty()) {
            continue;
        }
        for (const fs::path& place : {home, home / "Desktop", home / "Documents", home / "Downloads"}) {
            // same_file also catches a place reached by another path when both exist.
            if (place == normal || same_file(place, normal)) {
                return true;
            }
        }
    }
    return false;
}

std::string program_entry_in(const std::string& folder, const std::string& program, const std::string& second)
{
    if (!second.empty() && stands_in(second, folder)) {
        return fs::path(second).filename().string();
    }
    if (program.empty()) {
        return {};
    }
    const fs::path own(program);
    // Walks from the program up through its parents; the first ".app" found decides, even when it
    // is not in the folder. Example: "/x/G.app/Contents/MacOS/g" with folder "/x" gives "G.app".
    // The walk ends at "/", whose parent is itself, or at a relative path's first part.
    for (fs::path place = own; place.has_parent_path() && place.parent_path() != place;
         place = place.parent_path()) {
        if (place.extension() == ".app") {
            return stands_in(place, folder) ? place.filename().string() : std::string();
        }
    }
    return stands_in(own, folder) ? own.filename().string() : std::string();
}

std::string game_folder_in(const std::string& folder, const std::string& key, const std::string& name)
{
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    // A missing folder, or one whose status cannot be read, is used as it is.
    if (error || !fs::exists(status)) {
        return folder;
    }
    const bool empty = fs::is_empty(folder, error);
    // A failed emptiness test counts as not empty. Example: "/games" holding other files, with
    // name "Kv", gives "/games/Kv" unless its mark names the key.
    if ((error || !empty) && !is_game_folder_of(folder, key)) {
        return (fs::path(folder) / name).string();
    }
    return folder;
}

std::string find_game_folder_mark(const std::string& place, const std::string& fallback)
{
    if (place.empty()) {
        return fallback;
    }
    // The separator is stripped first so that "/g/prog/" looks in "/g", not in "/g/prog".
    const fs::path parent = without_trailing_separator(fs::path(place)).parent_path();
    std::error_code error;
    if (fs::is_regular_file(parent / kGameFolderMarkName, error)) {
        return parent.string();
    }
    return fallback;
}

} // namespace orvex
