// The questions the screens, actions and jobs ask about the games: where each
// keeps its files and data, what its program is told, which game a screen is
// about. They only read the launcher's parts.
#ifndef SCREENS_GAMES_GAME_QUERIES_H
#define SCREENS_GAMES_GAME_QUERIES_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sdlfe {

class Launcher;

// Rewrites, for one move (from, to), the paths inside `from` in the config
// files of a game; reports nothing.
using Repoint = std::function<void(const std::string& from, const std::string& to)>;

// Read-only questions of the launcher's state; main thread only.
class GameQueries {
public:
    explicit GameQueries(const Launcher& launcher);
    GameQueries(const GameQueries&) = delete;
    GameQueries& operator=(const GameQueries&) = delete;

    // The game the current screen is about, or -1.
    int screen_game() const;
    std::string games_folder_for(int game) const;
    std::string unlinked_install(int game) const;

    // ---- write folders (write_folders.cpp) ----

    // The expansion's write folder: KV3_QM_WRITE_DIR, else worked out from
    // its usual folder once and kept; empty while none can be named.
    std::string expansion_write_folder() const;
    // The write folder of the main game the setup screens work on.
    std::string selected_write_folder() const;
    // Where the game keeps its player data and its program record; empty
    // for none.
    std::string game_write_folder(int game) const;
    // The program of kv3, qm or kv1 may be asked: it carries our version
    // stamp, or it is the linked AppImage whose version is known. Other
    // games are always asked.
    bool may_ask_status(int game) const;
    // The main game's or the expansion's status answered for a program
    // that sets its files up, and names this folder (any folder when empty).
    bool status_covers(int game, const std::string& folder) const;

    // The size of the game's package in its checked release; 0 unknown.
    std::uint64_t package_size(int game) const;
    // The game has a started process in its slot.
    bool game_running(int game) const;

    // The game's repoint function: the write folder's kv3.cfg and, for the
    // expansion, that of its write folder when known. It holds the paths, so
    // it may run on the job thread.
    Repoint repoint(int game) const;

    // ---- small queries of the screens (game_queries.cpp) ----

    // The catalog lists original-file sources that fit the installed version.
    bool has_original_sources(int game) const;
    // The game's card item can be used.
    bool item_available(int game) const;
    // The game the find screen fetches files for, or -1.
    int find_screen_game() const;
    // The selected main game's program serves setup asks.
    bool selected_sets_up() const;
    // The folder of the game's original files as known, or empty.
    std::string game_files_folder(int game) const;
    // The game's status holds an answer.
    bool status_read(int game) const;
    // The folder of the 1989 game's files that kv1 is started with, by its
    // status.
    std::string kv1_folder_by_status() const;

    // ---- program arguments (screens/play/program_arguments.cpp) ----

    // "--with" and KITKEY=FOLDER for each game this one needs whose files
    // are known, in the order of its needs.
    std::vector<std::string> with_arguments(int game) const;
    // What every call of the game's program gets after its own options:
    // "--write-dir" and the game's write folder for the main game and the
    // expansion (nothing without a folder), with_arguments for the others,
    // nothing for a negative index.
    std::vector<std::string> program_arguments(int game) const;
    // The list with program_arguments of the game appended; -1 is the
    // selected main game.
    std::vector<std::string>& add_program_arguments(std::vector<std::string>& list, int game) const;

private:
    const Launcher& launcher;
};

} // namespace sdlfe

#endif
