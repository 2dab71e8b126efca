/*
 * Checks how host release lists are read into Release records, how several hosts' answers are
 * merged, and how one release is picked by tag. read_release_list parses a single text.
 * merge_answers runs each answer through it and marks every release with its answer's home and
 * unsigned-sums flags. pick_release searches the merged set for an exact tag, takes the first copy
 * the caller's filter accepts (first-home copies ahead of the rest) and gathers the other usable
 * copies' assets as alternates. Every shape is tried in both host formats through the host_lists
 * helpers, so both formats must read alike.
 */
#include "upgrades/releases/release_list.h"

#include "tests/upgrades/host_lists.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace upgrades::update;

using kv3test::answer;
using kv3test::asset_object;
using kv3test::Host;
using kv3test::host_list;
using kv3test::release_object;
using kv3test::upgrades_data;

// Reads a text that must parse. A failure marks the test failed and prints the reader's error and
// the text, but the emptied list is still returned so the caller's later asserts report what else
// went wrong.
std::vector<Release> read_ok(const std::string& text)
{
    std::vector<Release> releases;
    std::string error;
    EXPECT_TRUE(read_release_list(text, &releases, &error)) << error << "\n" << text;
    return releases;
}

TEST(ReleaseList, BothHostsListsReadTheSame)
{
    // Both fixtures must give the same three releases in the same order, and SCOPED_TRACE names
    // the file on any failure.
    for (const char* file : {"github_releases.json", "gitea_releases.json"}) {
        SCOPED_TRACE(file);
        const std::vector<Release> releases = read_ok(upgrades_data(file));
        ASSERT_EQ(releases.size(), 3u);
        const Release& stable = releases[0];
        EXPECT_EQ(stable.tag, "v2.5.0");
        // JSON has to escape carriage returns, quotes and backslashes, so this checks that the
        // reader undoes those escapes in the body.
        EXPECT_EQ(stable.body, "## Changes\r\n- Faster \"downloads\"\r\n- Fixes for C:\\Games paths\r\n");
        EXPECT_FALSE(stable.draft);
        EXPECT_FALSE(stable.prerelease);
        ASSERT_EQ(stable.assets.size(), 2u);
        EXPECT_EQ(stable.assets[0].name, "Hexfall-Launcher-2.5.0-x86_64.AppImage");
        EXPECT_EQ(stable.assets[0].size, 48234496u);
        // Only the tail of the path is compared, so the check holds whatever scheme and host each
        // fixture's address uses.
        EXPECT_NE(stable.assets[0].url.find("/releases/download/v2.5.0/Hexfall-Launcher-2.5.0-x86_64.AppImage"),
                  std::string::npos);
        EXPECT_EQ(stable.assets[1].name, "SHA256SUMS");
        EXPECT_EQ(stable.assets[1].size, 180u);
        // Read records carry no home's marks: merging and picking set them.
        EXPECT_TRUE(stable.other_assets.empty());
        EXPECT_FALSE(stable.unsigned_sums_allowed);
        EXPECT_FALSE(stable.from_first_home);

        EXPECT_EQ(releases[1].tag, "v2.6.0-rc1");
        EXPECT_TRUE(releases[1].prerelease);
        EXPECT_EQ(releases[1].body, "");  // GitHub's null body too
        EXPECT_EQ(releases[2].tag, "v2.7.0");
        EXPECT_TRUE(releases[2].draft);
    }
}

TEST(ReleaseList, TextsThatAreNoListAreRefused)
{
    struct Case {
        std::string text;
        const char* error;
    };
    // Each text fails for its own reason: a lone object, a lone string, bytes after a complete
    // array, text that is not JSON, empty input, and an array cut short. Byte offsets count from
    // zero. In "[] x" the array ends at byte 1 and the x is at byte 3. In the second row the stray
    // ] is at byte 7, so the reader skipped the vertical tab and form feed as white space.
    const Case cases[] = {
        {R"({"tag_name": "v1.0.0"})", "not a list of releases"},
        {"\"releases\"", "not a list of releases"},
        {"[] x", "text after the value at byte 3"},
        {"[]\n\t\r\v\f]", "text after the value at byte 7"},
        {"<html>rate limited</html>", "at byte 0"},
        {"", "at byte 0"},
        {"[{\"tag_name\": \"v1.0.0\"", "at byte"},
    };
    for (const Case& c : cases) {
        // The list starts with one old record, so the check below proves a failed read empties the
        // list rather than leaving stale entries.
        std::vector<Release> releases{Release{"old", "", 0, 0, {}, {}, 0, {}, 0}};
        std::string error;
        EXPECT_FALSE(read_release_list(c.text, &releases, &error)) << c.text;
        // Only a fragment of the message is matched, so the words around the byte offset can
        // change freely.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave " << error;
        EXPECT_TRUE(releases.empty()) << "the old list is cleared: " << c.text;
    }
    // White space around the array is accepted, and an empty array succeeds with no releases.
    EXPECT_TRUE(read_ok(" [ ] \n").empty());
}

TEST(ReleaseList, MembersOfTheWrongKindInBothHostsShapes)
{
    struct Case {
        const char* what;
        std::string members;
        bool kept;
        unsigned char draft;
        unsigned char prerelease;
        std::size_t assets;
    };
    // Each row's members are wrapped in a release object of the host's shape. kept says whether a
    // release survives; draft, prerelease and assets give what it must read. A tag must be a
    // non-empty string, and the first occurrence of a repeated member decides, so a number tag
    // first drops the release while a string tag first keeps it. Flags of the wrong kind read as
    // false, and assets that are not an array give none. Inside an array only objects count, so
    // [1, "a.zip", null, [], {}] gives one asset.
    const Case cases[] = {
        {"a plain release", R"("tag_name": "v1.0.0", "draft": false, "prerelease": true)", true, 0, 1, 0},
        {"no tag", R"("name": "v1.0.0", "draft": false)", false, 0, 0, 0},
        {"an empty tag", R"("tag_name": "")", false, 0, 0, 0},
        {"a number for a tag", R"("tag_name": 100)", false, 0, 0, 0},
        {"a number first, a string later", R"("tag_name": 100, "tag_name": "v1.0.0")", false, 0, 0, 0},
        {"a string first, a number later", R"("tag_name": "v1.0.0", "tag_name": 100)", true, 0, 0, 0},
        {"a draft as a string", R"("tag_name": "v1.0.0", "draft": "true", "prerelease": 1)", true, 0, 0, 0},
        {"the first draft flag holds", R"("tag_name": "v1.0.0", "draft": true, "draft": false)", true, 1, 0, 0},
        {"assets as an object", R"("tag_name": "v1.0.0", "assets": {"name": "a.zip"})", true, 0, 0, 0},
        {"assets of other kinds", R"("tag_name": "v1.0.0", "assets": [1, "a.zip", null, [], {}])", true, 0, 0, 1},
    };
    for (Host host : {Host::github, Host::gitea}) {
        for (const Case& c : cases) {
            // The number, string and null ahead of the release are skipped without failing the
            // read, so only the wrapped object can add a release.
            const std::string text = "[7, \"x\", null, " + release_object(host, c.members) + "]";
            const std::vector<Release> releases = read_ok(text);
            SCOPED_TRACE(c.what);
            // A failed ASSERT ends the whole test, so releases[0] is read only when the count is
            // right.
            ASSERT_EQ(releases.size(), c.kept ? 1u : 0u);
            if (c.kept) {
                EXPECT_EQ(releases[0].tag, "v1.0.0");
                EXPECT_EQ(releases[0].draft, c.draft);
                EXPECT_EQ(releases[0].prerelease, c.prerelease);
                EXPECT_EQ(releases[0].assets.size(), c.assets);
            }
        }
    }
}

TEST(ReleaseList, AssetSizesAreLeadingDigitsAndNeverOverflow)
{
    constexpr std::uint64_t most = UINT64_MAX;
    // A size is read from the leading decimal digits of the raw member. A quoted number, a minus
    // sign or a literal has no leading digit and gives 0, while 12.7 and 3e9 stop at the dot or
    // the e and give 12 and 3. Digits past what 64 bits hold stop at UINT64_MAX instead of
    // wrapping, so 18446744073709551616, one above the top, still reads as the top.
    const std::pair<const char*, std::uint64_t> cases[] = {
        {"123", 123},
        {"\"123\"", 0},
        {"12.7", 12},
        {"3e9", 3},
        {"0", 0},
        {"18446744073709551615", most},
        {"18446744073709551616", most},
        {"123456789012345678901234567890", most},
        {"-5", 0},
        {"null", 0},
        {"true", 0},
    };
    for (Host host : {Host::github, Host::gitea}) {
        for (const auto& [size, expected] : cases) {
            const std::string asset =
                asset_object(host, std::string(R"("name": "a.zip", "size": )") + size +
                                       R"(, "browser_download_url": "https://example.test/a.zip")");
            const std::vector<Release> releases =
                read_ok("[" + release_object(host, R"("tag_name": "v1", "assets": [)" + asset + "]") + "]");
            ASSERT_EQ(releases.size(), 1u);
            ASSERT_EQ(releases[0].assets.size(), 1u);
            EXPECT_EQ(releases[0].assets[0].size, expected) << size;
        }
    }
    // Without a size, a name or an address the asset is still listed.
    const std::vector<Release> bare = read_ok(R"([{"tag_name": "v1", "assets": [{"name": 5}]}])");
    ASSERT_EQ(bare[0].assets.size(), 1u);
    // A name given as a number reads as empty, the same as an absent name.
    EXPECT_EQ(bare[0].assets[0].name, "");
    EXPECT_EQ(bare[0].assets[0].url, "");
    EXPECT_EQ(bare[0].assets[0].size, 0u);
}

TEST(MergeAnswers, ReadAnswersGiveTheirReleasesAndTheFirstFailureIsKept)
{
    // With no answers nothing is read, and first_failed has nothing to point at.
    const Releases none = merge_answers({});
    EXPECT_TRUE(none.releases.empty());
    EXPECT_EQ(none.answers_read, 0);
    EXPECT_EQ(none.first_failed, nullptr);

    // The checks below show that the third flag marks the first home and the fourth allows
    // unsigned sums. So the mirror's releases allow unsigned sums, and the primary's releases
    // belong to the first home.
    const std::vector<Answer> answers = {
        answer("", "Could not resolve host", true, false),
        answer(upgrades_data("gitea_releases.json"), "", false, true),
        answer("not json", "", false, false),
        answer("[]", "", false, false),
        answer(upgrades_data("github_releases.json"), "", true, false),
    };
    const Releases all = merge_answers(answers);
    // Three answers are read: the mirror's, the empty array, and the primary's. The transport
    // failure and the non-JSON text are not counted.
    EXPECT_EQ(all.answers_read, 3);
    // first_failed points into the caller's vector, so that vector must outlive any use of the
    // result. The first failure is a transport error, and first_error stays empty even though the
    // later non-JSON answer failed to read.
    EXPECT_EQ(all.first_failed, &answers[0]);
    EXPECT_EQ(all.first_error, "");
    ASSERT_EQ(all.releases.size(), 6u);
    ASSERT_EQ(all.first_home.size(), 6u);
    // Releases keep answer order, the mirror's three and then the primary's three, and first_home
    // holds one flag per release in the same order.
    for (std::size_t i = 0; i < 6; ++i) {
        const bool from_mirror = i < 3;
        EXPECT_EQ(all.first_home[i], !from_mirror) << i;
        EXPECT_EQ(all.releases[i].unsigned_sums_allowed, from_mirror ? 1 : 0) << i;
    }
    // The merged release keeps the address of the host that answered.
    EXPECT_EQ(all.releases[0].assets[0].url.rfind("https://mirror.example.test/", 0), 0u);

    // A text that cannot be read keeps the reader's words.
    const std::vector<Answer> unreadable = {answer("{}", "", true, false), answer("", "timeout", false, false)};
    const Releases bad = merge_answers(unreadable);
    // Neither answer is read: {} parses but is no list, and the second answer carries only a
    // transport error.
    EXPECT_EQ(bad.answers_read, 0);
    EXPECT_EQ(bad.first_failed, &unreadable[0]);
    EXPECT_EQ(bad.first_error, "not a list of releases");
}

// Returns asset names in order, so a whole asset list compares in one EXPECT_EQ.
std::vector<std::string> names_of(const std::vector<Asset>& assets)
{
    std::vector<std::string> names;
    for (const Asset& asset : assets) {
        names.push_back(asset.name);
    }
    return names;
}

TEST(PickRelease, FirstHomeFirstAndEveryOtherCopyAnAlternate)
{
    // The mirror answers first; the primary home second.
    const std::vector<Answer> answers = {
        answer(host_list(Host::gitea, {{"v2.5.0", false, false, {"mirror.zip"}},
                                       {"v2.5.0", true, false, {"mirror-draft.zip"}},
                                       {"v2.5.0", false, true, {"mirror-pre.zip"}},
                                       {"v2.4.0", false, false, {"old.zip"}}}),
               "", false, true),
        answer(host_list(Host::github, {{"v2.5.0", false, false, {"primary.zip"}}, {"v2.5.0", false, false, {}}}),
               "", true, false),
        answer(host_list(Host::gitea, {{"v2.5.0", false, false, {"second-mirror.zip"}}}), "", false, false),
    };
    const Releases all = merge_answers(answers);
    auto takes_all = [](const Release&) { return true; };

    // The filter takes everything, and the primary's first copy wins although the mirror answered
    // first. Alternates are the tag's other copies that are neither drafts nor pre-releases and
    // have assets, in answer order. That leaves the mirror's and the second mirror's copies and
    // excludes the primary's empty copy, the draft and the pre-release.
    const Release primary = pick_release(all, "v2.5.0", takes_all);
    EXPECT_EQ(names_of(primary.assets), std::vector<std::string>{"primary.zip"});
    EXPECT_TRUE(primary.from_first_home);
    // The picked record carries the unsigned-sums mark of its own copy, which for the primary is
    // false.
    EXPECT_FALSE(primary.unsigned_sums_allowed);
    ASSERT_EQ(primary.other_assets.size(), 2u) << "drafts, pre-releases and copies without assets are no alternates";
    EXPECT_EQ(names_of(primary.other_assets[0]), std::vector<std::string>{"mirror.zip"});
    EXPECT_EQ(names_of(primary.other_assets[1]), std::vector<std::string>{"second-mirror.zip"});
    // This runs parallel to other_assets and holds each alternate's own mark: true for the mirror,
    // false for the second mirror.
    EXPECT_EQ(primary.other_unsigned_sums_allowed, (std::vector<bool>{true, false}));

    // Every first-home copy is asked before any other, its copy without
    // assets too.
    auto not_primary = [](const Release& r) { return r.assets.empty() || r.assets[0].name != "primary.zip"; };
    const Release bare = pick_release(all, "v2.5.0", not_primary);
    EXPECT_TRUE(bare.assets.empty());
    EXPECT_TRUE(bare.from_first_home);
    // The refused primary copy with assets turns into the first alternate, ahead of the two
    // mirrors' copies.
    ASSERT_EQ(bare.other_assets.size(), 3u);
    EXPECT_EQ(names_of(bare.other_assets[0]), std::vector<std::string>{"primary.zip"});

    // The primary copy refused: the mirror's is chosen, and the refused copy
    // still serves as an alternate, first-home first.
    auto with_mirror_zip = [](const Release& r) { return !r.assets.empty() && r.assets[0].name == "mirror.zip"; };
    const Release chosen = pick_release(all, "v2.5.0", with_mirror_zip);
    EXPECT_EQ(names_of(chosen.assets), std::vector<std::string>{"mirror.zip"});
    EXPECT_FALSE(chosen.from_first_home);
    EXPECT_TRUE(chosen.unsigned_sums_allowed);
    // The primary's empty copy is refused here too and has no assets, so it cannot be an alternate
    // and two alternates remain.
    ASSERT_EQ(chosen.other_assets.size(), 2u);
    EXPECT_EQ(names_of(chosen.other_assets[0]), std::vector<std::string>{"primary.zip"});
    EXPECT_EQ(names_of(chosen.other_assets[1]), std::vector<std::string>{"second-mirror.zip"});

    // Tags match byte for byte; drafts and pre-releases are never chosen.
    auto named = [](const char* name) {
        return [name](const Release& r) { return !r.assets.empty() && r.assets[0].name == name; };
    };
    for (const char* refused : {"mirror-draft.zip", "mirror-pre.zip"}) {
        // Drafts and pre-releases are never chosen, so a filter that accepts only them gets an
        // empty Release with no alternates.
        const Release none = pick_release(all, "v2.5.0", named(refused));
        EXPECT_EQ(none.tag, "") << refused;
        EXPECT_TRUE(none.assets.empty());
        EXPECT_TRUE(none.other_assets.empty());
        EXPECT_FALSE(none.from_first_home);
    }
    EXPECT_EQ(pick_release(all, "2.5.0", takes_all).tag, "");
    EXPECT_EQ(pick_release(all, "V2.5.0", takes_all).tag, "");
    // v2.4.0 exists only on the mirror, so the mirror's copy is chosen and there are no
    // alternates.
    const Release old = pick_release(all, "v2.4.0", takes_all);
    EXPECT_EQ(names_of(old.assets), std::vector<std::string>{"old.zip"});
    EXPECT_TRUE(old.other_assets.empty());
}

} // namespace
