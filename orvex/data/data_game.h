#ifndef ORVEX_DATA_DATA_GAME_H
#define ORVEX_DATA_DATA_GAME_H

#include <functional>
#include <string>
#include <vector>

namespace orvex {

// How one game's data folder is described to the kit's data-folder code.
struct DataGame {
    // The game's display name, used in problem texts and the marker text.
    std::string name;
    // Names of the key=value config files inside the data folder.
    std::vector<std::string> config_files;
    // Folder names must hold plain ASCII only.
    bool plain_names_only = false;
    // Put in front of every kit log line about this game.
    std::string log_prefix;
    // Turns a folder text read from a file into the platform's form; may be
    // empty, and then the text is used as it is.
    std::function<std::string(const std::string&)> normalise;
};

} // namespace orvex

#endif
