// The games started from the launcher, one slot per game, and the watching
// of them: their first frames, what they say, and how they ended.
#ifndef SCREENS_PLAY_RUNNING_GAMES_H
#define SCREENS_PLAY_RUNNING_GAMES_H

#include "screens/max_games.h"
#include "screens/play/running_game.h"
#include "startup/launcher_options.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

struct SDL_Process;
struct SDL_Window;

namespace sdlfe {

// An SDL error box with this title and text, without a parent window.
void show_error_box(const std::string& title, const std::string& text);

// What a look at a starting game has for the status line.
struct GameNews {
    std::string text;
    bool good = false;
};

// A game whose process ended, as its slot held it; the slot is free again.
struct EndedGame {
    int slot = -1;
    int code = 0;
    double seconds = 0;  // since its start
    std::string name;
    std::string output_log;
    std::string own_log;  // the log its crash box names
    bool first_frame = false;
    bool catalog = false;
    bool watched = false;
    std::filesystem::file_time_type log_since{};
};

// How an ended game is told: the status line, and whether its game files
// are offered because it failed at its start.
struct GameEnd {
    std::string text;
    bool good = false;
    bool offer = false;
    bool restarted = false;  // it started itself again and runs on unwatched
};

class RunningGames {
public:
    using ErrorBox = std::function<void(const std::string& title, const std::string& text)>;

    // The options are the launcher's own, read when a game ends (its write
    // folder, a hidden run, a scripted first-frame limit).
    explicit RunningGames(const LauncherOptions& options) : options(options) {}
    RunningGames(const RunningGames&) = delete;
    RunningGames& operator=(const RunningGames&) = delete;

    // The game's slot; the starts and ends below fill and free it.
    const RunningGame& operator[](std::size_t slot) const { return slots[slot]; }
    auto begin() const { return slots.begin(); }
    auto end() const { return slots.end(); }
    static constexpr std::size_t size() { return max_games; }
    // A game runs: any, or one still waiting for its first frame.
    bool any() const;
    bool any_starting() const;

    // Puts a started main game or expansion in its slot.
    void put(std::size_t slot, RunningGame&& game);
    // Records a game started from its card in its slot, shown at once; false
    // for a slot outside the table.
    bool note_started(int slot, SDL_Process* process, const std::string& name);
    // Where the slot's catalog game writes its output.
    void set_output_log(std::size_t slot, const std::string& path);

    // The slot's process has ended, with this exit code.
    bool has_ended(std::size_t slot, int& code);
    // One slot whose process still runs: its first frame, what it says and
    // the first-frame time-out; news for the status line when there is any.
    std::optional<GameNews> watch_start(std::size_t slot, std::uint64_t now_ns);
    // Frees the slot of a game that ended with `code`.
    EndedGame take_ended(int slot, int code, std::uint64_t now_ns);
    // Logs how the game ended, shows the crash box of a watched game, and
    // gives the status line's words.
    GameEnd report_end(const EndedGame& ended);

    // Blocks until the game in the slot ends, reports how it ended (a box
    // for a crash unless nobody is at the pointer) and frees the slot; the
    // window, when given, is hidden meanwhile.
    void wait_for_game(int slot, SDL_Window* window);
    // At the end of a run: waits for the watched games; the others run on
    // after the launcher ends.
    void end_of_run(SDL_Window* window);

    // Tests put their own error box in place of SDL's.
    void testing_error_box(ErrorBox box) { error_box = std::move(box); }
    // Tests fill and free slots as the starts would.
    RunningGame& testing_slot(std::size_t slot) { return slots[slot]; }
    std::array<RunningGame, max_games>& testing_slots() { return slots; }

private:
    // The game's own log, named in its crash box: its slot's, else the
    // launcher's kv3.log.
    std::string crash_log(const RunningGame& game) const;
    // A crash box may be shown: someone is at the pointer.
    bool boxes_allowed() const;
    // The status line's words for a game that ended.
    GameEnd end_words(const EndedGame& ended) const;

    const LauncherOptions& options;
    std::array<RunningGame, max_games> slots{};
    ErrorBox error_box = show_error_box;
};

} // namespace sdlfe

#endif
