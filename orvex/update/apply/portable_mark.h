// Keeping a game's portable mark, "portable.txt" beside its program, across
// an update of the folder kind: an update never turns portable use on or
// off.
#ifndef ORVEX_UPDATE_APPLY_PORTABLE_MARK_H
#define ORVEX_UPDATE_APPLY_PORTABLE_MARK_H

#include <string>

namespace orvex {

inline constexpr const char* kPortableMarkName = "portable.txt";

// Makes the new copy's mark match the installed copy's. When the installed
// mark is a regular file (links followed), its bytes are written as the new
// copy's mark, replacing whatever the update brought; otherwise a mark the
// update brought (a file, a link, an empty folder) is taken out. The
// installed copy is never changed. False, with *error (when not null) set,
// when the installed mark could not be read or looked at ("<path> could not
// be read"),
// the new one could not be written ("<path> could not be written") or the
// update's could not be taken out ("the update's portable.txt could not be
// taken out (<reason>)"); the caller then drops the new copy.
bool carry_portable_mark(const std::string& installed_folder, const std::string& new_folder, std::string* error);

} // namespace orvex

#endif
