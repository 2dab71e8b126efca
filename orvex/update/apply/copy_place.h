// What an update of the running copy replaces: the copy's place on disk,
// and the program's path inside it.
#ifndef ORVEX_UPDATE_APPLY_COPY_PLACE_H
#define ORVEX_UPDATE_APPLY_COPY_PLACE_H

#include "orvex/update/update_source.h"

#include <filesystem>
#include <string>

namespace orvex::sdl {

// The place of a copy of `kind` (a CopyKind as a number) whose running
// program's file is `program_file` (normally orvex::own_program_path). A
// place the source gives is always taken as it is; when it gives none:
//   folder (4):   the folder holding the program's file;
//   appimage (5): the program's file itself;
//   mac-app (6):  the nearest folder above the program's file whose name
//                 ends exactly in ".app"; none found: empty;
//   any other:    empty.
// `*program` (when not null) becomes the source's `program`, except for a
// folder whose source gives none and for a mac-app, where it is the
// program's file taken lexically relative to the place, with '/'.
std::filesystem::path copy_place(const UpdateSource& source, int kind, const std::string& program_file,
                                 std::string* program);

}  // namespace orvex::sdl

#endif
