#include "orvex/sdl/faces/face_outlines.h"

#include "orvex/sdl/faces/face_cff.h"

#include <vector>

namespace orvex::sdl::detail {

namespace {

// Bounds of one glyph's whole composite tree. stb_truetype copies the
// points gathered so far for each part it adds, so parts times points is
// what a hostile tree could cost.
constexpr std::uint32_t most_points = 65536;
constexpr std::uint32_t most_parts = 64;
constexpr std::uint32_t deepest_tree = 16;

using State = GlyphCheck::State;

class GlyfChecker {
public:
    explicit GlyfChecker(Font::Impl& face)
        : face_(face), bytes_(face.bytes.data(), face.bytes.size()), checks_(face.checks)
    {
    }

    // The glyph's check, `depth` parts below the glyph being drawn.
    GlyphCheck check(int glyph, std::uint32_t depth)
    {
        GlyphCheck& known = checks_.glyphs[static_cast<std::size_t>(glyph)];
        if (known.state == State::unknown) {
            if (depth > deepest_tree) {
                // Not remembered: reached from nearer the top it may be sound.
                return GlyphCheck{State::broken};
            }
            known.state = State::checking;
            GlyphCheck found;
            found.state = examine(glyph, depth, found) ? State::sound : State::broken;
            known = found;
        }
        return known;
    }

private:
    ByteRange outline_of(int glyph) const
    {
        const std::size_t at = checks_.loca.offset;
        const auto index = static_cast<std::size_t>(glyph);
        std::size_t first = 0;
        std::size_t next = 0;
        if (face_.info.indexToLocFormat == 0) {
            first = std::size_t{2} * bytes_.u16(at + 2 * index);
            next = std::size_t{2} * bytes_.u16(at + 2 * index + 2);
        } else {
            first = bytes_.u32(at + 4 * index);
            next = bytes_.u32(at + 4 * index + 4);
        }
        if (first > next || next > checks_.glyf.length) {
            return {0, 1}; // marks a broken entry
        }
        return {checks_.glyf.offset + first, next - first};
    }

    bool examine(int glyph, std::uint32_t depth, GlyphCheck& found)
    {
        if (face_.info.indexToLocFormat >= 2) {
            return true; // stb_truetype reads no outline of such a face
        }
        const ByteRange outline = outline_of(glyph);
        if (outline.offset == 0) {
            return false;
        }
        if (outline.empty()) {
            return true;
        }
        if (outline.length < 10) {
            return false;
        }
        const int contours = bytes_.s16(outline.offset);
        if (contours > 0) {
            return simple(outline, static_cast<std::size_t>(contours), found);
        }
        if (contours < 0) {
            return composite(outline, depth, found);
        }
        return true;
    }

    bool simple(ByteRange outline, std::size_t contours, GlyphCheck& found) const
    {
        const std::size_t at = outline.offset;
        if (!inside(outline, at + 10, 2 * contours + 2)) {
            return false;
        }
        // Contour ends must rise: stb_truetype starts a contour where the
        // previous one ends and counts them against the list it allocated.
        long previous = -1;
        long before_last = -1;
        for (std::size_t i = 0; i < contours; ++i) {
            const long end = bytes_.u16(at + 10 + 2 * i);
            if (end <= previous) {
                return false;
            }
            before_last = previous;
            previous = end;
        }
        const auto points = static_cast<std::size_t>(previous + 1);
        std::size_t p = at + 12 + 2 * contours + bytes_.u16(at + 10 + 2 * contours);
        std::vector<std::uint8_t> flags;
        flags.reserve(points);
        while (flags.size() < points) {
            if (!inside(outline, p, 1)) {
                return false;
            }
            const std::uint8_t flag = bytes_.u8(p++);
            flags.push_back(flag);
            if (flag & 8) {
                if (!inside(outline, p, 1)) {
                    return false;
                }
                for (std::size_t repeat = bytes_.u8(p++); repeat > 0 && flags.size() < points; --repeat) {
                    flags.push_back(flag);
                }
            }
        }
        std::size_t coordinates = 0;
        for (const std::uint8_t flag : flags) {
            coordinates += (flag & 2) ? 1 : (flag & 16) ? 0 : 2;
            coordinates += (flag & 4) ? 1 : (flag & 32) ? 0 : 2;
        }
        if (!inside(outline, p, coordinates)) {
            return false;
        }
        // A last contour of one point off the curve: stb_truetype looks one
        // point past the list for where the curve starts.
        if (before_last + 2 == static_cast<long>(points) && !(flags.back() & 1)) {
            return false;
        }
        found.points = static_cast<std::uint32_t>(points);
        return true;
    }

    bool composite(ByteRange outline, std::uint32_t depth, GlyphCheck& found)
    {
        std::size_t p = outline.offset + 10;
        std::uint16_t flags = 0;
        std::uint32_t height = 0;
        do {
            if (!inside(outline, p, 4)) {
                return false;
            }
            flags = bytes_.u16(p);
            const int part = bytes_.u16(p + 2);
            // Parts placed by matching points: stb_truetype would read the
            // rest of the record out of step.
            if (!(flags & 2)) {
                return false;
            }
            p += 4 + ((flags & 1) ? 4 : 2);
            p += (flags & 8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0;
            if (!inside(outline, outline.offset, p - outline.offset)) {
                return false;
            }
            found.parts += 1;
            if (part < checks_.glyph_count) {
                const GlyphCheck child = check(part, depth + 1);
                if (child.state != State::sound) {
                    return false;
                }
                found.points += child.points;
                found.parts += child.parts;
                height = std::max(height, child.height + 1);
            }
            if (found.points > most_points || found.parts > most_parts || height >= deepest_tree) {
                return false;
            }
        } while (flags & 0x20);
        found.height = height;
        return true;
    }

    Font::Impl& face_;
    FaceBytes bytes_;
    FaceChecks& checks_;
};

} // namespace

bool outline_sound(Font::Impl& face, int glyph)
{
    FaceChecks& checks = face.checks;
    if (glyph < 0 || glyph >= checks.glyph_count) {
        return false;
    }
    GlyphCheck& known = checks.glyphs[static_cast<std::size_t>(glyph)];
    if (checks.cff) {
        if (known.state == State::unknown) {
            known.state = charstring_sound(face.info, glyph) ? State::sound : State::broken;
        }
        return known.state == State::sound;
    }
    return GlyfChecker(face).check(glyph, 0).state == State::sound;
}

} // namespace orvex::sdl::detail
