/*
 * Starts child programs for the launcher and prepares the environment each one gets. Every spawn
 * attempt runs under spawn_lock through spawn_with_retries, which repeats only posix_spawn
 * failures, with a growing pause between tries. create_program_process builds an environment with
 * program_environment, hands it to create_process and frees it once the spawn has returned.
 * program_environment reads appimage_saved and the launcher's current SDL environment, and copies
 * that environment only when the child must see something different.
 */
#include "net/process/child_process.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>

#include <SDL3/SDL_error.h>

#include "net/process/appimage_saved.h"

namespace sdlfe {

std::mutex spawn_lock;

namespace {

// The total number of tries, the first included: at most three repeats.
constexpr int spawn_attempts = 4;

bool worth_retrying()
{
    // Only this prefix marks a failure that may pass. Any other SDL error ends the retries at
    // once.
    return std::string_view(SDL_GetError()).starts_with("posix_spawn() failed");
}

// Runs one spawn attempt under the launcher's lock until it works, fails for
// good or has had its four tries.
template <typename Spawn>
auto spawn_with_retries(Spawn spawn)
{
    for (int attempt = 1;; ++attempt) {
        // A value-initialized result (a null pointer or an empty unique_ptr) has the same type as
        // whatever spawn returns, so one loop serves both the SDL_Process* and the FolderProcess
        // callers.
        decltype(spawn()) result{};
        {
            // The lock covers the spawn call alone. It is released before the log line and the
            // sleep, so other threads can spawn during the pause.
            std::lock_guard<std::mutex> hold(spawn_lock);
            result = spawn();
        }
        // Checked in this order, a success returns before SDL_GetError is read, and the fourth
        // failure returns whatever its error was.
        if (result || attempt == spawn_attempts || !worth_retrying()) {
            return result;
        }
        std::printf("kv3: launcher: a program did not start (%s): tried again\n", SDL_GetError());
        std::fflush(stdout);
        // The pause grows with each attempt: 10, 20 and then 30 ms. The fourth attempt returns
        // above, so it never sleeps.
        std::this_thread::sleep_for(std::chrono::milliseconds(attempt * 10));
    }
}

} // namespace

SDL_Process* create_process(const orvex::ChildStart& start)
{
    return spawn_with_retries([&start] { return orvex::start_child(start); });
}

SDL_Process* create_program_process(orvex::ChildStart start, const std::string& update_text, WatchesVariable watches)
{
    SDL_Environment* environment = nullptr;
    // With no args the program name is empty, so inside_appdir is false and no AppImage variables
    // are restored.
    program_environment(environment, start.args.empty() ? std::string() : start.args[0], update_text, watches);
    start.environment = environment;
    SDL_Process* process = create_process(start);
    // The spawn has already returned, so the child's environment was built from this copy before
    // it is destroyed.
    free_environment(environment);
    return process;
}

std::unique_ptr<orvex::FolderProcess> create_process_in_folder(const std::vector<std::string>& args,
                                                               const std::string& folder)
{
    return spawn_with_retries([&] { return orvex::spawn_in_folder(args, folder); });
}

bool wait_process(SDL_Process* process, bool block, int* exit_code)
{
    // When SDL_WaitProcess returns false, code is never copied out and *exit_code is left
    // unchanged.
    int code = -1;
    if (!SDL_WaitProcess(process, block, &code)) {
        return false;
    }
    if (exit_code != nullptr) {
        *exit_code = code;
    }
    return true;
}

namespace {

bool inside_appdir(const std::string& program)
{
    // Start-up takes APPDIR out of SDL's environment only; the process's own
    // block still holds it.
    const char* appdir = std::getenv("APPDIR");
    if (appdir == nullptr || appdir[0] == '\0') {
        return false;
    }
    // The trailing slash keeps APPDIR=/tmp/app from matching a program such as /tmp/apple/run.
    const std::string prefix = std::string(appdir) + "/";
    return program.starts_with(prefix);
}

SDL_Environment* copy_of_launcher_environment()
{
    // Made empty and filled below, so the copy holds the launcher's SDL environment as it is now,
    // without SDL's start-up snapshot.
    SDL_Environment* copy = SDL_CreateEnvironment(false);
    if (copy == nullptr) {
        return nullptr;
    }
    char** entries = SDL_GetEnvironmentVariables(SDL_GetEnvironment());
    if (entries != nullptr) {
        for (char** entry = entries; *entry != nullptr; ++entry) {
            std::string_view text(*entry);
            std::size_t eq = text.find('=');
            // Entries without '=' cannot be split into a name and a value and are left out of the
            // copy.
            if (eq == std::string_view::npos) {
                continue;
            }
            std::string name(text.substr(0, eq));
            std::string value(text.substr(eq + 1));
            SDL_SetEnvironmentVariable(copy, name.c_str(), value.c_str(), true);
        }
        SDL_free(entries);
    }
    return copy;
}

} // namespace

void program_environment(SDL_Environment*& holder, const std::string& program, const std::string& update_text,
                         WatchesVariable watches)
{
    holder = nullptr;
    // No saved variables means start-up found nothing to take out, so there is nothing to give
    // back.
    const bool appimage = !appimage_saved.empty() && inside_appdir(program);
    const bool watched = watches == WatchesVariable::set;
    // A launcher started with the variable needs a copy too, so the variable can be removed for an
    // unwatched child.
    const bool inherits_watch = SDL_GetEnvironmentVariable(SDL_GetEnvironment(), "KV3_LAUNCHER_WATCHES") != nullptr;
    // In this case holder stays null and start.environment is left null, so the child inherits the
    // launcher's environment.
    if (!appimage && update_text.empty() && !watched && !inherits_watch) {
        return;
    }
    SDL_Environment* copy = copy_of_launcher_environment();
    // If the copy cannot be made, holder stays null and the child inherits the launcher's
    // environment unchanged.
    if (copy == nullptr) {
        return;
    }
    if (appimage) {
        for (const SavedVariable& saved : appimage_saved) {
            // Values are set in the order they were saved, with overwrite on, so a later entry for
            // the same name wins.
            SDL_SetEnvironmentVariable(copy, saved.name.c_str(), saved.value.c_str(), true);
        }
    }
    if (!update_text.empty()) {
        SDL_SetEnvironmentVariable(copy, "HEXFALL_UPDATE_AVAILABLE", update_text.c_str(), true);
    }
    if (watched) {
        SDL_SetEnvironmentVariable(copy, "KV3_LAUNCHER_WATCHES", "1", true);
    } else {
        SDL_UnsetEnvironmentVariable(copy, "KV3_LAUNCHER_WATCHES");
    }
    holder = copy;
}

void free_environment(SDL_Environment*& holder)
{
    if (holder != nullptr) {
        SDL_DestroyEnvironment(holder);
        holder = nullptr;
    }
}

bool start_detached(const std::string& program, const std::vector<std::string>& args)
{
    SDL_Process* process = create_process({.args = orvex::program_and_args(program, args),
                                           .output = SDL_PROCESS_STDIO_NULL,
                                           .errors = SDL_PROCESS_STDIO_NULL,
                                           .background = true});
    if (process == nullptr) {
        return false;
    }
    // Only the SDL handle is released here. The program is never waited for.
    SDL_DestroyProcess(process);
    return true;
}

} // namespace sdlfe
