// Stand-ins for the original sources of a game, the release verdicts and the
// release-note lines, under the names they will have: the least the screen
// model reads of them. Replace this header by the real ones when they land.
#ifndef UPGRADES_STANDINS_H
#define UPGRADES_STANDINS_H

#include "net/catalog_records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace upgrades::update {

// The sources of a game's original files that fit its installed version:
// every "original" one, then the "compact" ones whose least version is at
// most that version.
std::vector<CatalogGame::Original> originals_for(const CatalogGame& game, const std::string& version);

// The judgement of the launcher's own releases.
struct Verdict {
    int state = 2;  // 0 an update is out, 1 this is the newest, 2 could not check
    std::string message = "Could not check for updates";
    std::string tag;  // the newest launcher release
    std::uint64_t asset_size = 0;  // its download for this computer, 0 unknown
};

// One display line of a release body: kind 0 text, 1 heading, 2 item, 3 gap.
struct BodyLine {
    int kind = 0;
    std::string text;
};

// Stand-in: every line of the body as text, empty lines as gaps.
std::vector<BodyLine> body_lines(const std::string& body);

} // namespace upgrades::update

#endif
