// RESET SETTINGS: the game's settings are copied into Backups first, and
// only a finished copy, on the disk, lets the game put them back to their
// defaults.
#include "orvex/files/copies/backup.h"
#include "orvex/menu/pages/backup_place.h"
#include "orvex/menu/menu_impl.h"

namespace orvex::sdl {

void GameMenu::Impl::reset_settings()
{
    confirm_reset = false;
    dirty = true;
    focus = 55;

    orvex::BackupResult backup;
    if (hooks.data_folder.empty()) {
        // A backup of an empty folder would land in the working folder's
        // "Backups", wherever the game happens to run.
        backup.message = "This game names no data folder.";
    } else {
        // A setting kept as a link (to a shared profile, say) is part of
        // what the reset replaces: the backup keeps the link itself, or the
        // reset does not run.
        backup = orvex::make_backup(hooks.data_folder, hooks.settings_entries, "settings", 5,
                                    orvex::BackupLinks::as_links);
    }
    if (!backup.ok) {
        log("menu: reset: no copy, nothing reset: " + backup.message);
        status = "Nothing was reset: the settings could not be copied first. " + backup.message;
        status_is_error = true;
        return;
    }
    log("menu: reset: settings copied to " + backup.folder);
    const std::string place = backup_place(hooks.data_folder, backup.folder);
    if (hooks.reset_hook && hooks.reset_hook()) {
        log("menu: reset: done");
        status = "The settings are back to their defaults. The old ones are in " + place + " in your data folder.";
        status_is_error = false;
    } else {
        log("menu: reset: the game could not reset its settings");
        status = "The settings could not be reset. A copy is in " + place + " in your data folder.";
        status_is_error = true;
    }
}

} // namespace orvex::sdl
