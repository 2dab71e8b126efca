// Starting the game's own program again for its setup, from the menu.
#ifndef ORVEX_MENU_PAGES_SETUP_PROGRAM_H
#define ORVEX_MENU_PAGES_SETUP_PROGRAM_H

#include <string>
#include <vector>

namespace orvex::sdl {

// Starts this program's file once more, on its own, with the extra
// arguments after its path, in the program's folder, and with
// ORVEX_SETUP_AFTER set to this process's id: the new process waits for
// this one to end before it opens its setup. Its standard output and error
// go where ours go. True when the process was started; false when the
// program's own path is unknown or the start failed (SDL_GetError says
// why).
bool start_setup_program(const std::vector<std::string>& extra_arguments);

// The text before the path's last "/": "/" when that is its first
// character, "" when there is none. "/games/sample/run" gives
// "/games/sample", "/run" gives "/", "run" gives "".
std::string folder_part(const std::string& path);

} // namespace orvex::sdl

#endif
