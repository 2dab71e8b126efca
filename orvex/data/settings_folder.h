#ifndef ORVEX_DATA_SETTINGS_FOLDER_H
#define ORVEX_DATA_SETTINGS_FOLDER_H

#include <string>

namespace orvex {

// The folder for a game's settings and saves when the system named none: the
// portable folder in portable use; else the first of the data home's
// "Hexfall/<game_name>" and `program_folder`'s "user-data" that can be made
// and written (each is created and probed). Empty when neither can.
// `note` (may be null) is replaced by a line saying which folder is used and
// why the others were passed over; in portable use it is left alone.
std::string settings_folder_for(const std::string& game_name, const std::string& program_folder, std::string* note);

} // namespace orvex

#endif
