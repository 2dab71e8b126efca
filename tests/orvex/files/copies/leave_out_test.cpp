/*
 * Checks orvex::leave_out_matches, which decides from a list of name-and-digest rules whether a
 * file is to be left out. Each table row supplies rules, a file name and the answer of a counting
 * digest function. The row then checks both the verdict and how often the digest was asked for.
 * Together the rows pin down these rules: names fold only ASCII case, digests compare without
 * regard to case, and the digest is fetched only when a name meets a rule that carries one. It is
 * fetched once for all such rules unless it comes back empty.
 */
#include "orvex/files/copies/leave_out.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kDigest = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
const std::string kOther = "2c26b46b68ffc68ff99b453c1d30413413422d706483bfa0f98a5e886266e7ae";

// Folds only ASCII lowercase letters to capitals and passes every other byte through, so the
// digest rows can test case-blind comparison of hex text.
std::string upper(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

struct MatchCase {
    const char* what;
    std::vector<orvex::LeaveOut> rules;
    std::string name;
    std::string digest;  // what the file's digest function answers
    bool matches;
    // How many times leave_out_matches must call the digest function for this row.
    int digest_calls;
};

TEST(LeaveOutMatches, FollowsNameAndDigestRules)
{
    const MatchCase cases[] = {
        {"name only, other case", {{"Thumbs.db", ""}}, "THUMBS.DB", kDigest, true, 0},
        {"name only, same case", {{"thumbs.db", ""}}, "thumbs.db", kDigest, true, 0},
        {"other name", {{"Thumbs.db", ""}}, "Thumbs.db2", kDigest, false, 0},
        {"empty rule name", {{"", ""}}, "", kDigest, false, 0},
        {"non-ASCII bytes do not fold", {{"\xc3\x89t\xc3\xa9", ""}}, "\xc3\xa9t\xc3\xa9", kDigest, false, 0},
        {"digest equal", {{"a.bin", kDigest}}, "a.bin", kDigest, true, 1},
        {"digest in capitals", {{"a.bin", upper(kDigest)}}, "A.BIN", kDigest, true, 1},
        {"file digest in capitals", {{"a.bin", kDigest}}, "a.bin", upper(kDigest), true, 1},
        {"digest differs", {{"a.bin", kOther}}, "a.bin", kDigest, false, 1},
        {"unreadable file", {{"a.bin", kDigest}}, "a.bin", "", false, 1},
        {"digest rule of another name reads nothing", {{"b.bin", kDigest}}, "a.bin", kDigest, false, 0},
        {"one digest serves every rule", {{"a.bin", kOther}, {"a.bin", kDigest}}, "a.bin", kDigest, true, 1},
        {"an empty digest is asked again", {{"a.bin", kOther}, {"a.bin", kDigest}}, "a.bin", "", false, 2},
        {"plain rule after a digest rule", {{"a.bin", kOther}, {"A.bin", ""}}, "a.bin", kDigest, true, 1},
        {"a folder part never matches", {{"x/a.bin", ""}}, "a.bin", kDigest, false, 0},
        {"no rules", {}, "a.bin", kDigest, false, 0},
    };
    for (const MatchCase& c : cases) {
        int calls = 0;
        // Counts each call so the row can check the digest is read only when a name matches a rule
        // that carries a digest.
        const orvex::DigestSource digest = [&]() {
            ++calls;
            return c.digest;
        };
        EXPECT_EQ(orvex::leave_out_matches(c.rules, c.name, digest), c.matches) << c.what;
        EXPECT_EQ(calls, c.digest_calls) << c.what;
    }
}

TEST(LeaveOutMatches, WithoutDigestFunctionOnlyNameRulesMatch)
{
    const std::vector<orvex::LeaveOut> rules = {{"a.bin", kDigest}};
    // With a null digest function a digest rule cannot be confirmed and gives no match, while a
    // name-only rule for the same file still matches.
    EXPECT_FALSE(orvex::leave_out_matches(rules, "a.bin", nullptr));
    const std::vector<orvex::LeaveOut> both = {{"a.bin", kDigest}, {"a.bin", ""}};
    EXPECT_TRUE(orvex::leave_out_matches(both, "a.bin", nullptr));
}

}  // namespace
