/*
 * Labels a game copy "official" or "modified". The data version must be one of the released ones,
 * and the program stamp must have the released form; the label names whichever of the two parts
 * fails.
 */
#include "games/programs/version_label.h"

namespace sdlfe {

namespace {

bool released_data(const std::string& version, bool expansion)
{
    // An empty data version counts as released, so a copy whose files report none is not called
    // modified for its data.
    if (version.empty()) {
        return true;
    }
    if (expansion) {
        return version == "1.0";
    }
    return version == "1.0" || version == "1.2" || version == "1.0 with 1.2 files";
}

// The stamp of a released program: its prefix and three dotted numbers.
bool released_program(const std::string& version, bool expansion)
{
    const std::string prefix = expansion ? "qm-v" : "v";
    if (version.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    const std::string rest = version.substr(prefix.size());
    // With the prefix gone, "v1.2.3" leaves "1.2.3": it has no dot at either end, holds only
    // digits and dots, and has two dots, so it passes; "v1.2" fails with one dot.
    if (rest.empty() || rest.front() == '.' || rest.back() == '.') {
        return false;
    }
    int dots = 0;
    for (const char c : rest) {
        if (c == '.') {
            ++dots;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    return dots == 2;
}

} // namespace

std::string original_version_label(const std::string& data_version, const std::string& program_version,
                                   bool expansion)
{
    const bool data = released_data(data_version, expansion);
    const bool program = released_program(program_version, expansion);
    if (data && program) {
        return "official";
    }
    std::string parts;
    if (!data) {
        parts = "data";
    }
    if (!program) {
        parts += parts.empty() ? "program" : ", program";
    }
    return "modified (" + parts + ")";
}

} // namespace sdlfe
