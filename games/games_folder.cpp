#include "games/games_folder.h"

#include <cstdlib>

namespace sdlfe::games {

namespace {

std::string data_home()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && *data != '\0') {
        return data;
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        return std::string(home) + "/.local/share";
    }
    return {};
}

} // namespace

std::string default_games_folder(bool hidden)
{
    if (const char* given = std::getenv("KV3_GAMES_DIR")) {
        return given;
    }
    if (hidden) {
        return {};
    }
    const std::string home = data_home();
    return home.empty() ? std::string() : home + "/Hexfall/games";
}

} // namespace sdlfe::games
