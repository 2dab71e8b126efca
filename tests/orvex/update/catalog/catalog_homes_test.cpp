/*
 * Tests read_catalog_homes and releases_address against catalog texts built by two helpers. home
 * writes one home object, and catalog wraps a list of homes and an optional counts member around a
 * fixed revision and an empty games array. Before each table case, the CatalogHomes and the error
 * already hold stale values, so a passing case shows that homes, counts and error are all
 * replaced, whether the read succeeds or fails. Expected homes are compared as key@order strings,
 * which checks both which homes survive and the order they are sorted into. Further tests check
 * that sorting keeps each home's template with its key, and how placeholders are filled.
 */
#include "orvex/update/catalog/catalog_homes.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

std::string home(const std::string& key, const std::string& order, const std::string& releases = "")
{
    const std::string address = releases.empty() ? "https://" + key + ".example.org/{repo}/releases?per_page={count}"
                                                 : releases;
    std::string text = R"({"key":")" + key + R"(","releases":")" + address + "\"";
    if (!order.empty()) {
        text += ",\"order\":" + order;
    }
    return text + "}";
}

// Homes are joined with commas after a fixed revision of 7 and an empty games array. Like order,
// counts is inserted unquoted so a case can give a non-string value, and an empty counts leaves
// the member out.
std::string catalog(const std::vector<std::string>& homes, const std::string& counts = "")
{
    std::string text = R"({"revision":7,"games":[],"homes":[)";
    for (std::size_t i = 0; i < homes.size(); ++i) {
        text += (i == 0 ? "" : ",") + homes[i];
    }
    text += "]";
    if (!counts.empty()) {
        text += ",\"counts\":" + counts;
    }
    return text + "}";
}

// "key@order" for each home, in the order read.
std::vector<std::string> keys_and_orders(const orvex::CatalogHomes& homes)
{
    std::vector<std::string> out;
    for (const orvex::CatalogHome& h : homes.homes) {
        out.push_back(h.key + "@" + std::to_string(h.order));
    }
    return out;
}

// Each case gives the catalog text, whether file addresses are allowed, and the expected homes,
// counts address and error. An empty expected error means the call must return true. Read
// together, the cases keep the first four usable homes in catalog order and then sort them stably
// by order. An order that is missing, not a plain digit string, or negative sorts as 0, and one
// too large for an int becomes INT_MAX.
TEST(KitCatalogHomes, KeepsFourUsableHomesSortedAndTheCountsAddress)
{
    // Orders too large for an int are expected to read as INT_MAX, so the expected strings are
    // built from it rather than written out.
    const std::string int_max = std::to_string(INT_MAX);
    struct Case {
        const char* what;
        std::string catalog;
        bool allow_file;
        std::vector<std::string> homes;
        std::string counts;
        std::string error;
    };
    // In the first case, home a has the lowest order, 1, yet is dropped: the four places go to e,
    // d, c and b by catalog position before any sorting, and only then do they become b, c, d, e.
    const Case cases[] = {
        {"the first four usable in catalog order, sorted by order",
         catalog({home("e", "5"), home("d", "4"), home("c", "3"), home("b", "2"), home("a", "1")}),
         false,
         {"b@2", "c@3", "d@4", "e@5"},
         "",
         ""},
        {"equal orders keep their catalog order",
         catalog({home("a", "1"), home("b", "0"), home("c", "1"), home("d", "0")}),
         false,
         {"b@0", "d@0", "a@1", "c@1"},
         "",
         ""},
        {"a string, a fraction and a negative number sort as 0",
         catalog({home("one", "1"), home("str", "\"1\""), home("frac", "1.0"), home("neg", "-1")}),
         false,
         {"str@0", "frac@0", "neg@0", "one@1"},
         "",
         ""},
        {"an exponent and a bare word sort as 0",
         catalog({home("one", "1"), home("exp", "1e0"), home("word", "one")}),
         false,
         {"exp@0", "word@0", "one@1"},
         "",
         ""},
        {"no order at all sorts as 0",
         catalog({home("late", "3"), home("none", "")}),
         false,
         {"none@0", "late@3"},
         "",
         ""},
        {"orders beyond an int sort last instead of wrapping",
         catalog({home("wraps", "4294967297"), home("huge", "18446744073709551617"), home("two", "2"),
                  home("twenty", "99999999999999999999")}),
         false,
         {"two@2", "wraps@" + int_max, "huge@" + int_max, "twenty@" + int_max},
         "",
         ""},
        {"leading zeros",
         catalog({home("a", "010"), home("b", "9")}),
         false,
         {"b@9", "a@10"},
         "",
         ""},
        {"keys that are no plain file name are dropped",
         catalog({home("", "1", "https://e.example.org/{repo}"), home("../x", "1", "https://e.example.org/{repo}"),
                  home("a/b", "1", "https://e.example.org/{repo}"), home("a\\\\b", "1", "https://e.example.org/{repo}"),
                  home("a\\nb", "1", "https://e.example.org/{repo}"), home("a:b", "1", "https://e.example.org/{repo}"),
                  home(".", "1", "https://e.example.org/{repo}"), home("..", "1", "https://e.example.org/{repo}"),
                  home("gh", "3")}),
         false,
         {"gh@3"},
         "",
         ""},
        {"unusable homes do not take one of the four places",
         catalog({home("a", "1"), home("bad", "1", "https://x.example.org/no-repo"), home("b", "1"), home("c", "1"),
                  home("d", "1"), home("e", "1")}),
         false,
         {"a@1", "b@1", "c@1", "d@1"},
         "",
         ""},
        {"a template without {repo}, a probe host without a dot, an unencrypted address",
         catalog({home("norepo", "1", "https://x.example.org/releases"), home("nodot", "1", "https://localhost/{repo}"),
                  home("plain", "1", "http://x.example.org/{repo}"), home("port", "1", "https://x.example.org:8443/{repo}"),
                  home("ok", "2", "https://x.example.org/repos/{repo}")}),
         false,
         {"ok@2"},
         "",
         ""},
        {"a template whose {count} would make the probe bad",
         catalog({home("q", "1", "https://x.example.org/{repo}/{count}.."), home("ok", "2")}),
         false,
         {"ok@2"},
         "",
         ""},
        {"elements that are no object, and the first of two keys",
         R"({"homes":[1,"x",null,[],{"key":"first","key":"second","releases":"https://a.example.org/{repo}"}]})",
         false,
         {"first@0"},
         "",
         ""},
        {"members of the wrong kind read as empty",
         R"({"homes":[{"key":5,"releases":"https://a.example.org/{repo}"},{"key":"b","releases":["https://a.example.org/{repo}"]}]})",
         false,
         {},
         "",
         "the catalog lists no usable home"},
        {"every home dropped still sets the counts address",
         catalog({home("nodot", "1", "https://localhost/{repo}")}, "\"https://counts.example.org/c\""),
         false,
         {},
         "https://counts.example.org/c",
         "the catalog lists no usable home"},
        {"an empty homes array",
         catalog({}),
         false,
         {},
         "",
         "the catalog lists no usable home"},
        {"a good counts address",
         catalog({home("a", "1")}, "\"https://counts.example.org/hit?x=1\""),
         false,
         {"a@1"},
         "https://counts.example.org/hit?x=1",
         ""},
        {"counts over the unencrypted scheme is dropped without error",
         catalog({home("a", "1")}, "\"http://counts.example.org/hit\""),
         false,
         {"a@1"},
         "",
         ""},
        {"counts that is no string",
         catalog({home("a", "1")}, "{\"url\":\"https://counts.example.org/\"}"),
         false,
         {"a@1"},
         "",
         ""},
        {"file addresses only when allowed",
         catalog({home("local", "1", "file:///srv/releases/{repo}.json")}, "\"file:///srv/counts\""),
         true,
         {"local@1"},
         "file:///srv/counts",
         ""},
        {"file addresses refused otherwise",
         catalog({home("local", "1", "file:///srv/releases/{repo}.json")}, "\"file:///srv/counts\""),
         false,
         {},
         "",
         "the catalog lists no usable home"},
        {"homes that is an object", R"({"homes":{"key":"a","releases":"https://a.example.org/{repo}"}})", false, {}, "",
         "the catalog lists no homes"},
        {"no homes", R"({"games":[],"counts":"https://counts.example.org/"})", false, {}, "",
         "the catalog lists no homes"},
        {"homes that is null", R"({"homes":null})", false, {}, "", "the catalog lists no homes"},
        {"a top array", "[" + catalog({home("a", "1")}) + "]", false, {}, "", "not a catalog (not JSON)"},
        {"a top string", R"("homes")", false, {}, "", "not a catalog (not JSON)"},
        {"an empty text", "", false, {}, "", "not a catalog (not JSON)"},
        {"text after the document", catalog({home("a", "1")}) + " x", false, {}, "", "not a catalog (not JSON)"},
        {"a cut document", catalog({home("a", "1")}).substr(0, 30), false, {}, "", "not a catalog (not JSON)"},
        {"white space around the document", "\n\t " + catalog({home("a", "1")}) + " \r\n", false, {"a@1"}, "", ""},
    };
    // The stale home, stale counts and stale error set here must all be gone after the call. A
    // case that expects empty counts, an empty error or no homes would fail if the reader only
    // appended, or kept old values on some path.
    for (const Case& c : cases) {
        orvex::CatalogHomes homes;
        homes.homes.push_back({"stale", "https://stale.example.org/{repo}", 1});
        homes.counts = "https://stale.example.org/";
        std::string error = "stale";
        const bool read = orvex::read_catalog_homes(c.catalog, c.allow_file, homes, error);
        EXPECT_EQ(read, c.error.empty()) << c.what;
        EXPECT_EQ(keys_and_orders(homes), c.homes) << c.what;
        EXPECT_EQ(homes.counts, c.counts) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

// gh has the lower order, so it sorts first. Checking each releases string against its own key
// after sorting shows the whole home moved, not only its key and order.
TEST(KitCatalogHomes, AHomeKeepsItsTemplate)
{
    orvex::CatalogHomes homes;
    std::string error;
    ASSERT_TRUE(orvex::read_catalog_homes(
        catalog({home("mirror", "2", "https://m.example.org/{repo}/{count}"), home("gh", "1")}), false, homes, error));
    ASSERT_EQ(homes.homes.size(), 2u);
    EXPECT_EQ(homes.homes[0].key, "gh");
    EXPECT_EQ(homes.homes[0].releases, "https://gh.example.org/{repo}/releases?per_page={count}");
    EXPECT_EQ(homes.homes[1].releases, "https://m.example.org/{repo}/{count}");
}

// Every {repo} and every {count} is replaced, with the count written as a signed decimal: -5 gives
// -5 twice. Placeholders of another case or name stay as they are, and an empty template gives an
// empty address.
TEST(KitReleasesAddress, FillsTheRepositoryThenTheCount)
{
    struct Case {
        std::string releases;
        std::string repo;
        int count;
        std::string address;
    };
    const Case cases[] = {
        {"https://api.example.org/repos/{repo}/releases?per_page={count}", "maker/game", 20,
         "https://api.example.org/repos/maker/game/releases?per_page=20"},
        {"https://m.example.org/{repo}/{repo}.json", "g", 10, "https://m.example.org/g/g.json"},
        {"https://m.example.org/{repo}", "g", 40, "https://m.example.org/g"},
        {"https://m.example.org/{count}/{count}", "g", -5, "https://m.example.org/-5/-5"},
        {"https://m.example.org/{Repo}/{tag}", "g", 1, "https://m.example.org/{Repo}/{tag}"},
        {"", "g", 1, ""},
    };
    for (const Case& c : cases) {
        // The key and order stay fixed across cases; only the template, the repository and the
        // count vary.
        const orvex::CatalogHome h{"k", c.releases, 0};
        EXPECT_EQ(orvex::releases_address(h, c.repo, c.count), c.address) << c.releases;
    }
}

} // namespace
