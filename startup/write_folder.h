#ifndef STARTUP_WRITE_FOLDER_H
#define STARTUP_WRITE_FOLDER_H

#include "orvex/data/data_game.h"

#include <filesystem>
#include <string>

namespace sdlfe {

// Cuts trailing "/" while the text is longer than one character: "/a///"
// gives "/a", "/" stays "/".
std::string cut_trailing_slashes(std::string text);

namespace own {

// The main game's data-folder description, built once, read-only after.
const orvex::DataGame& data_game();

// A portable copy's program folder, empty when portable use is off.
std::filesystem::path program_folder();

// The usual data folder of the game with that display name: KV3_USUAL_FOLDER
// when set (also when empty), else the portable place, else the platform's
// preference folder for "Hexfall" and the name, settled.
std::filesystem::path usual_folder(const std::string& game_name);

// Settles the write folder at start. When the data folder cannot be used,
// the problem goes to standard error and, when the player may be asked, a
// box offers "Try again" and "Quit". True when a usable folder was settled
// (write_dir then holds it); false when the launcher must quit, with
// write_dir unchanged.
bool choose_write_dir(std::string& write_dir, bool may_ask, bool* pointed = nullptr);

} // namespace own
} // namespace sdlfe

#endif
