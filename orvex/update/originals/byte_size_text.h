// A byte count in the words the setup window shows for download sizes.
#ifndef ORVEX_UPDATE_ORIGINALS_BYTE_SIZE_TEXT_H
#define ORVEX_UPDATE_ORIGINALS_BYTE_SIZE_TEXT_H

#include <cstdint>
#include <string>

namespace orvex::sdl {

// In decimal units: below 1,000,000 bytes whole KB ("%.0f KB", so 999,999
// gives "1000 KB"), below 10,000,000 one decimal of MB ("9.9 MB"; 9,999,999
// rounds to "10.0 MB"), else whole MB ("10 MB").
std::string byte_size_text(std::uint64_t bytes);

}  // namespace orvex::sdl

#endif
