// The notes shown once per release are remembered by their checksum in
// kv3.cfg, so the same notes do not open the window again.
#include "screens/launcher.h"
#include "screens/play/notes_hash.h"

#include "games/crc32.h"
#include "games/kv3_cfg.h"

#include <cstdio>

namespace sdlfe {

std::string notes_hash(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    char hex[9] = {};
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(crc32(0, text)));
    return hex;
}

void PlayFlow::remember_notes()
{
    if (launcher.view.main_notes_once.empty()) {
        return;
    }
    const std::string hex = notes_hash(launcher.view.main_notes_once);
    if (launcher.options.kv3_notes == hex) {
        return;
    }
    launcher.options.kv3_notes = hex;
    // A failed write only means the notes show once more in a later run;
    // this run keeps the checksum in memory.
    set_cfg_key(launcher.options.write_dir, "kv3_notes", hex);
}

} // namespace sdlfe
