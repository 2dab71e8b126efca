// A started game's record as it moves between slots, a game started from
// its card, and Korvath 1's start.
#include "screens/launcher.h"

#include "net/process/child_process.h"
#include "startup/game_runtime.h"
#include "startup/program_paths.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_process.h>

#include <cstdio>
#include <utility>

namespace sdlfe {

namespace {

// The index Korvath 1 uses in both the games table and the running slots.
constexpr int kv1_slot = 2;

} // namespace

// std::exchange nulls the source's process, so after a move only the new record holds it. All
// other fields are copied or moved over.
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
    // Self-assignment leaves the record as it was.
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

void PlayFlow::note_started(int slot, SDL_Process* process, const std::string& name)
{
    // The status line changes only when the slot was inside the table.
    if (launcher.running.note_started(slot, process, name)) {
        launcher.view.status = name + " is running.";
        launcher.view.status_good = true;
    }
}

// When the status was read and asks for setup, the needs become --with arguments. Otherwise the
// folders of slots 1 and 0 and the game folder are given outright. The player's game arguments
// always go last.
void PlayFlow::start_kv1()
{
    const auto kv1 = static_cast<std::size_t>(kv1_slot);
    const std::string program = launcher.games[kv1].program;
    std::vector<std::string> args{program};
    if (launcher.queries.status_read(kv1_slot) && launcher.games[kv1].status.setup > 0) {
        for (std::string& argument : launcher.queries.with_arguments(kv1_slot)) {
            args.push_back(std::move(argument));
        }
    } else {
        args.insert(args.end(),
                    {"--install", launcher.queries.game_files_folder(1), "--kv3-install",
                     launcher.queries.game_files_folder(0), "--kv1-game", launcher.installs.kv1_game_folder});
    }
    args.emplace_back("--no-launcher");
    args.insert(args.end(), launcher.options.game_args.begin(), launcher.options.game_args.end());
    if (launcher.running[kv1].process != nullptr) {
        return;
    }
    const std::string update = update_for_start(kv1_slot);
    SDL_Process* process = nullptr;
    if (program.empty()) {
        // Setting SDL's error lets an empty program fail through the same branch, showing "Korvath
        // 1 did not start: no program".
        SDL_SetError("no program");
    } else {
        process = create_program_process({.args = args}, update);
    }
    if (process != nullptr) {
        std::printf("kv3: launcher: Korvath 1 started\n");
        note_started(kv1_slot, process, "Korvath 1");
    } else {
        launcher.view.status = std::string("Korvath 1 did not start: ") + SDL_GetError();
        launcher.view.status_good = false;
        std::printf("kv3: launcher: %s\n", launcher.view.status.c_str());
    }
    std::fflush(stdout);
}

} // namespace sdlfe
