#include "orvex/menu/draw/note_cut.h"

#include "orvex/text/utf8.h"

namespace orvex::sdl {

std::string cut_note(const Font& font, std::string_view note, int px, int max_width)
{
    std::string kept(note);
    if (font.width(kept, px) <= max_width) {
        return kept;
    }
    while (!kept.empty() && font.width(kept + "...", px) > max_width) {
        // The character's trailing bytes, then the byte that leads it.
        while (kept.size() > 1 && orvex::utf8_continuation(static_cast<unsigned char>(kept.back()))) {
            kept.pop_back();
        }
        kept.pop_back();
    }
    return kept + "...";
}

} // namespace orvex::sdl
