#ifndef GAMES_PROGRAMS_FIND_BYTES_H
#define GAMES_PROGRAMS_FIND_BYTES_H

#include <cstddef>
#include <string_view>

namespace sdlfe::games {

// Where `needle` first starts in `text`, or std::string_view::npos; an empty
// needle is found at 0. Meant for long runs of bytes that rarely hold the
// needle (a program searched for its version stamp): 16 or 32 places are
// sifted at once by the needle's first and last byte, and only places that
// pass both are compared whole.
std::size_t find_bytes(std::string_view text, std::string_view needle);

// The same through the 16-place loop alone, which every x86-64 CPU runs;
// find_bytes takes it where the CPU has no AVX2.
std::size_t find_bytes_16(std::string_view text, std::string_view needle);

} // namespace sdlfe::games

#endif
