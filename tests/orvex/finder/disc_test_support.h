// Discs for the tests of the disc image reader, made with the ISO writer,
// and what the reader makes of a source in one line.
#ifndef TESTS_ORVEX_FINDER_DISC_TEST_SUPPORT_H
#define TESTS_ORVEX_FINDER_DISC_TEST_SUPPORT_H

#include "orvex/finder/disc_image.h"

#include "tests/support/iso_writer.h"

#include <cstdint>
#include <string>

namespace test_support {

using kv3test::IsoImage;
using kv3test::IsoRecord;
using kv3test::iso_parent;
using kv3test::iso_self;

// `size` bytes that differ from sector to sector and from `seed` to seed.
inline std::string pattern_bytes(std::size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// The files of small_disc(), in walk order.
inline const std::string& setup_bytes()
{
    static const std::string bytes = pattern_bytes(5000, 1);
    return bytes;
}

// A disc labelled GAME: the root (sector 18) lists SETUP.EXE;1 (5,000
// bytes at sector 30, over three sectors), README.;1 ("readme\n" at 33) and
// the directory DATA (sector 19), which lists MAP.DAT;1 ("map" at 34).
inline IsoImage small_disc()
{
    IsoImage disc;
    disc.descriptor(18, 2048, "GAME");
    disc.directory(18, {iso_self(18, 2048), iso_parent(18, 2048), {"SETUP.EXE;1", 30, 5000},
                        {"README.;1", 33, 7}, {"DATA", 19, 2048, true}});
    disc.directory(19, {iso_self(19, 2048), iso_parent(18, 2048), {"MAP.DAT;1", 34, 3}});
    disc.put_sector(30, setup_bytes());
    disc.put_sector(33, "readme\n");
    disc.put_sector(34, "map");
    return disc;
}

// A disc whose root (sector 18) holds L1, which holds L2, and so on to
// `levels` directories below the root (sectors 19 on); the deepest holds
// DEEP.TXT;1.
inline IsoImage nested_disc(int levels)
{
    IsoImage disc;
    disc.descriptor(18, 2048);
    const std::uint32_t file_sector = 19 + static_cast<std::uint32_t>(levels);
    for (int level = 0; level <= levels; ++level) {
        const std::uint32_t here = 18 + static_cast<std::uint32_t>(level);
        const IsoRecord inner = level < levels ? IsoRecord{"L" + std::to_string(level + 1), here + 1, 2048, true}
                                               : IsoRecord{"DEEP.TXT;1", file_sector, 4};
        disc.directory(here, {iso_self(here, 2048), iso_parent(level > 0 ? here - 1 : here, 2048), inner});
    }
    disc.put_sector(file_sector, "deep");
    return disc;
}

// What open_source makes of `source`: its message, or the description, the
// base and data offsets and the names listed, as in
// "ISO image at 0+0: SETUP.EXE README DATA/MAP.DAT".
inline std::string outcome(const std::string& source)
{
    orvex::DiscImage image;
    std::string error;
    if (!orvex::open_source(image, source, error)) {
        return error;
    }
    std::string text = orvex::describe_source(image) + " at " + std::to_string(image.base_offset) + "+" +
                       std::to_string(image.data_offset) + ":";
    for (const orvex::DiscFile& file : image.files) {
        text += " " + file.name;
    }
    return text;
}

// The whole file as read_file gives it; "(unread)" when that fails.
inline std::string file_bytes(orvex::DiscImage& image, const orvex::DiscFile& file)
{
    std::string bytes(file.size, '\0');
    return image.read_file(file, 0, file.size, bytes.data()) ? bytes : "(unread)";
}

} // namespace test_support

#endif
