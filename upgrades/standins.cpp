#include "upgrades/standins.h"

#include "upgrades/versions.h"

namespace upgrades::update {

std::vector<CatalogGame::Original> originals_for(const CatalogGame& game, const std::string& version)
{
    std::vector<CatalogGame::Original> sources = game.original;
    for (const CatalogGame::Original& source : game.compact) {
        if (source.game_min.empty() || compare_versions(source.game_min, version) <= 0) {
            sources.push_back(source);
        }
    }
    return sources;
}

std::vector<BodyLine> body_lines(const std::string& body)
{
    std::vector<BodyLine> lines;
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t end = body.find('\n', start);
        std::string line = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line.empty() ? BodyLine{3, {}} : BodyLine{0, line});
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

} // namespace upgrades::update
