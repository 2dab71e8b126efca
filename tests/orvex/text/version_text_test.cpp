/*
 * Table tests for two text helpers: `version_in_tag`, which takes the version out of a release
 * tag, and `compare_version_texts`, which orders two dotted version texts or returns -2 when
 * either is not one. Each row is checked with the input streamed into the failure message. Every
 * comparison with a definite answer is also run with its sides swapped.
 */
#include "orvex/text/version_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KitVersionInTag, TakesTheDigitsAfterTheLastV)
{
    // The rows show the rule. The version is read after the last v or V, or from the start when
    // there is none. It is cut at the first character that is neither a digit nor a dot, and
    // trailing dots are dropped. So "kv3 1.0" gives "3", because the space ends it.
    // "v2.0.0-preview1" gives nothing, because its last v is inside "preview" and is followed by a
    // letter. A leading dot (".5") and doubled dots ("1..2") stay.
    const std::pair<std::string, std::string> cases[] = {
        {"v1.2.3", "1.2.3"},
        {"V2.0", "2.0"},
        {"1.4.0", "1.4.0"},
        {"kv3-v1.2.3", "1.2.3"},
        {"v1.2.3-beta", "1.2.3"},
        {"v12.0.0rc1", "12.0.0"},
        {"v2.0.0-preview1", ""},
        {"release-1.2", ""},
        {"kv3 1.0", "3"},
        {"v1.2.", "1.2"},
        {"v1.2.3.", "1.2.3"},
        {"v1...", "1"},
        {"v.5", ".5"},
        {"v1..2", "1..2"},
        {"v", ""},
        {"", ""},
        {"...", ""},
    };
    for (const auto& [tag, version] : cases) {
        EXPECT_EQ(orvex::version_in_tag(tag), version) << "tag: " << tag;
    }
}

TEST(KitCompareVersionTexts, ComparesPartByPartOrRefuses)
{
    struct Case {
        std::string a;
        std::string b;
        int result;
    };
    const Case cases[] = {
        {"1.2.3", "1.2.3", 0},
        {"1.2", "1.2.0", 0},
        {"1", "1.0.0.0", 0},
        {"0", "0.0", 0},
        {"1.10", "1.9", 1},
        {"2", "10", -1},
        {"1.2.3", "1.3", -1},
        {"1.3", "1.2.3", 1},
        {"1.0.0.1", "1", 1},
        {"01.2", "1.2", 0},
        {"0001", "1", 0},
        {"123456789", "1", 1},
        {"999999999.1", "999999999", 1},
        {"1", "999999999", -1},
        {"1234567890", "1", -2},
        {"1", "1.0000000000", -2},
        {"1.2.3.4.5.6", "1.2.3.4.5.7", -1},
        {"1.2.3.4.5.6.7.8.9.10.11.12", "1.2.3.4.5.6.7.8.9.10.11.12.0.0", 0},
        {"", "1", -2},
        {"1", "", -2},
        {"", "", -2},
        {"1.", "1", -2},
        {".1", "1", -2},
        {"1..2", "1.2", -2},
        {"1.2a", "1.2", -2},
        {"v1.2", "1.2", -2},
        {" 1", "1", -2},
        {"+1", "1", -2},
        {"-1", "1", -2},
        {"1", "1.x", -2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::compare_version_texts(c.a, c.b), c.result) << c.a << " against " << c.b;
        // Refusal is not negated on the swap, since -(-2) would be 2. Only ordered answers are
        // checked to flip sign.
        if (c.result != -2) {
            EXPECT_EQ(orvex::compare_version_texts(c.b, c.a), -c.result) << c.b << " against " << c.a;
        }
    }
}

}  // namespace
