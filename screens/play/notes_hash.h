// The checksum by which the notes shown once per release are remembered.
#ifndef SCREENS_PLAY_NOTES_HASH_H
#define SCREENS_PLAY_NOTES_HASH_H

#include <string>
#include <vector>

namespace sdlfe {

// The CRC-32 of the lines, each followed by a line end, as 8 hex digits.
std::string notes_hash(const std::vector<std::string>& lines);

} // namespace sdlfe

#endif
