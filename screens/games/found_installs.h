// What the search for the games finds beside their records: the player's
// original installs, the programs' version stamps and kv1's files.
#ifndef SCREENS_GAMES_FOUND_INSTALLS_H
#define SCREENS_GAMES_FOUND_INSTALLS_H

#include <array>
#include <string>

namespace sdlfe {

// The main game's original install as the launcher found it.
struct OriginalInstall {
    bool found = false;
    std::string folder;
    std::string version;     // its files' data version, "unknown" or empty
    std::string found_text;  // "Found ... at ...." for the screens
    bool offer = false;      // the launcher offers to copy it
};

// Filled by the finder and the status asks, read by the screens and the
// actions; rebuilt from the disk and the programs' answers, never saved.
// (checks.status_answered says that a game's status holds an answer.)
struct FoundInstalls {
    OriginalInstall kv3_install;
    std::string expansion_folder;
    // A folder the expansion's search found and did not set up.
    std::string expansion_offered;
    // The expansion's found version ("unknown" when its files say none).
    std::string expansion_version;
    // The version stamps of the programs of kv3, qm and kv1.
    std::array<std::string, 3> program_versions{};
    // kv1 has a program, and the folder of the 1989 game's files it uses.
    bool kv1_program_known = false;
    std::string kv1_game_folder;
    // The expansion's write folder once worked out; KV3_QM_WRITE_DIR (in
    // the options) goes first. Kept by a query, so it may change on a
    // const launcher.
    mutable std::string expansion_write_kept;
};

} // namespace sdlfe

#endif
