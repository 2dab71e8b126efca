// The plans of the job meter: the parts of installing a game with the games
// it needs, and of fetching and setting up its original files.
#include "screens/launcher.h"

#include <cstdio>

#include "games/programs/program_files.h"
#include "upgrades/run_games.h"

namespace sdlfe {

namespace {

// How a plan names where a source's files come from: its note when the
// catalog gives one, else the host of its address, else the address whole.
std::string source_host_text(const upgrades::update::CatalogGame::Original& source)
{
    if (!source.note.empty()) {
        return source.note;
    }
    if (source.url.find("://") == std::string::npos) {
        return source.url;
    }
    return games::url_host(source.url);
}

} // namespace

void JobEnds::add_original_parts(int game, std::vector<MeterItem>& plan) const
{
    if (!game_of_run(game)) {
        return;
    }
    const upgrades::update::CatalogGame& row = upgrades::update::catalog_game(upgrades::update::to_game(game));
    const std::vector<upgrades::update::CatalogGame::Original>& sources =
        !row.original.empty() ? row.original : row.compact;
    if (sources.empty()) {
        return;
    }
    const upgrades::update::CatalogGame::Original& first = sources.front();
    plan.push_back(MeterItem{"original:" + row.key, "the original game files from " + source_host_text(first),
                             first.size, false});
    plan.push_back(MeterItem{"setup:" + row.key, "setting up", 0, true});
}

std::vector<JobEnds::MeterItem> JobEnds::needs_plan(int game) const
{
    std::vector<MeterItem> plan;
    for (const int need : launcher.actions.kept.needs) {
        if (!game_of_run(need)) {
            continue;
        }
        plan.push_back(game_meter_item(need, upgrades::update::catalog_game(upgrades::update::to_game(need)).name));
        if (launcher.queries.game_files_folder(need).empty()) {
            add_original_parts(need, plan);
        }
    }
    // Only the needs are installed: the game itself is there already.
    if (launcher.actions.kept.needs_only || !game_of_run(game)) {
        return plan;
    }
    plan.push_back(game_meter_item(game, upgrades::update::catalog_game(upgrades::update::to_game(game)).name));
    if (!launcher.games[static_cast<std::size_t>(game)].record_found) {
        add_original_parts(game, plan);
    }
    return plan;
}

JobEnds::MeterItem JobEnds::game_meter_item(int game, const std::string& note) const
{
    MeterItem item;
    item.text = note;
    if (game_of_run(game)) {
        item.name = "game:" + upgrades::update::catalog_game(upgrades::update::to_game(game)).key;
        item.size = launcher.queries.package_size(game);
    }
    return item;
}

} // namespace sdlfe
