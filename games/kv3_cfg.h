#ifndef GAMES_KV3_CFG_H
#define GAMES_KV3_CFG_H

#include <string>

// Single keys of the main game's "kv3.cfg" (key=value lines), where the
// launcher keeps its own memory beside the game's settings.
namespace sdlfe {

// True when the line starts with key + "=".
bool is_key_line(const std::string& line, const std::string& key);

// The value of the first line of FOLDER/kv3.cfg that starts with key + "="
// (one trailing CR cut); empty when there is none or the file cannot be
// read.
std::string read_cfg_key(const std::string& folder, const std::string& key);

// Writes key=value as the file's first line and drops every other line of
// that key, keeping all other lines and the file's line-end style. False for
// an empty folder or when the file cannot be written.
bool set_cfg_key(const std::string& folder, const std::string& key, const std::string& value);

// Stores the main game's install folder, made absolute and lexically
// normal, under "install".
bool set_cfg_install(const std::string& folder, const std::string& install);

// "installed here" when the game's folder (its "games_KEY" setting, else
// the default games folder, joined with the key) holds the launcher's
// install record of that game; else "linked here" when "link_KEY" names an
// existing file; else empty.
std::string game_place_here(const std::string& cfg_folder, const std::string& default_games_folder,
                            const std::string& key);

} // namespace sdlfe

#endif
