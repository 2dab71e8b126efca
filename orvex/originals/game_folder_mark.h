// The mark of a folder chosen for one game's files: "rewrought-game-folder.txt"
// names the game, "rewrought-games.txt" beside it says the family made the
// folder. The launcher's game management reads and writes the same files.
#ifndef ORVEX_ORIGINALS_GAME_FOLDER_MARK_H
#define ORVEX_ORIGINALS_GAME_FOLDER_MARK_H

#include <string>

namespace orvex {

inline constexpr const char* kGameFolderMarkName = "rewrought-game-folder.txt";
inline constexpr const char* kGamesMarkName = "rewrought-games.txt";

// The whole text of the mark naming `key`: the kit's comment line, then
// "game=<key>\n".
std::string game_folder_mark_text(const std::string& key);

// A key the mark can hold: not empty, and no line feed or other control
// byte that would make the mark name a second game.
bool is_markable_key(const std::string& key);

// Whether the folder's "rewrought-game-folder.txt" is a regular file holding
// "game=<key>\n" anywhere (letter case counts, the line feed too: "game=kv3"
// at the file's end names nobody, "game=kv1r\n" does not name kv1). A
// missing or unreadable mark is no.
bool is_game_folder_of(const std::string& folder, const std::string& key);

// Makes `folder` game `key`'s folder, or accepts it when its mark names the
// key already (then nothing is written, even when "rewrought-games.txt" is
// missing). A missing folder is made with its parents; an empty one is
// marked; anything else is refused. On false `message` holds the refusal,
// with the folder text as given; on true it is left alone. What a refused
// call made before it failed stays.
bool claim_game_folder(const std::string& folder, const std::string& key, std::string& message);

} // namespace orvex

#endif
