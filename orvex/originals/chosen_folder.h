// Checking a folder the player chose for a game's files before the files go
// there or the folder is taken as the game's: a real folder, not the home
// folder or the top of a drive, nobody else's, holding nothing foreign.
#ifndef ORVEX_ORIGINALS_CHOSEN_FOLDER_H
#define ORVEX_ORIGINALS_CHOSEN_FOLDER_H

#include <string>
#include <vector>

namespace orvex {

// Checks `folder` for game `key` and marks it ("rewrought-game-folder.txt",
// put in place by a rename). True when it is, or has just become, the game's
// folder; a folder marked for the key already is taken without a write.
// `accepted` are the names the game allows at the top of its folder besides
// its own files. With a manifest, every file it does not name is foreign;
// without one, the top of the folder is looked at, the running program (or
// `program` when given, or the ".app" bundle around it) being the game's. On
// false `message` (when given) holds the refusal, with the folder text as
// given. The folder is never made, and "rewrought-games.txt" never written.
bool check_and_mark_game_folder(const std::string& folder, const std::string& key,
                                const std::vector<std::string>& accepted, std::string* message,
                                const std::string& program = {});

// A place that is never made a game's folder: the top of a drive, the home
// folder (HOME, then USERPROFILE) or its Desktop, Documents or Downloads,
// however the path reaches it (".", "..", links), and any path whose real
// form cannot be told.
bool never_a_game_folder(const std::string& path);

// The name of `folder`'s entry that holds the program: `second` when it
// stands in the folder; else the ".app" bundle around `program` when there
// is one and it stands in the folder; else `program` itself when it stands
// in the folder. Empty otherwise.
std::string program_entry_in(const std::string& folder, const std::string& program, const std::string& second);

// Where game `key`'s files go when the player picks `folder`: the folder
// itself when it is missing, empty or the game's folder already, else
// `folder`/`name`.
std::string game_folder_in(const std::string& folder, const std::string& key, const std::string& name);

// The folder just above `place` when it carries a game-folder mark (whoever
// it names), else `fallback`. Only that one folder is looked at.
std::string find_game_folder_mark(const std::string& place, const std::string& fallback);

} // namespace orvex

#endif
