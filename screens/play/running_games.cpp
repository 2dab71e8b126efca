// The slots of the started games: filling and freeing them, and the wait for
// a watched game when the launcher ends.
#include "screens/play/running_games.h"

#include "net/process/child_process.h"
#include "startup/game_runtime.h"
#include "startup/program_paths.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_messagebox.h>
#include <SDL3/SDL_process.h>
#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>

#include <cstdio>
#include <utility>

namespace sdlfe {

namespace {

bool valid_slot(int slot) { return slot >= 0 && static_cast<std::size_t>(slot) < max_games; }

} // namespace

void show_error_box(const std::string& title, const std::string& text)
{
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
}

bool RunningGames::any() const
{
    for (const RunningGame& game : slots) {
        if (game.process != nullptr) {
            return true;
        }
    }
    return false;
}

bool RunningGames::any_starting() const
{
    for (const RunningGame& game : slots) {
        if (game.process != nullptr && !game.first_frame) {
            return true;
        }
    }
    return false;
}

void RunningGames::put(std::size_t slot, RunningGame&& game) { slots[slot] = std::move(game); }

bool RunningGames::note_started(int slot, SDL_Process* process, const std::string& name)
{
    if (!valid_slot(slot)) {
        return false;
    }
    RunningGame& game = slots[static_cast<std::size_t>(slot)];
    game = RunningGame{};
    game.process = process;
    game.name = name;
    // No ready file to wait for: such a game counts as shown at once.
    game.first_frame = true;
    game.catalog = true;
    game.started = SDL_GetTicksNS();
    may_take_foreground(process);
    return true;
}

void RunningGames::set_output_log(std::size_t slot, const std::string& path) { slots[slot].output_log = path; }

std::string RunningGames::crash_log(const RunningGame& game) const
{
    // The expansion keeps its log in its own write folder, not in the
    // launcher's.
    return game.log_path.empty() ? options.write_dir + "/kv3.log" : game.log_path;
}

bool RunningGames::boxes_allowed() const { return !options.hidden && !hands_off(); }

void RunningGames::wait_for_game(int slot, SDL_Window* window)
{
    if (!valid_slot(slot) || slots[static_cast<std::size_t>(slot)].process == nullptr) {
        return;
    }
    RunningGame& game = slots[static_cast<std::size_t>(slot)];
    if (window != nullptr) {
        SDL_HideWindow(window);
    }
    std::fflush(stdout);
    int code = 0;
    if (!wait_process(game.process, true, &code)) {
        // Without its exit code nothing can be said of how it ended; a
        // guess would report a crash that did not happen.
        std::printf("kv3launcher: %s: its end could not be seen (%s)\n", game.name.c_str(), SDL_GetError());
    } else {
        const double seconds = static_cast<double>(SDL_GetTicksNS() - game.started) / 1e9;
        std::printf("kv3launcher: %s exited (%d) after %.1f s\n", game.name.c_str(), code, seconds);
        std::fflush(stdout);
        if (code < 0) {
            const std::string message = game.name + " crashed (signal " + std::to_string(-code) +
                                        ").\n\nThe log is " + crash_log(game) +
                                        "\nPlease include it if you report this.";
            std::printf("kv3launcher: %s\n", message.c_str());
            std::fflush(stdout);
            if (boxes_allowed() && error_box) {
                error_box(game.name, message);
            }
        }
    }
    std::fflush(stdout);
    SDL_DestroyProcess(game.process);
    game = RunningGame{};
}

void RunningGames::end_of_run(SDL_Window* window)
{
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        RunningGame& game = slots[slot];
        if (game.process == nullptr) {
            continue;
        }
        if (game.watched) {
            wait_for_game(static_cast<int>(slot), window);
        } else {
            // The game goes on running after the launcher ends.
            SDL_DestroyProcess(game.process);
            game = RunningGame{};
        }
    }
}

} // namespace sdlfe
