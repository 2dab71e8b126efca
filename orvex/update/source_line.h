// How the setup window names one download source of original files.
#ifndef ORVEX_UPDATE_SOURCE_LINE_H
#define ORVEX_UPDATE_SOURCE_LINE_H

#include "orvex/originals/original_sources.h"

#include <string>

namespace orvex::sdl {

// "From <note>", or "From the game's catalog" when the note is empty, then
// "  ·  " and the size in byte_size_text's words: "From Example Archive  ·
// 625 MB".
std::string source_line(const orvex::OriginalSource& source);

} // namespace orvex::sdl

#endif
