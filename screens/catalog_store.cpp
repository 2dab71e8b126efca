#include "screens/catalog_store.h"

#include "upgrades/standins.h"

namespace sdlfe {

namespace {

// The games the launcher is built for, as its own catalog describes them.
struct BuiltinGame {
    const char* key;
    const char* name;
    const char* title;
    const char* button;
    const char* section;
    const char* description;
    int state;  // 0 coming soon, 1 released
    bool panel_before_release;
};

const char* const korvath_section = "THE KORVATH SAGA";
const char* const more_section = "MORE FROM HEXFALL";

const BuiltinGame builtin_games[] = {
    {"kv3", "Korvath 3", "Korvath 3", "KORVATH 3", korvath_section,
     "The starship campaign, rebuilt for today's computers.", 1, true},
    {"qm", "Quillmoor", "Quillmoor", "QUILLMOOR", korvath_section,
     "The expansion: the war moves to the Quillmoor reach.", 1, true},
    {"kv1", "Korvath 1 Rewoven", "Korvath 1 Rewoven", "KORVATH 1", korvath_section,
     "The first campaign, flown with Korvath 3's ships and combat.", 1, true},
    {"kv1r", "Korvath 1 Rewrought", "Korvath 1 Rewrought", "KORVATH 1 ORIGINAL", korvath_section,
     "The first game as it was, on today's computers.", 1, true},
    {"osr", "Ostrand Rewrought", "Ostrand Rewrought", "OSTRAND", more_section,
     "The city-building classic, on today's computers.", 1, true},
    {"osrm", "Ostrand Rewoven", "Ostrand Rewoven", "OSTRAND REWOVEN", more_section,
     "Ostrand remade with new maps and a new campaign.", 0, false},
    {"vdr", "Vendral Rewrought", "Vendral Rewrought", "VENDRAL", more_section,
     "The island trading game, on today's computers.", 1, true},
};

} // namespace

void CatalogStore::load_at_start(bool quiet_load)
{
    quiet = quiet_load;
    upgrades::update::Catalog catalog;
    int order = 0;
    for (const BuiltinGame& game : builtin_games) {
        upgrades::update::CatalogGame row;
        row.key = game.key;
        row.name = game.name;
        row.title = game.title;
        row.button = game.button;
        row.section = game.section;
        row.description = game.description;
        row.state = game.state;
        row.panel_before_release = game.panel_before_release;
        row.program = row.key == "qm" ? "kv3qm" : row.key;
        row.badge = std::string("badge_") + game.key + ".png";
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
