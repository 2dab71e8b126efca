/*
 * Builds SDL process-creation properties from a ChildStart and spawns the child through
 * spawn_locked. program_and_args makes the argument list that ChildStart expects. The argv array
 * points into start.args, and the property set is destroyed right after the spawn, so both need to
 * live only through the call.
 */
#include "orvex/process/child_start.h"

#include <SDL3/SDL_properties.h>

#include "orvex/process/process.h"

namespace orvex {

std::vector<std::string> program_and_args(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<std::string> words;
    words.reserve(args.size() + 1);
    words.push_back(program);
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

SDL_Process* start_child(const ChildStart& start)
{
    // SDL takes the argument vector as a null-terminated array into the
    // texts, which outlive the spawn.
    std::vector<const char*> argv;
    argv.reserve(start.args.size() + 1);
    for (const std::string& arg : start.args) {
        argv.push_back(arg.c_str());
    }
    argv.push_back(nullptr);

    const SDL_PropertiesID props = SDL_CreateProperties();
    // A zero ID means SDL could not make the set, so nothing is spawned.
    if (props == 0) {
        return nullptr;
    }
    SDL_SetPointerProperty(props, SDL_PROP_PROCESS_CREATE_ARGS_POINTER, argv.data());
    SDL_SetNumberProperty(props, SDL_PROP_PROCESS_CREATE_STDIN_NUMBER, start.input);
    SDL_SetNumberProperty(props, SDL_PROP_PROCESS_CREATE_STDOUT_NUMBER, start.output);
    // The stream is set only when given, so a null stream adds no property.
    if (start.output_stream != nullptr) {
        SDL_SetPointerProperty(props, SDL_PROP_PROCESS_CREATE_STDOUT_POINTER, start.output_stream);
    }
    // The two error settings exclude each other: with errors_to_output, the errors field is never
    // passed.
    if (start.errors_to_output) {
        SDL_SetBooleanProperty(props, SDL_PROP_PROCESS_CREATE_STDERR_TO_STDOUT_BOOLEAN, true);
    } else {
        SDL_SetNumberProperty(props, SDL_PROP_PROCESS_CREATE_STDERR_NUMBER, start.errors);
    }
    SDL_SetBooleanProperty(props, SDL_PROP_PROCESS_CREATE_BACKGROUND_BOOLEAN, start.background);
    if (start.environment != nullptr) {
        SDL_SetPointerProperty(props, SDL_PROP_PROCESS_CREATE_ENVIRONMENT_POINTER, start.environment);
    }
    SDL_Process* process = spawn_locked(props);
    // The set is destroyed whatever the spawn did. A null process is handed back as the failure.
    SDL_DestroyProperties(props);
    return process;
}

} // namespace orvex
