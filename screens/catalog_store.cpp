#include "screens/catalog_store.h"

#include "upgrades/standins.h"

namespace sdlfe {

void CatalogStore::load_at_start(bool quiet_load)
{
    quiet = quiet_load;
    upgrades::update::Catalog catalog;
    const char* const games[][2] = {{"kv3", "Korvath 3"}, {"qm", "Quillmoor"}, {"kv1", "Korvath 1 Rewoven"},
                                    {"kv1r", "kv1r"},     {"osr", "osr"},       {"osrm", "osrm"},
                                    {"vdr", "vdr"}};
    int order = 0;
    for (const auto& game : games) {
        upgrades::update::CatalogGame row;
        row.key = game[0];
        row.name = game[1];
        row.heading = row.name;
        for (char& c : row.heading) {
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
        row.order = order++;
        if (row.key == "kv1") {
            row.needs = {"kv3", "qm"};
        }
        catalog.games.push_back(row);
    }
    upgrades::update::publish_run_games(catalog);
}

} // namespace sdlfe
