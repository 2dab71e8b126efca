/*
 * Gives the document engine a clock in seconds, measured from construction with SDL's nanosecond
 * counter; it passes paths through unchanged and prints only the serious log types.
 */
#include "ui/backends/ui_system.h"

#include <SDL3/SDL_timer.h>

#include <cstdio>

namespace sdlfe {

System::System()
    : start(SDL_GetTicksNS())
{
}

double System::GetElapsedTime()
{
    // The difference is taken in integer nanoseconds before converting, which keeps precision;
    // dividing by 1e9 gives seconds.
    return static_cast<double>(SDL_GetTicksNS() - start) / 1e9;
}

void System::JoinPath(Rml::String& translated_path, const Rml::String&, const Rml::String& path)
{
    translated_path = path;
}

bool System::LogMessage(Rml::Log::Type type, const Rml::String& message)
{
    switch (type) {
    case Rml::Log::LT_ALWAYS:
    case Rml::Log::LT_ERROR:
    case Rml::Log::LT_ASSERT:
    case Rml::Log::LT_WARNING:
        std::fprintf(stderr, "kv3: launcher: ui: %s\n", message.c_str());
        break;
    default:
        break;
    }
    return true;
}

} // namespace sdlfe
