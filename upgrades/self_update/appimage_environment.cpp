/*
 * Strips an AppImage's traces from SDL's copy of the process environment. APPDIR is read once as
 * the folder, and every variable is judged from one snapshot. Each variable that changes is first
 * recorded with its old value in appimage_saved, then unset or shortened. The note returned lists
 * the changed names in scan order.
 */
#include "upgrades/self_update/appimage_environment.h"

#include <SDL3/SDL.h>

#include <string_view>

namespace sdlfe {

namespace {

bool is_runtime_variable(std::string_view name)
{
    // Exact, case-sensitive names; they are removed whatever their value.
    return name == "APPIMAGE" || name == "APPDIR" || name == "ARGV0" || name == "OWD";
}

// The value without its ":"-separated parts that are the AppImage folder or
// lie inside it; empty parts go too.
std::string without_appimage_parts(std::string_view value, const std::string& folder)
{
    std::string kept;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = value.find(':', start);
        const std::string_view part =
            value.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
        // A part counts as inside only at a path boundary: with folder "/tmp/.mount_ab",
        // "/tmp/.mount_ab/usr/bin" is inside but "/tmp/.mount_abc/bin" is not.
        const bool inside = part == folder || (part.size() > folder.size() && part.starts_with(folder) &&
                                               part[folder.size()] == '/');
        // With that folder, "/tmp/.mount_ab/usr/bin:/usr/bin::/bin" keeps "/usr/bin:/bin"; a value
        // made only of such parts comes back empty.
        if (!part.empty() && !inside) {
            if (!kept.empty()) {
                kept += ':';
            }
            kept += part;
        }
        if (colon == std::string_view::npos) {
            break;
        }
        start = colon + 1;
    }
    return kept;
}

} // namespace

std::string clean_appimage_environment()
{
    std::string note;
    SDL_Environment* environment = SDL_GetEnvironment();
    if (environment == nullptr) {
        return note;
    }
    const char* appdir_value = SDL_GetEnvironmentVariable(environment, "APPDIR");
    // APPDIR is read before the changes below remove it; when it is missing or empty, only the
    // four runtime variables change.
    const std::string folder = appdir_value != nullptr ? appdir_value : "";

    char** entries = SDL_GetEnvironmentVariables(environment);
    if (entries == nullptr) {
        return note;
    }
    struct Change {
        std::string name;
        std::string old_value;
        std::string new_value;
    };
    // Changes are only gathered here and applied after the snapshot is freed, so every entry is
    // judged on the environment as it was at the start.
    std::vector<Change> changes;
    for (char** entry = entries; *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos || equals == 0) {
            continue;
        }
        const std::string name(text.substr(0, equals));
        const std::string_view value = text.substr(equals + 1);
        if (is_runtime_variable(name)) {
            changes.push_back({name, std::string(value), {}});
        } else if (!folder.empty() && value.find(folder) != std::string_view::npos) {
            std::string shorter = without_appimage_parts(value, folder);
            if (shorter != value) {
                changes.push_back({name, std::string(value), std::move(shorter)});
            }
        }
    }
    SDL_free(entries);

    for (const Change& change : changes) {
        appimage_saved.push_back({change.name, change.old_value});
        // An empty new value means removal, so a list left with no parts is unset rather than set
        // to "".
        if (change.new_value.empty()) {
            SDL_UnsetEnvironmentVariable(environment, change.name.c_str());
        } else {
            SDL_SetEnvironmentVariable(environment, change.name.c_str(), change.new_value.c_str(), true);
        }
        if (!note.empty()) {
            note += ", ";
        }
        note += change.name;
    }
    return note;
}

} // namespace sdlfe
