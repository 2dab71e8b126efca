#ifndef STARTUP_VERSION_H
#define STARTUP_VERSION_H

namespace sdlfe {

// The launcher's version text, as it is shown and passed on to the games.
inline constexpr const char* launcher_version_text = "v2.4.1";

} // namespace sdlfe

#endif
