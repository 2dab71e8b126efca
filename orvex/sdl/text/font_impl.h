#ifndef ORVEX_SDL_TEXT_FONT_IMPL_H
#define ORVEX_SDL_TEXT_FONT_IMPL_H

#include "orvex/sdl/faces/face_checks.h"
#include "orvex/sdl/text/font.h"

#include <stb_truetype.h>

#include <cmath>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace orvex::sdl {

struct Font::Impl {
    // The face's own copy of the file; `info` points into it.
    std::vector<std::uint8_t> bytes;
    // stb_truetype's record, filled by the kit's own set-up.
    stbtt_fontinfo info{};
    // Offsets of "vhea" and "vmtx" (0 when absent); nothing reads them yet.
    int vhea = 0;
    int vmtx = 0;
    // Physical pixels per logical pixel.
    float scale = 1.0f;
    // From "hhea", in font units.
    int ascent = 0;
    int descent = 0;
    int line_gap = 0;
    std::map<TextKey, TextTexture, TextKeyOrder> textures;
    // Cached keys, most recently used first.
    std::list<TextKey> recent;
    // The renderer every cached texture belongs to.
    SDL_Renderer* renderer = nullptr;
    // What the set-up checked, so that no read leaves `bytes`.
    detail::FaceChecks checks;

    // The cached texture of the text at px on the renderer, made when
    // missing; null when it cannot be made.
    TextTexture* texture(SDL_Renderer* target, const std::string& text, int px);
    // Destroys every cached texture and empties the cache.
    void drop_textures();
};

namespace detail {

// ceil(value) as an int, held inside what an int holds: a hostile face can
// make widths larger than that.
inline int ceil_int(float value)
{
    const float limit = 1.0e9f;
    if (!(value > -limit)) {
        return -1000000000;
    }
    return value < limit ? static_cast<int>(std::ceil(value)) : 1000000000;
}

} // namespace detail

} // namespace orvex::sdl

#endif
