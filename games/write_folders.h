#ifndef GAMES_WRITE_FOLDERS_H
#define GAMES_WRITE_FOLDERS_H

#include <string>

namespace sdlfe {

// The expansion's usual data folder: beside the main game's when
// KV3_USUAL_FOLDER names that (worked out on every call), else the usual
// folder of "Quillmoor", worked out once. Empty when there is none.
std::string expansion_usual_folder();

// The program file is an AppImage: its extension, in any letter case, is
// ".appimage".
bool is_appimage(const std::string& program);

} // namespace sdlfe

#endif
