// The launcher's entry: settles the command line, the write folder, the run
// log and the crash handler, then runs the launcher.
#include "games/self_update/update_cleanup.h"
#include "orvex/text/code_page.h"
#include "orvex/data/portable.h"
#include "orvex/process/process.h"
#include "startup/command_line.h"
#include "startup/crash_handler.h"
#include "startup/game_handover.h"
#include "startup/graphics_preload.h"
#include "startup/launcher_options.h"
#include "startup/platform_hooks.h"
#include "startup/program_paths.h"
#include "startup/run_log.h"
#include "startup/scripted_run.h"
#include "startup/start_cfg.h"
#include "startup/version.h"
#include "startup/vulkan_probe.h"
#include "startup/write_folder.h"
#include "screens/run_launcher.h"
#include "upgrades/self_update/appimage_environment.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Sets the variables that the launcher and the games share; returns whether
// HEXFALL_UPDATE_AVAILABLE came from whatever started the launcher (it is
// not passed on).
bool set_shared_variables()
{
    // Without an environment handle nothing is set, not even HEXFALL_LAUNCHER, and the caller sees
    // no update variable.
    SDL_Environment* environment = SDL_GetEnvironment();
    if (environment == nullptr) {
        return false;
    }
    SDL_SetEnvironmentVariable(environment, "HEXFALL_LAUNCHER", sdlfe::launcher_version_text, true);
    // Presence alone counts, so an empty value is still reported; it is read before being removed
    // because the removal loses it.
    const bool update_noted = SDL_GetEnvironmentVariable(environment, "HEXFALL_UPDATE_AVAILABLE") != nullptr;
    SDL_UnsetEnvironmentVariable(environment, "HEXFALL_UPDATE_AVAILABLE");
    return update_noted;
}

// An empty write folder counts as used before. Either file marks a previous run; a filesystem
// error makes that check count as absent.
bool used_before(const std::string& write_dir)
{
    if (write_dir.empty()) {
        return true;
    }
    std::error_code ec;
    const std::filesystem::path folder(write_dir);
    return std::filesystem::exists(folder / "kv3launcher.log", ec) ||
           std::filesystem::exists(folder / "launcher-version.txt", ec);
}

void log_portable_state(const std::string& write_dir)
{
    const orvex::PortableState& state = orvex::portable_state();
    // A portable run logs both folders. A run that asked for portable mode but did not get it logs
    // the notice instead; otherwise nothing is printed.
    if (state.on) {
        std::printf("kv3: launcher: portable: its own files in %s, the games in %s\n", state.folder.c_str(),
                    sdlfe::own::program_folder().c_str());
    } else if (state.asked) {
        const std::string notice =
            orvex::portable_notice(state, orvex::PortableCopyResult{}, "the launcher", write_dir, "mods");
        std::printf("kv3: launcher: %s\n", notice.c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    // A terminal or pipe that has gone must not end the launcher; the run
    // log still gets every line. The programs it starts keep SIGPIPE's
    // default action.
    orvex::ignore_pipe_signal();

    // These three checks come before the environment is touched or SDL starts. A true crash_box
    // ends with 0, a non-negative probe code becomes the exit code, and a handover ends with 1.
    if (sdlfe::crash_box(argc, argv)) {
        return 0;
    }
    if (const int code = sdlfe::vulkan_probe_child(argc, argv); code >= 0) {
        return code;
    }
    if (sdlfe::hand_over_to_game(argc, argv)) {
        return 1;
    }
    // The AppImage note is only printed later, once the run log may be open.
    const std::string appimage_note = sdlfe::clean_appimage_environment();
    const bool update_variable_given = set_shared_variables();

    sdlfe::LauncherOptions options;
    sdlfe::CommandLineFlags flags;
    bool pointed = false;
    // A version request prints to stdout and exits 0. An unknown option prints usage to stderr and
    // exits 2.
    switch (sdlfe::read_command_line(argc, argv, options, flags)) {
    case sdlfe::CommandLineEnd::version:
        std::fputs(sdlfe::version_line().c_str(), stdout);
        return 0;
    case sdlfe::CommandLineEnd::unknown:
        std::fputs(sdlfe::usage_text().c_str(), stderr);
        return 2;
    case sdlfe::CommandLineEnd::go_on:
        break;
    }
    // The environment replaces any script the command line set.
    options.script = sdlfe::scripted_run_from_environment();

    if (sdlfe::hands_off()) {
        SDL_SetHint(SDL_HINT_MAC_BACKGROUND_APP, "1");
    }
    // The Vulkan drivers take longer to load than the rest of the start
    // together: they are asked while it goes on, from SDL's own start on.
    sdlfe::start_vulkan_probe();
    // Screenshot runs skip the graphics preload.
    if (!flags.screenshot_run) {
        sdlfe::start_graphics_preload();
    }
    if (!SDL_Init(SDL_INIT_VIDEO)) {
        std::fprintf(stderr, "kv3launcher: SDL_Init: %s\n", SDL_GetError());
        sdlfe::drop_vulkan_probe();
        return 1;
    }
    // Portable mode is settled before the write folder is chosen and before log_portable_state
    // reads it.
    orvex::set_portable_state(orvex::decide_portable(sdlfe::exe_folder()));

    // Whether the folder was given is recorded before trimming; both branches trim the result the
    // same way.
    options.write_dir_given = !options.write_dir.empty();
    if (options.write_dir_given) {
        options.write_dir = sdlfe::cut_trailing_slashes(options.write_dir);
    } else {
        // Screenshot and hidden runs must not ask. A failed choice quits with 1, after dropping
        // the probe and shutting SDL down.
        const bool may_ask = !flags.screenshot_run && !options.hidden;
        if (!sdlfe::own::choose_write_dir(options.write_dir, may_ask, &pointed)) {
            sdlfe::drop_vulkan_probe();
            SDL_Quit();
            return 1;
        }
        options.write_dir = sdlfe::cut_trailing_slashes(options.write_dir);
    }
    // This check must come before the run log is opened, since opening it can create
    // kv3launcher.log and every run would then look like a later one.
    options.ran_before = used_before(options.write_dir);
    if (!options.write_dir.empty()) {
        std::error_code ec;
        // Errors are ignored here; the log and crash handler below simply do without a folder they
        // cannot use.
        std::filesystem::create_directories(options.write_dir, ec);
    }

    sdlfe::RunLog run_log;
    // Screenshot runs, runs whose folder turns the log off, and runs with no folder have no run
    // log.
    if (!flags.screenshot_run && !sdlfe::run_log_off(options.write_dir, "kv3launcher") &&
        !options.write_dir.empty()) {
        run_log.open(options.write_dir, "kv3launcher");
    }
    sdlfe::platform_start(options);
    sdlfe::clean_after_update();

    std::printf("kv3launcher (Korvath 3 rewrought) %s, write dir %s\n", sdlfe::launcher_version_text,
                options.write_dir.c_str());
    log_portable_state(options.write_dir);
    if (flags.after_update) {
        std::printf("kv3: launcher: update: now %s, opened again by its Setup\n", sdlfe::launcher_version_text);
    }
    if (update_variable_given) {
        std::printf("kv3: launcher: %s from whatever started it not passed on\n", "HEXFALL_UPDATE_AVAILABLE");
    }
    if (const std::string note = orvex::code_page_note(); !note.empty()) {
        std::printf("kv3: launcher: %s\n", note.c_str());
    }
    if (!flags.screenshot_run && !options.write_dir.empty()) {
        // The crash handler writes to the same file the run log uses.
        sdlfe::install_crash_handler("kv3launcher", options.write_dir + "/kv3launcher.log", true);
    }
    if (!appimage_note.empty()) {
        std::printf("kv3: launcher: kept from the programs it starts (the AppImage's): %s\n",
                    appimage_note.c_str());
    }
    // The usual folder is settled only when neither the command line nor KV3_USUAL_FOLDER already
    // names a folder.
    if (!options.write_dir_given && std::getenv("KV3_USUAL_FOLDER") == nullptr) {
        // Settles the expansion's usual folder before anything reads it.
        sdlfe::own::usual_folder("Quillmoor");
    }

    sdlfe::read_start_cfg(options.write_dir, options);
    // Whatever the start configuration said, the launcher itself never starts fullscreen.
    options.fullscreen = false;
    sdlfe::find_game_programs(options);
    // The environment overrides whatever find_game_programs or the configuration set for this
    // folder.
    if (const char* qm_write_dir = std::getenv("KV3_QM_WRITE_DIR")) {
        options.qm_write_dir = qm_write_dir;
    }
    // A missing kv3 is only logged; the launcher still opens.
    if (options.kv3_program.empty()) {
        std::printf("kv3launcher: no kv3 beside this program: KORVATH 3 cannot start\n");
    }
    // Both argument lists are built only after every option above is final; the launch arguments
    // also depend on whether choose_write_dir set pointed.
    options.game_args = sdlfe::make_game_args(options, flags);
    options.launch_args = sdlfe::make_launch_args(options, pointed);
    options.play_then_quit = options.launcher_play;

    sdlfe::run_launcher(options);

    SDL_Quit();
    // The exit code is 0 whatever happened inside the launcher.
    return 0;
}
