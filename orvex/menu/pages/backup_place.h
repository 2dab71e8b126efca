#ifndef ORVEX_MENU_PAGES_BACKUP_PLACE_H
#define ORVEX_MENU_PAGES_BACKUP_PLACE_H

#include <string>

namespace orvex::sdl {

// How a settings backup is named to the player: relative to the data
// folder ("Backups/2024-05-01 13.45.10 settings") when it lies inside it,
// else by its full path (also when no relative name can be worked out).
std::string backup_place(const std::string& data_folder, const std::string& backup_folder);

} // namespace orvex::sdl

#endif
