/*
 * Tests how release-list addresses are built, either from a bar-separated override text or from
 * catalog homes, and how each address is then asked in turn. release_homes fills only the first
 * "{repo}" of each address, while catalog_release_homes fills every "{repo}" and "{count}" mark.
 * Both functions mark which address is the first home and whether unsigned sums are allowed there.
 * ask_homes carries those marks into each answer, next to its text or its error.
 */
#include "net/homes/home_url.h"

#include "net/keys/trusted_keys.h"

#include "tests/net/net_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using sdlfe::HomeUrl;

// One override text and the homes it should give, compared field by field and in order.
struct OverrideCase {
    char const* override_text;
    std::vector<HomeUrl> expected;
};

TEST(ReleaseHomes, Overrides)
{
    // With two addresses the first gets both marks false and the second both true; the empty text
    // still gives one home, with an empty address.
    OverrideCase const cases[] = {
        {"https://a.invalid/{repo}/releases", {{"https://a.invalid/kv3/releases", true, true}}},
        {"https://a.invalid/{repo}|https://b.invalid/{repo}/x",
         {{"https://a.invalid/kv3", false, false}, {"https://b.invalid/kv3/x", true, true}}},
        // Only the first "{repo}" of each address is filled; "{count}" never.
        {"https://a.invalid/{repo}/{repo}?n={count}", {{"https://a.invalid/kv3/{repo}?n={count}", true, true}}},
        // Cut at the first bar only.
        {"https://a.invalid/{repo}|https://b.invalid|c", {{"https://a.invalid/kv3", false, false},
                                                          {"https://b.invalid|c", true, true}}},
        {"", {{"", true, true}}},
    };
    for (OverrideCase const& c : cases) {
        // The count 20 is passed but never appears, because override addresses keep "{count}" as
        // written.
        std::vector<HomeUrl> const homes = sdlfe::release_homes(c.override_text, "kv3", 20);
        ASSERT_EQ(homes.size(), c.expected.size()) << c.override_text;
        for (size_t i = 0; i < homes.size(); ++i) {
            EXPECT_EQ(homes[i].url, c.expected[i].url) << c.override_text;
            EXPECT_EQ(homes[i].first_home, c.expected[i].first_home) << c.override_text;
            EXPECT_EQ(homes[i].unsigned_sums, c.expected[i].unsigned_sums) << c.override_text;
        }
    }
}

TEST(CatalogReleaseHomes, FillEveryMarkAndMarkTheFirstHome)
{
    // catalog_release_homes reads the sources as shared state, so they are saved here and put back
    // at the end.
    upgrades::update::Sources const saved = upgrades::update::current_sources();
    upgrades::update::Sources sources = saved;
    sources.unsigned_sums = {"https://mirror.invalid/"};
    upgrades::update::set_sources(sources);

    std::vector<upgrades::update::Home> const homes = {
        {"hub", "https://hub.invalid/repos/{repo}/releases?per_page={count}&x={repo}", 0},
        // An inserted name holding a mark is not filled again.
        {"mirror", "https://mirror.invalid/{repo}/{count}/{count}", 1},
    };
    // Worked example: "{repo}" becomes "a{count}b" and "{count}" becomes 40. The "{count}" inside
    // the inserted name stays, so the template is filled in one pass and not again over its own
    // result.
    std::vector<HomeUrl> const urls = sdlfe::catalog_release_homes(homes, "a{count}b", 40);
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0].url, "https://hub.invalid/repos/a{count}b/releases?per_page=40&x=a{count}b");
    EXPECT_TRUE(urls[0].first_home);
    EXPECT_EQ(urls[1].url, "https://mirror.invalid/a{count}b/40/40");
    EXPECT_FALSE(urls[1].first_home);
    // The unsigned-sums mark comes from the sources, by the filled address.
    EXPECT_FALSE(urls[0].unsigned_sums);
    EXPECT_TRUE(urls[1].unsigned_sums);
    // No homes give no addresses.
    EXPECT_TRUE(sdlfe::catalog_release_homes({}, "kv3", 20).empty());
    upgrades::update::set_sources(saved);
}

using AskHomesTest = kv3test::NetTest;

TEST_F(AskHomesTest, AsksEveryHomeInOrderAndLogsEach)
{
    // Only list.json is served, so the first home answers 404 and the second answers "[]".
    write_file(served() / "list.json", "[]");
    std::vector<HomeUrl> const homes = {
        {server().url("/missing.json"), false, false},
        {server().url("/list.json"), true, true},
    };
    testing::internal::CaptureStdout();
    std::vector<upgrades::update::Answer> const answers = sdlfe::ask_homes(homes, 10, false, "games check");
    std::string const log = testing::internal::GetCapturedStdout();

    // A failed home still yields an answer, with empty text and its error, so answers line up one
    // to one with homes.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].text, "");
    EXPECT_EQ(answers[0].error, "The requested URL returned error: 404");
    EXPECT_EQ(answers[0].first_home, 0);
    EXPECT_EQ(answers[0].unsigned_sums_allowed, 0);
    EXPECT_EQ(answers[1].text, "[]");
    EXPECT_EQ(answers[1].error, "");
    EXPECT_EQ(answers[1].first_home, 1);
    EXPECT_EQ(answers[1].unsigned_sums_allowed, 1);
    // One log line per home, in the order asked, holding either the error or "answered".
    EXPECT_EQ(log, "kv3: launcher: games check at " + homes[0].url + ": The requested URL returned error: 404\n"
                   "kv3: launcher: games check at " + homes[1].url + ": answered\n");
}

}  // namespace
