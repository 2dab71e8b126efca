// Opening the ".part" file that a whole file is written into before
// rename_part_into_place puts it in the place of the file it replaces.
#ifndef ORVEX_FILES_IO_PART_FILE_H
#define ORVEX_FILES_IO_PART_FILE_H

#include <string>

namespace orvex {

// Opens `part` for writing as a new file (close-on-exec), with the mode of
// the regular file at `target` when there is one, else 0644. A leftover of
// an earlier run under `part` is removed first; a link planted there is
// removed, never followed, and one planted between the removal and the
// open makes the open fail. Gives the descriptor, or -1 with errno set and
// nothing left at `part` of this call's making.
int open_new_part(const std::string& part, const std::string& target);

} // namespace orvex

#endif
