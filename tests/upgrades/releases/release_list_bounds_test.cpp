// The release-list reader keeps only what judging and the notes use, within
// its bounds, and reads every text as a whole JSON tree would: the same
// releases, the same faults at the same bytes.
#include "upgrades/releases/release_list.h"

#include "startup/json_reader.h"
#include "tests/support/byte_variants.h"
#include "tests/upgrades/host_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace upgrades::update;

using kv3test::asset_object;
using kv3test::Host;
using kv3test::release_object;
using kv3test::upgrades_data;

// Reads text that must succeed, reporting the reader's error if it does not, and returns whatever
// was read either way.
std::vector<Release> read_ok(const std::string& text)
{
    std::vector<Release> releases;
    std::string error;
    EXPECT_TRUE(read_release_list(text, &releases, &error)) << error;
    return releases;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Line feeds plus one, so "a\n" counts 2 and "" counts 0; the expected counts below follow this
// rule.
std::size_t count_lines(const std::string& text)
{
    return text.empty() ? 0 : static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

// The release list as a whole tree gives it, without bounds: the reading the
// member-by-member reader must agree with wherever the bounds do not reach.
bool tree_reading(const std::string& text, std::vector<Release>& releases, std::string& error)
{
    // Cleared first, so a failed reading leaves nothing, as expect_read_as_a_tree also demands of
    // the reader.
    releases.clear();
    JsonValue list;
    if (!read_json(text, list, error)) {
        return false;
    }
    if (list.kind != JsonValue::array) {
        error = "not a list of releases";
        return false;
    }
    // Gives "" for a missing member or one that is not a string; with duplicate keys it takes
    // whichever member() returns, and the reader must agree.
    const auto text_of = [](const JsonValue& object, const char* key) {
        const JsonValue* value = object.member(key);
        return value != nullptr && value->kind == JsonValue::string ? value->text : std::string();
    };
    // 1 only for JSON true, so "yes" or a number reads as 0.
    const auto flag_of = [](const JsonValue& object, const char* key) -> unsigned char {
        const JsonValue* value = object.member(key);
        return value != nullptr && value->kind == JsonValue::boolean && value->flag ? 1 : 0;
    };
    for (const JsonValue& item : list.items) {
        // Items that are not objects, or that lack a non-empty string tag, are skipped without
        // error.
        if (item.kind != JsonValue::object || text_of(item, "tag_name").empty()) {
            continue;
        }
        Release release;
        release.tag = text_of(item, "tag_name");
        release.body = text_of(item, "body");
        release.draft = flag_of(item, "draft");
        release.prerelease = flag_of(item, "prerelease");
        const JsonValue* assets = item.member("assets");
        // An assets member of any other kind counts as no assets.
        for (const JsonValue& asset : assets != nullptr && assets->kind == JsonValue::array ? assets->items
                                                                                          : std::vector<JsonValue>{}) {
            if (asset.kind != JsonValue::object) {
                continue;
            }
            std::uint64_t size = 0;
            const JsonValue* number = asset.member("size");
            if (number != nullptr && number->kind == JsonValue::number) {
                // from_chars reads only a leading unsigned integer: "12.7" gives 12, "-2.5" fails
                // and gives 0, and a value past 64 bits gives the largest uint64_t.
                const auto [end, fault] =
                    std::from_chars(number->text.data(), number->text.data() + number->text.size(), size);
                size = fault == std::errc::result_out_of_range ? std::numeric_limits<std::uint64_t>::max()
                       : fault == std::errc()                  ? size
                                                               : 0;
            }
            release.assets.push_back({text_of(asset, "name"), text_of(asset, "browser_download_url"), size});
        }
        releases.push_back(release);
    }
    return true;
}

// Sizes are asserted before indexing, so a length mismatch stops the comparison instead of reading
// past the shorter vector.
void expect_same(const std::vector<Release>& ours, const std::vector<Release>& tree, const std::string& text)
{
    ASSERT_EQ(ours.size(), tree.size()) << text;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(ours[i].tag, tree[i].tag) << text;
        EXPECT_EQ(ours[i].body, tree[i].body) << text;
        EXPECT_EQ(ours[i].draft, tree[i].draft) << text;
        EXPECT_EQ(ours[i].prerelease, tree[i].prerelease) << text;
        ASSERT_EQ(ours[i].assets.size(), tree[i].assets.size()) << text;
        for (std::size_t j = 0; j < ours[i].assets.size(); ++j) {
            EXPECT_EQ(ours[i].assets[j].name, tree[i].assets[j].name) << text;
            EXPECT_EQ(ours[i].assets[j].url, tree[i].assets[j].url) << text;
            EXPECT_EQ(ours[i].assets[j].size, tree[i].assets[j].size) << text;
        }
    }
}

// The reader must succeed exactly when the tree does; on failure it must give the same error text
// and leave its output empty.
void expect_read_as_a_tree(const std::string& text)
{
    std::vector<Release> ours;
    std::vector<Release> tree;
    std::string our_error;
    std::string tree_error;
    const bool ok = read_release_list(text, &ours, &our_error);
    ASSERT_EQ(ok, tree_reading(text, tree, tree_error)) << text << "\n" << our_error << " / " << tree_error;
    if (!ok) {
        EXPECT_EQ(our_error, tree_error) << text;
        EXPECT_TRUE(ours.empty());
        return;
    }
    expect_same(ours, tree, text);
}

TEST(ReleaseListReading, EveryPrefixAndChangedByteReadsAsAWholeTree)
{
    // Both hosts' lists, duplicate and odd members, escapes, nesting the
    // reader passes over, and every other kind of value.
    const std::string odd = R"([7, "x", null, true, [[{"tag_name": "v0"}]],
 {"tag_name": "v1\u0041", "tag_name": 5, "body": "a\nb\\\"\ud83d\ude00", "draft": true, "draft": false,
  "prerelease": "yes", "extra": {"assets": [{"name": "n"}], "k": [1, -2.5e3, {}, []]},
  "assets": [3, {"name": "a.zip", "size": 12.7, "browser_download_url": "https://h/a", "name": "b"},
             {"size": "9", "uploader": {"login": "x"}}, []], "assets": [{"name": "late"}]},
 {"body": "no tag"}, {"tag_name": "", "assets": {"name": "x"}}, {}
])";
    // Each sample goes through every_prefix_and_byte, which calls expect_read_as_a_tree on
    // truncated and byte-changed forms of it, so a fault at any offset must be reported as the
    // tree reports it.
    for (const std::string& sample :
         {upgrades_data("github_releases.json"), upgrades_data("gitea_releases.json"), odd}) {
        fuzz_test::every_prefix_and_byte(sample, 69, expect_read_as_a_tree);
    }
}

TEST(ReleaseListReading, FaultsReadAsInAWholeTree)
{
    for (const char* text :
         {"", "   ", "[", "[1,", "[1 2]", "[{", "[{\"tag_name\"", "[{\"tag_name\" 1}]", "[{\"tag_name\":}]",
          "[{,}]", "[{\"a\":1,}]", "[{\"a\":1 \"b\":2}]", "[{\"assets\": [{\"name\": \"x\" \"size\": 1}]}]",
          "[{\"assets\": [{\"size\": 1,]}]", "[{\"body\": \"\\u12G4\"}]", "[{\"tag_name\": \"v1\\", "[] x",
          "{\"a\": [1, }", "\"open", "[{\"k\": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]"}) {
        expect_read_as_a_tree(text);
    }
    // Deep nesting inside a release is refused where the tree refuses it.
    expect_read_as_a_tree("[{\"extra\": " + std::string(70, '[') + std::string(70, ']') + "}]");
    expect_read_as_a_tree("[{\"assets\": [{\"x\": " + std::string(70, '[') + std::string(70, ']') + "}]}]");
}

TEST(ReleaseListBounds, ABodyIsCutToItsBytesAndLinesAtWholeLines)
{
    struct Case {
        const char* what;
        std::string body;  // as JSON string content
        std::size_t bytes;
        std::size_t lines;
    };
    // Builds count lines of width bytes each plus a line feed, so 63 'b's make 64-byte lines.
    const auto lines_of = [](std::size_t count, std::size_t width = 63) {
        std::string lines;
        for (std::size_t i = 0; i < count; ++i) {
            lines += std::string(width, 'b') + "\n";
        }
        return lines;
    };
    // One byte under most_body_bytes: adding "x" reaches the bound exactly and adding "xy" passes
    // it by one.
    const std::string long_line = std::string(most_body_bytes - 1, 'x');
    // Past the line bound the body keeps most_body_lines whole lines and drops the last line feed,
    // hence most_body_lines * 64 - 1 bytes. Past the byte bound a single line keeps
    // most_body_bytes - 1 bytes, and 70 lines of 999 bytes keep 65 whole lines joined by 64 line
    // feeds, 65 * 1000 - 1 bytes.
    const Case cases[] = {
        {"a short body", "one\ntwo", 7, 2},
        {"lines up to the bound", lines_of(most_body_lines - 1) + "end", (most_body_lines - 1) * 64 + 3,
         most_body_lines},
        {"one line more than the bound", lines_of(most_body_lines) + "end", most_body_lines * 64 - 1,
         most_body_lines},
        {"ten times the lines", lines_of(most_body_lines * 10), most_body_lines * 64 - 1, most_body_lines},
        {"bytes up to the bound", long_line + "x", most_body_bytes, 1},
        {"a byte past the bound, one line", long_line + "xy", most_body_bytes - 1, 1},
        {"4 MiB on one line", std::string(4 << 20, 'z'), most_body_bytes - 1, 1},
        {"4 MiB of empty lines", std::string(4 << 20, '\n'), most_body_lines - 1, most_body_lines},
        {"long lines past the bytes", lines_of(70, 999), 65 * 1000 - 1, 65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string& body = c.body;
        std::string json;
        // Only line feeds need escaping, since these bodies hold nothing else JSON must escape.
        for (const char b : body) {
            json += b == '\n' ? std::string("\\n") : std::string(1, b);
        }
        const std::vector<Release> releases = read_ok("[{\"tag_name\": \"v1\", \"body\": \"" + json + "\"}]");
        ASSERT_EQ(releases.size(), 1u);
        EXPECT_EQ(releases[0].body.size(), c.bytes);
        EXPECT_EQ(count_lines(releases[0].body), c.lines);
        EXPECT_EQ(releases[0].body, body.substr(0, c.bytes)) << "a cut body is where the text began";
    }
}

TEST(ReleaseListBounds, ACutBodyEndsWithAWholeCharacter)
{
    // Two-byte characters across the byte bound: no half character stays.
    std::string body;
    // Two-byte characters run past the bound; the "x" put before them places every character at an
    // odd offset.
    while (body.size() < most_body_bytes + 3) {
        body += "\xc3\xa9";
    }
    const std::vector<Release> offset = read_ok("[{\"tag_name\": \"v1\", \"body\": \"x" + body + "\"}]");
    ASSERT_EQ(offset.size(), 1u);
    const std::string& kept = offset[0].body;
    // Under the bound but within four bytes of it, and an odd size means only "x" and whole
    // characters were kept.
    EXPECT_LT(kept.size(), most_body_bytes);
    EXPECT_GE(kept.size(), most_body_bytes - 4);
    EXPECT_EQ(kept.size() % 2, 1u) << "x and whole two-byte characters";
    EXPECT_EQ(kept, ("x" + body).substr(0, kept.size()));
}

TEST(ReleaseListBounds, ReleasesAndAssetsPastTheirBoundsArePassedOver)
{
    struct Case {
        std::size_t listed;
        std::size_t kept;
    };
    // Releases past most_releases are dropped and the first ones kept, whether the list runs one
    // or thousands over.
    for (const Case c : {Case{1, 1}, Case{most_releases - 1, most_releases - 1}, Case{most_releases, most_releases},
                         Case{most_releases + 1, most_releases}, Case{20000, most_releases}}) {
        std::string text = "[";
        for (std::size_t i = 0; i < c.listed; ++i) {
            // Each tag carries its index, so the last kept tag tells which releases stayed.
            text += (i ? ", " : "") + release_object(Host::github, R"("tag_name": "v1.0.)" + std::to_string(i) + "\"");
        }
        const std::vector<Release> releases = read_ok(text + "]");
        ASSERT_EQ(releases.size(), c.kept) << c.listed;
        EXPECT_EQ(releases.back().tag, "v1.0." + std::to_string(c.kept - 1)) << "the first ones are kept";
    }
    // The asset bound works the same way within one release.
    for (const Case c : {Case{1, 1}, Case{most_assets, most_assets}, Case{most_assets + 1, most_assets},
                         Case{50000, most_assets}}) {
        std::string assets;
        for (std::size_t i = 0; i < c.listed; ++i) {
            assets += (i ? ", " : "") + asset_object(Host::gitea, R"("name": "a)" + std::to_string(i) +
                                                                      R"(.zip", "size": 10, "browser_download_url": "u")");
        }
        const std::vector<Release> releases =
            read_ok("[" + release_object(Host::gitea, R"("tag_name": "v1", "assets": [)" + assets + "]") + "]");
        ASSERT_EQ(releases.size(), 1u);
        ASSERT_EQ(releases[0].assets.size(), c.kept) << c.listed;
        EXPECT_EQ(releases[0].assets.back().name, "a" + std::to_string(c.kept - 1) + ".zip");
    }
    // A release without a tag or of another kind takes no place in the bound.
    std::string text = "[";
    for (std::size_t i = 0; i < most_releases; ++i) {
        text += R"({"body": "untagged"}, 5, )";
    }
    const std::vector<Release> after = read_ok(text + R"({"tag_name": "v9"}])");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].tag, "v9");
}

// A tag, name or url one byte longer than longest_field reads as "", and a release whose tag is
// then empty is dropped.
TEST(ReleaseListBounds, FieldsLongerThanTheBoundAreTakenAsNone)
{
    const std::string fits(longest_field, 'f');
    const std::string too_long(longest_field + 1, 'f');
    const auto one = [](const std::string& tag, const std::string& name, const std::string& url) {
        return "[{\"tag_name\": " + quoted(tag) + ", \"assets\": [{\"name\": " + quoted(name) +
               ", \"browser_download_url\": " + quoted(url) + "}]}]";
    };
    std::vector<Release> releases = read_ok(one(fits, fits, fits));
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].tag, fits);
    EXPECT_EQ(releases[0].assets[0].name, fits);
    EXPECT_EQ(releases[0].assets[0].url, fits);

    EXPECT_TRUE(read_ok(one(too_long, "a", "u")).empty()) << "a release without a tag";
    releases = read_ok(one("v1", too_long, too_long));
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].assets[0].name, "");
    EXPECT_EQ(releases[0].assets[0].url, "");
    // A key longer than the ones read is none of them.
    releases = read_ok("[{\"tag_name\": \"v1\", \"" + std::string(100, 'k') + "\": \"x\"}]");
    ASSERT_EQ(releases.size(), 1u);
}

} // namespace
