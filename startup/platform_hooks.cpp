/*
 * The Linux hooks change nothing: paths pass through, options stay untouched, any letters allowed.
 */
#include "startup/platform_hooks.h"

namespace sdlfe {

std::string native_path(const std::string& path)
{
    return path;
}

void platform_start(LauncherOptions& /*options*/)
{
}

namespace own {

bool any_letters_in_paths()
{
    return true;
}

} // namespace own
} // namespace sdlfe
