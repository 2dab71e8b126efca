// Games started from the launcher: their slots, Korvath 1's start, and the
// wait for a watched game when the launcher ends.
#include "screens/launcher.h"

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

constexpr int kv1_slot = 2;

bool valid_slot(int slot) { return slot >= 0 && static_cast<std::size_t>(slot) < max_games; }

} // namespace

void show_error_box(const std::string& title, const std::string& text)
{
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
}

std::string Launcher::crash_log(const RunningGame& game) const
{
    // The expansion keeps its log in its own write folder, not in the
    // launcher's.
    return game.log_path.empty() ? options.write_dir + "/kv3.log" : game.log_path;
}

RunningGame::RunningGame(RunningGame&& other) noexcept
    : process(std::exchange(other.process, nullptr)),
      name(std::move(other.name)),
      ready_file(std::move(other.ready_file)),
      started(other.started),
      first_frame(other.first_frame),
      gave_up(other.gave_up),
      watched(other.watched),
      catalog(other.catalog),
      said(std::move(other.said)),
      status_polled(other.status_polled),
      log_path(std::move(other.log_path)),
      log_since(other.log_since),
      output_log(std::move(other.output_log))
{
}

RunningGame& RunningGame::operator=(RunningGame&& other) noexcept
{
    if (this != &other) {
        process = std::exchange(other.process, nullptr);
        name = std::move(other.name);
        ready_file = std::move(other.ready_file);
        started = other.started;
        first_frame = other.first_frame;
        gave_up = other.gave_up;
        watched = other.watched;
        catalog = other.catalog;
        said = std::move(other.said);
        status_polled = other.status_polled;
        log_path = std::move(other.log_path);
        log_since = other.log_since;
        output_log = std::move(other.output_log);
    }
    return *this;
}

void Launcher::note_started(int slot, SDL_Process* process, const std::string& name)
{
    if (!valid_slot(slot)) {
        return;
    }
    RunningGame& game = running[static_cast<std::size_t>(slot)];
    game = RunningGame{};
    game.process = process;
    game.name = name;
    // No ready file to wait for: such a game counts as shown at once.
    game.first_frame = true;
    game.catalog = true;
    game.started = SDL_GetTicksNS();
    may_take_foreground(process);
    status = name + " is running.";
    status_good = true;
}

void Launcher::wait_for_game(int slot)
{
    if (!valid_slot(slot) || running[static_cast<std::size_t>(slot)].process == nullptr) {
        return;
    }
    RunningGame& game = running[static_cast<std::size_t>(slot)];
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
            if (!options.hidden && !hands_off() && error_box) {
                error_box(game.name, message);
            }
        }
    }
    std::fflush(stdout);
    SDL_DestroyProcess(game.process);
    game = RunningGame{};
}

void Launcher::start_kv1()
{
    const auto kv1 = static_cast<std::size_t>(kv1_slot);
    const std::string program = games[kv1].program;
    std::vector<std::string> args{program};
    if (status_read(kv1_slot) && games[kv1].status.setup > 0) {
        for (std::string& argument : with_arguments(kv1_slot)) {
            args.push_back(std::move(argument));
        }
    } else {
        args.insert(args.end(), {"--install", game_files_folder(1), "--kv3-install", game_files_folder(0),
                                 "--kv1-game", kv1_game_folder});
    }
    args.emplace_back("--no-launcher");
    args.insert(args.end(), options.game_args.begin(), options.game_args.end());
    if (running[kv1].process != nullptr) {
        return;
    }
    const std::string update = update_for_start(kv1_slot);
    SDL_Process* process = nullptr;
    if (program.empty()) {
        SDL_SetError("no program");
    } else {
        process = create_program_process({.args = args}, update);
    }
    if (process != nullptr) {
        std::printf("kv3: launcher: Korvath 1 started\n");
        note_started(kv1_slot, process, "Korvath 1");
    } else {
        status = std::string("Korvath 1 did not start: ") + SDL_GetError();
        status_good = false;
        std::printf("kv3: launcher: %s\n", status.c_str());
    }
    std::fflush(stdout);
}

} // namespace sdlfe
