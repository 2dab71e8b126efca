// The note that a fresh setup ended ready, "orvex-first-setup.txt" in the
// game's user folder: its presence is the whole message, so that the next
// start counts one install, once.
#ifndef ORVEX_UPDATE_NOTES_FIRST_SETUP_NOTE_H
#define ORVEX_UPDATE_NOTES_FIRST_SETUP_NOTE_H

#include <string>

namespace orvex {

inline constexpr const char* kFirstSetupNoteName = "orvex-first-setup.txt";

// Makes `folder` (and its parents) and writes the note's one line into it,
// in place, replacing an earlier note. False for an empty folder, or when
// the note could not be created and written whole.
bool write_first_setup_note(const std::string& folder);

// Removes the note without reading it: true only when one was there and is
// gone now, so a second take gives false. False for an empty folder.
bool take_first_setup_note(const std::string& folder);

} // namespace orvex

#endif
