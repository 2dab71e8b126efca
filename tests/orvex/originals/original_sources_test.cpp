/*
 * Builds catalog JSON texts from ordered member lists and checks how read_catalog_originals takes
 * the original and compact sources of the kv1 entry. It covers finding the games list and the
 * entry, the checks on each source's url, sha256, size, name, note and game_min, the cap of four
 * per list, version filtering of compact sources, and which failure is reported. source makes a
 * well-formed source, with changes one member, and catalog places the entry after another game's.
 * It also checks is_https_address and catalog_report_of on their own.
 */
#include "orvex/originals/original_sources.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using orvex::OriginalSource;

// Sixty-four lowercase hex digits, a well-formed sha256 value; cases shorten it, lengthen it, or
// change its case or digits.
const std::string kSum = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// An object's members as raw JSON texts, in order.
using Members = std::vector<std::pair<std::string, std::string>>;

// Emits members in the given order as "name":raw. Raw texts go in unchanged, so callers quote
// strings themselves, and names are not escaped.
std::string object(const Members& members)
{
    std::string text = "{";
    for (const auto& [name, raw] : members) {
        // A comma goes before every member but the first: once anything follows '{', the size is
        // over 1.
        if (text.size() > 1) {
            text += ",";
        }
        text += "\"" + name + "\":" + raw;
    }
    return text + "}";
}

// Adds quotes without escaping, so text must already be valid JSON string content, such as "\\\""
// for an escaped quote.
std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// The member replaced (or added at the end); an empty raw text removes it.
Members with(Members members, const std::string& name, const std::string& raw)
{
    // Only the first member with that name is replaced or removed.
    for (auto it = members.begin(); it != members.end(); ++it) {
        if (it->first == name) {
            if (raw.empty()) {
                members.erase(it);
            } else {
                it->second = raw;
            }
            return members;
        }
    }
    // Removing a member that is not there leaves the list unchanged.
    if (!raw.empty()) {
        members.emplace_back(name, raw);
    }
    return members;
}

Members source(int n)
{
    const std::string file = "disc" + std::to_string(n) + ".zip";
    return {{"url", quoted("https://files.example.org/" + file)},
            {"sha256", quoted(kSum)},
            {"size", std::to_string(1000 + n)},
            {"name", quoted(file)}};
}

std::string list(const std::vector<Members>& sources)
{
    std::string text = "[";
    for (const Members& s : sources) {
        // The same first-member comma rule as in object.
        text += (text.size() > 1 ? "," : "") + object(s);
    }
    return text + "]";
}

// A catalog of one other game and the entry of "kv1" with these members.
std::string catalog(const Members& entry)
{
    // The osr entry comes first, so the lookup must pass over entries with other keys. Forcing key
    // to kv1 adds it last when the entry had none: catalog({{"name", quoted("Korvath")}}) gives
    // {"name":"Korvath","key":"kv1"}.
    return "{\"revision\":3,\"games\":[" + object({{"key", quoted("osr")}, {"original", list({source(9)})}}) + "," +
           object(with(entry, "key", quoted("kv1"))) + "]}";
}

// The usual entry: three "original" sources and one "compact".
Members entry_of(const std::vector<Members>& original, const std::vector<Members>& compact = {})
{
    // compact is added only when non-empty, so an empty compact argument means no compact member
    // at all.
    Members entry = {{"key", quoted("kv1")}, {"original", list(original)}};
    if (!compact.empty()) {
        entry.emplace_back("compact", list(compact));
    }
    return entry;
}

std::vector<Members> three()
{
    return {source(0), source(1), source(2)};
}

// Only the third source changes, so failures are expected at index 2.
std::vector<Members> third_with(const std::string& name, const std::string& raw)
{
    std::vector<Members> sources = three();
    sources[2] = with(sources[2], name, raw);
    return sources;
}

// One read case: a catalog text, the game version to read it for, the expected message, and how
// many sources a success gives.
struct ReadCase {
    std::string what;
    std::string catalog;
    std::string version;
    std::string message;     // empty: the read succeeds
    std::size_t sources = 0;  // how many on success
};

// Size must be a bare JSON integer over zero with at most 12 digits: "007" passes, "000", "0",
// quoted, fractional, exponent, negative and boolean sizes fail. A note may be empty but must be
// text, and an original's game_min is not checked at all.
std::vector<ReadCase> read_cases()
{
    // The well-formed catalog: three original sources and no compact list.
    const std::string good = catalog(entry_of(three()));
    // A compact source that only game versions from 1.2 up can read.
    const Members compact_12 = with(source(5), "game_min", quoted("1.2"));
    // An entry with compact but no original, so the version filter alone decides the result.
    const std::string compact_only = catalog({{"compact", list({compact_12})}});
    // Worked outcomes: against 1.2, 1.2.0, 2, v1.2 and kv1-v1.3.0-beta the compact source is kept.
    // 1.1.9, no version, release-x and 1..3 keep none. When both lists fail, the original's
    // message wins, but a failing original with a working compact still succeeds with the
    // compact's sources.
    return {
        {"the usual catalog", good, "1.0", "", 3},
        {"white space after the object", good + " \n\t\r\v\f", "", "", 3},
        {"an array", "[" + good + "]", "", "the catalog is not JSON"},
        {"a stray character after it", good + " x", "", "the catalog is not JSON"},
        {"a second object after it", good + good, "", "the catalog is not JSON"},
        {"a cut catalog", good.substr(0, good.size() - 1), "", "the catalog is not JSON"},
        {"an empty text", "", "", "the catalog is not JSON"},
        {"no games", "{\"revision\":3}", "", "the catalog has no games list"},
        {"games as a text first", "{\"games\":\"x\",\"games\":[" + object(entry_of(three())) + "]}", "",
         "the catalog has no games list"},
        {"no entry", "{\"games\":[1,\"kv1\",{\"key\":1},{\"key\":\"kv1x\"},{\"name\":\"kv1\"}]}", "",
         "the catalog has no entry kv1"},
        {"a later key member is not read",
         "{\"games\":[{\"key\":\"osr\",\"key\":\"kv1\",\"original\":" + list({source(0)}) + "}]}", "",
         "the catalog has no entry kv1"},
        {"neither list", catalog({{"name", quoted("Korvath")}}), "", "the catalog lists no source of the game's files"},
        {"original empty", catalog({{"original", "[]"}}), "", "its original is not a list of sources"},
        {"original an object", catalog({{"original", object(source(0))}}), "", "its original is not a list of sources"},
        {"original of four", catalog(entry_of({source(0), source(1), source(2), source(3)})), "", "", 4},
        {"original of five", catalog(entry_of({source(0), source(1), source(2), source(3), source(4)})), "",
         "its original lists more than 4"},
        {"compact of five", catalog({{"compact", list({source(0), source(1), source(2), source(3), source(4)})}}), "",
         "its compact lists more than 4"},
        {"a number for a source", catalog({{"original", "[1]"}}), "",
         "its original[0]: not a source (url, sha256, size, name)"},
        {"an empty source", catalog({{"original", "[{}]"}}), "", "its original[0]: not a source (url, sha256, size, name)"},
        {"no url", catalog(entry_of(third_with("url", ""))), "", "its original[2]: not a source (url, sha256, size, name)"},
        {"an empty url", catalog(entry_of(third_with("url", "\"\""))), "",
         "its original[2]: not a source (url, sha256, size, name)"},
        {"no sha256", catalog(entry_of(third_with("sha256", ""))), "",
         "its original[2]: not a source (url, sha256, size, name)"},
        {"a name that is a number", catalog(entry_of(third_with("name", "12"))), "",
         "its original[2]: not a source (url, sha256, size, name)"},
        {"a note that is a number", catalog(entry_of(third_with("note", "12"))), "",
         "its original[2]: not a source (url, sha256, size, name)"},
        {"an empty note", catalog(entry_of(third_with("note", "\"\""))), "", "", 3},
        {"a compact game_min that is a number", catalog({{"compact", list({with(source(0), "game_min", "1.2")})}}),
         "1.3", "its compact[0]: not a source (url, sha256, size, name)"},
        {"an original game_min of any kind", catalog(entry_of(third_with("game_min", "[true]"))), "", "", 3},
        {"an original game_min that is no version", catalog(entry_of(third_with("game_min", quoted("x")))), "", "", 3},
        {"a quoted size", catalog(entry_of(third_with("size", "\"1234\""))), "", "its original[2]: no size in bytes"},
        {"no size", catalog(entry_of(third_with("size", ""))), "", "its original[2]: no size in bytes"},
        {"size 0", catalog(entry_of(third_with("size", "0"))), "", "its original[2]: no size in bytes"},
        {"size 000", catalog(entry_of(third_with("size", "000"))), "", "its original[2]: no size in bytes"},
        {"size of 12 digits", catalog(entry_of(third_with("size", "999999999999"))), "", "", 3},
        {"size of 13 digits", catalog(entry_of(third_with("size", "1000000000000"))), "",
         "its original[2]: no size in bytes"},
        {"size with leading zeros", catalog(entry_of(third_with("size", "007"))), "", "", 3},
        {"size 1e6", catalog(entry_of(third_with("size", "1e6"))), "", "its original[2]: no size in bytes"},
        {"size 12.0", catalog(entry_of(third_with("size", "12.0"))), "", "its original[2]: no size in bytes"},
        {"size -5", catalog(entry_of(third_with("size", "-5"))), "", "its original[2]: no size in bytes"},
        {"size true", catalog(entry_of(third_with("size", "true"))), "", "its original[2]: no size in bytes"},
        {"an http url", catalog(entry_of(third_with("url", quoted("http://files.example.org/a.zip")))), "",
         "its original[2]: http://files.example.org/a.zip is not an https:// address"},
        {"a file url when none is allowed", catalog(entry_of(third_with("url", quoted("file:///srv/a.zip")))), "",
         "its original[2]: file:///srv/a.zip is not an https:// address"},
        {"a sha256 in capitals", catalog(entry_of(third_with("sha256", quoted("ABCDEF" + kSum.substr(6))))), "", "",
         3},
        {"a sha256 of 63 digits", catalog(entry_of(third_with("sha256", quoted(kSum.substr(1))))), "",
         "its original[2]: its sha256 is not 64 hex digits"},
        {"a sha256 of 65 digits", catalog(entry_of(third_with("sha256", quoted(kSum + "0")))), "",
         "its original[2]: its sha256 is not 64 hex digits"},
        {"a sha256 with a g", catalog(entry_of(third_with("sha256", quoted("g" + kSum.substr(1))))), "",
         "its original[2]: its sha256 is not 64 hex digits"},
        {"game_min 1.2 against 1.1.9", compact_only, "1.1.9",
         "the catalog lists no source this version of the game reads"},
        {"game_min 1.2 against no version", compact_only, "",
         "the catalog lists no source this version of the game reads"},
        {"game_min 1.2 against a tag without one", compact_only, "release-x",
         "the catalog lists no source this version of the game reads"},
        {"game_min 1.2 against a version that is no version text", compact_only, "1..3",
         "the catalog lists no source this version of the game reads"},
        {"game_min 1.2 against 1.2", compact_only, "1.2", "", 1},
        {"game_min 1.2 against 1.2.0", compact_only, "1.2.0", "", 1},
        {"game_min 1.2 against 2", compact_only, "2", "", 1},
        {"game_min 1.2 against v1.2", compact_only, "v1.2", "", 1},
        {"game_min 1.2 against kv1-v1.3.0-beta", compact_only, "kv1-v1.3.0-beta", "", 1},
        {"an empty game_min", catalog({{"compact", list({with(source(5), "game_min", "\"\"")})}}), "", "", 1},
        {"game_min 1.2-beta", catalog({{"compact", list({with(source(5), "game_min", quoted("1.2-beta"))})}}), "2",
         "its compact[0]: its game_min 1.2-beta is not a version"},
        {"original failing while compact gives sources",
         catalog(entry_of(third_with("size", "0"), {source(5), source(6)})), "", "", 2},
        {"both failing: the original's message first",
         catalog(entry_of(third_with("size", "0"), {with(source(5), "url", "")})), "",
         "its original[2]: no size in bytes"},
        {"an empty original and a failing compact", catalog(entry_of({}, {with(source(5), "url", "")})), "",
         "its original is not a list of sources"},
        {"compact failing without original", catalog({{"compact", list({with(source(5), "url", "")})}}), "",
         "its compact[0]: not a source (url, sha256, size, name)"},
        {"original and compact together", catalog(entry_of(three(), {compact_12})), "1.2", "", 4},
    };
}

// Each case starts from one stale source and a stale message, so the reader must replace both: a
// success clears the message, and a failure leaves no sources.
TEST(KitCatalogOriginals, ReadsOrSaysWhy)
{
    for (const ReadCase& c : read_cases()) {
        SCOPED_TRACE(c.what);
        std::vector<OriginalSource> sources = {OriginalSource{}};
        std::string message = "stale";
        const bool ok = orvex::read_catalog_originals(c.catalog, "kv1", false, &sources, &message, c.version);
        EXPECT_EQ(ok, c.message.empty());
        EXPECT_EQ(message, c.message);
        // The count is compared only on success, because a failure leaves the list empty.
        EXPECT_EQ(sources.size(), c.message.empty() ? c.sources : 0u);
    }
}

// Fields come through decoded and in list order. Originals come first, then compact sources
// flagged compact. The note's JSON escapes are undone, the sha256 is lowercased, and the 12-digit
// size is kept whole. v1.4 is new enough for game_min 1.2.
TEST(KitCatalogOriginals, KeepsEveryFieldInListOrder)
{
    // In the C++ source, \\\" becomes \" in the JSON, which the reader decodes to a plain quote.
    Members first = with(source(0), "note", quoted("disc one \\\"gold\\\""));
    first = with(first, "sha256", quoted("ABCDEF" + kSum.substr(6)));
    const Members compact = with(with(source(7), "game_min", quoted("1.2")), "size", "999999999999");
    std::vector<OriginalSource> sources;
    std::string message;
    ASSERT_TRUE(orvex::read_catalog_originals(catalog(entry_of({first, source(1)}, {compact})), "kv1", false,
                                              &sources, &message, "v1.4"));
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(sources[0].url, "https://files.example.org/disc0.zip");
    EXPECT_EQ(sources[0].sha256, "abcdef" + kSum.substr(6));
    EXPECT_EQ(sources[0].name, "disc0.zip");
    EXPECT_EQ(sources[0].note, "disc one \"gold\"");
    EXPECT_EQ(sources[0].size, 1000u);
    EXPECT_FALSE(sources[0].compact);
    EXPECT_EQ(sources[1].name, "disc1.zip");
    EXPECT_EQ(sources[1].note, "");
    EXPECT_FALSE(sources[1].compact);
    EXPECT_EQ(sources[2].name, "disc7.zip");
    EXPECT_EQ(sources[2].size, 999999999999u);
    EXPECT_TRUE(sources[2].compact);
}

// With two kv1 entries, the sources come from the last one, while catalog_report_of takes the
// report from the first.
TEST(KitCatalogOriginals, TwoEntriesOfOneKeyReadTheLastAndReportTheFirst)
{
    const std::string text = "{\"games\":[" +
                             object({{"key", quoted("kv1")}, {"report", quoted("https://one.example.org/r")},
                                     {"original", list({source(1)})}}) +
                             "," +
                             object({{"key", quoted("kv1")}, {"report", quoted("https://two.example.org/r")},
                                     {"original", list({source(2), source(3)})}}) +
                             "]}";
    std::vector<OriginalSource> sources;
    std::string message;
    ASSERT_TRUE(orvex::read_catalog_originals(text, "kv1", false, &sources, &message, ""));
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].name, "disc2.zip");
    EXPECT_EQ(orvex::catalog_report_of(text, "kv1"), "https://one.example.org/r");
}

TEST(KitCatalogOriginals, FileAddressesOnlyWhenAllowed)
{
    const std::string text = catalog(entry_of({with(source(0), "url", quoted("file:///srv/games/disc0.zip"))}));
    std::vector<OriginalSource> sources;
    std::string message;
    EXPECT_FALSE(orvex::read_catalog_originals(text, "kv1", false, &sources, &message, ""));
    ASSERT_TRUE(orvex::read_catalog_originals(text, "kv1", true, &sources, &message, ""));
    EXPECT_EQ(sources[0].url, "file:///srv/games/disc0.zip");
}

TEST(KitCatalogOriginals, NamesArePlainFileNames)
{
    const std::pair<std::string, bool> cases[] = {
        {"Disc 1 (v1.0).zip", true},
        {"a.", true},
        {"it's, ok_-.zip", true},
        {".hidden", false},
        {" a", false},
        {"a..b", false},
        {"a/b", false},
        {"a\\\\b", false},
        {"caf\xC3\xA9.zip", false},
        {"a:b", false},
        {"a\\u0001b", false},
        {std::string(120, 'n'), true},
        {std::string(121, 'n'), false},
    };
    for (const auto& [name, plain] : cases) {
        SCOPED_TRACE(name);
        std::vector<OriginalSource> sources;
        std::string message;
        const bool ok = orvex::read_catalog_originals(catalog(entry_of({with(source(0), "name", quoted(name))})),
                                                      "kv1", false, &sources, &message, "");
        EXPECT_EQ(ok, plain);
        if (!plain) {
            // The refusal starts with the source's place and "its name ", with the name before the
            // closing words.
            EXPECT_EQ(message.rfind("its original[0]: its name ", 0), 0u) << message;
            // 25 is the length of " is not a plain file name".
            EXPECT_EQ(message.substr(message.size() - 25), " is not a plain file name") << message;
        }
    }
}

TEST(KitHttpsAddress, AcceptsPlainHttpsAndWithLeaveFileAddresses)
{
    struct Case {
        std::string address;
        bool without_file;
        bool with_file;
    };
    const Case cases[] = {
        {"https://example.org", true, true},
        {"https://files.example.org/a/b.zip?x=1&y=%20", true, true},
        {"https://a-b.example.org/", true, true},
        {"https://", false, false},
        {"https://x", false, false},
        {"https://localhost/a", false, false},
        {"https://example.org:443/a", false, false},
        {"https://user@example.org/a", false, false},
        {"https://example.org?x", false, false},
        {"https://-example.org/", false, false},
        {".https://example.org/", false, false},
        {"https://.example.org/", false, false},
        {"https://example.org./", false, false},
        {"https://example..org/", false, false},
        {"https://example.org/a/../b", false, false},
        {"https://example.org/a b", false, false},
        {"https://example.org/a\\b", false, false},
        {"https://example.org/\x7f", false, false},
        {"https://ex\xC3\xA9mple.org/", false, false},
        {"https://" + std::string(249, 'a') + ".org", true, true},
        {"https://" + std::string(250, 'a') + ".org", false, false},
        {"HTTPS://example.org/", false, false},
        {"http://example.org/", false, false},
        {" https://example.org/", false, false},
        {"file:///srv/games/disc.zip", false, true},
        {"file:///", false, true},
        {"file:///srv/my games/disc.zip", false, false},
        {"file:///srv/../etc/passwd", false, false},
        {"file:///srv\\x", false, false},
        {"file://host/srv/x", false, false},
        {"FILE:///srv/x", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::is_https_address(c.address, false), c.without_file) << c.address;
        EXPECT_EQ(orvex::is_https_address(c.address, true), c.with_file) << c.address << " (files allowed)";
    }
}

// The report comes from the first kv1 entry and only when it is an https address; otherwise the
// result is "", and later entries are not tried. Words after a complete object are allowed here,
// unlike in read_catalog_originals, but a cut or non-object catalog gives "".
TEST(KitCatalogReport, ReadsTheFirstEntrysHttpsReport)
{
    const std::string entry = object({{"key", quoted("kv1")}, {"report", quoted("https://report.example.org/kv1")}});
    struct Case {
        std::string catalog;
        std::string report;
    };
    const Case cases[] = {
        {"{\"games\":[" + entry + "]}", "https://report.example.org/kv1"},
        {"{\"games\":[" + entry + "]} trailing words", "https://report.example.org/kv1"},
        {"{\"games\":[{\"key\":\"kv1\",\"report\":\"http://report.example.org/\"}," + entry + "]}", ""},
        {"{\"games\":[{\"key\":\"kv1\"}," + entry + "]}", ""},
        {"{\"games\":[{\"key\":\"kv1\",\"report\":1}]}", ""},
        {"{\"games\":[" + entry + "]", ""},
        {"[" + entry + "]", ""},
        {"{\"games\":{}}", ""},
        {"{\"games\":[{\"key\":\"osr\",\"report\":\"https://x.example.org/\"}]}", ""},
    };
    // An empty result stands for both a missing report and one that is refused.
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::catalog_report_of(c.catalog, "kv1"), c.report) << c.catalog;
    }
}

}  // namespace
