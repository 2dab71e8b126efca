/*
 * Tests read_releases and find_asset on a GitHub-style release list, then asset_name_for_kind on
 * small game catalogs. kList holds two releases full of members the reader passes over. edited
 * swaps out one piece of kList so each case changes a single thing, and summary flattens the
 * result into one comparable line per release. tree_reading is a reference reader built on the
 * full JSON tree; expect_read_as_a_tree requires read_releases to match it, field by field, on
 * every prefix and every one-byte change of two samples. The package-name tests check which
 * catalog template each copy kind picks and which templates are accepted.
 */
#include "orvex/update/catalog/kit_releases.h"
#include "orvex/update/catalog/catalog_package.h"

#include "orvex/text/json.h"
#include "orvex/text/saturating.h"
#include "tests/support/byte_variants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two releases as GitHub's release interface lists them, with the members
// the kit does not read left in place.
const std::string kList = R"([
  {
    "url": "https://api.example.org/repos/maker/game/releases/202",
    "assets_url": "https://api.example.org/repos/maker/game/releases/202/assets",
    "upload_url": "https://uploads.example.org/repos/maker/game/releases/202/assets{?name,label}",
    "html_url": "https://code.example.org/maker/game/releases/tag/v1.3.0",
    "id": 202,
    "author": {"login": "maker", "id": 1, "type": "User", "site_admin": false},
    "node_id": "RE_kwDOAbc",
    "tag_name": "v1.3.0",
    "target_commitish": "main",
    "name": "Version 1.3.0",
    "draft": false,
    "immutable": false,
    "prerelease": false,
    "created_at": "2025-03-01T10:00:00Z",
    "published_at": "2025-03-01T10:05:00Z",
    "assets": [
      {
        "url": "https://api.example.org/repos/maker/game/releases/assets/9001",
        "id": 9001,
        "node_id": "RA_kwDOAbc",
        "name": "game-1.3.0-linux.tar.xz",
        "label": null,
        "uploader": {"login": "maker", "id": 1},
        "content_type": "application/x-xz",
        "state": "uploaded",
        "size": 123456789,
        "digest": "sha256:00ff",
        "download_count": 42,
        "created_at": "2025-03-01T10:01:00Z",
        "updated_at": "2025-03-01T10:02:00Z",
        "browser_download_url": "https://code.example.org/maker/game/releases/download/v1.3.0/game-1.3.0-linux.tar.xz"
      },
      {
        "name": "SHA256SUMS",
        "size": 97,
        "browser_download_url": "https://code.example.org/maker/game/releases/download/v1.3.0/SHA256SUMS"
      }
    ],
    "tarball_url": "https://api.example.org/repos/maker/game/tarball/v1.3.0",
    "zipball_url": "https://api.example.org/repos/maker/game/zipball/v1.3.0",
    "body": "## What's new\r\n- Faster saves \u2013 and \"quotes\"",
    "reactions": {"+1": 3, "heart": 1}
  },
  {
    "html_url": "https://code.example.org/maker/game/releases/tag/v1.2.0",
    "tag_name": "v1.2.0",
    "draft": true,
    "prerelease": true,
    "assets": [],
    "body": null
  }
])";

// Replaces only the first occurrence of from. If from is not found, the test records a failure and
// the text is returned unchanged, so a from string that no longer matches kList cannot let a case
// pass silently.
std::string edited(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// One line per release: tag, flags, then each asset as name=size.
std::vector<std::string> summary(const std::vector<orvex::KitRelease>& releases)
{
    std::vector<std::string> out;
    for (const orvex::KitRelease& r : releases) {
        std::string line = r.tag_name;
        line += r.draft ? " draft" : "";
        line += r.prerelease ? " pre" : "";
        for (const orvex::KitAsset& a : r.assets) {
            line += " " + a.name + "=" + std::to_string(a.size);
        }
        out.push_back(line);
    }
    return out;
}

TEST(KitReleaseList, ReadsGitHubFieldsAndIgnoresTheRest)
{
    std::vector<orvex::KitRelease> releases;
    std::string error;
    ASSERT_TRUE(orvex::read_releases(kList, releases, error)) << error;
    EXPECT_EQ(error, "");
    ASSERT_EQ(releases.size(), 2u);
    const orvex::KitRelease& first = releases[0];
    EXPECT_EQ(first.tag_name, "v1.3.0");
    EXPECT_EQ(first.html_url, "https://code.example.org/maker/game/releases/tag/v1.3.0");
    EXPECT_EQ(first.body, "## What's new\r\n- Faster saves \xE2\x80\x93 and \"quotes\"");
    EXPECT_FALSE(first.draft);
    EXPECT_FALSE(first.prerelease);
    ASSERT_EQ(first.assets.size(), 2u);
    EXPECT_EQ(first.assets[0].name, "game-1.3.0-linux.tar.xz");
    EXPECT_EQ(first.assets[0].browser_download_url,
              "https://code.example.org/maker/game/releases/download/v1.3.0/game-1.3.0-linux.tar.xz");
    EXPECT_EQ(first.assets[0].size, 123456789u);
    EXPECT_EQ(releases[1].body, "");
    EXPECT_TRUE(releases[1].draft);
    EXPECT_TRUE(releases[1].prerelease);
    EXPECT_TRUE(releases[1].assets.empty());

    // find_asset compares whole names, case included, so a different case, a longer name and an
    // empty name all give nullptr. A match returns the address of the asset inside the release
    // itself.
    EXPECT_EQ(orvex::find_asset(first, "SHA256SUMS"), &first.assets[1]);
    EXPECT_EQ(orvex::find_asset(first, "sha256sums"), nullptr);
    EXPECT_EQ(orvex::find_asset(first, "SHA256SUMS.sig"), nullptr);
    EXPECT_EQ(orvex::find_asset(first, ""), nullptr);
}

// Each case edits one member of kList and expects the read still to succeed, with no error and the
// given summary. The second release is never touched by most edits, so "both" ends every expected
// list.
TEST(KitReleaseList, EditedListsReadAsTheyShould)
{
    const std::string url = R"("tag_name": "v1.3.0")";
    const std::string size = R"("size": 123456789)";
    const std::string draft = R"("draft": false)";
    const std::string pre = R"("prerelease": false)";
    const std::string address =
        R"("browser_download_url": "https://code.example.org/maker/game/releases/download/v1.3.0/game-1.3.0-linux.tar.xz")";
    const std::string both = "v1.2.0 draft pre";
    const std::string sums = "SHA256SUMS=97";
    struct Case {
        const char* what;
        std::string from;
        std::string to;
        std::vector<std::string> releases;
    };
    // Read together: a release whose tag is missing, empty, null or not a string is dropped, and
    // the first of two tags counts. Draft and prerelease count only as the literal true. A size
    // that is not plain digits reads 0, while too many digits saturate at the 64-bit maximum
    // instead of wrapping. An asset with no name or no download address is dropped. Elements that
    // are not objects are skipped.
    const Case cases[] = {
        {"unchanged", url, url, {"v1.3.0 game-1.3.0-linux.tar.xz=123456789 " + sums, both}},
        {"tag missing", url, R"("name_of_tag": "v1.3.0")", {both}},
        {"tag numeric", url, R"("tag_name": 130)", {both}},
        {"tag empty", url, R"("tag_name": "")", {both}},
        {"tag null", url, R"("tag_name": null)", {both}},
        {"tag twice, the first counts", url, R"("tag_name": "v1.3.1", "tag_name": "v9.9.9")",
         {"v1.3.1 game-1.3.0-linux.tar.xz=123456789 " + sums, both}},
        {"draft the string true", draft, R"("draft": "true")", {"v1.3.0 game-1.3.0-linux.tar.xz=123456789 " + sums, both}},
        {"draft the number 1", draft, R"("draft": 1)", {"v1.3.0 game-1.3.0-linux.tar.xz=123456789 " + sums, both}},
        {"draft true", draft, R"("draft": true)", {"v1.3.0 draft game-1.3.0-linux.tar.xz=123456789 " + sums, both}},
        {"prerelease true", pre, R"("prerelease": true)",
         {"v1.3.0 pre game-1.3.0-linux.tar.xz=123456789 " + sums, both}},
        {"size with an exponent", size, R"("size": 1.2e8)", {"v1.3.0 game-1.3.0-linux.tar.xz=0 " + sums, both}},
        {"size negative", size, R"("size": -5)", {"v1.3.0 game-1.3.0-linux.tar.xz=0 " + sums, both}},
        {"size fractional", size, R"("size": 100.0)", {"v1.3.0 game-1.3.0-linux.tar.xz=0 " + sums, both}},
        {"size quoted", size, R"("size": "123456789")", {"v1.3.0 game-1.3.0-linux.tar.xz=0 " + sums, both}},
        {"size 25 digits saturates", size, R"("size": 1234567890123456789012345)",
         {"v1.3.0 game-1.3.0-linux.tar.xz=18446744073709551615 " + sums, both}},
        {"size 2^64 + 1 does not wrap", size, R"("size": 18446744073709551617)",
         {"v1.3.0 game-1.3.0-linux.tar.xz=18446744073709551615 " + sums, both}},
        {"size missing", size, R"("bytes": 1)", {"v1.3.0 game-1.3.0-linux.tar.xz=0 " + sums, both}},
        {"asset without address", address, R"("browser_download_url": "")", {"v1.3.0 " + sums, both}},
        {"asset address missing", address, R"("download": "x")", {"v1.3.0 " + sums, both}},
        {"asset name numeric", R"("name": "SHA256SUMS")", R"("name": 7)",
         {"v1.3.0 game-1.3.0-linux.tar.xz=123456789", both}},
        {"assets an object", R"("assets": [])", R"("assets": {})", {"v1.3.0 game-1.3.0-linux.tar.xz=123456789 " + sums, both}},
        {"an element that is no object", R"(  {
    "html_url": "https://code.example.org/maker/game/releases/tag/v1.2.0",)",
         R"(  "v1.2.0", [], null, {
    "html_url": "https://code.example.org/maker/game/releases/tag/v1.2.0",)",
         {"v1.3.0 game-1.3.0-linux.tar.xz=123456789 " + sums, both}},
    };
    for (const Case& c : cases) {
        std::vector<orvex::KitRelease> releases;
        std::string error;
        EXPECT_TRUE(orvex::read_releases(edited(kList, c.from, c.to), releases, error)) << c.what;
        EXPECT_EQ(error, "") << c.what;
        EXPECT_EQ(summary(releases), c.releases) << c.what;
    }
}

// The output starts with one release and must come back empty every time, so read_releases clears
// it on success and failure alike. On success the stale error is replaced by an empty one. Text
// that fails to parse, including blanks, trailing text and a trailing comma, reports "not JSON".
// Valid JSON whose top is not a list reports "not a list". Elements with no usable tag are dropped
// without error.
TEST(KitReleaseList, WholeTextsThatAreNoListOrAnEmptyOne)
{
    struct Case {
        std::string text;
        bool read;
        std::string error;
    };
    const Case cases[] = {
        {"[]", true, ""},
        {" [ ] \n", true, ""},
        {R"([{"name":"x"},{"tag_name":""}])", true, ""},
        {"{}", false, "the releases list is not a list"},
        {R"({"message":"API rate limit exceeded"})", false, "the releases list is not a list"},
        {"null", false, "the releases list is not a list"},
        {"\"[]\"", false, "the releases list is not a list"},
        {"", false, "the releases list is not JSON"},
        {"   ", false, "the releases list is not JSON"},
        {"<html>502 Bad Gateway</html>", false, "the releases list is not JSON"},
        {"[] []", false, "the releases list is not JSON"},
        {"[{\"tag_name\":\"v1.0.0\"},]", false, "the releases list is not JSON"},
        {kList.substr(0, kList.size() - 1), false, "the releases list is not JSON"},
    };
    for (const Case& c : cases) {
        std::vector<orvex::KitRelease> releases(1);
        std::string error = "stale";
        EXPECT_EQ(orvex::read_releases(c.text, releases, error), c.read) << c.text;
        EXPECT_TRUE(releases.empty()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(KitReleaseList, ATextOverTheLimitIsRefusedUnread)
{
    // A valid list padded with white space to one byte over the limit.
    std::string text = R"([{"tag_name":"v1.0.0"}])";
    std::vector<orvex::KitRelease> releases;
    std::string error;
    // Padding to exactly kit_release_list_limit bytes must still be read, so the limit itself is
    // allowed.
    text.resize(orvex::kit_release_list_limit, ' ');
    ASSERT_TRUE(orvex::read_releases(text, releases, error));
    EXPECT_EQ(releases.size(), 1u);
    // One more space puts the text one byte over the limit. It must be refused even though it is
    // still valid JSON, and the release from the first read must be cleared.
    text.push_back(' ');
    EXPECT_FALSE(orvex::read_releases(text, releases, error));
    EXPECT_TRUE(releases.empty());
    EXPECT_EQ(error, "the releases list is too large");
}

// A release list as the whole tree of the kit's JSON reader gives it: what
// the member-by-member reader must agree with on every text.
bool tree_reading(const std::string& text, std::vector<orvex::KitRelease>& releases, std::string& error)
{
    // Clears first so that, like read_releases, a failure leaves the output empty.
    releases.clear();
    orvex::JsonValue top;
    if (!orvex::read_json_document(text, &top)) {
        error = "the releases list is not JSON";
        return false;
    }
    // Only a top value of kind 4 counts as a list. The same kind test decides whether assets are
    // walked below, and kind 5 decides whether an item can be a release.
    if (top.kind != 4) {
        error = "the releases list is not a list";
        return false;
    }
    // A flag is true only when the member is present, has kind 1, and its text is exactly true.
    // Anything else, including a missing member, is false.
    const auto flag = [](const orvex::JsonValue* value) {
        return value != nullptr && value->kind == 1 && value->text == "true";
    };
    for (const orvex::JsonValue& item : top.items) {
        orvex::KitRelease release;
        // The tag is read before the kind test. An item that is not kind 5, or whose tag is empty,
        // is skipped before any other field is read.
        release.tag_name = orvex::json_text(orvex::first_member(item, "tag_name"));
        if (item.kind != 5 || release.tag_name.empty()) {
            continue;
        }
        release.body = orvex::json_text(orvex::first_member(item, "body"));
        release.html_url = orvex::json_text(orvex::first_member(item, "html_url"));
        release.draft = flag(orvex::first_member(item, "draft"));
        release.prerelease = flag(orvex::first_member(item, "prerelease"));
        // An assets member that is missing or not kind 4 is walked as an empty list, so the
        // release is still kept, just with no assets.
        const orvex::JsonValue* assets = orvex::first_member(item, "assets");
        for (const orvex::JsonValue& a : assets != nullptr && assets->kind == 4 ? assets->items
                                                                                 : std::vector<orvex::JsonValue>{}) {
            orvex::KitAsset asset{orvex::json_text(orvex::first_member(a, "name")),
                                  orvex::json_text(orvex::first_member(a, "browser_download_url")), 0};
            const orvex::JsonValue* size = orvex::first_member(a, "size");
            // A size is kept only for a kind 2 value whose text read_digits_saturated accepts. A
            // missing size or any other value leaves 0.
            if (size == nullptr || size->kind != 2 || !orvex::read_digits_saturated(size->text, asset.size)) {
                asset.size = 0;
            }
            // An asset needs both a name and a download address to be kept.
            if (!asset.name.empty() && !asset.browser_download_url.empty()) {
                release.assets.push_back(asset);
            }
        }
        releases.push_back(release);
    }
    return true;
}

// Runs both readers on one text. They must agree on success or failure, read_releases must leave
// its error empty on success and give the reference's message on failure, and every release and
// asset field must match in order. The counts are compared with ASSERT so a mismatch stops before
// indexing past the shorter list.
void expect_read_as_a_tree(const std::string& text)
{
    std::vector<orvex::KitRelease> ours;
    std::vector<orvex::KitRelease> tree;
    std::string our_error;
    std::string tree_error;
    const bool read = orvex::read_releases(text, ours, our_error);
    ASSERT_EQ(read, tree_reading(text, tree, tree_error)) << text;
    EXPECT_EQ(our_error, read ? "" : tree_error) << text;
    ASSERT_EQ(ours.size(), tree.size()) << text;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(ours[i].tag_name, tree[i].tag_name) << text;
        EXPECT_EQ(ours[i].body, tree[i].body) << text;
        EXPECT_EQ(ours[i].html_url, tree[i].html_url) << text;
        EXPECT_EQ(ours[i].draft, tree[i].draft) << text;
        EXPECT_EQ(ours[i].prerelease, tree[i].prerelease) << text;
        ASSERT_EQ(ours[i].assets.size(), tree[i].assets.size()) << text;
        for (std::size_t j = 0; j < ours[i].assets.size(); ++j) {
            EXPECT_EQ(ours[i].assets[j].name, tree[i].assets[j].name) << text;
            EXPECT_EQ(ours[i].assets[j].browser_download_url, tree[i].assets[j].browser_download_url) << text;
            EXPECT_EQ(ours[i].assets[j].size, tree[i].assets[j].size) << text;
        }
    }
}

TEST(KitReleaseList, EveryPrefixAndChangedByteReadsAsTheWholeTreeDoes)
{
    // Duplicate and odd members, escapes, values of every kind where a
    // release, an asset or a member's value stands, nesting passed over.
    const std::string odd = R"([7, "x", null, true, [[{"tag_name": "v0"}]],
 {"tag_name": "v1\u0041", "tag_name": 5, "body": "a\nb\\\"\ud83d\ude00", "draft": true, "draft": false,
  "prerelease": "true", "html_url": 3, "extra": {"assets": [{"name": "n"}], "k": [1, -2.5e3, {}, []]},
  "assets": [3, {"name": "a.zip", "size": 12.7, "browser_download_url": "https://h/a", "name": "b"},
             {"size": "9", "name": "c", "browser_download_url": "u", "size": 4}, [],
             {"name": "d", "browser_download_url": "u", "size": 99999999999999999999}], "assets": [{"name": "late"}]},
 {"body": "no tag"}, {"tag_name": "", "assets": {"name": "x"}}, {"tag_name": "v2", "draft": True}, {}
])";
    // Seed 110 fixes the changed bytes, so the same texts are checked on every run. Each sample
    // gives one text per prefix length from empty to whole, then one text per byte position with
    // that byte changed.
    for (const std::string& sample : {kList, odd}) {
        fuzz_test::every_prefix_and_byte(sample, 110, expect_read_as_a_tree);
    }
    // Forty nested brackets check that deep nesting is passed over inside a release, inside an
    // asset and at the top, where a list of lists gives no release. Trailing text after a list and
    // a top object must fail the same way in both readers.
    const std::string deep = std::string(40, '[') + std::string(40, ']');
    for (const std::string& text : {"[{\"x\": " + deep + "}]", "[{\"assets\": [{\"x\": " + deep + "}]}]", deep,
                                    std::string("[{\"tag_name\": \"v1\"}] x"), std::string("{\"a\": 1}")}) {
        expect_read_as_a_tree(text);
    }
}

// The games list starts with a game keyed other, so a lookup must match on the key rather than
// take the first game. files and assets are inserted unquoted and left out when empty.
std::string game_catalog(const std::string& files, const std::string& assets, const std::string& key = "kv1r")
{
    std::string game = R"({"key":")" + key + "\"";
    if (!files.empty()) {
        game += ",\"files\":" + files;
    }
    if (!assets.empty()) {
        game += ",\"assets\":" + assets;
    }
    return R"({"games":[{"key":"other","files":{"linux":"other-{tag}.zip"}},)" + game + "}]}";
}

// The windows setup kinds read windows_setup, folder and appimage read linux, and mac_app reads
// mac. unknown, development and the casts to 7 and -1 give an empty name. Templates are returned
// unfilled, placeholders still in place.
TEST(KitPackageName, EachKindPicksItsKey)
{
    const std::string catalog = game_catalog(
        R"({"windows_setup":"game-{tag}-setup.exe","linux":"game-{version}-linux.tar.xz","mac":"game-{tag}.dmg"})", "");
    struct Case {
        orvex::CopyKind kind;
        std::string name;
    };
    const Case cases[] = {
        {orvex::CopyKind::unknown, ""},
        {orvex::CopyKind::development, ""},
        {orvex::CopyKind::windows_setup_user, "game-{tag}-setup.exe"},
        {orvex::CopyKind::windows_setup_machine, "game-{tag}-setup.exe"},
        {orvex::CopyKind::folder, "game-{version}-linux.tar.xz"},
        {orvex::CopyKind::appimage, "game-{version}-linux.tar.xz"},
        {orvex::CopyKind::mac_app, "game-{tag}.dmg"},
        {static_cast<orvex::CopyKind>(7), ""},
        {static_cast<orvex::CopyKind>(-1), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::asset_name_for_kind(catalog, "kv1r", c.kind), c.name) << static_cast<int>(c.kind);
    }
}

// An acceptable files name wins over assets. files that is missing, empty, not a string, not an
// object, or without the key falls back to assets. A files name that is non-empty but refused
// gives an empty result and does not fall back. An accepted template holds {tag} or {version} and
// is at most 160 bytes, with no blank, slash, backslash, two dots in a row, byte above ASCII or
// control byte. Only the first game with the key is consulted.
TEST(KitPackageName, FilesOverAssetsAndOnlyAcceptableTemplates)
{
    const std::string long_ok = "{tag}" + std::string(155, 'a');  // 160 bytes
    // {tag} is five bytes, so 155 more make 160, the longest accepted. The 161-byte case also
    // carries a good assets template, so its empty result shows a refused files name does not fall
    // back.
    const std::string too_long = "{tag}" + std::string(156, 'a');  // 161 bytes
    const std::string good = R"({"linux":"assets-{tag}.AppImage"})";
    struct Case {
        const char* what;
        std::string catalog;
        std::string name;
    };
    const Case cases[] = {
        {"files wins over assets", game_catalog(R"({"linux":"files-{tag}.zip"})", good), "files-{tag}.zip"},
        {"an empty files name falls back", game_catalog(R"({"linux":""})", good), "assets-{tag}.AppImage"},
        {"files without the key falls back", game_catalog(R"({"mac":"m-{tag}.dmg"})", good), "assets-{tag}.AppImage"},
        {"files of another kind falls back", game_catalog(R"({"linux":5})", good), "assets-{tag}.AppImage"},
        {"files that is no object falls back", game_catalog(R"(["files-{tag}.zip"])", good), "assets-{tag}.AppImage"},
        {"no files falls back", game_catalog("", good), "assets-{tag}.AppImage"},
        {"a bad non-empty files name does not fall back", game_catalog(R"({"linux":"files.zip"})", good), ""},
        {"the first of two linux members", game_catalog(R"({"linux":"a-{tag}.zip","linux":"b-{tag}.zip"})", ""),
         "a-{tag}.zip"},
        {"160 bytes", game_catalog("{\"linux\":\"" + long_ok + "\"}", ""), long_ok},
        {"161 bytes", game_catalog("{\"linux\":\"" + too_long + "\"}", good), ""},
        {"a blank", game_catalog(R"({"linux":"game {tag}.zip"})", ""), ""},
        {"a slash", game_catalog(R"({"linux":"dir/game-{tag}.zip"})", ""), ""},
        {"a backslash", game_catalog(R"({"linux":"dir\\game-{tag}.zip"})", ""), ""},
        {"two dots", game_catalog(R"({"linux":"game-{tag}..zip"})", ""), ""},
        {"a parent folder", game_catalog(R"({"linux":"..{tag}"})", ""), ""},
        {"no placeholder", game_catalog(R"({"linux":"game-latest.zip"})", ""), ""},
        {"a placeholder in other case", game_catalog(R"({"linux":"game-{Tag}.zip"})", ""), ""},
        {"the version placeholder", game_catalog(R"({"linux":"g_{version}+x.tar.xz"})", ""), "g_{version}+x.tar.xz"},
        {"a byte above ASCII", game_catalog("{\"linux\":\"game-\xC3\xA9-{tag}.zip\"}", ""), ""},
        {"an escaped control byte", game_catalog(R"({"linux":"game-{tag}\n.zip"})", ""), ""},
        {"no such game", game_catalog(R"({"linux":"x-{tag}.zip"})", "", "kv3"), ""},
        {"the first game of that key only",
         R"({"games":[{"key":"kv1r"},{"key":"kv1r","files":{"linux":"x-{tag}.zip"}}]})", ""},
        {"games that is an object", R"({"games":{"key":"kv1r","files":{"linux":"x-{tag}.zip"}}})", ""},
        {"a catalog that is an array", "[" + game_catalog(R"({"linux":"x-{tag}.zip"})", "") + "]", ""},
        {"a catalog that is no JSON", "{\"games\":[", ""},
        {"an empty catalog", "", ""},
    };
    // Every case asks for kv1r as an appimage, which reads the linux member.
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::asset_name_for_kind(c.catalog, "kv1r", orvex::CopyKind::appimage), c.name) << c.what;
    }
}

} // namespace
