// An unavailable entry's note, cut to fit under its label.
#include "orvex/menu/draw/note_cut.h"

#include "orvex/sdl/theme/embedded_data.h"
#include "orvex/sdl/text/text_layout.h"
#include "tests/orvex/sdl/kit_faces.h"

#include <gtest/gtest.h>

namespace {

using orvex::sdl::cut_note;
using orvex::sdl::Font;

Font& medium_face()
{
    static Font font;
    if (!font.loaded) {
        const auto bytes = orvex::sdl::medium_font_data();
        font.load(bytes.data(), bytes.size());
    }
    return font;
}

// A face without a replacement glyph, whose empty box is narrower than a u
// with its dots: a note cut byte by byte would fit with a stray lead byte.
Font& narrow_box_face()
{
    static Font font;
    if (!font.loaded) {
        const std::vector<std::uint8_t> bytes = kittest::file_bytes(kittest::made_faces() / "heros.otf");
        font.load(bytes.data(), bytes.size());
    }
    return font;
}

bool whole_characters(const std::string& text)
{
    for (const std::uint32_t point : orvex::sdl::code_points(text)) {
        if (point == 0xFFFD) {
            return false;
        }
    }
    return true;
}

TEST(NoteCut, EndsWithWholeCharactersBeforeTheDots)
{
    const Font& font = medium_face();
    ASSERT_TRUE(font.loaded);
    const std::string note = "Nicht verf\xC3\xBC" "gbar";
    // Room for "Nicht verf" and the dots, not for the u with its dots:
    // the character goes whole, none of its bytes stays behind.
    const int room = font.width("Nicht verf...", 13);
    ASSERT_GT(font.width("Nicht verf\xC3\xBC...", 13), room);
    EXPECT_EQ(cut_note(font, note, 13, room), "Nicht verf...");
    EXPECT_EQ(cut_note(font, note, 13, room + 1), "Nicht verf...");

    // A note that fits stays whole; room for nothing leaves the dots.
    EXPECT_EQ(cut_note(font, note, 13, font.width(note, 13)), note);
    EXPECT_EQ(cut_note(font, note, 13, 0), "...");
    EXPECT_EQ(cut_note(font, "", 13, 0), "");
}

TEST(NoteCut, NeverKeepsALeadByteThatWouldFit)
{
    const Font& font = narrow_box_face();
    ASSERT_TRUE(font.loaded);
    const int stray = font.width("Nicht verf\xC3...", 13);
    ASSERT_LT(stray, font.width("Nicht verf\xC3\xBC...", 13));
    EXPECT_EQ(cut_note(font, "Nicht verf\xC3\xBC" "gbar", 13, stray), "Nicht verf...");
}

// Every room from nothing to the whole note: whole characters, the dots
// after a head of the note, and no wider than the room once the dots fit.
void fits_at_every_width(const Font& font)
{
    ASSERT_TRUE(font.loaded);
    // Two-, three- and four-byte characters among the letters.
    const std::string note = "Nicht verf\xC3\xBC" "gbar \xE2\x82\xAC 5 \xF0\x9F\x8E\xAE gr\xC3\xB6\xC3\x9F" "er";
    const int dots = font.width("...", 13);
    for (int room = 0; room <= font.width(note, 13) + 2; ++room) {
        SCOPED_TRACE(room);
        const std::string cut = cut_note(font, note, 13, room);
        EXPECT_TRUE(whole_characters(cut)) << cut;
        if (cut != note) {
            ASSERT_GE(cut.size(), 3u);
            EXPECT_EQ(cut.substr(cut.size() - 3), "...");
            EXPECT_EQ(note.compare(0, cut.size() - 3, cut, 0, cut.size() - 3), 0) << cut;
        }
        if (room >= dots) {
            EXPECT_LE(font.width(cut, 13), room) << cut;
        }
    }
}

TEST(NoteCut, FitsItsRoomAtEveryWidth)
{
    for (const Font* face : {&medium_face(), &narrow_box_face()}) {
        fits_at_every_width(*face);
    }
}

TEST(NoteCut, AFontNotLoadedLeavesTheNoteWhole)
{
    const Font empty;
    EXPECT_EQ(cut_note(empty, "Nicht verf\xC3\xBC" "gbar", 13, 1), "Nicht verf\xC3\xBC" "gbar");
}

} // namespace
