// How the setup window names one download source of original files: who
// offers it and how large it is, as the job line and the download's
// progress show it.
#ifndef ORVEX_UPDATE_ORIGINALS_SOURCE_DETAIL_H
#define ORVEX_UPDATE_ORIGINALS_SOURCE_DETAIL_H

#include "orvex/originals/original_sources.h"

#include <string>

namespace orvex::sdl {

// "From " + the source's note, or "From the game's catalog" when it has
// none, then "  ·  " (two spaces, a middle dot, two spaces) and its size in
// byte_size_text's words.
std::string source_detail(const orvex::OriginalSource& source);

}  // namespace orvex::sdl

#endif
