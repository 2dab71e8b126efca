#ifndef UI_PICKERS_PICKER_PLACES_H
#define UI_PICKERS_PICKER_PLACES_H

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sdlfe::pickers_detail {

// One of the maker's installable games and where its setups put it.
struct GamePlace {
    std::string_view key;
    // The Windows setup's uninstall key names ("{GUID}_is1").
    std::vector<std::string_view> setup_ids;
    // The folder name the Windows setup installs under.
    std::string_view installed_name;
    // The macOS app's bundle identifier.
    std::string_view bundle_id;
};

// The table of installable games; built on first use, kept until exit.
const std::vector<GamePlace>& game_places();

// The computer a per-game picker starts on. The platform is a field, not the
// build's, so every platform's order can be worked out from a description.
struct PlaceHost {
    // 0 Windows, 1 macOS, 2 Linux.
    int platform = 2;
    // A setup's uninstall key name -> the folder it installed into, or "".
    std::function<std::string(std::string_view)> setup_location;
    // A bundle identifier -> the app bundles that carry it.
    std::function<std::vector<std::string>(std::string_view)> bundle_apps;
    std::string user_programs;
    std::string all_programs;
    std::string system_apps;
    std::string family;
    std::string home;
};

// The game's texts the choice reads (its row of this run's games table).
struct PlaceGame {
    std::string key;
    std::string name;
    std::string program;
};

// Where the dialog starts (empty: its own default) and why, for the log.
struct PickerStart {
    std::string start;
    std::string why;
};

// This computer: Linux, HOME, and the recorded family folder or HOME/Hexfall.
PlaceHost describe_host();

// The game's program inside a folder for that platform, or empty.
std::string program_in_place(const std::string& folder, int platform, const std::string& program);

// The first of the game's usual places that exists, in the platform's order.
PickerStart picker_start(const PlaceGame& game, const PlaceHost& host);

} // namespace sdlfe::pickers_detail

#endif
