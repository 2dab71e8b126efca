/*
 * Answers kerning queries from "GPOS" pair adjustments and from the first "kern" subtable, each
 * read going through a TableReader that fails for good on its first read outside the table.
 * pair_subtables runs once at set-up and collects the offsets of pair-adjustment subtables,
 * following extension lookups and stopping at most_pair_subtables. pair_kerning then asks those
 * subtables in order, the first that covers the first glyph deciding, and falls back to "kern"
 * when GPOS gives no value or 0.
 */
#include "orvex/sdl/faces/face_kerning.h"

#include <optional>
#include <vector>

namespace orvex::sdl::detail {

namespace {

// Reads inside one table. A read outside it fails the reader, and the
// search that uses it ends with no value.
class TableReader {
public:
    // Offsets given to the reader count from the table's start, not from the start of the bytes.
    TableReader(const FaceBytes& bytes, ByteRange table) : bytes_(bytes), table_(table) {}

    bool failed() const { return failed_; }
    bool fits(std::size_t at, std::size_t count)
    {
        // Written so neither test can overflow; once failed_ is set it stays set, so every later
        // read through this reader yields 0.
        if (at > table_.length || count > table_.length - at) {
            failed_ = true;
        }
        return !failed_;
    }
    std::uint16_t u16(std::size_t at) { return fits(at, 2) ? bytes_.u16(table_.offset + at) : 0; }
    std::int16_t s16(std::size_t at) { return static_cast<std::int16_t>(u16(at)); }
    std::uint32_t u32(std::size_t at) { return fits(at, 4) ? bytes_.u32(table_.offset + at) : 0; }

private:
    const FaceBytes& bytes_;
    ByteRange table_;
    bool failed_ = false;
};

// Binary search of `count` 6-byte records from `at` (first glyph, last
// glyph, a value): the record that holds the glyph, 0 when none does.
std::size_t range_record(TableReader& read, std::size_t at, std::size_t count, int glyph)
{
    // A returned offset of 0 can stand for none because each caller's records start past a 4-byte
    // format and count.
    std::size_t low = 0;
    std::size_t high = count;
    // Reads yield 0 once the reader failed, so the loop stops rather than steer by them.
    while (low < high && !read.failed()) {
        const std::size_t middle = low + (high - low) / 2;
        const std::size_t record = at + 6 * middle;
        if (glyph < read.u16(record)) {
            high = middle;
        } else if (glyph > read.u16(record + 2)) {
            low = middle + 1;
        } else {
            return record;
        }
    }
    return 0;
}

// The glyph's index in a coverage table; -1 when it is not covered.
long coverage_index(TableReader& read, std::size_t at, int glyph)
{
    const std::uint16_t format = read.u16(at);
    const std::size_t count = read.u16(at + 2);
    if (format == 2) {
        const std::size_t record = range_record(read, at + 4, count, glyph);
        // Format 2 counts from the range's start coverage index: a range 10..20 with start index 5
        // gives glyph 13 the index 8.
        return record == 0 || read.failed() ? -1 : read.u16(record + 4) + (glyph - read.u16(record));
    }
    if (format != 1) {
        return -1;
    }
    // Format 1 is a sorted array of glyph ids whose position is the coverage index.
    std::size_t low = 0;
    std::size_t high = count;
    while (low < high && !read.failed()) {
        const std::size_t middle = low + (high - low) / 2;
        const int found = read.u16(at + 4 + 2 * middle);
        if (glyph == found) {
            return static_cast<long>(middle);
        }
        if (glyph < found) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return -1;
}

// The glyph's class in a class definition: 0 when it is not listed, -1
// for a definition of another format.
long glyph_class(TableReader& read, std::size_t at, int glyph)
{
    const std::uint16_t format = read.u16(at);
    if (format == 1) {
        // Format 1 gives classes for glyphs first .. first + count - 1: with first 50 and count
        // 10, glyph 53 reads the entry at at + 12.
        const int first = read.u16(at + 2);
        const int count = read.u16(at + 4);
        if (glyph >= first && glyph < first + count) {
            return read.u16(at + 6 + 2 * static_cast<std::size_t>(glyph - first));
        }
        return 0;
    }
    if (format != 2) {
        return -1;
    }
    // Format 2 holds class ranges; a glyph in no range is class 0.
    const std::size_t record = range_record(read, at + 4, read.u16(at + 2), glyph);
    return record == 0 ? 0 : read.u16(record + 4);
}

// What one pair-adjustment subtable says of a pair.
struct PairAnswer {
    bool next = false; // the first glyph is not here: ask the next subtable
    std::optional<int> value;
};

// An answer with next false and no value ends the whole GPOS search with no value: a failed read,
// a value format other than those read below, a second value record, a missing pair set or an
// unknown subtable format.
PairAnswer pair_adjustment(TableReader& read, std::size_t at, int first, int second)
{
    const std::uint16_t format = read.u16(at);
    const long covered = coverage_index(read, at + read.u16(at + 2), first);
    if (read.failed()) {
        return {};
    }
    if (covered < 0) {
        return {true, {}};
    }
    // Only value formats 0x0004 and 0x0044 are read; the X advance comes first either way, and the
    // device offset makes each value 4 bytes rather than 2.
    const std::uint16_t format1 = read.u16(at + 4);
    const std::uint16_t format2 = read.u16(at + 6);
    if ((format1 != 0x0004 && format1 != 0x0044) || format2 != 0 || read.failed()) {
        return {};
    }
    const std::size_t value_size = format1 == 0x0004 ? 2 : 4;
    if (format == 1) {
        // A coverage index at or past the pair set count has no pair set to read.
        if (static_cast<std::size_t>(covered) >= read.u16(at + 8)) {
            return {};
        }
        const std::size_t set = at + read.u16(at + 10 + 2 * static_cast<std::size_t>(covered));
        const std::size_t record_size = 2 + value_size;
        std::size_t low = 0;
        // Each pair set is a count and then records sorted by second glyph, each the second glyph
        // and its value.
        std::size_t high = read.u16(set);
        while (low < high && !read.failed()) {
            const std::size_t middle = low + (high - low) / 2;
            const std::size_t record = set + 2 + record_size * middle;
            const int found = read.u16(record);
            if (found == second) {
                const int value = read.s16(record + 2);
                return read.failed() ? PairAnswer{} : PairAnswer{false, value};
            }
            if (second < found) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        // A covered first glyph with no record for this second glyph lets the next subtable
        // answer.
        return read.failed() ? PairAnswer{} : PairAnswer{true, {}};
    }
    if (format == 2) {
        const long class1 = glyph_class(read, at + read.u16(at + 8), first);
        const long class2 = glyph_class(read, at + read.u16(at + 10), second);
        const long count1 = read.u16(at + 12);
        const long count2 = read.u16(at + 14);
        if (read.failed() || class1 < 0 || class2 < 0 || class1 >= count1 || class2 >= count2) {
            return {};
        }
        // Class records run row by first class: class1 2, class2 3 and 5 second classes give
        // record 13, read at at + 16 + 26 for 2-byte values.
        const std::size_t record = static_cast<std::size_t>(class1 * count2 + class2);
        const int value = read.s16(at + 16 + record * value_size);
        return read.failed() ? PairAnswer{} : PairAnswer{false, value};
    }
    return {};
}

} // namespace

std::vector<std::size_t> pair_subtables(const FaceBytes& bytes, ByteRange gpos)
{
    std::vector<std::size_t> found;
    TableReader read(bytes, gpos);
    // The version must be 1.0 or 1.1; the lookup list offset sits at 8.
    if (gpos.empty() || read.u16(0) != 1 || read.u16(2) > 1 || read.failed()) {
        return found;
    }
    const std::size_t list = read.u16(8);
    const std::size_t lookups = read.u16(list);
    for (std::size_t i = 0; i < lookups && !read.failed(); ++i) {
        // Lookup offsets count from the list, subtable offsets from their lookup.
        const std::size_t lookup = list + read.u16(list + 2 + 2 * i);
        const std::uint16_t type = read.u16(lookup);
        // Type 2 is pair adjustment, type 9 an extension that wraps another lookup type.
        if (type != 2 && type != 9) {
            continue;
        }
        const std::size_t subtables = read.u16(lookup + 4);
        for (std::size_t j = 0; j < subtables && !read.failed(); ++j) {
            std::size_t subtable = lookup + read.u16(lookup + 6 + 2 * j);
            if (type == 9) {
                // Only a format 1 extension wrapping type 2 is followed; its 32-bit offset counts
                // from the extension subtable itself.
                if (read.u16(subtable) != 1 || read.u16(subtable + 2) != 2) {
                    continue;
                }
                subtable += read.u32(subtable + 4);
            }
            // A failed read ends the walk with the subtables found before it.
            if (read.failed() || found.size() == most_pair_subtables) {
                return found;
            }
            found.push_back(subtable);
        }
    }
    return found;
}

namespace {

std::optional<int> gpos_kerning(const FaceBytes& bytes, const FaceChecks& checks, int first, int second)
{
    // One reader serves every subtable, so a failure in one ends the search through
    // pair_adjustment's empty answer.
    TableReader read(bytes, checks.gpos);
    for (const std::size_t subtable : checks.pair_subtables) {
        const PairAnswer answer = pair_adjustment(read, subtable, first, second);
        // The first subtable that covers the first glyph decides, even when it holds no value.
        if (!answer.next) {
            return answer.value;
        }
    }
    return {};
}

int kern_kerning(const FaceBytes& bytes, ByteRange kern, int first, int second)
{
    TableReader read(bytes, kern);
    // Needs at least one subtable, and the first one's coverage field at offset 8 equal to 1, a
    // horizontal format 0 subtable with no other flag.
    if (read.u16(2) < 1 || read.u16(8) != 1) {
        return 0;
    }
    const std::size_t pairs = read.u16(10);
    // Pairs begin at 18, after the subtable header, count and search fields; the whole array is
    // checked up front, so the search below needs no failure test.
    if (!read.fits(18, 6 * pairs)) {
        return 0;
    }
    // Pairs are sorted by this key: glyphs 3 and 7 give 0x00030007.
    const std::uint32_t wanted = static_cast<std::uint32_t>(first) << 16 | static_cast<std::uint32_t>(second);
    std::size_t low = 0;
    std::size_t high = pairs;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const std::uint32_t found = read.u32(18 + 6 * middle);
        if (found == wanted) {
            return read.s16(22 + 6 * middle);
        }
        if (wanted < found) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return 0;
}

} // namespace

int pair_kerning(const Font::Impl& face, int first, int second)
{
    if (first < 0 || second < 0) {
        return 0;
    }
    const FaceBytes bytes(face.bytes.data(), face.bytes.size());
    const FaceChecks& checks = face.checks;
    std::optional<int> value = gpos_kerning(bytes, checks, first, second);
    // A GPOS value of 0 counts as none here, so "kern" still gets to answer.
    if ((!value || *value == 0) && !checks.kern.empty()) {
        return kern_kerning(bytes, checks.kern, first, second);
    }
    return value.value_or(0);
}

} // namespace orvex::sdl::detail
