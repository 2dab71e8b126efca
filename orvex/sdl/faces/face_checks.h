#ifndef ORVEX_SDL_FACES_FACE_CHECKS_H
#define ORVEX_SDL_FACES_FACE_CHECKS_H

#include "orvex/sdl/faces/face_bytes.h"

#include <cstdint>
#include <vector>

namespace orvex::sdl::detail {

// The chosen character map as the load checked it. stb_truetype reads the
// map at offsets the map itself gives; it is asked only where those reads
// stay inside the "cmap" table.
struct CharacterMap {
    bool usable = false;
    // Format 4 only: each segment's last code point (strictly increasing),
    // and the segments whose glyph array leaves the table: their code
    // points map to glyph 0.
    std::vector<std::uint16_t> segment_ends;
    std::vector<bool> segment_broken;
};

// What is known of one glyph's outline; checked the first time the glyph is
// drawn.
struct GlyphCheck {
    enum class State : std::uint8_t { unknown, checking, sound, broken };
    State state = State::unknown;
    // For a composite, the points and components of its whole tree.
    std::uint32_t points = 0;
    std::uint32_t parts = 0;
    // Levels of parts below the glyph.
    std::uint32_t height = 0;
};

// What the face's set-up found and checked, beside stb_truetype's record.
struct FaceChecks {
    int units_per_em = 0;
    // Glyphs 0 .. glyph_count - 1 have metrics and outline entries inside
    // the file; any other glyph a map or a composite names is none.
    int glyph_count = 0;
    bool cff = false;
    ByteRange glyf;
    ByteRange loca;
    ByteRange kern;
    ByteRange gpos;
    // GPOS's pair-adjustment subtables, as offsets into the table.
    std::vector<std::size_t> pair_subtables;
    CharacterMap map;
    std::vector<GlyphCheck> glyphs;
};

} // namespace orvex::sdl::detail

#endif
