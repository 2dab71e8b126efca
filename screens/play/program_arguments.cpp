// What the launcher adds to a game program's command line.
#include "screens/games/game_queries.h"

#include "screens/launcher.h"

#include "games/programs/program_files.h"
#include "upgrades/run_games.h"

namespace sdlfe {

// Each need of the catalog game that names a known game with both a files folder and a kit key
// adds two words, "--with" and "key=folder". Unknown or negative needs are skipped.
std::vector<std::string> GameQueries::with_arguments(int game) const
{
    std::vector<std::string> arguments;
    if (!game_of_run(game)) {
        return arguments;
    }
    for (const std::string& key : upgrades::update::catalog_game(upgrades::update::to_game(game)).needs) {
        upgrades::update::Game needed = 0;
        if (!upgrades::update::find_game(key, needed) || needed < 0) {
            continue;
        }
        const std::string folder = game_files_folder(needed);
        const std::string name = games::kit_key(static_cast<unsigned>(needed));
        if (!folder.empty() && !name.empty()) {
            arguments.push_back("--with");
            arguments.push_back(name + "=" + folder);
        }
    }
    return arguments;
}

std::vector<std::string> GameQueries::program_arguments(int game) const
{
    // Slot 0 takes the launcher's write folder and slot 1 the expansion's. An empty folder adds
    // nothing, games above 1 get their needs, and negative numbers get nothing.
    if (game == 0 || game == 1) {
        const std::string& folder = game == 0 ? launcher.options.write_dir : expansion_write_folder();
        if (folder.empty()) {
            return {};
        }
        return {"--write-dir", folder};
    }
    return game > 1 ? with_arguments(game) : std::vector<std::string>{};
}

std::vector<std::string>& GameQueries::add_program_arguments(std::vector<std::string>& list, int game) const
{
    // A game of -1 stands for the selected game. The arguments are appended, and the list is
    // returned for chaining.
    for (std::string& argument : program_arguments(game == -1 ? launcher.selected_game : game)) {
        list.push_back(std::move(argument));
    }
    return list;
}

} // namespace sdlfe
