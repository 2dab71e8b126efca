/*
 * Checks the pure functions behind the start count and its query. start_count_kind turns the last
 * version seen, this copy's version, the fresh-setup flag and a launcher's recorded tag into 0
 * (nothing), 1 (an install) or 2 (an update by hand), as the row names show. count_value,
 * counts_address and update_counts_address are checked against shared row tables and a few
 * hand-built addresses. Those expectations fix how the launcher name is cleaned, how empty parts
 * are written and how via and src are chosen.
 */
#include "orvex/update/notes/counts_query.h"

#include "tests/support/count_rows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KitStartCountKind, InstallsAndUpdatesByHand)
{
    // what names the row in failure messages; recorded_tag is the tag a launcher left, empty when
    // it left none.
    struct Case {
        const char* what;
        std::string last_version;
        std::string this_version;
        bool fresh_setup;
        std::string recorded_tag;
        int kind;
    };
    // A version part of ten digits makes the rows' versions not comparable, and each such row
    // expects 2, an update, even when the tag names that very version.
    const std::string ten_digits = "1234567890";
    // A launcher's record cancels the count only when it names this copy's version, in either form
    // shown ("v1.3.0" or "kv3-v1.3"). "1.3" against "1.3.0" compares as the same version, so even
    // a fresh setup counts nothing once a last version is known.
    const Case cases[] = {
        {"a newer version, no record", "1.2.0", "1.3.0", false, "", 2},
        {"a newer version the launcher recorded", "1.2.0", "1.3.0", false, "v1.3.0", 0},
        {"the launcher's record in another form", "1.2.0", "1.3.0", false, "kv3-v1.3", 0},
        {"a record of another version", "1.2.0", "1.3.0", false, "v1.2.0", 2},
        {"a record that is no version", "1.2.0", "1.3.0", false, "release", 2},
        {"the same version", "1.3.0", "1.3.0", false, "", 0},
        {"the same version written shorter", "1.3", "1.3.0", true, "", 0},
        {"an older version", "1.4.0", "1.3.0", false, "", 0},
        {"a fresh setup", "", "1.3.0", true, "", 1},
        {"a fresh setup the launcher installed", "", "1.3.0", true, "v1.3.0", 0},
        {"no last version, no fresh setup", "", "1.3.0", false, "", 0},
        {"no version of this copy", "1.2.0", "", true, "", 0},
        {"nothing known", "", "", true, "", 0},
        {"a last version of ten digits does not compare: an update", ten_digits, "1.3.0", false, "", 2},
        {"this version of ten digits", "1.2.0", ten_digits, false, "", 2},
        {"a last version that is no version", "1.2.x", "1.3.0", false, "", 2},
        {"a record of ten digits differs", "1.2.0", "1.3.0", false, "v" + ten_digits, 2},
        {"a record with this version of ten digits", "1.2.0", ten_digits, false, "v" + ten_digits, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::start_count_kind(c.last_version, c.this_version, c.fresh_setup, c.recorded_tag), c.kind)
            << c.what;
    }
}

TEST(KitCountValue, OnlyPlainBytesAndAtMostFortyOfThem)
{
    // The rows come from a shared table, so this test and the address rows agree on what a value
    // may hold.
    for (const kv3test::CountValueRow& row : kv3test::count_value_rows()) {
        EXPECT_EQ(orvex::count_value(row.text), row.value) << row.what;
    }
}

TEST(KitCountsAddress, TheQueryInItsOrder)
{
    for (const kv3test::CountRow& row : kv3test::count_rows()) {
        // Every row uses the same launcher name, so the rows vary only the base, kind, versions,
        // via and src.
        EXPECT_EQ(orvex::counts_address(row.base, row.kind, row.game, row.from, row.to, kv3test::kCountRowLauncher,
                                        row.via, row.src),
                  row.address)
            << row.what;
    }
    // Each byte outside the plain set becomes an underscore: "/", the blank and both bytes of the
    // two-byte letter give "game_2___". An empty from stays as "from=".
    EXPECT_EQ(orvex::counts_address("https://c.example/n", "install", "kv3", "", "1.0", "game/2 \xC3\xA9", "game",
                                    "none"),
              "https://c.example/n?kind=install&game=kv3&from=&to=1.0&launcher=game_2___&via=game&src=none");
    // An empty launcher name is written as "unknown".
    EXPECT_EQ(orvex::counts_address("https://c.example/n", "install", "kv3", "", "1.0", "", "game", "none"),
              "https://c.example/n?kind=install&game=kv3&from=&to=1.0&launcher=unknown&via=game&src=none");
}

TEST(KitUpdateCountsAddress, TheAgentNamesLauncherAndVia)
{
    struct Case {
        std::string agent;
        bool github;
        std::string tail;
    };
    // via is game only for the exact agent "game"; "Game", other names and an empty agent give
    // launcher. The github flag alone picks src=github or src=mirror.
    const Case cases[] = {
        {"launcher", true, "launcher=launcher&via=launcher&src=github"},
        {"game", false, "launcher=game&via=game&src=mirror"},
        {"Game", true, "launcher=Game&via=launcher&src=github"},
        {"kv3launcher 2.4", false, "launcher=kv3launcher_2.4&via=launcher&src=mirror"},
        {"", false, "launcher=unknown&via=launcher&src=mirror"},
    };
    for (const Case& c : cases) {
        // The base already holds a query, so the parameters follow with "&".
        EXPECT_EQ(orvex::update_counts_address("https://c.example/n?x=1", "kv3", "1.2.0", "1.3.0", c.github, c.agent),
                  "https://c.example/n?x=1&kind=update&game=kv3&from=1.2.0&to=1.3.0&" + c.tail)
            << c.agent;
    }
    // With no base the query starts at "?", and empty versions become "unknown" here, unlike
    // counts_address, which keeps from empty.
    EXPECT_EQ(orvex::update_counts_address("", "qm", "", "", false, "game"),
              "?kind=update&game=qm&from=unknown&to=unknown&launcher=game&via=game&src=mirror");
}

} // namespace
