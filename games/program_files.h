#ifndef GAMES_PROGRAM_FILES_H
#define GAMES_PROGRAM_FILES_H

#include <string>

namespace sdlfe::games {

// The version stamp a game's program carries ("KV3-PROGRAM-VERSION:" and 1
// to 63 printable bytes up to a NUL): the first valid one in the file, or
// empty when there is none or the file cannot be read. Reads in 1 MiB blocks
// and keeps only a short tail between them, so large programs cost little
// memory.
std::string program_stamp(const std::string& file);

// The first line a program printed, for a message: the text up to the first
// CR or LF, cut to 160 bytes followed by "..." when longer; "nothing printed"
// when that is empty.
std::string first_output_line(const std::string& output);

// The platform's check at start; nothing to check here, always 0.
int platform_check();

} // namespace sdlfe::games

#endif
