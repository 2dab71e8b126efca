// The records of the games catalog. Types only: the transfers read the
// release homes while the catalog code that fills these builds after them,
// so the records sit where both can include them.
#ifndef NET_HOMES_CATALOG_RECORDS_H
#define NET_HOMES_CATALOG_RECORDS_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace upgrades::update {

// One release home: where the games' release lists are asked.
struct Home {
    std::string key;
    std::string releases;  // address template: "{repo}" once, "{count}" optional
    int order = 0;
};

// One family of games: a card group on the screens.
struct Family {
    std::string key;
    std::string name;
    int order = 0;
};

// One game of the catalog.
struct CatalogGame {
    // One downloadable source of the game's original files.
    struct Original {
        std::string url;
        std::string sha256;  // 64 lower-case hexadecimal digits
        std::string name;    // the file name it is saved under
        std::string note;    // may be empty
        std::uint64_t size = 0;
        std::string game_min;  // compact sources only: the least installed version it fits
    };

    std::string key;
    std::string family;
    int order = 0;
    int state = 1;  // 0 coming soon, 1 released, 2 removed
    std::string name;
    std::string title;
    std::string heading;  // already upper case
    std::string button;
    std::string description;
    std::string repo;
    std::string tag_prefix;
    std::string program;
    // Package name templates holding "{tag}", indexed by Platform: Windows,
    // macOS, Linux.
    std::array<std::string, 3> assets = {};
    // Other package name templates ("{version}" or "{tag}"), same indexing;
    // all empty when the catalog gives none.
    std::array<std::string, 3> files = {};
    std::string windows_setup;
    std::string badge;
    std::string heading_badge;
    std::string card;
    std::string badge_sha256;
    std::string heading_badge_sha256;
    std::string card_sha256;
    std::vector<std::string> needs = {};  // keys of the games it needs
    std::string min_launcher;
    std::string section;  // may be empty
    bool panel_before_release = true;
    std::vector<Original> original = {};
    std::vector<Original> compact = {};
};

// One catalog document.
struct Catalog {
    int format = 1;
    int revision = 0;                      // larger is newer
    std::vector<Family> families = {};     // sorted by order
    std::vector<CatalogGame> games = {};   // sorted by order
    bool homes_given = false;              // the document's homes were read without fault
    std::vector<Home> homes = {};          // sorted by order
    std::vector<std::string> catalog_sources = {};
    std::vector<std::string> next_keys = {};     // 64 lower-case hex digits each
    std::vector<std::string> revoked_keys = {};  // 64 lower-case hex digits each
    std::string counts;                          // empty when none
};

}  // namespace upgrades::update

#endif
