#ifndef ORVEX_FILES_COPIES_SWAP_RECOVERY_H
#define ORVEX_FILES_COPIES_SWAP_RECOVERY_H

#include <filesystem>
#include <string>
#include <system_error>

namespace orvex {

// Finishing or undoing an inner swap (put_in_place.h) that a crash cut
// short. A stage found beside a marker always holds a whole new copy, since
// the marker is written only once the stage is complete: so recovery rolls
// forward whenever the stage is there, and back only when it is gone.

// Where to fill a new copy for the target: "<target>/.orvex-stage" for an
// existing real folder, after recovering it and, when no marker is left,
// removing leftover work folders; else "<target>.new", touching nothing.
std::string stage_for(const std::string& target);

// Recovers the target when it holds a marker. True when a marker was found,
// whatever came of it; a failed step keeps the marker and work folders for
// the next try.
bool recover_put_in_place(const std::string& target);

// Moves the rest of the stage up, then removes ".orvex-old", the stage and
// the marker. A failed move keeps everything; `ec` then holds its error, or
// else the marker removal's.
void finish_moving_up(const std::filesystem::path& target, std::error_code& ec);

}  // namespace orvex

#endif
