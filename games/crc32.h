#ifndef GAMES_CRC32_H
#define GAMES_CRC32_H

#include <cstdint>
#include <string_view>

namespace sdlfe {

// The CRC-32 that kv3.cfg keeps for the notes shown: polynomial 04C11DB7,
// most significant bit first, no reflection and no final XOR. It is not
// zlib's crc32 (that one is reflected and inverted), so a stored value only
// matches this one. `start` carries an earlier result on; callers begin at 0.
std::uint32_t crc32(std::uint32_t start, std::string_view bytes);

} // namespace sdlfe

#endif
