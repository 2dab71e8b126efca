// stb_truetype is compiled in this unit alone: its internal CFF readers
// serve the set-up and the charstring check below.
//
// Its asserts stay off in every build. Each guards a case whose following
// code already keeps the read inside its buffer (a seek past the end, an
// index past its count); the face's checks keep the others from arising,
// and an assert would end a game over a broken font.
#define STBTT_assert(x) ((void)0)
#define STB_TRUETYPE_IMPLEMENTATION
#include "orvex/sdl/faces/face_cff.h"

namespace orvex::sdl::detail {

namespace {

// Steps one charstring may take, subroutines included. A glyph of a real
// face takes a few hundred.
constexpr long charstring_steps = 32768;

// Offsets inside a CFF table, checked against it.
class CffTable {
public:
    CffTable(const FaceBytes& bytes, ByteRange table) : bytes_(bytes), table_(table) {}

    bool fits(std::size_t at, std::size_t count) const { return at <= table_.length && count <= table_.length - at; }
    std::size_t u8(std::size_t at) const { return fits(at, 1) ? bytes_.u8(table_.offset + at) : 0; }
    std::size_t offset(std::size_t at, std::size_t size) const
    {
        std::size_t value = 0;
        for (std::size_t i = 0; i < size; ++i) {
            value = value << 8 | u8(at + i);
        }
        return value;
    }

    // The end of the INDEX at `at`, or 0 when it is not whole: an offset
    // size of 1 to 4, offsets that start at 1 and never go back, and data
    // inside the table.
    std::size_t index_end(std::size_t at, std::size_t* count_out = nullptr) const
    {
        if (!fits(at, 2)) {
            return 0;
        }
        const std::size_t count = u8(at) << 8 | u8(at + 1);
        if (count_out) {
            *count_out = count;
        }
        if (count == 0) {
            return at + 2;
        }
        const std::size_t size = u8(at + 2);
        if (size < 1 || size > 4 || !fits(at + 3, (count + 1) * size)) {
            return 0;
        }
        const std::size_t offsets = at + 3;
        std::size_t previous = 1;
        if (offset(offsets, size) != 1) {
            return 0;
        }
        for (std::size_t i = 1; i <= count; ++i) {
            const std::size_t next = offset(offsets + i * size, size);
            if (next < previous) {
                return 0;
            }
            previous = next;
        }
        const std::size_t data = offsets + (count + 1) * size - 1;
        return fits(data, previous) ? data + previous : 0;
    }

    // A font dict's local subroutines, when it names them, are a whole
    // INDEX inside a private dict inside the table.
    bool subrs_whole(stbtt__buf font_dict) const
    {
        stbtt_uint32 private_dict[2] = {0, 0};
        stbtt__dict_get_ints(&font_dict, 18, 2, private_dict);
        if (!private_dict[0] || !private_dict[1]) {
            return true;
        }
        if (!fits(private_dict[1], private_dict[0])) {
            return false;
        }
        stbtt__buf dict = stbtt__new_buf(bytes_.data() + table_.offset + private_dict[1], private_dict[0]);
        stbtt_uint32 subrs = 0;
        stbtt__dict_get_ints(&dict, 19, 1, &subrs);
        return subrs == 0 || index_end(std::size_t{private_dict[1]} + subrs) != 0;
    }

    bool fd_select_whole(std::size_t at, std::size_t glyphs) const
    {
        if (!fits(at, 1)) {
            return false;
        }
        const std::size_t format = u8(at);
        if (format == 0) {
            return fits(at + 1, glyphs);
        }
        if (format == 3) {
            const std::size_t ranges = u8(at + 1) << 8 | u8(at + 2);
            return fits(at + 3, 3 * ranges + 2);
        }
        return false;
    }

private:
    const FaceBytes& bytes_;
    ByteRange table_;
};

// The least operands a drawing operator takes: stb_truetype ends the
// charstring when it has fewer. 0 for any other byte.
int least_operands(int op)
{
    switch (op) {
    case 0x04: // vmoveto
    case 0x06: // hlineto
    case 0x07: // vlineto
    case 0x16: // hmoveto
        return 1;
    case 0x05: // rlineto
    case 0x15: // rmoveto
        return 2;
    case 0x1A: // vvcurveto
    case 0x1B: // hhcurveto
    case 0x1E: // vhcurveto
    case 0x1F: // hvcurveto
        return 4;
    case 0x08: // rrcurveto
        return 6;
    case 0x18: // rcurveline
    case 0x19: // rlinecurve
        return 8;
    default:
        return 0;
    }
}

} // namespace

bool set_up_cff(stbtt_fontinfo& info, const FaceBytes& bytes, ByteRange table, int& glyphs)
{
    const CffTable cff(bytes, table);
    if (!cff.fits(0, 4) || table.length >= 0x40000000) {
        return false;
    }
    std::size_t top_dicts = 0;
    const std::size_t names = cff.index_end(cff.u8(2));
    const std::size_t tops = names ? cff.index_end(names, &top_dicts) : 0;
    const std::size_t strings = tops ? cff.index_end(tops) : 0;
    if (!strings || top_dicts < 1 || !cff.index_end(strings)) {
        return false;
    }

    // From here as stbtt_InitFont, on a buffer the size of the table.
    stbtt__buf b;
    stbtt__buf topdict;
    stbtt__buf topdictidx;
    stbtt_uint32 cstype = 2;
    stbtt_uint32 charstrings = 0;
    stbtt_uint32 fdarrayoff = 0;
    stbtt_uint32 fdselectoff = 0;
    info.fontdicts = stbtt__new_buf(nullptr, 0);
    info.fdselect = stbtt__new_buf(nullptr, 0);
    info.cff = stbtt__new_buf(bytes.data() + table.offset, table.length);
    b = info.cff;
    stbtt__buf_skip(&b, 2);
    stbtt__buf_seek(&b, stbtt__buf_get8(&b));
    stbtt__cff_get_index(&b);
    topdictidx = stbtt__cff_get_index(&b);
    topdict = stbtt__cff_index_get(topdictidx, 0);
    stbtt__cff_get_index(&b);
    info.gsubrs = stbtt__cff_get_index(&b);
    stbtt__dict_get_ints(&topdict, 17, 1, &charstrings);
    stbtt__dict_get_ints(&topdict, 0x100 | 6, 1, &cstype);
    stbtt__dict_get_ints(&topdict, 0x100 | 36, 1, &fdarrayoff);
    stbtt__dict_get_ints(&topdict, 0x100 | 37, 1, &fdselectoff);
    if (!cff.subrs_whole(topdict)) {
        return false;
    }
    info.subrs = stbtt__get_subrs(b, topdict);
    if (cstype != 2 || charstrings == 0) {
        return false;
    }
    std::size_t count = 0;
    if (!cff.index_end(charstrings, &count) || count == 0) {
        return false;
    }
    if (fdarrayoff) {
        std::size_t dicts = 0;
        if (!fdselectoff || !cff.index_end(fdarrayoff, &dicts) || !cff.fd_select_whole(fdselectoff, count)) {
            return false;
        }
        stbtt__buf_seek(&b, static_cast<int>(fdarrayoff));
        info.fontdicts = stbtt__cff_get_index(&b);
        for (std::size_t i = 0; i < dicts; ++i) {
            if (!cff.subrs_whole(stbtt__cff_index_get(info.fontdicts, static_cast<int>(i)))) {
                return false;
            }
        }
        info.fdselect = stbtt__buf_range(&b, static_cast<int>(fdselectoff), b.size - static_cast<int>(fdselectoff));
    }
    stbtt__buf_seek(&b, static_cast<int>(charstrings));
    info.charstrings = stbtt__cff_get_index(&b);
    glyphs = static_cast<int>(count);
    return true;
}

// Walks the charstring as stb_truetype's interpreter does, through the same
// subroutine calls and returns and ending where it ends, but draws nothing
// and counts its steps.
bool charstring_sound(const stbtt_fontinfo& info, int glyph)
{
    int in_header = 1;
    int maskbits = 0;
    int depth = 0;
    int sp = 0;
    bool has_subrs = false;
    float s[48];
    stbtt__buf stack[10];
    stbtt__buf subrs = info.subrs;
    stbtt__buf b = stbtt__cff_index_get(info.charstrings, glyph);
    long steps = 0;
    while (b.cursor < b.size) {
        if (++steps > charstring_steps) {
            return false;
        }
        bool clear_stack = true;
        const int b0 = stbtt__buf_get8(&b);
        if (const int least = least_operands(b0)) {
            if (b0 == 0x15 || b0 == 0x04 || b0 == 0x16) {
                in_header = 0;
            }
            if (sp < least) {
                return true;
            }
            sp = 0;
            continue;
        }
        switch (b0) {
        case 0x13:
        case 0x14:
            if (in_header) {
                maskbits += sp / 2;
            }
            in_header = 0;
            stbtt__buf_skip(&b, (maskbits + 7) / 8);
            break;
        case 0x01:
        case 0x03:
        case 0x12:
        case 0x17:
            maskbits += sp / 2;
            break;
        case 0x0A:
            if (!has_subrs) {
                if (info.fdselect.size) {
                    subrs = stbtt__cid_get_glyph_subrs(&info, glyph);
                }
                has_subrs = true;
            }
            [[fallthrough]];
        case 0x1D: {
            if (sp < 1) {
                return true;
            }
            const int v = static_cast<int>(s[--sp]);
            if (depth >= 10) {
                return true;
            }
            stack[depth++] = b;
            b = stbtt__get_subr(b0 == 0x0A ? subrs : info.gsubrs, v);
            if (b.size == 0) {
                return true;
            }
            b.cursor = 0;
            clear_stack = false;
            break;
        }
        case 0x0B:
            if (depth <= 0) {
                return true;
            }
            b = stack[--depth];
            clear_stack = false;
            break;
        case 0x0E:
            return true;
        case 0x0C: {
            const int b1 = stbtt__buf_get8(&b);
            const int least = b1 == 0x22 ? 7 : b1 == 0x23 ? 13 : b1 == 0x24 ? 9 : b1 == 0x25 ? 11 : -1;
            if (least < 0 || sp < least) {
                return true;
            }
            break;
        }
        default:
            if (b0 != 255 && b0 != 28 && b0 < 32) {
                return true;
            }
            float f;
            if (b0 == 255) {
                f = static_cast<float>(static_cast<stbtt_int32>(stbtt__buf_get32(&b))) / 0x10000;
            } else {
                stbtt__buf_skip(&b, -1);
                f = static_cast<float>(static_cast<stbtt_int16>(stbtt__cff_int(&b)));
            }
            if (sp >= 48) {
                return true;
            }
            s[sp++] = f;
            clear_stack = false;
            break;
        }
        if (clear_stack) {
            sp = 0;
        }
    }
    return true;
}

} // namespace orvex::sdl::detail
