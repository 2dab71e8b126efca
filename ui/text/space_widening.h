#ifndef UI_TEXT_SPACE_WIDENING_H
#define UI_TEXT_SPACE_WIDENING_H

#include "ui/doc/rml.h"

#include <string>

namespace sdlfe {

// The face of the first family of a font-family list ("title", or
// "title, body") that the document's font engine has at `size` pixels, style
// normal and weight 400; 0 when there is none (no engine, no such family, a
// size below 1).
Rml::FontFaceHandle font_face(const std::string& families, int size);

// Some fonts draw a space so narrow at small sizes that words run together.
// With a face whose size is 1 to 23 pixels and whose space is narrower than a
// fifth of that size, every space byte becomes a no-break space followed by a
// space; otherwise (or with no face) the text comes back unchanged.
// "a b" -> "a\u00A0 b".
std::string widen_spaces(Rml::FontFaceHandle face, const std::string& text);

// The engine's width of the widened text in that face; 0 with no face.
int widened_width(Rml::FontFaceHandle face, const std::string& text);

} // namespace sdlfe

#endif
