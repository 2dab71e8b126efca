#ifndef ORVEX_MENU_DRAW_NOTE_CUT_H
#define ORVEX_MENU_DRAW_NOTE_CUT_H

#include "orvex/sdl/text/font.h"

#include <string>
#include <string_view>

namespace orvex::sdl {

// A game entry's note made to fit under its label, at most max_width wide at
// px: a note that fits stays whole; otherwise its last characters are
// dropped (whole characters, never one byte of one) until what is left with
// "..." after it fits. A note cut to nothing gives "...". An unloaded font
// measures nothing, so the note stays whole.
std::string cut_note(const Font& font, std::string_view note, int px, int max_width);

} // namespace orvex::sdl

#endif
