/*
 * Validates the font bytes and fills stbtt_fontinfo field by field, beside FaceChecks, so that
 * stb_truetype is pointed only at tables lying inside the bytes. set_up_face resets the record and
 * checks, finds the face and its table directory, requires "cmap", "head", "hhea" and "hmtx", and
 * sets up either "glyf" with "loca" or "CFF ". The glyph count is the smallest of what "maxp", the
 * outline entries and the horizontal metrics allow. It then checks the chosen character map,
 * records table offsets, walks GPOS once for its pair subtables and sizes the per-glyph checks
 * that outline_sound fills later; any failing step returns false.
 */
#include "orvex/sdl/faces/face_setup.h"

#include "orvex/sdl/faces/face_cff.h"
#include "orvex/sdl/faces/face_glyphs.h"
#include "orvex/sdl/faces/face_kerning.h"

#include <algorithm>
#include <cstring>

namespace orvex::sdl::detail {

namespace {

// Packs the four tag characters big-endian, as the directory stores them: "cmap" puts c in the
// high byte and p in the low one.
constexpr std::uint32_t tag_of(const char (&text)[5])
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24
           | static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16
           | static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8
           | static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}

// Where the face starts: 0 for a single face, the first face's offset for
// a collection.
bool face_start(const FaceBytes& bytes, std::size_t& start)
{
    if (!bytes.has(0, 4)) {
        return false;
    }
    const std::uint32_t version = bytes.u32(0);
    // A single face is recognised by its version tag; a collection starts with its own tag
    // instead.
    if (version == 0x00010000 || version == 0x31000000 || version == tag_of("typ1") || version == tag_of("OTTO")
        || version == tag_of("true")) {
        start = 0;
        return true;
    }
    if (version != tag_of("ttcf") || !bytes.has(0, 16)) {
        return false;
    }
    const std::uint32_t collection = bytes.u32(4);
    if (collection != 0x00010000 && collection != 0x00020000) {
        return false;
    }
    // At least one face is needed; only the first face's offset at 12 is used, and reading it
    // signed turns away offsets of 2^31 and above.
    if (bytes.s32(8) < 1 || bytes.s32(12) < 0) {
        return false;
    }
    start = static_cast<std::size_t>(bytes.s32(12));
    return true;
}

// The table directory: its table records, and the first one with a tag
// (stb_truetype's table search). A table that does not lie inside the bytes
// is taken as absent.
class Directory {
public:
    Directory(const FaceBytes& bytes, std::size_t start) : bytes_(bytes), start_(start) {}

    // Twelve header bytes, then a 16-byte record per table, with the table count at offset 4.
    bool sound() const
    {
        return bytes_.has(start_, 12) && bytes_.has(start_ + 12, std::size_t{16} * bytes_.u16(start_ + 4));
    }

    ByteRange find(const char (&tag)[5]) const
    {
        const std::size_t count = bytes_.u16(start_ + 4);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t record = start_ + 12 + 16 * i;
            if (bytes_.u32(record) == tag_of(tag)) {
                // A record holds tag, checksum, offset and length; the offset counts from the
                // start of the bytes, not from the face.
                const ByteRange table{bytes_.u32(record + 8), bytes_.u32(record + 12)};
                // An offset of 0 also means absent, which lets callers test a table by its offset
                // alone.
                return bytes_.has(table) && table.offset != 0 ? table : ByteRange{};
            }
        }
        return {};
    }

private:
    const FaceBytes& bytes_;
    std::size_t start_;
};

// The subtable the character map records choose: the last Unicode one,
// else the last symbol one; 0 when there is neither.
std::size_t chosen_subtable(const FaceBytes& bytes, ByteRange cmap)
{
    std::size_t unicode = 0;
    std::size_t symbol = 0;
    // The record count sits at 2; 8-byte records from 4 hold platform, encoding and a 32-bit
    // offset from the table's start.
    const std::size_t count = bytes.u16(cmap.offset + 2);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t record = cmap.offset + 4 + 8 * i;
        if (!inside(cmap, record, 8)) {
            break;
        }
        const std::uint16_t platform = bytes.u16(record);
        const std::uint16_t encoding = bytes.u16(record + 2);
        const std::size_t subtable = cmap.offset + bytes.u32(record + 4);
        // Platform 0, or platform 3 with encoding 1 or 10, counts as Unicode; a later record
        // replaces an earlier one.
        if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) {
            unicode = subtable;
        } else if (platform == 3 && encoding == 0) {
            symbol = subtable;
        }
    }
    // cmap's offset is never 0, so no chosen subtable is at 0 and 0 can mean none.
    return unicode != 0 ? unicode : symbol;
}

// How many glyphs have their advance inside "hmtx" (stb_truetype reads the
// last long record for every glyph past the long ones).
int glyphs_with_metrics(const FaceBytes& bytes, ByteRange hhea, ByteRange hmtx, int glyphs)
{
    // numberOfHMetrics sits at offset 34 of "hhea"; none of them means no glyph has an advance.
    const std::size_t long_metrics = bytes.u16(hhea.offset + 34);
    if (long_metrics == 0) {
        return 0;
    }
    if (4 * long_metrics <= hmtx.length) {
        return glyphs;
    }
    // When the long records do not all fit, only those that do give advances: 400 bytes of "hmtx"
    // with 150 declared give 100.
    return std::min(glyphs, static_cast<int>(hmtx.length / 4));
}

} // namespace

bool set_up_face(Font::Impl& impl)
{
    // Reset first, so a failed set-up leaves no checks or table offsets from an earlier face.
    impl.info = stbtt_fontinfo{};
    impl.vhea = 0;
    impl.vmtx = 0;
    impl.checks = FaceChecks{};
    if (impl.bytes.empty() || impl.bytes.size() > largest_face_bytes) {
        return false;
    }
    const FaceBytes bytes(impl.bytes.data(), impl.bytes.size());
    std::size_t start = 0;
    if (!face_start(bytes, start)) {
        return false;
    }
    const Directory directory(bytes, start);
    if (!directory.sound()) {
        return false;
    }
    const ByteRange cmap = directory.find("cmap");
    const ByteRange loca = directory.find("loca");
    const ByteRange head = directory.find("head");
    const ByteRange glyf = directory.find("glyf");
    const ByteRange hhea = directory.find("hhea");
    const ByteRange hmtx = directory.find("hmtx");
    const ByteRange vhea = directory.find("vhea");
    const ByteRange vmtx = directory.find("vmtx");
    const ByteRange kern = directory.find("kern");
    const ByteRange gpos = directory.find("GPOS");
    // Each length reaches the last field read: indexToLocFormat at 50 of "head", numberOfHMetrics
    // at 34 of "hhea".
    if (cmap.length < 4 || head.length < 54 || hhea.length < 36 || hmtx.offset == 0) {
        return false;
    }
    FaceChecks& checks = impl.checks;
    // Widths divide by it.
    checks.units_per_em = bytes.u16(head.offset + 18);
    if (checks.units_per_em == 0) {
        return false;
    }
    stbtt_fontinfo& info = impl.info;
    info.data = impl.bytes.data();
    info.fontstart = static_cast<int>(start);
    info.indexToLocFormat = bytes.u16(head.offset + 50);
    int outlines = 0;
    if (glyf.offset != 0) {
        if (loca.offset == 0) {
            return false;
        }
        if (info.indexToLocFormat >= 2) {
            // stb_truetype draws no outline of such a face.
            outlines = 65535;
        } else {
            // "loca" holds one more entry than there are outlines: 402 bytes in the short format
            // are 201 entries and so 200 outlines, capped at 65535.
            const std::size_t entries = loca.length / (info.indexToLocFormat == 0 ? 2 : 4);
            outlines = entries == 0 ? 0 : static_cast<int>(std::min<std::size_t>(entries - 1, 65535));
        }
    } else {
        const ByteRange cff = directory.find("CFF ");
        // set_up_cff sets the outline count to the number of charstrings.
        if (cff.empty() || !set_up_cff(info, bytes, cff, outlines)) {
            return false;
        }
        checks.cff = true;
    }
    const ByteRange maxp = directory.find("maxp");
    // Without a readable "maxp" the count starts at 65535, so outlines and metrics bound it.
    const int declared = maxp.length >= 6 ? bytes.u16(maxp.offset + 4) : 65535;
    checks.glyph_count = std::min({declared, outlines, glyphs_with_metrics(bytes, hhea, hmtx, declared)});
    info.numGlyphs = checks.glyph_count;
    info.svg = -1;

    // The subtable count sits at offset 2 of "cmap"; with no Unicode or symbol subtable the face
    // is refused.
    const std::size_t subtable = bytes.u16(cmap.offset + 2) >= 1 ? chosen_subtable(bytes, cmap) : 0;
    if (subtable == 0) {
        return false;
    }
    checks.map = check_character_map(impl.bytes, cmap, subtable);
    // An unusable map leaves index_map 0, and glyph_of then never calls stb_truetype's lookup.
    info.index_map = checks.map.usable ? static_cast<int>(subtable) : 0;

    info.loca = static_cast<int>(loca.offset);
    info.head = static_cast<int>(head.offset);
    info.glyf = static_cast<int>(glyf.offset);
    info.hhea = static_cast<int>(hhea.offset);
    info.hmtx = static_cast<int>(hmtx.offset);
    // A table not found gives 0 here.
    info.kern = static_cast<int>(kern.offset);
    info.gpos = static_cast<int>(gpos.offset);
    impl.vhea = static_cast<int>(vhea.offset);
    impl.vmtx = static_cast<int>(vmtx.offset);
    checks.glyf = glyf;
    checks.loca = loca;
    checks.kern = kern;
    checks.gpos = gpos;
    // Collected once, so each kerning query only walks this list.
    checks.pair_subtables = pair_subtables(bytes, gpos);
    // One unknown check per glyph, filled by outline_sound the first time the glyph is drawn.
    checks.glyphs.assign(static_cast<std::size_t>(checks.glyph_count), GlyphCheck{});

    // Ascender, descender and line gap sit at offsets 4, 6 and 8 of "hhea".
    impl.ascent = bytes.s16(hhea.offset + 4);
    impl.descent = bytes.s16(hhea.offset + 6);
    impl.line_gap = bytes.s16(hhea.offset + 8);
    return true;
}

} // namespace orvex::sdl::detail
