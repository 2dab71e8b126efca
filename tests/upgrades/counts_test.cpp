/*
 * Tests count_value, which turns any text into a short query value, and counts_url, which builds
 * the counts address from a kind, a game, the from and to versions, a route and a source. The
 * first two tests use fixed cases. The third checks both functions against shared rows, first
 * swapping the rows' launcher value for this build's.
 */
#include "upgrades/counts.h"

#include "net/transfers/user_agent.h"
#include "tests/support/count_rows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CountValue, OnlyPlainBytesAndAtMostFortyOfThem)
{
    struct Case {
        std::string text;
        std::string value;
    };
    // Empty text becomes unknown. The cut to 40 comes after replacement: 39 x plus the two-byte é
    // is 41 bytes, which becomes 39 x and one '_'.
    const Case cases[] = {
        {"2.4.1", "2.4.1"},
        {"1.0 beta/2", "1.0_beta_2"},
        {"", "unknown"},
        {"kv1-v0.9", "kv1-v0.9"},
        // Each byte of a character of several bytes becomes one '_'.
        {"caf\xC3\xA9", "caf__"},
        {"a&b=c?d", "a_b_c_d"},
        {std::string(50, 'x'), std::string(40, 'x')},
        {std::string(39, 'x') + "\xC3\xA9", std::string(39, 'x') + "_"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sdlfe::count_value(c.text), c.value) << c.text;
    }
}

TEST(CountsUrl, TheQueryInItsOrder)
{
    // Each expected address holds launcher=2.4.1, the version this build's launcher_version gives.
    EXPECT_EQ(sdlfe::counts_url("https://counts.example/count", "self", "launcher", "2.4.0", "2.4.1", "launcher",
                                "github"),
              "https://counts.example/count?kind=self&game=launcher&from=2.4.0&to=2.4.1&launcher=2.4.1"
              "&via=launcher&src=github");
    // A base that already has a query gets '&' rather than '?'; the empty from becomes unknown,
    // and "1 0" becomes 1_0.
    EXPECT_EQ(sdlfe::counts_url("https://counts.example/count?site=a", "update", "kv3", "", "1 0", "hand", "none"),
              "https://counts.example/count?site=a&kind=update&game=kv3&from=unknown&to=1_0&launcher=2.4.1"
              "&via=hand&src=none");
    // An install has no version before it: the empty text, not "unknown".
    EXPECT_EQ(sdlfe::counts_url("https://c.example/n", "install", "launcher", "ignored", "2.4.1", "launcher", "none"),
              "https://c.example/n?kind=install&game=launcher&from=&to=2.4.1&launcher=2.4.1&via=launcher&src=none");
}

TEST(CountsUrl, AgreesWithTheKitsQuery)
{
    for (const kv3test::CountValueRow& row : kv3test::count_value_rows()) {
        EXPECT_EQ(sdlfe::count_value(row.text), row.value) << row.what;
    }
    // Each row's launcher member, with its '&' on both sides, is replaced by this build's value,
    // so the rest of every address must match exactly.
    const std::string rows_launcher = "&launcher=" + kv3test::kCountRowLauncher + "&";
    const std::string launcher = "&launcher=" + sdlfe::count_value(sdlfe::launcher_version()) + "&";
    for (const kv3test::CountRow& row : kv3test::count_rows()) {
        std::string address = row.address;
        const std::size_t at = address.find(rows_launcher);
        ASSERT_NE(at, std::string::npos) << row.what;
        address.replace(at, rows_launcher.size(), launcher);
        EXPECT_EQ(sdlfe::counts_url(row.base, row.kind, row.game, row.from, row.to, row.via, row.src), address)
            << row.what;
    }
}

} // namespace
