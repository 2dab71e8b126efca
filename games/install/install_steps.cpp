/*
 * Helpers for the last steps of placing an unpacked package: the refusal text, the install record
 * `rewrought-game.txt` written into the staged folder, a file list that leaves out the folder's
 * own kept names, and clearing the staged `.rewrought-part`. `clear_part` asks `old_swap_left`
 * first, so the staged copy is kept while `.rewrought-old` exists.
 */
#include "games/install/install_steps.h"

#include "games/games_folder.h"
#include "games/install/install.h"
#include "games/work_folders.h"
#include "orvex/files/io/file_text.h"
#include "orvex/checks/manifest.h"
#include "orvex/files/paths/path_kind.h"

#include <cstdio>

namespace fs = std::filesystem;

namespace sdlfe::games {

std::string nothing_installed(const std::string& why)
{
    return "Nothing was installed: " + why + ".";
}

bool write_install_record(const fs::path& staged, const upgrades::update::InstallMarker& record, std::string* error)
{
    const std::string text = upgrades::update::install_marker_text(record);
    // An empty text means the record could not be formed from `record`, so nothing is written.
    if (text.empty()) {
        // A value with a line break (a picked file's name, say) would forge
        // lines of the record.
        set_error(error, "its install record cannot hold the name " + record.file);
        return false;
    }
    const fs::path path = staged / "rewrought-game.txt";
    if (!orvex::replace_file_text(path.string(), text)) {
        set_error(error, "its install record could not be written in " + staged.string());
        return false;
    }
    return true;
}

void write_file_list(const fs::path& staged)
{
    // An existing file list is left as it is; only a missing one is written.
    if (orvex::name_taken(staged / orvex::kManifestName)) {
        return;
    }
    std::string error;
    // The folder's own entries (the player's folders, marks) are never the
    // program's: listed, a later update or removal would take them.
    const auto folders_own = [](const std::string& top) { return is_kept_name(top); };
    if (!orvex::write_manifest(staged.string(), {{staging_marker, ""}}, folders_own, orvex::FilesProgress(), &error,
                               nullptr)) {
        // A failed list is only logged, and the caller is not told.
        std::printf("kv3: launcher: games: no file list written: %s\n", error.c_str());
    }
}

void clear_staged(const fs::path& staged)
{
    clear_leftover(staged.string(), staging_marker, nullptr);
}

bool old_swap_left(const fs::path& folder, std::string* error)
{
    const fs::path old = folder / ".rewrought-old";
    if (!orvex::name_taken(old)) {
        return false;
    }
    set_error(error, old.string() + " is in the way");
    return true;
}

void clear_part(const fs::path& folder)
{
    // `nullptr` because only the yes or no is needed here, not the refusal text.
    if (!old_swap_left(folder, nullptr)) {
        clear_staged(folder / ".rewrought-part");
    }
}

} // namespace sdlfe::games
