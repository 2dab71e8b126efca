// A release's notes as the UPDATES page lists them.
#include "orvex/menu/updates/release_note_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orvex::sdl::release_note_lines;

// One parameter: name becomes the test's name, body is the input text, and lines holds the
// expected (heading, text) pairs in order.
struct NoteCase {
    const char* name;
    std::string body;
    std::vector<std::pair<bool, std::string>> lines;  // heading, text
};

// gtest prints a failing parameter with this, so a failure names the case instead of dumping its
// strings.
void PrintTo(const NoteCase& c, std::ostream* out)
{
    *out << c.name;
}

class ReleaseNoteLines : public ::testing::TestWithParam<NoteCase> {};

TEST_P(ReleaseNoteLines, GivesTheLinesThePageShows)
{
    const NoteCase& c = GetParam();
    std::vector<std::pair<bool, std::string>> seen;
    // Each returned line becomes a (heading, text) pair, so the whole result, order included, is
    // compared by one EXPECT_EQ.
    for (const orvex::sdl::ReleaseNoteLine& line : release_note_lines(c.body)) {
        seen.emplace_back(line.heading, line.text);
    }
    EXPECT_EQ(seen, c.lines);
}

// Prefix expected where a line began with "* " or "- ", as the first case shows.
const std::string bullet = "\xE2\x80\xA2 ";

// In the first case the CR, the blank line, ** and backticks all go and the heading loses its
// hashes, so four lines give three; the last argument takes each test's name from NoteCase::name.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ReleaseNoteLines,
    ::testing::Values(
        NoteCase{"FourLinesGiveThree",
                 "## Harbour\r\n* a **new** district\n\n- faster `saves`",
                 {{true, "Harbour"}, {false, bullet + "a new district"}, {false, bullet + "faster saves"}}},
        NoteCase{"OnlyHashesOrBlanksAreDropped", "###\n   \n# \n\r\n", {}},
        NoteCase{"AStarBeforeALetterIsNoBullet", "*bold start", {{false, "*bold start"}}},
        NoteCase{"UnderscoresCloseUp", "snake__case__name", {{false, "snakecasename"}}},
        NoteCase{"LeadingBlanksGoTrailingCrAndBlanksToo", "   text \r \r", {{false, "text"}}},
        NoteCase{"HeadingLosesItsRunOfHashesAndBlanks", "# # Two marks", {{true, "Two marks"}}},
        NoteCase{"ALoneDashStays", "-", {{false, "-"}}},
        NoteCase{"ABulletOfMarksOnlyStaysABullet", "* ``", {{false, bullet}}},
        NoteCase{"MarksOnlyLeaveNothing", "****\n``", {}},
        NoteCase{"TheLastPieceWithoutALineFeedCounts", "a\nb", {{false, "a"}, {false, "b"}}},
        NoteCase{"AnEmptyBodyHasNoLines", "", {}}),
    [](const ::testing::TestParamInfo<NoteCase>& info) { return std::string(info.param.name); });

} // namespace
