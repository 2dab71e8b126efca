/*
 * Keeps the player's update choices in a small key=value text file and decides when the start-up
 * check is due. write_update_choices builds the whole text and swaps it in through a ".part" work
 * file. read_update_choices fills the defaults line by line from that file. check_due compares the
 * stored last_check with the clock and the kit's update_check_hours.
 */
#include "orvex/update/notes/update_choices.h"

#include "orvex/files/paths/path_kind.h"

#include "orvex/files/io/file_text.h"
#include "orvex/originals/shared_original.h"
#include "orvex/text/control_bytes.h"
#include "orvex/text/saturating.h"
#include "orvex/text/text_lines.h"
#include "orvex/update/settings/kit_settings.h"
#include "orvex/update/private/note_file.h"

#include <string_view>

namespace orvex {

bool UpdateChoices::check_due(std::int64_t now) const
{
    if (!ask_at_start) {
        return false;
    }
    // Without this, a clock set back behind the last check would hold off the check until the
    // clock caught up.
    if (now < last_check) {
        return true;
    }
    // now >= last_check, so the gap fits in 64 unsigned bits even when the
    // signed difference would not.
    const std::uint64_t since = static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(last_check);
    // For example, 24 hours gives 86400 seconds, so with last_check 1000 the check is due from now
    // 87400. A setting of 0 or less makes every start due.
    const std::int64_t every = static_cast<std::int64_t>(kit_settings().update_check_hours) * 3600;
    return every <= 0 || since >= static_cast<std::uint64_t>(every);
}

bool write_update_choices(const std::string& folder, const UpdateChoices& choices)
{
    const std::string path = note_path(folder, kUpdateChoicesName);
    // A control byte in the version could start a forged line of its own, so nothing is written,
    // not even the folder.
    if (path.empty() || has_control_byte(choices.last_version)) {
        return false;
    }
    std::string text = "# Update choices (orvex-setup-kit): the start-up check, and when it last asked.\n";
    text += choices.ask_at_start ? "ask_at_start=1\n" : "ask_at_start=0\n";
    text += "last_check=" + std::to_string(choices.last_check) + "\n";
    if (!choices.last_version.empty()) {
        text += "last_version=" + choices.last_version + "\n";
    }
    make_note_folder(folder);
    return replace_file_text(path, text, ".part");
}

UpdateChoices read_update_choices(const std::string& folder, bool* unreadable)
{
    UpdateChoices choices;
    const std::string path = note_path(folder, kUpdateChoicesName);
    std::string text;
    // An empty path (empty folder) skips the read and leaves the defaults.
    const bool read = !path.empty() && read_file_text(path, text);
    // name_taken tells a missing file from one that exists but failed to read, so only the second
    // sets unreadable.
    if (unreadable != nullptr) {
        *unreadable = !read && !path.empty() && name_taken(path);
    }
    if (!read) {
        return choices;
    }
    TextLines lines(text);
    for (std::string_view line; lines.next(&line);) {
        if (line.starts_with("ask_at_start=")) {
            choices.ask_at_start = line != "ask_at_start=0";
        } else if (line.starts_with("last_check=")) {
            // 11 is the length of "last_check=". When read_saturated reports failure, last_check
            // falls back to 0, meaning never checked.
            std::string_view number = line.substr(11);
            long long value = 0;
            choices.last_check = read_saturated(number, value) ? value : 0;
        } else if (line.starts_with("last_version=")) {
            // 13 is the length of "last_version=". The rest of the line is kept as it stands.
            choices.last_version = line.substr(13);
        }
    }
    return choices;
}

} // namespace orvex
