// One game started from the launcher, as its slot keeps it while it runs.
#ifndef SCREENS_PLAY_RUNNING_GAME_H
#define SCREENS_PLAY_RUNNING_GAME_H

#include <cstdint>
#include <filesystem>
#include <string>

struct SDL_Process;

namespace sdlfe {

// One game started from the launcher, in its game's slot. A slot is free
// when `process` is null. Records are moved, never copied: a move hands the
// process over and leaves the source without one, so one process never has
// two owners. Nothing here destroys the process; its owner does that first.
// Assigning a fresh record frees a slot without touching its process.
struct RunningGame {
    SDL_Process* process = nullptr;
    std::string name;                   // as shown ("Korvath 1")
    std::string ready_file;             // given with --ready-file; empty when not watched for a frame
    std::uint64_t started = 0;          // SDL_GetTicksNS at the start
    bool first_frame = false;           // seen, or set at once without a ready file
    bool gave_up = false;               // the watcher stopped waiting for the first frame
    bool watched = false;               // its crash gets a box, and the launcher's end waits for it
    bool catalog = false;               // started from a catalog game's card
    std::string said;                   // the last line of the ready file's ".status" companion
    double status_polled = -1e9;        // ms of the last look at ".status"; -1e9 is never
    std::string log_path;               // the game's own kv3.log
    std::filesystem::file_time_type log_since{};  // the start on the file system's clock
    std::string output_log;             // a catalog game's output, when its log could be opened

    RunningGame() = default;
    RunningGame(const RunningGame&) = delete;
    RunningGame& operator=(const RunningGame&) = delete;
    RunningGame(RunningGame&& other) noexcept;
    RunningGame& operator=(RunningGame&& other) noexcept;
    ~RunningGame() = default;
};

} // namespace sdlfe

#endif
