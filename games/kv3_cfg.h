#ifndef GAMES_KV3_CFG_H
#define GAMES_KV3_CFG_H

#include <string>
#include <vector>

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
// that key, keeping all other lines and the file's line-end style. The new
// text goes to "kv3.cfg.part" and is renamed over the file, which keeps its
// mode, so a crash leaves the old text or the new one. False, with nothing
// written, for an empty folder, a key or value holding a control byte (a
// line break would forge a line), a file that is there but cannot be read,
// and when the file cannot be written.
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

// The items joined with ", ". Empty items before the first non-empty one
// vanish; a later empty item still adds its ", ".
std::string join_with_commas(const std::vector<std::string>& items);

// folder + "/" + name; the name alone for an empty folder, and no second
// "/" after a folder that ends with one.
std::string join_path(const std::string& folder, const std::string& name);

// An existing path under `base` whose parts match `relative`'s ("/"
// separated) when ASCII letter case is ignored, the base's own parts too
// when the base does not exist as written; empty when a part has no match or
// a folder cannot be listed. An empty base means the working folder.
std::string find_path_any_case(const std::string& base, const std::string& relative);

// The program's folder when it is a game folder (holds
// "rewrought-game-folder.txt"), else the fallback; the fallback for an empty
// program.
std::string game_folder_of_program(const std::string& program, const std::string& fallback);

// The name of an original game's version for the player: "Korvath 3 1.2",
// "Korvath 3 (partly patched to 1.2)", ...; always "Korvath 3: Quillmoor"
// for the expansion.
std::string version_name(const std::string& version, bool expansion);

// "Found <version name> at <path>." (the expansion's version is never
// shown).
std::string found_at_text(const std::string& version, const std::string& path, bool expansion);

// "Found <game name> at <path>.", without a version.
std::string found_game_at_text(const std::string& path, bool expansion);

} // namespace sdlfe

#endif
