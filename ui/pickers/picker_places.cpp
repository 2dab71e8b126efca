/*
 * Works out where a per-game file picker should open. The game's key selects a row of the fixed
 * table of installable games, and the host's platform selects an ordered list of candidate
 * folders. Each candidate goes through try_place until one exists. On Windows and macOS, a folder
 * that holds the game's program yields the program's own path; otherwise the result is the folder
 * with a trailing separator. describe_host always describes the running computer as Linux, while
 * the host's callbacks let the Windows and macOS orders be worked out from a description alone.
 * Every result carries a reason for the log.
 */
#include "ui/pickers/picker_places.h"

#include "orvex/data/family_root.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

namespace sdlfe::pickers_detail {

namespace fs = std::filesystem;

namespace {

// Platform codes as in PlaceHost::platform; any value other than 0 or 1 takes the Linux order in
// picker_start.
constexpr int windows = 0;
constexpr int macos = 1;
constexpr int linux_host = 2;

bool is_folder(const fs::path& path)
{
    // The error_code overload turns a missing or unreadable path into false instead of throwing.
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool is_file(const fs::path& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string join(const std::string& folder, std::string_view name)
{
    return (fs::path(folder) / fs::path(name)).string();
}

// A bundle counts only if its Contents/MacOS folder holds a regular file named exactly as the
// program.
bool app_has_program(const std::string& app, const std::string& program)
{
    return is_file(fs::path(app) / "Contents" / "MacOS" / program);
}

// Linear search by key; a game not in the table gives null, which leaves only the platform's
// generic places.
const GamePlace* place_of(const std::string& key)
{
    for (const GamePlace& place : game_places()) {
        if (place.key == key) {
            return &place;
        }
    }
    return nullptr;
}

// A place is taken when it is an existing folder: the program in it where
// the platform has one to point at, else the folder with a separator.
std::optional<PickerStart> try_place(const std::string& folder, const char* why, const PlaceHost& host,
                                     const PlaceGame& game)
{
    // An empty string is rejected before the file system is touched, so an unset host field is
    // simply skipped.
    if (folder.empty() || !is_folder(folder)) {
        return std::nullopt;
    }
    // Linux never points at a program; on the other platforms a folder without the program still
    // falls through to the folder itself.
    if (host.platform != linux_host) {
        std::string program = program_in_place(folder, host.platform, game.program);
        if (!program.empty()) {
            return PickerStart{program, why};
        }
    }
    std::string start = folder;
    // On Windows "C:\Games" becomes "C:\Games\"; a path such as "/opt/x/" already ending in a
    // separator is kept as it is.
    if (!start.ends_with('/') && !start.ends_with('\\')) {
        start += host.platform == windows ? '\\' : '/';
    }
    return PickerStart{start, why};
}

bool inside(const std::string& path, const std::string& folder)
{
    if (folder.empty()) {
        return false;
    }
    // True only for a strict descendant: /Applications/X.app is inside /Applications, but
    // /ApplicationsOld/X.app is not, because the next character must be a separator.
    return path.size() > folder.size() && path.starts_with(folder) &&
           (path[folder.size()] == '/' || path[folder.size()] == '\\');
}

std::optional<PickerStart> linux_start(const PlaceGame& game, const PlaceHost& host)
{
    // With no family folder the join would give just the game name, a relative path, so this step
    // is skipped.
    if (!host.family.empty()) {
        if (auto start = try_place(join(host.family, game.name), "the family folder's game folder", host, game)) {
            return start;
        }
    }
    if (auto start = try_place(host.family, "the family folder", host, game)) {
        return start;
    }
    // Home is the last Linux place; if it is missing too, picker_start falls back to the dialog's
    // own default.
    return try_place(host.home, "home", host, game);
}

std::optional<PickerStart> windows_start(const PlaceGame& game, const PlaceHost& host, const GamePlace* row)
{
    // Setup locations are looked up only for a known game, and only when the host supplies the
    // lookup.
    if (row != nullptr && host.setup_location) {
        for (std::string_view id : row->setup_ids) {
            const std::string folder = host.setup_location(id);
            // A setup folder counts only when it holds the program; an empty or stale location
            // moves on to the next setup id.
            if (folder.empty() || !is_folder(folder) || program_in_place(folder, host.platform, game.program).empty()) {
                continue;
            }
            // Although why is a local string, the PickerStart built inside try_place copies it
            // before it goes out of scope.
            const std::string why = "its Setup " + std::string(id);
            if (auto start = try_place(folder, why.c_str(), host, game)) {
                return start;
            }
        }
    }
    // Per-user programs come before all-users programs, both here and in the earlier-setup step.
    if (!host.user_programs.empty()) {
        if (auto start = try_place(join(join(host.user_programs, "Hexfall"), game.name),
                                   "the family folder (only for me)", host, game)) {
            return start;
        }
    }
    if (!host.all_programs.empty()) {
        if (auto start = try_place(join(join(host.all_programs, "Hexfall"), game.name),
                                   "the family folder (all users)", host, game)) {
            return start;
        }
    }
    // Looks for the setup's own folder name under each programs folder, the user's first; an empty
    // programs folder is skipped so that no relative path is tried.
    if (row != nullptr && !row->installed_name.empty()) {
        for (const std::string* programs : {&host.user_programs, &host.all_programs}) {
            if (programs->empty()) {
                continue;
            }
            if (auto start = try_place(join(*programs, row->installed_name), "an earlier Setup's folder", host, game)) {
                return start;
            }
        }
    }
    if (!host.family.empty()) {
        if (auto start = try_place(join(host.family, game.name), "the recorded family folder's game folder", host,
                                   game)) {
            return start;
        }
    }
    if (auto start = try_place(host.family, "the recorded family folder", host, game)) {
        return start;
    }
    // The last Windows place is the all-users programs folder itself, with no game folder under
    // it.
    return try_place(host.all_programs, "Program Files", host, game);
}

std::optional<PickerStart> macos_start(const PlaceGame& game, const PlaceHost& host, const GamePlace* row)
{
    // The bundle lookup needs a known game, a bundle id and a host lookup; it bypasses try_place,
    // so its result is always an app path.
    if (row != nullptr && !row->bundle_id.empty() && host.bundle_apps) {
        std::vector<std::string> apps;
        for (std::string& app : host.bundle_apps(row->bundle_id)) {
            if (app_has_program(app, game.program)) {
                apps.push_back(std::move(app));
            }
        }
        if (!apps.empty()) {
            const std::string user_apps = host.home.empty() ? std::string() : join(host.home, "Applications");
            // Defaults to the first matching app, but an app under the system or the user's
            // Applications folder is preferred over copies elsewhere.
            const std::string* chosen = &apps.front();
            for (const std::string& app : apps) {
                if (inside(app, host.system_apps) || inside(app, user_apps)) {
                    chosen = &app;
                    break;
                }
            }
            // chosen points into apps, which is still alive when this return copies the path.
            return PickerStart{*chosen, "its bundle id"};
        }
    }
    if (!host.system_apps.empty()) {
        if (auto start = try_place(join(join(host.system_apps, "Hexfall"), game.name), "the family folder", host,
                                   game)) {
            return start;
        }
    }
    if (!host.family.empty()) {
        if (auto start = try_place(join(host.family, game.name), "the recorded family folder's game folder", host,
                                   game)) {
            return start;
        }
    }
    // The system Applications folder is the last macOS place.
    return try_place(host.system_apps, "Applications", host, game);
}

} // namespace

const std::vector<GamePlace>& game_places()
{
    // A function-local static, built on the first call and returned by reference, so the pointers
    // that place_of hands out stay valid for the whole run.
    static const std::vector<GamePlace> places = {
        {"kv3",
         {"{4E2B7C1A-93D5-4F60-8A1E-5B7C2D9F0E31}_is1", "{B81F0D64-27A9-4C3E-9D52-6E0A4F1B8C77}_is1"},
         "Korvath 3 Rewrought",
         "com.hexfall.kv3"},
        {"qm", {"{7C3A9E25-1B64-4D8F-A0E7-92F5C1D3B648}_is1"}, "Quillmoor Rewrought", "com.hexfall.qm"},
        {"kv1", {"{D05E8B13-6F2C-47A9-B3D1-8A4E7C2F9056}_is1"}, "Korvath 1 Rewoven", "com.hexfall.kv1"},
        {"kv1r", {"{2F96C4D8-A351-4E7B-8C0F-D6B2E9A41735}_is1"}, "Korvath 1 Rewrought", "com.hexfall.kv1r"},
        {"osr", {"{91A7E3F0-5C28-4B6D-AE94-3F1D8B7C2E05}_is1"}, "Ostrand Rewrought", "com.hexfall.osr"},
        {"vdr", {"{6B14D9A2-E87C-4F35-9D0A-C2E5F7318B64}_is1"}, "Vendral Rewrought", "com.hexfall.vdr"},
    };
    return places;
}

PlaceHost describe_host()
{
    PlaceHost host;
    // Always the Linux description: setup_location and bundle_apps stay empty, so only family and
    // home are consulted.
    host.platform = linux_host;
    if (const char* home = std::getenv("HOME")) {
        host.home = home;
    }
    orvex::FamilyRoot record;
    // A recorded root that is empty counts as no record and falls back to the default family
    // folder.
    if (orvex::read_family_root(record) && !record.root.empty()) {
        host.family = record.root;
    } else {
        host.family = orvex::home_family_folder();
    }
    return host;
}

std::string program_in_place(const std::string& folder, int platform, const std::string& program)
{
    // On Windows the program must be a plain .exe directly inside the folder.
    if (platform == windows) {
        const fs::path file = fs::path(folder) / (program + ".exe");
        return is_file(file) ? file.string() : std::string();
    }
    if (platform == macos) {
        std::error_code ec;
        // Scans only the folder's direct entries for .app bundles, in the directory's unspecified
        // order; the first bundle holding the program wins, and a read error ends the scan.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path app = it->path();
            if (app.extension() == ".app" && app_has_program(app.string(), program)) {
                return app.string();
            }
        }
    }
    // Linux, and any other platform value, has no program to point at.
    return {};
}

PickerStart picker_start(const PlaceGame& game, const PlaceHost& host)
{
    const GamePlace* row = place_of(game.key);
    std::optional<PickerStart> start;
    switch (host.platform) {
    case windows:
        start = windows_start(game, host, row);
        break;
    case macos:
        start = macos_start(game, host, row);
        break;
    default:
        start = linux_start(game, host);
        break;
    }
    if (start) {
        return *start;
    }
    // An empty start tells the caller to pass no default location.
    return PickerStart{{}, "none of its places exists: the picker's own"};
}

} // namespace sdlfe::pickers_detail
