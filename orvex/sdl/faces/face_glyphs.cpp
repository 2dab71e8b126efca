/*
 * Checks the chosen "cmap" subtable so that stb_truetype's code point lookups stay inside the
 * table, then answers code point and advance queries through stb_truetype. For format 4 the three
 * search fields are rewritten from the segment count, and each segment is marked broken when its
 * glyph array would run past the table. glyph_of consults those marks before asking
 * stbtt_FindGlyphIndex, and turns any glyph outside the checked count into 0.
 */
#include "orvex/sdl/faces/face_glyphs.h"

#include <algorithm>
#include <climits>

namespace orvex::sdl::detail {

namespace {

// Format 4: segments of code points searched by their last code point.
CharacterMap check_segments(std::vector<std::uint8_t>& bytes, ByteRange room)
{
    CharacterMap map;
    const FaceBytes read(bytes.data(), bytes.size());
    const std::size_t at = room.offset;
    const std::size_t segments = read.u16(at + 6) >> 1;
    // A 14-byte header, the 2-byte pad and four arrays of 2 * segments bytes each make 16 + 8 *
    // segments.
    if (segments == 0 || !inside(room, at, 16 + 8 * segments)) {
        return map;
    }
    // power ends as the largest power of two not above segments: for 5 segments, power 4 and
    // selector 2, so the fields become 8, 2 and 2.
    std::size_t power = 1;
    int selector = 0;
    while (power * 2 <= segments) {
        power *= 2;
        ++selector;
    }
    const std::uint16_t search[3] = {static_cast<std::uint16_t>(2 * power), static_cast<std::uint16_t>(selector),
                                     static_cast<std::uint16_t>(2 * (segments - power))};
    // Each value is written big-endian over the fields at offsets 8, 10 and 12 of the subtable.
    for (std::size_t i = 0; i < 3; ++i) {
        bytes[at + 8 + 2 * i] = static_cast<std::uint8_t>(search[i] >> 8);
        bytes[at + 9 + 2 * i] = static_cast<std::uint8_t>(search[i] & 0xFF);
    }
    map.segment_ends.reserve(segments);
    map.segment_broken.reserve(segments);
    for (std::size_t i = 0; i < segments; ++i) {
        const std::uint16_t last = read.u16(at + 14 + 2 * i);
        // A repeated or falling end gives back an unusable map, so no code point is looked up
        // through it.
        if (i > 0 && last <= map.segment_ends.back()) {
            // The search would not find what the segments say.
            return CharacterMap{};
        }
        // Start codes follow the end codes and the pad; range offsets follow the start codes and
        // the deltas.
        const std::uint16_t first = read.u16(at + 16 + 2 * segments + 2 * i);
        const std::size_t range_offset_at = at + 16 + 6 * segments + 2 * i;
        const std::uint16_t range_offset = read.u16(range_offset_at);
        bool broken = false;
        if (range_offset != 0 && first <= last) {
            // The deepest glyph-array entry is the one for `last`, counted from the range offset's
            // own position: at 100 with offset 40, first 65 and last 70, it lies at 150 and needs
            // bytes 150 and 151.
            const std::size_t deepest = range_offset_at + range_offset + 2 * std::size_t{static_cast<unsigned>(last - first)};
            broken = !inside(room, deepest, 2);
        }
        map.segment_ends.push_back(last);
        map.segment_broken.push_back(broken);
    }
    map.usable = true;
    return map;
}

bool in_broken_segment(const CharacterMap& map, std::uint32_t code_point)
{
    // Maps of other formats keep no segments, and format 4 covers only 16-bit code points.
    if (map.segment_ends.empty() || code_point > 0xFFFF) {
        return false;
    }
    // lower_bound picks the first segment whose end is at or above the code point, the one the
    // search lands in; a code point past the last end finds none and counts as not broken.
    const auto found = std::lower_bound(map.segment_ends.begin(), map.segment_ends.end(), code_point);
    return found != map.segment_ends.end() && map.segment_broken[static_cast<std::size_t>(found - map.segment_ends.begin())];
}

} // namespace

CharacterMap check_character_map(std::vector<std::uint8_t>& bytes, ByteRange cmap, std::size_t subtable)
{
    const FaceBytes read(bytes.data(), bytes.size());
    CharacterMap map;
    // A format 4 map's own length wraps for large maps; its table bounds it.
    if (subtable < cmap.offset || subtable >= cmap.end()) {
        return map;
    }
    // Every later bound is taken against this room, from the subtable to the end of "cmap".
    const ByteRange room{subtable, cmap.end() - subtable};
    if (!inside(room, subtable, 2)) {
        return map;
    }
    switch (read.u16(subtable)) {
    case 0: {
        // A header too short to hold the length gives length 0, and so an unusable map.
        const std::size_t length = inside(room, subtable, 6) ? read.u16(subtable + 2) : 0;
        map.usable = length >= 6 && inside(room, subtable, length);
        break;
    }
    case 4:
        return check_segments(bytes, room);
    case 6:
        // Format 6 holds its entry count at offset 8 and that many 2-byte glyph ids from offset
        // 10.
        map.usable = inside(room, subtable, 10) && inside(room, subtable + 10, 2 * std::size_t{read.u16(subtable + 8)});
        break;
    case 12:
    case 13:
        // Formats 12 and 13 hold their group count at offset 12 and 12-byte groups after a 16-byte
        // header; dividing the room keeps the product from overflowing.
        map.usable = inside(room, subtable, 16) && (room.length - 16) / 12 >= read.u32(subtable + 12);
        break;
    default:
        // stb_truetype maps nothing through any other format.
        break;
    }
    return map;
}

int glyph_of(const Font::Impl& face, std::uint32_t code_point)
{
    const FaceChecks& checks = face.checks;
    if (checks.glyph_count <= 0) {
        return -1;
    }
    int glyph = 0;
    // stbtt_FindGlyphIndex takes an int, hence the INT_MAX bound; an unusable map or a broken
    // segment leaves glyph 0.
    if (checks.map.usable && code_point <= INT_MAX && !in_broken_segment(checks.map, code_point)) {
        glyph = stbtt_FindGlyphIndex(&face.info, static_cast<int>(code_point));
    }
    return glyph < 0 || glyph >= checks.glyph_count ? 0 : glyph;
}

int advance_of(const Font::Impl& face, int glyph)
{
    if (glyph < 0) {
        return 0;
    }
    int advance = 0;
    stbtt_GetGlyphHMetrics(&face.info, glyph, &advance, nullptr);
    return advance;
}

} // namespace orvex::sdl::detail
