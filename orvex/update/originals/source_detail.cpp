/*
 * Joins who offers a source, or a fixed catalog wording when its note is empty, with its formatted
 * size.
 */
#include "orvex/update/originals/source_detail.h"

#include "orvex/update/originals/byte_size_text.h"

namespace orvex::sdl {

std::string source_detail(const orvex::OriginalSource& source)
{
    return (source.note.empty() ? std::string("From the game's catalog") : "From " + source.note) +
           "  \xC2\xB7  " + byte_size_text(source.size);
}

}  // namespace orvex::sdl
