/*
 * Checks the install-marker text both ways: install_marker_text writes the header line and then
 * game, tag, file, sha256 and from as key=value lines, and read_install_marker parses such text
 * back, returning whether a non-empty game was read. Each read starts from placeholder values, so
 * a field the reader leaves unset or uncleared shows up as a mismatch.
 */
#include "upgrades/install_marker.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using upgrades::update::InstallMarker;
using upgrades::update::install_marker_text;
using upgrades::update::read_install_marker;

// The writer's exact first line, line feed included, so the header is compared byte for byte.
const char* const header =
    "# Installed by the Korvath 3 Rewrought launcher. This folder is the launcher's: UPDATE replaces it.\n";

bool same(const InstallMarker& a, const InstallMarker& b)
{
    return a.game == b.game && a.tag == b.tag && a.file == b.file && a.sha256 == b.sha256 && a.from == b.from;
}

TEST(InstallMarker, TextIsExactAndReadsBack)
{
    const InstallMarker marker{"osr", "osr-v1.2.0", "OSR Rewrought 1.2.0 linux.zip", std::string(64, 'a'), "github"};
    const std::string text = install_marker_text(marker);
    EXPECT_EQ(text, std::string(header) + "game=osr\ntag=osr-v1.2.0\nfile=OSR Rewrought 1.2.0 linux.zip\nsha256=" +
                        std::string(64, 'a') + "\nfrom=github\n");
    InstallMarker back{"x", "x", "x", "x", "x"};
    EXPECT_TRUE(read_install_marker(text, back));
    EXPECT_TRUE(same(back, marker));

    // Values are written as they are: blanks, "=" and "#" inside survive.
    const InstallMarker odd{" kv3", "unknown", "a=b #c.zip ", "", "file"};
    // Leading and trailing blanks, "=" and "#" survive; the empty sha256 still reads, since game
    // is set.
    ASSERT_TRUE(read_install_marker(install_marker_text(odd), back));
    EXPECT_TRUE(same(back, odd));
}

TEST(InstallMarker, ValuesThatWouldForgeALineAreRefused)
{
    // A line feed, CR, tab, NUL or DEL; the NUL case needs the explicit length 3, or the literal
    // would end there.
    const std::string bad_values[] = {"a\ngame=qm", "a\r", "a\tb", std::string("a\0b", 3), "a\x7f"};
    for (const std::string& bad : bad_values) {
        for (int field = 0; field < 5; ++field) {
            InstallMarker marker{"kv3", "v2.4.1", "kv3.zip", std::string(64, 'b'), "github"};
            std::string* values[] = {&marker.game, &marker.tag, &marker.file, &marker.sha256, &marker.from};
            *values[field] = bad;
            // Refusal empties the whole text rather than escaping or dropping the value.
            EXPECT_EQ(install_marker_text(marker), "") << "field " << field;
        }
    }
}

TEST(InstallMarker, ReadingTolerantTexts)
{
    struct Case {
        const char* what;
        std::string text;
        bool names_game;
        InstallMarker marker;
    };
    // "game=" reads false though its tag is read; "GAME=", " game=" and "#game=" are not the key,
    // so keys match case-sensitively from a line's first byte.
    const Case cases[] = {
        {"CR LF", "# header\r\ngame=kv3\r\ntag=v2.4.1\r\nfile=a.zip\r\nsha256=ab\r\nfrom=file\r\n", true,
         {"kv3", "v2.4.1", "a.zip", "ab", "file"}},
        {"no header, no last line feed", "game=qm\ntag=qm-v1.0.0", true, {"qm", "qm-v1.0.0", "", "", ""}},
        {"a blank before the value stays", "game= kv3\n", true, {" kv3", "", "", "", ""}},
        {"the later of two lines wins", "game=kv3\ntag=v1.0.0\ntag=v2.0.0\n", true, {"kv3", "v2.0.0", "", "", ""}},
        {"other keys, lines without = and comments", "note=x\ntag\n#game=kv3\nGAME=kv3\n game=kv3\n", false,
         {"", "", "", "", ""}},
        {"an empty game", "game=\ntag=v1.0.0\n", false, {"", "v1.0.0", "", "", ""}},
        {"only the first = splits", "file=a=b.zip\ngame=kv3", true, {"kv3", "", "a=b.zip", "", ""}},
        {"empty", "", false, {}},
    };
    for (const Case& c : cases) {
        // Keys missing from the text come back as "", so these "stale" values show that the reader
        // clears every field.
        InstallMarker marker{"stale", "stale", "stale", "stale", "stale"};
        EXPECT_EQ(read_install_marker(c.text, marker), c.names_game) << c.what;
        EXPECT_TRUE(same(marker, c.marker)) << c.what << ": game=" << marker.game << " tag=" << marker.tag
                                            << " file=" << marker.file;
    }
}

} // namespace
