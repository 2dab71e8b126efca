#include "tests/support/env_var.h"

#include <SDL3/SDL_stdinc.h>

#include <cstdlib>
#include <utility>

namespace kv3test {

namespace {

// SDL_getenv reads SDL's own copy of the environment, taken when SDL first
// needed it: a test that runs after another one started SDL must change
// that copy too, or code reading it would still see the old value.
void put(const std::string& name, const std::optional<std::string>& value)
{
    SDL_Environment* sdl_copy = SDL_GetEnvironment();
    if (value) {
        setenv(name.c_str(), value->c_str(), 1);
        if (sdl_copy != nullptr) {
            SDL_SetEnvironmentVariable(sdl_copy, name.c_str(), value->c_str(), true);
        }
    } else {
        unsetenv(name.c_str());
        if (sdl_copy != nullptr) {
            SDL_UnsetEnvironmentVariable(sdl_copy, name.c_str());
        }
    }
}

} // namespace

EnvVar::EnvVar(std::string name_, const std::optional<std::string>& value) : name(std::move(name_))
{
    if (const char* old = std::getenv(name.c_str())) {
        saved = old;
    }
    put(name, value);
}

EnvVar::~EnvVar()
{
    put(name, saved);
}

} // namespace kv3test
