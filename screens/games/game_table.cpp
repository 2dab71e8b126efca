// The games of the run as a table: what is asked of one game's record, and
// of all of them at once.
#include "screens/games/game_table.h"

#include "upgrades/run_games.h"

namespace sdlfe {

bool game_of_run(int game)
{
    return game >= 0 && static_cast<std::size_t>(game) < max_games &&
           static_cast<std::size_t>(game) < upgrades::update::game_count();
}

std::vector<std::string> GameTable::family_folders() const
{
    std::vector<std::string> folders;
    folders.reserve(records_.size());
    for (const GameRecord& record : records_) {
        folders.push_back(record.family_folder);
    }
    return folders;
}

std::string GameTable::installed_version(int game) const
{
    if (!game_of_run(game)) {
        return "";
    }
    const GameRecord& record = records_[static_cast<std::size_t>(game)];
    switch (record.install_kind) {
    case install_record:
        return record.record.tag;
    case install_linked:
        return record.linked_version;
    default:
        return "";
    }
}

bool GameTable::offers_update(int game) const
{
    if (game < 0 || static_cast<std::size_t>(game) >= max_games) {
        return false;
    }
    const GameRecord& record = records_[static_cast<std::size_t>(game)];
    return !record.program_given && !record.program.empty() && record.check.state == 3;
}

} // namespace sdlfe
