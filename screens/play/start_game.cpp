// Starting a game's program into its slot: the main game and its expansion
// with their long argument list and a ready file, a catalog game with its
// output in a log of its own, and PLAY going on after a catalog game's setup.
#include "screens/launcher.h"
#include "screens/log_line.h"

#include "games/kv3_cfg.h"
#include "games/programs/program_files.h"
#include "net/process/child_process.h"
#include "orvex/files/folders/private_temp.h"
#include "screens/view/screen_texts.h"
#include "startup/game_runtime.h"
#include "upgrades/run_games.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_process.h>
#include <SDL3/SDL_timer.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace sdlfe {

namespace {

std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

// The stream SDL hands to a child as its output: it only carries the
// descriptor, which it closes with itself.
struct DescriptorStream {
    static bool close(void* data)
    {
        const int fd = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
        return ::close(fd) == 0;
    }
};

// Opens `path` for the child's output, emptied, and wraps it as SDL's
// stream; null when it cannot be opened. A link in its place is not
// followed and anything but a plain file is refused, so a name planted in a
// folder others can write cannot turn the log into one of the player's
// files.
SDL_IOStream* open_output_log(const std::string& path, std::string& why)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = "not a plain file";
        ::close(fd);
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (::ftruncate(fd, 0) != 0 || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        why = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    SDL_IOStreamInterface calls;
    SDL_INIT_INTERFACE(&calls);
    calls.close = &DescriptorStream::close;
    SDL_IOStream* stream = SDL_OpenIO(&calls, reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)));
    if (stream == nullptr) {
        why = SDL_GetError();
        ::close(fd);
        return nullptr;
    }
    SDL_SetNumberProperty(SDL_GetIOProperties(stream), SDL_PROP_IOSTREAM_FILE_DESCRIPTOR_NUMBER, fd);
    return stream;
}

// The ready file lies in the launcher's private work folder: a name
// another user can guess in the shared one could be made first by them.
// Empty, and logged, when there is no such folder.
std::string fresh_ready_file(std::uint64_t begun)
{
    std::string why;
    const std::string base = orvex::private_temp_base(true, &why);
    if (base.empty()) {
        log_line("kv3: launcher: no ready file for the start: %s\n", why.empty() ? "no private folder" : why);
        return {};
    }
    std::string ready_file = base + "/kv3-ready-" + std::to_string(begun);
    std::error_code ignored;
    std::filesystem::remove(ready_file, ignored);
    return ready_file;
}

// The command line of the main game or the expansion: its files' folder
// unless its status covers them, the player's options, the ready file and
// the other game's write folder and files.
std::vector<std::string> main_game_arguments(const Launcher& launcher, bool expansion, bool covers,
                                             const std::string& program, const std::string& qm_write,
                                             const std::string& ready_file)
{
    const LauncherOptions& options = launcher.options;
    const OriginalInstall& kv3_install = launcher.installs.kv3_install;
    const std::string& expansion_folder = launcher.installs.expansion_folder;
    std::vector<std::string> args{program};
    if (!expansion) {
        if (!covers && !kv3_install.folder.empty()) {
            args.push_back(kv3_install.folder);
        }
        args.insert(args.end(), options.launch_args.begin(), options.launch_args.end());
    } else {
        if (!covers) {
            args.insert(args.end(), {"--install", expansion_folder});
        }
        args.emplace_back("--no-launcher");
        if (!qm_write.empty()) {
            args.insert(args.end(), {"--write-dir", qm_write});
        }
        args.insert(args.end(), options.game_args.begin(), options.game_args.end());
    }
    if (!ready_file.empty()) {
        args.insert(args.end(), {"--ready-file", ready_file});
    }
    if (!expansion && !qm_write.empty() && !expansion_folder.empty()) {
        args.insert(args.end(), {"--other-write-dir", qm_write, "--other-install", expansion_folder});
    }
    if (expansion && !options.write_dir.empty() && kv3_install.found && !kv3_install.folder.empty()) {
        args.insert(args.end(), {"--other-write-dir", options.write_dir, "--other-install", kv3_install.folder});
    }
    return args;
}

} // namespace

std::string PlayFlow::update_for_start(int game) const
{
    if (!game_of_run(game) || static_cast<std::size_t>(game) >= max_games) {
        return {};
    }
    const auto g = static_cast<std::size_t>(game);
    const upgrades::update::GameVerdict& check = launcher.games[g].check;
    if (launcher.games[g].program_given || launcher.games.installed_version(game).empty() || check.state != 3 ||
        check.release.tag.empty()) {
        return {};
    }
    // Only the child's environment carries it.
    std::printf("kv3: launcher: %s=%s for its start\n", "HEXFALL_UPDATE_AVAILABLE", check.release.tag.c_str());
    std::fflush(stdout);
    return check.release.tag;
}

void PlayFlow::start_game(bool expansion)
{
    const std::size_t g = expansion ? 1 : 0;
    if (launcher.running[g].process != nullptr) {
        return;
    }
    RunningGame game;
    game.name = expansion ? "Quillmoor" : "Korvath 3";
    const std::uint64_t begun = SDL_GetTicksNS();
    game.ready_file = fresh_ready_file(begun);
    const bool covers = launcher.queries.status_covers(static_cast<int>(g), "");
    const std::string program = launcher.games[g].program;
    const std::string qm_write = launcher.queries.expansion_write_folder();
    const std::vector<std::string> args =
        main_game_arguments(launcher, expansion, covers, program, qm_write, game.ready_file);
    const std::string command = joined(args);
    if (!expansion && !covers && !launcher.installs.kv3_install.folder.empty()) {
        set_cfg_install(launcher.options.write_dir, launcher.installs.kv3_install.folder);
    }
    game.started = begun;
    const std::string write_folder = expansion ? qm_write : launcher.options.write_dir;
    // Unknown without the game's write folder: no other folder holds it.
    game.log_path = write_folder.empty() ? std::string() : write_folder + "/kv3.log";
    game.log_since = std::filesystem::file_time_type::clock::now();
    game.first_frame = game.ready_file.empty();
    game.watched = games::inside_own_appimage(program);

    SDL_Process* process = create_program_process({.args = args,
                                                   .input = SDL_PROCESS_STDIO_NULL,
                                                   .output = SDL_PROCESS_STDIO_NULL,
                                                   .errors = SDL_PROCESS_STDIO_NULL},
                                                  update_for_start(static_cast<int>(g)),
                                                  game.watched ? WatchesVariable::set : WatchesVariable::removed);
    if (process != nullptr) {
        std::printf("kv3launcher: started %s%s\n", command.c_str(),
                    may_take_foreground(process) ? " (it may take the foreground)" : "");
        std::fflush(stdout);
        launcher.view.status = "Starting " + game.name + "...";
        launcher.view.status_good = true;
        game.process = process;
        launcher.running.put(g, std::move(game));
    } else {
        launcher.view.status = game.name + " did not start: " + SDL_GetError();
        launcher.view.status_good = false;
        std::printf("kv3launcher: %s (%s)\n", launcher.view.status.c_str(), command.c_str());
        std::fflush(stdout);
    }
    launcher.builder.build_screen();
}

void PlayFlow::start_catalog_game(int game, bool direct)
{
    if (!game_of_run(game) || static_cast<std::size_t>(game) >= max_games) {
        return;
    }
    const auto g = static_cast<std::size_t>(game);
    const upgrades::update::GameRow& row = upgrades::update::game_row(upgrades::update::to_game(game));
    const std::string program = launcher.games[g].program;
    const std::string name = row.name;
    if (program.empty() || launcher.jobs.job_running()) {
        return;
    }
    if (!direct) {
        if (!launcher.checks.status_answered(g)) {
            launcher.job_ends.check_program(game, Launcher::id_play_catalog_base + game);
            return;
        }
        if (game != 0 && game != 1 && launcher.games[g].status.setup > 0 &&
            (launcher.games[g].status.files_state != 1 || launcher.games[g].status.note == orvex::found_not_set_up)) {
            launcher.job_ends.open_kit_files(game, true);
            return;
        }
    }
    if (launcher.running[g].process != nullptr) {
        return;
    }
    // Without a write folder the log goes to the launcher's private work
    // folder, never to a guessable name in the shared one.
    std::string why;
    const std::string folder =
        launcher.options.write_dir.empty() ? orvex::private_temp_base(true, &why) : launcher.options.write_dir;
    const std::string log = folder.empty() ? std::string() : folder + "/" + row.key + "-output.log";
    SDL_IOStream* output = log.empty() ? nullptr : open_output_log(log, why);
    if (output == nullptr) {
        std::printf("kv3: launcher: %s: no output log (%s)\n", name.c_str(),
                    why.empty() ? "no private folder" : why.c_str());
        std::fflush(stdout);
    }
    orvex::ChildStart start{.args = {program}};
    if (output != nullptr) {
        start.output = SDL_PROCESS_STDIO_REDIRECT;
        start.output_stream = output;
        start.errors_to_output = true;
    }
    SDL_Process* process = create_program_process(start, update_for_start(game));
    const std::string error = process == nullptr ? SDL_GetError() : std::string();
    const bool logged = output != nullptr;
    if (logged) {
        // The child holds its own copy of the descriptor.
        SDL_CloseIO(output);
    }
    if (process != nullptr) {
        const std::string where = logged ? ", its output to " + log : std::string();
        std::printf("kv3: launcher: %s started%s\n", name.c_str(), where.c_str());
        std::fflush(stdout);
        note_started(game, process, name);
        if (logged) {
            launcher.running.set_output_log(g, log);
        }
    } else {
        launcher.view.status = name + " did not start: " + error;
        launcher.view.status_good = false;
        log_line("kv3: launcher: %s\n", launcher.view.status);
    }
    launcher.builder.build_screen();
}

void PlayFlow::play_after_setup(const std::string& words)
{
    const int g = launcher.actions.kept.files_game;
    if (game_of_run(g) && static_cast<std::size_t>(g) < max_games) {
        launcher.status_asks.kit_refresh(g);
    }
    launcher.view.status = words;
    launcher.view.status_good = true;
    launcher.view.screen = ScreenKind::main;
    launcher.builder.build_screen();
    if (!play_after_files || !game_of_run(g) || static_cast<std::size_t>(g) >= max_games ||
        launcher.games[static_cast<std::size_t>(g)].status.files_state != 1) {
        return;
    }
    if (g != 2) {
        start_catalog_game(g, true);
    } else if (kv1_needs_text(launcher).empty()) {
        start_kv1();
    }
}

} // namespace sdlfe
