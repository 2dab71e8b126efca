// The player's update choices, "orvex-updates.txt" in the game's user
// folder: whether the game checks for updates at start, and when it last
// did.
#ifndef ORVEX_UPDATE_NOTES_UPDATE_CHOICES_H
#define ORVEX_UPDATE_NOTES_UPDATE_CHOICES_H

#include <cstdint>
#include <string>

namespace orvex {

inline constexpr const char* kUpdateChoicesName = "orvex-updates.txt";

struct UpdateChoices {
    bool ask_at_start = true;      // check for updates at start
    std::int64_t last_check = 0;   // seconds since the epoch; 0: never
    std::string last_version;      // a version the choices remember; written only when set

    // Whether the start-up check is due at `now` (seconds since the epoch):
    // never while asking at start is off; at once when the clock went back
    // behind the last check; otherwise once update_check_hours (a fresh copy
    // of the kit settings) have passed since it. A gap too wide for 64 bits
    // (a last check far in the past, a clock far off) is due as well.
    bool check_due(std::int64_t now) const;
};

// Makes `folder` (and its parents) and replaces the choices file in one
// step, through "orvex-updates.txt.part":
//   # Update choices (orvex-setup-kit): the start-up check, and when it last asked.
//   ask_at_start=1 | ask_at_start=0
//   last_check=<seconds>
//   last_version=<version>   (only when set)
// False for an empty folder, for a version holding a line break or another
// control byte, or when the file could not be written or put in place; the
// earlier file is then as it was and no work file stays.
bool write_update_choices(const std::string& folder, const UpdateChoices& choices);

// The choices in `folder`; the defaults when there is no file or it cannot
// be read (a FIFO under its name is never waited on). Lines that are empty or
// unknown are skipped, a CR before a line's LF is cut, and a later line of a
// key wins. Only the exact line "ask_at_start=0" turns asking off;
// "last_check=" is read as strtoll reads base 10 (blanks and a sign first,
// no digits giving 0, the nearest 64-bit limit beyond the range).
// `unreadable` (when not null) tells whether something stands under the
// file's name that could not be read: its defaults are no player's choice,
// and writing them back would replace what the player chose.
UpdateChoices read_update_choices(const std::string& folder, bool* unreadable = nullptr);

} // namespace orvex

#endif
