#ifndef ORVEX_MENU_PAGES_FILE_ADDRESS_H
#define ORVEX_MENU_PAGES_FILE_ADDRESS_H

#include <string>

namespace orvex::sdl {

// The "file://" address that opens a folder in the system's file browser:
// the path with runs of "/" made one, a "/" put first when it has none, and
// every byte but ASCII letters, digits and "-./:_~" escaped as "%XX". An
// empty path gives "file://".
// Examples: "/home/a b" -> "file:///home/a%20b"; "x//y" -> "file:///x/y".
std::string file_address(const std::string& path);

} // namespace orvex::sdl

#endif
