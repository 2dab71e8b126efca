/*
 * Writes and reads the launcher's install record: install_marker_text refuses a marker with a
 * control byte in any field and otherwise emits a fixed header and one key=value line per field,
 * and read_install_marker takes each known key back from such a text.
 */
#include "upgrades/install_marker.h"

#include "orvex/text/control_bytes.h"
#include "orvex/text/text_lines.h"

#include <string_view>

namespace upgrades::update {

std::string install_marker_text(const InstallMarker& marker)
{
    // Every field is checked before anything is built, so one bad field yields an empty text,
    // never a partial record.
    for (const std::string* value : {&marker.game, &marker.tag, &marker.file, &marker.sha256, &marker.from}) {
        if (orvex::has_control_byte(*value)) {
            return {};
        }
    }
    return "# Installed by the Korvath 3 Rewrought launcher. This folder is the launcher's: UPDATE replaces it.\n"
           "game=" + marker.game + "\n"
           "tag=" + marker.tag + "\n"
           "file=" + marker.file + "\n"
           "sha256=" + marker.sha256 + "\n"
           "from=" + marker.from + "\n";
}

bool read_install_marker(const std::string& text, InstallMarker& marker)
{
    // Reset first, so a key missing from the text reads as empty instead of keeping the caller's
    // old value.
    marker = InstallMarker{};
    const std::pair<std::string_view, std::string*> fields[] = {
        {"game", &marker.game}, {"tag", &marker.tag},   {"file", &marker.file},
        {"sha256", &marker.sha256}, {"from", &marker.from},
    };
    orvex::TextLines lines(text);
    for (std::string_view line; lines.next(&line);) {
        const std::size_t equals = line.find('=');
        if (line.empty() || line.front() == '#' || equals == std::string_view::npos) {
            continue;
        }
        // Keys match exactly and case-sensitively, and an unknown key is ignored; the value is
        // everything after the first '=', so "tag=a=b" gives "a=b".
        for (const auto& [key, field] : fields) {
            if (line.substr(0, equals) == key) {
                *field = line.substr(equals + 1);
            }
        }
    }
    return !marker.game.empty();
}

} // namespace upgrades::update
