// Whether the running copy of a game may replace itself with an update.
#ifndef ORVEX_UPDATE_APPLY_CAN_UPDATE_ITSELF_H
#define ORVEX_UPDATE_APPLY_CAN_UPDATE_ITSELF_H

#include "orvex/update/update_source.h"

#include <string>

namespace orvex::sdl {

// Empty when the copy of `kind` (a CopyKind as a number) may update itself,
// else the refusal for the player. Refused, in this order: an unknown or
// development copy (any number outside 0 to 6 is unknown); a running
// program's file that cannot be told; a copy the launcher installed (its
// record beside the program or above it). The two Windows setup kinds may.
// Then the copy's place (copy_place) is refused when empty (no app bundle
// around the program) or the top of a drive; a folder copy when its
// manifest is missing or the folder holds files the manifest does not name
// (at most 3 named, with a line "orvex: update: refused: ..." on standard
// output) or could not be checked whole; and any copy whose place's folder
// this user cannot write in (asked with a probe file of a unique name).
std::string can_update_itself(const UpdateSource& source, int kind);

}  // namespace orvex::sdl

#endif
