// Paths in kv3.cfg follow a game's copy when it moves.
#include "screens/games/game_queries.h"

#include "screens/launcher.h"

#include "games/kv3_cfg.h"
#include "orvex/data/config_paths.h"

namespace sdlfe {

Repoint GameQueries::repoint(int game) const
{
    // The files are listed now: the function runs on the job thread, where
    // nothing of the launcher may be read.
    std::vector<std::string> configs;
    const auto add = [&configs](const std::string& folder) {
        // No folder, no file: "kv3.cfg" alone would be the working folder's.
        if (!folder.empty()) {
            configs.push_back(join_path(folder, "kv3.cfg"));
        }
    };
    add(launcher.options.write_dir);
    if (game == 1) {
        add(expansion_write_folder());
    }
    return [configs](const std::string& from, const std::string& to) {
        for (const std::string& config : configs) {
            orvex::rewrite_moved_paths(config, {{from, to}});
        }
    };
}

} // namespace sdlfe
