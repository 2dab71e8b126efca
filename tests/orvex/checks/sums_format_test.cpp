/*
 * Tests for reading sha256sum-style listings. read_sums turns each line into a digest and a name,
 * and it refuses the whole text when any line is bad, leaving its output empty. sha256_in_sums
 * looks up one name in texts taken from a shared row table, and base_name keeps what follows the
 * last slash. Each table case carries a label, so a failure message names the case.
 */
#include "orvex/checks/sums_format.h"

#include "tests/support/sums_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two spellings of one 64-digit hex digest that differ only in letter case, so the capitals case
// shows that digests are stored in lowercase.
const std::string kLow = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
const std::string kHigh = "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855";

// One accepted text, with the digest and name pairs that read_sums must give back in order; what
// labels any failure.
struct Accepted {
    const char* what;
    std::string text;
    std::vector<std::pair<std::string, std::string>> entries;  // digest, name
};

TEST(ReadSums, AcceptsTheTextAndBinaryFormsOfSha256sum)
{
    // The line layout used here is 64 hex digits, a space, then a second space (text mode) or a
    // star (binary mode), then the name up to the line end, spaces included. A line feed, CR LF or
    // the end of the text closes a line, and blank lines give no entry.
    const Accepted cases[] = {
        {"text mode", kLow + "  a.txt\n", {{kLow, "a.txt"}}},
        {"binary mode", kLow + " *pkg/a.zip\n", {{kLow, "pkg/a.zip"}}},
        {"capitals read as lowercase", kHigh + "  A.TXT\n", {{kLow, "A.TXT"}}},
        {"CRLF line ends and blank lines", "\r\n" + kLow + "  a\r\n\n\r\n" + kLow + "  b\r\n", {{kLow, "a"}, {kLow, "b"}}},
        {"last line without line feed", kLow + "  a\n" + kLow + "  b", {{kLow, "a"}, {kLow, "b"}}},
        {"spaces and high bytes in a name", kLow + "  my file \xc3\xa9.txt\n", {{kLow, "my file \xc3\xa9.txt"}}},
        {"repeated names are kept", kLow + "  a\n" + kLow + "  a\n", {{kLow, "a"}, {kLow, "a"}}},
        {"one-byte name", kLow + "  x", {{kLow, "x"}}},
        {"empty text", "", {}},
        {"blank lines only", "\n\r\n\n", {}},
    };
    for (const Accepted& c : cases) {
        std::vector<orvex::SumsEntry> entries;
        // ASSERT rather than EXPECT, because once a text is refused the size and per-entry checks
        // below would say nothing useful.
        ASSERT_TRUE(orvex::read_sums(c.text, &entries)) << c.what;
        ASSERT_EQ(entries.size(), c.entries.size()) << c.what;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].sha256, c.entries[i].first) << c.what;
            EXPECT_EQ(entries[i].name, c.entries[i].second) << c.what;
        }
    }
}

TEST(ReadSums, OneBadLineRefusesTheWholeText)
{
    const std::string good = kLow + "  good.txt\n";
    std::string g_digest = kLow;
    // Byte 10 becomes a non-hex letter, so the line length is unchanged and only the digit check
    // can refuse it.
    g_digest[10] = 'G';
    // In the 63-digit case three spaces follow, keeping the name at the same offset, so the
    // refusal comes from byte 63 not being a hex digit.
    const std::pair<const char*, std::string> bad_lines[] = {
        {"66 bytes, no name", kLow + "  "},
        {"a G in the digest", g_digest + "  a"},
        {"63 digits", kLow.substr(1) + "   a"},
        {"byte 64 not a space", kLow + "\t a"},
        {"byte 65 neither space nor star", kLow + " -a"},
        {"name begins with /", kLow + "  /etc/passwd"},
        {"name with a .. part", kLow + "  a/../b"},
        {"name that is ..", kLow + "  .."},
        {"name with a . part", kLow + "  a/./b"},
        {"name with an empty part", kLow + "  a//b"},
        {"name ending in /", kLow + "  a/"},
        {"name with a backslash", kLow + "  a\\b"},
        {"name with a colon", kLow + "  c:x"},
        {"name with a tab", kLow + "  a\tb"},
        {"name with DEL", kLow + "  a\x7f"},
        {"escaped sha256sum line", "\\" + kLow + "  a\\nb"},
    };
    for (const auto& [what, line] : bad_lines) {
        // Seeded with a leftover entry, so the test shows that a refusal empties the vector
        // instead of keeping old or partial entries.
        std::vector<orvex::SumsEntry> entries = {{kLow, "left over"}};
        // The bad line sits between two good ones, so the refusal cannot come only from the last
        // line or from stopping early.
        EXPECT_FALSE(orvex::read_sums(good + line + "\n" + good, &entries)) << what;
        EXPECT_TRUE(entries.empty()) << what;
    }
}

TEST(Sha256InSums, FindsTheFirstUsableLineForTheName)
{
    for (const kv3test::SumsRow& row : kv3test::sums_rows()) {
        // Every row asks for a.zip; row.found is what the lookup must return for that row's text.
        EXPECT_EQ(orvex::sha256_in_sums(row.text, "a.zip"), row.found) << row.what;
    }
}

TEST(BaseName, IsThePartAfterTheLastSlash)
{
    EXPECT_EQ(orvex::base_name("a/b/c.txt"), "c.txt");
    EXPECT_EQ(orvex::base_name("c.txt"), "c.txt");
    // A trailing slash gives an empty base name, not the last folder.
    EXPECT_EQ(orvex::base_name("a/"), "");
}

}  // namespace
