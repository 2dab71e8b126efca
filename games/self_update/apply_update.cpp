/*
 * Checks a downloaded launcher package against the hash it was checked with, then either hands a
 * zip to the portable road or swaps the file in for the AppImage that update_target() names. Every
 * refusal returns early with ok false and only a sentence for the player; success also sets detail
 * to the program to start again.
 */
#include "games/self_update/apply_update.h"

#include "orvex/text/ascii_lower.h"
#include "orvex/checks/sha256.h"
#include "upgrades/self_update/launcher_update.h"
#include "upgrades/self_update/replace_program.h"

#include <cstdio>
#include <system_error>

namespace sdlfe {

namespace fs = std::filesystem;

UpdateApplied apply_update(const std::string& file, const std::string& sha256)
{
    UpdateApplied result;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        result.message = "The downloaded file is gone: nothing was installed.";
        return result;
    }
    // The file lay on the disk since its check; only what was checked is used.
    if (sha256.empty() || orvex::sha256_file(file) != orvex::ascii_lower(sha256)) {
        std::printf("kv3: launcher: update: %s no longer matches the SHA-256 it was checked against\n", file.c_str());
        result.message = "The downloaded file changed after it was checked, so nothing was installed. Try again.";
        return result;
    }
    // The name is lowered first, so "Kv3.ZIP" also takes the portable road.
    if (orvex::ascii_lower(fs::path(file).filename().string()).ends_with(".zip")) {
        return apply_portable_update(file, launcher_folder().string());
    }
    const std::string target = update_target();
    if (target.empty() || fs::path(target).extension() != ".AppImage" || !fs::is_regular_file(target, ec)) {
        result.message = "This copy is not running as an AppImage, so it cannot replace itself: use the downloaded " +
                         file + " instead.";
        return result;
    }
    // The download carries no execute bits; they are added for owner, group and others so the
    // swapped-in AppImage can be started.
    fs::permissions(file, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, ec);
    std::string error;
    if (!upgrades::update::replace_program(file, target, error)) {
        result.message = "The new AppImage could not be put in place: " + error + ".";
        return result;
    }
    // The download is removed only after a successful swap; every earlier refusal leaves it on
    // disk.
    fs::remove(file, ec);
    result.ok = true;
    result.message = "Installed. The Hexfall launcher starts again now.";
    result.detail = target;
    return result;
}

} // namespace sdlfe
