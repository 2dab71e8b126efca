#include "games/games_folder.h"

#include "orvex/game_records.h"
#include "upgrades/install_marker.h"
#include "upgrades/run_games.h"

#include <cstdlib>
#include <system_error>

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

bool folder_names_game(const std::string& folder, int game)
{
    const std::string line = std::string("game=") + upgrades::update::game_row(game).key + "\n";
    return orvex::read_small_file(folder + "/rewrought-game-folder.txt").find(line) != std::string::npos;
}

bool holds_copy_of(const std::string& folder, int game)
{
    const std::string record = folder + "/rewrought-game.txt";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::status(record, ec))) {
        return false;
    }
    upgrades::update::InstallMarker marker;
    return upgrades::update::read_install_marker(orvex::read_small_file(record), marker) &&
           marker.game == upgrades::update::game_row(game).key;
}

bool is_kept_name(const std::filesystem::path& name)
{
    static const char* const kept[] = {"install",
                                       "music",
                                       "video",
                                       "user-data",
                                       "rewrought-game-folder.txt",
                                       "rewrought-games.txt",
                                       ".rewrought-part",
                                       ".rewrought-old",
                                       ".rewrought-gone",
                                       ".rewrought-older",
                                       ".DS_Store"};
    const std::string& text = name.native();
    for (const char* one : kept) {
        if (text == one) {
            return true;
        }
    }
    return text.size() >= 10 && text.rfind("orvex-", 0) == 0 && text.compare(text.size() - 4, 4, ".txt") == 0;
}

} // namespace sdlfe::games
