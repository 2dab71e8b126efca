#include "orvex/menu/pages/setup_program.h"

#include "orvex/originals/game_records.h"
#include "orvex/process/folder_process.h"
#include "orvex/process/process.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_stdinc.h>


namespace orvex::sdl {

namespace {

// A copy of the environment SDL keeps for this process (start-up may have
// taken variables out of it), with ORVEX_SETUP_AFTER set to our id; null
// when SDL cannot make one.
SDL_Environment* setup_environment()
{
    SDL_Environment* made = SDL_CreateEnvironment(false);
    if (made == nullptr) {
        return nullptr;
    }
    char** variables = SDL_GetEnvironmentVariables(SDL_GetEnvironment());
    for (char** entry = variables; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // "=" after the first byte: a name may begin with one.
        const std::size_t equals = text.size() > 1 ? text.find('=', 1) : std::string::npos;
        if (equals == std::string::npos) {
            continue;
        }
        SDL_SetEnvironmentVariable(made, text.substr(0, equals).c_str(), text.c_str() + equals + 1, true);
    }
    SDL_free(variables);
    SDL_SetEnvironmentVariable(made, "ORVEX_SETUP_AFTER", std::to_string(orvex::own_pid()).c_str(), true);
    return made;
}

} // namespace

std::string folder_part(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool start_setup_program(const std::vector<std::string>& extra_arguments)
{
    const std::string path = orvex::own_program_path();
    if (path.empty()) {
        SDL_SetError("this program's own file is not known");
        return false;
    }
    std::vector<std::string> args;
    args.reserve(extra_arguments.size() + 1);
    args.push_back(path);
    args.insert(args.end(), extra_arguments.begin(), extra_arguments.end());
    // Without an environment of its own, the program gets ours, without
    // ORVEX_SETUP_AFTER.
    SDL_Environment* environment = setup_environment();
    // SDL's process properties name no working folder before SDL 3.4, so the
    // kit's own spawn (under the same process lock) starts it in one.
    const bool started = orvex::spawn_detached_in_folder(args, folder_part(path), environment);
    if (environment != nullptr) {
        SDL_DestroyEnvironment(environment);
    }
    return started;
}

} // namespace orvex::sdl
