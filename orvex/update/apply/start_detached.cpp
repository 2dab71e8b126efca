#include "orvex/update/apply/start_detached.h"

#include "orvex/process/child_start.h"
#include "orvex/process/folder_process.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_process.h>

namespace orvex::sdl {

bool start_detached(const std::vector<std::string>& args, const std::string& folder)
{
    if (args.empty() || args[0].empty()) {
        SDL_SetError("Parameter '%s' is invalid", "args");
        return false;
    }
    // SDL 3.2 has no working-folder property: a folder takes our own spawn.
    if (!folder.empty()) {
        return orvex::spawn_unwatched_in_folder(args, folder);
    }
    SDL_Process* process = orvex::start_child({.args = args,
                                               .input = SDL_PROCESS_STDIO_NULL,
                                               .output = SDL_PROCESS_STDIO_NULL,
                                               .errors = SDL_PROCESS_STDIO_NULL});
    if (process == nullptr) {
        return false;
    }
    // Only our handle goes: the program runs on, unwatched.
    SDL_DestroyProcess(process);
    return true;
}

}  // namespace orvex::sdl

namespace orvex {

bool start_detached(const std::vector<std::string>& args, const std::string& folder)
{
    return sdl::start_detached(args, folder);
}

}  // namespace orvex
