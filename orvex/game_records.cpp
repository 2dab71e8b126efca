/*
 * Finds the running program's file and the launcher's install record near a path, using
 * std::filesystem with error codes; a failure comes back as an empty string.
 */
#include "orvex/game_records.h"

#include <cstdlib>
#include <filesystem>

namespace orvex {

namespace fs = std::filesystem;

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

std::string own_program_path()
{
    std::error_code ec;
    // The link's target is the executable itself; a failure or an empty target gives an empty
    // answer.
    const fs::path target = fs::read_symlink("/proc/self/exe", ec);
    if (ec || target.empty()) {
        return {};
    }
    const std::string exe = target.string();
    const std::string appimage = environment("APPIMAGE");
    const std::string appdir = environment("APPDIR");
    // rfind at 0 is a prefix test, and the trailing slash keeps a folder such as /app from
    // matching /application.
    if (!appimage.empty() && !appdir.empty() && exe.rfind(appdir + "/", 0) == 0) {
        // The unpacked copy goes when the AppImage ends; the AppImage is
        // what the player has.
        return fs::is_regular_file(appimage, ec) ? appimage : "";
    }
    return exe;
}

std::string find_game_record(const std::string& path)
{
    std::error_code ec;
    fs::path at = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec || path.empty()) {
        return {};
    }
    // The first pass looks in the folder holding `path`, and eight passes reach seven folders
    // above it. At the root, parent_path equals the path, which ends the climb early.
    for (int level = 0; level < 8; ++level) {
        const fs::path parent = at.parent_path();
        if (parent.empty() || parent == at) {
            break;
        }
        at = parent;
        const fs::path record = at / "rewrought-game.txt";
        if (fs::is_regular_file(record, ec)) {
            return record.string();
        }
    }
    return {};
}

bool has_game_record(const std::string& path) { return !find_game_record(path).empty(); }

} // namespace orvex
