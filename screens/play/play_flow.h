// PLAY and starting a game's program: the notes shown first, the movies
// converted first, the start itself, and the watching of started games.
#ifndef SCREENS_PLAY_PLAY_FLOW_H
#define SCREENS_PLAY_PLAY_FLOW_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SDL_Process;

namespace sdlfe {

class Launcher;

// Starts the games and watches them, reaching the launcher's parts through
// the launcher that owns it; main thread only.
class PlayFlow {
public:
    explicit PlayFlow(Launcher& launcher) : launcher(launcher) {}
    PlayFlow(const PlayFlow&) = delete;
    PlayFlow& operator=(const PlayFlow&) = delete;

    // ---- PLAY (play.cpp) and starting a game's program (start_game.cpp,
    // running_game.cpp) ----

    void play();
    void play_expansion();
    void start_game(bool expansion);
    // The actions that presses, picks and finished jobs lead to.
    void start_catalog_game(int game, bool after_files);
    void play_after_setup(const std::string& message);
    void convert_movies(std::function<void()> then);
    // Starts Korvath 1 in its slot, unless it runs already; a failed start
    // is said in the status line.
    void start_kv1();
    // Records a game started from its card in its slot and says it runs.
    void note_started(int slot, SDL_Process* process, const std::string& name);
    void show_vulkan_problem();
    void remember_notes();
    // The notes shown once: their checksum is kept, and a checksum that
    // changed opens the notes page before the PLAY goes on. True when it
    // opened the page.
    bool show_notes_once(const std::vector<std::string>& lines, std::string& kept, const std::string& key);
    // The HEXFALL_UPDATE_AVAILABLE value for a start of the game: the tag
    // of the newer release its check chose, for a copy the launcher
    // installed and may update; else empty.
    std::string update_for_start(int game) const;

    // The movie conversion was offered in this run.
    bool movies_offered = false;
    // PLAY goes on once the find screen's game has its files set up.
    bool play_after_files = false;

    // ---- watching started games (watch_games.cpp) ----

    void watch_games();
    // watch_games at this SDL_GetTicksNS value (tests drive the clock).
    void watch_games_at(std::uint64_t now_ns);
    // One slot whose process ended with this exit code: frees it and says
    // how the game ended.
    void game_ended(int slot, int code, std::uint64_t now_ns);
    // Offers the files of a game that failed at its start.
    void offer_game_files(int slot, const std::string& name, bool catalog, double seconds, const std::string& text);

private:
    Launcher& launcher;
};

} // namespace sdlfe

#endif
