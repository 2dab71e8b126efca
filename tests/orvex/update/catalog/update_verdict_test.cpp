/*
 * Table tests of judge_update and release_newer over hand-built home answers. list turns small Rel
 * records into release-list JSON for one host, answer and failed wrap that text as a HomeAnswer of
 * key, text and error, and each case compares the verdict's state, candidate tag, page, downloads,
 * notes and message. downloads_of and notes_of flatten the verdict to strings, and downloads_of
 * also checks that every download carries the two checksum assets from the package's own release
 * folder. A second table passes a callback that judge_update asks about offers, recording home and
 * tag in order and backing only the listed homes.
 */
#include "orvex/update/catalog/update_verdict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One release for list: flags picks which of draft and prerelease is written true, and assets or
// body may be empty.
struct Rel {
    std::string tag = {};
    std::vector<std::string> assets = {};
    std::string flags = {};  // "draft", "pre" or ""
    std::string body = {};
};

// The two names a release needs beside its package before judge_update offers it as a download.
const std::vector<std::string> kSigned = {"SHA256SUMS", "SHA256SUMS.sig"};

// names is taken by value, so the caller's vector stays as it was; the result is names followed by
// more.
std::vector<std::string> with(std::vector<std::string> names, const std::vector<std::string>& more)
{
    names.insert(names.end(), more.begin(), more.end());
    return names;
}

// A release list as a home on `host` returns it: each asset's address and
// each release page name the host, so that the verdict shows whose it took.
std::string list(const std::string& host, const std::vector<Rel>& releases)
{
    // Tags, bodies and asset names go into the JSON unescaped, so test data here must not hold
    // quotes or backslashes.
    std::string text = "[";
    for (std::size_t i = 0; i < releases.size(); ++i) {
        const Rel& r = releases[i];
        text += i == 0 ? "{" : ",{";
        text += R"("tag_name":")" + r.tag + R"(","html_url":"https://)" + host + "/page/" + r.tag + "\"";
        text += std::string(",\"draft\":") + (r.flags == "draft" ? "true" : "false");
        text += std::string(",\"prerelease\":") + (r.flags == "pre" ? "true" : "false");
        text += R"(,"body":")" + r.body + R"(","assets":[)";
        for (std::size_t j = 0; j < r.assets.size(); ++j) {
            // Asset j gets size 100 + j and an address <host>/<tag>/<name>, so a test can tell
            // from sizes which listed asset ended up where.
            text += (j == 0 ? "" : ",") + std::string(R"({"name":")") + r.assets[j] +
                    R"(","size":)" + std::to_string(100 + j) + R"(,"browser_download_url":"https://)" + host + "/" +
                    r.tag + "/" + r.assets[j] + "\"}";
        }
        text += "]}";
    }
    return text + "]";
}

// The host is the key plus ".example.org" and the error is empty; failed gives the opposite, no
// text and only an error.
orvex::HomeAnswer answer(const std::string& key, const std::vector<Rel>& releases)
{
    return {key, list(key + ".example.org", releases), ""};
}

orvex::HomeAnswer failed(const std::string& key, const std::string& error)
{
    return {key, "", error};
}

// Flattens each download to "home address" and checks its checksum pair by name.
std::vector<std::string> downloads_of(const orvex::UpdateCheck& check)
{
    std::vector<std::string> out;
    for (const orvex::UpdateDownload& d : check.downloads) {
        out.push_back(d.home + " " + d.package.browser_download_url);
        EXPECT_EQ(d.sums.name, "SHA256SUMS");
        EXPECT_EQ(d.signature.name, "SHA256SUMS.sig");
        // Both addresses are cut at the package address's last slash: the checksums must come from
        // the same home and release folder as the package.
        EXPECT_EQ(d.sums.browser_download_url.substr(0, d.package.browser_download_url.rfind('/')),
                  d.package.browser_download_url.substr(0, d.package.browser_download_url.rfind('/')));
    }
    return out;
}

// One "tag:body" string per note; an empty body leaves "tag:".
std::vector<std::string> notes_of(const orvex::UpdateCheck& check)
{
    std::vector<std::string> out;
    for (const orvex::ReleaseNote& n : check.notes) {
        out.push_back(n.tag + ":" + n.body);
    }
    return out;
}

TEST(KitUpdateVerdict, JudgesTheHomesAnswers)
{
    // The {version} placeholder takes the tag without its prefix: v1.3.0 under prefix v gives
    // game-1.3.0.zip.
    const std::string pkg = "game-{version}.zip";
    const auto package = [](const std::string& version) { return "game-" + version + ".zip"; };
    const auto full = [&](const std::string& version) { return with({package(version)}, kSigned); };
    // State 0 when the copy's own tag cannot be read as a version: no prefix, another prefix,
    // nothing after it, or a part too long to compare.
    const std::string unknown = "This copy's version is unknown, so it cannot be checked for updates.";
    // State 1 with no tag: no release matched by tag prefix and filled package name; an empty
    // package, or one without placeholders, matches nothing.
    const std::string none = "No release of this game was found.";
    // State 2 naming a newer release that no home offers with both checksum files: no downloads,
    // and every newer note is kept.
    const std::string unsigned_130 =
        "Version 1.3.0 is out, but it carries no signed checksums, so it cannot be installed from here.";
    // One row: the copy's tag, prefix and package, the homes' answers in order, and the expected
    // verdict, with downloads as downloads_of strings and notes as notes_of strings.
    struct Case {
        const char* what;
        std::string tag;
        std::string prefix;
        std::string package;
        std::vector<orvex::HomeAnswer> answers;
        int state;
        std::string candidate;
        std::string page;
        std::vector<std::string> downloads;
        std::vector<std::string> notes;
        std::string message;
    };
    // The rows pin down these rules. Drafts, pre-releases, tags under another prefix or letter
    // case, and releases lacking the filled package name are passed over. When every home fails,
    // the message gives the first non-empty reason in home order, and a list that is not JSON
    // counts as one. Notes cover each usable tag newer than the copy once, newest first, with the
    // first non-empty body across homes. Among equal versions the one listed earlier stays the
    // candidate, and a later home's newer release wins.
    const Case cases[] = {
        {"the worked example",
         "v1.2.0", "v", pkg,
         {answer("a", {{"v1.3.0", full("1.3.0"), "", "New"}, {"v1.3.1", full("1.3.1"), "pre", "Pre"},
                       {"v1.2.0", {package("1.2.0")}, "", "Old"}}),
          failed("b", "could not connect")},
         2, "v1.3.0", "https://a.example.org/page/v1.3.0",
         {"a https://a.example.org/v1.3.0/game-1.3.0.zip"},
         {"v1.3.0:New"},
         "Version 1.3.0 is available (this copy is 1.2.0)."},
        {"own tag without the prefix", "1.2.0", "v", pkg, {answer("a", {{"v1.3.0", full("1.3.0")}})},
         0, "", "", {}, {}, unknown},
        {"own tag with another prefix", "v1.2.0", "kv1r-v", pkg, {answer("a", {{"kv1r-v1.3.0", full("1.3.0")}})},
         0, "", "", {}, {}, unknown},
        {"own tag without a version", "v", "v", pkg, {answer("a", {{"v1.3.0", full("1.3.0")}})},
         0, "", "", {}, {}, unknown},
        {"own version that does not compare", "v1.2.3456789012", "v", pkg, {answer("a", {{"v1.3.0", full("1.3.0")}})},
         0, "", "", {}, {}, unknown},
        {"no answers", "v1.2.0", "v", pkg, {},
         0, "", "", {}, {}, "No update could be checked for: no home to ask."},
        {"all failed: the first non-empty reason", "v1.2.0", "v", pkg,
         {failed("a", ""), {"b", "<html>", ""}, failed("c", "timed out")},
         0, "", "", {}, {}, "No update could be checked for: the releases list is not JSON."},
        {"all failed without a reason", "v1.2.0", "v", pkg, {failed("a", ""), {"b", "", ""}},
         0, "", "", {}, {}, "No update could be checked for: no home to ask."},
        {"a list that is an object", "v1.2.0", "v", pkg, {{"a", "{\"message\":\"Not Found\"}", ""}},
         0, "", "", {}, {}, "No update could be checked for: the releases list is not a list."},
        {"one failed and one empty", "v1.2.0", "v", pkg, {failed("a", "timed out"), answer("b", {})},
         1, "", "", {}, {}, none},
        {"the newest usable one decides",
         "v1.2.0", "v", pkg,
         {answer("a", {{"v2.0.0", full("2.0.0"), "draft"}, {"v1.9.0", full("1.9.0"), "pre"},
                       {"v1.8.0.1", full("1.8.0.1")}, {"v1.7.0", with({"game-1.7.0.tar.xz"}, kSigned)},
                       {"V1.6.0", full("1.6.0")}, {"v1.5", full("1.5")}, {"v1.5.0", full("1.5.0"), "", "Five"}})},
         2, "v1.5.0", "https://a.example.org/page/v1.5.0",
         {"a https://a.example.org/v1.5.0/game-1.5.0.zip"},
         {"v1.5.0:Five"},
         "Version 1.5.0 is available (this copy is 1.2.0)."},
        {"no signature in any home",
         "v1.2.0", "v", pkg,
         {answer("a", {{"v1.3.0", {package("1.3.0"), "SHA256SUMS"}, "", "Notes"}}),
          answer("b", {{"v1.3.0", {package("1.3.0"), "SHA256SUMS.sig"}}})},
         2, "v1.3.0", "https://a.example.org/page/v1.3.0", {}, {"v1.3.0:Notes"}, unsigned_130},
        {"two homes offer it signed, a third not",
         "v1.2.0", "v", pkg,
         {answer("gh", {{"v1.3.0", full("1.3.0")}}), answer("m1", {{"v1.3.0", {package("1.3.0"), "SHA256SUMS"}}}),
          answer("m2", {{"v1.3.0", full("1.3.0")}})},
         2, "v1.3.0", "https://gh.example.org/page/v1.3.0",
         {"gh https://gh.example.org/v1.3.0/game-1.3.0.zip", "m2 https://m2.example.org/v1.3.0/game-1.3.0.zip"},
         {"v1.3.0:"},
         "Version 1.3.0 is available (this copy is 1.2.0)."},
        {"the page of a home that lacks the package is not taken",
         "v1.2.0", "v", pkg,
         {answer("a", {{"v1.3.0", kSigned}}), answer("b", {{"v1.3.0", full("1.3.0")}})},
         2, "v1.3.0", "https://b.example.org/page/v1.3.0",
         {"b https://b.example.org/v1.3.0/game-1.3.0.zip"},
         {"v1.3.0:"},
         "Version 1.3.0 is available (this copy is 1.2.0)."},
        {"the newest is this copy's version",
         "v1.2.0", "v", pkg,
         {answer("a", {{"v1.2.0", full("1.2.0"), "", "Same"}, {"v1.1.0", full("1.1.0")}})},
         1, "v1.2.0", "https://a.example.org/page/v1.2.0",
         {"a https://a.example.org/v1.2.0/game-1.2.0.zip"}, {}, "Up to date (1.2.0)."},
        {"only older releases", "v1.5.0", "v", pkg, {answer("a", {{"v1.4.0", {package("1.4.0")}}})},
         1, "v1.4.0", "https://a.example.org/page/v1.4.0", {}, {}, "Up to date (1.5.0)."},
        {"newer releases in two homes, one note each, the body from the first non-empty; the newest, "
         "without checksums, gives way to the next newer one that has them",
         "v1.2.0", "v", pkg,
         {answer("a", {{"v1.3.0", full("1.3.0"), "", ""}, {"v1.2.5", {package("1.2.5")}, "", "Small"}}),
          answer("b", {{"v1.4.0", {package("1.4.0")}, "", "Four"}, {"v1.3.0", full("1.3.0"), "", "Three"},
                       {"v1.2.5", {package("1.2.5")}, "", "Other"}})},
         2, "v1.3.0", "https://a.example.org/page/v1.3.0",
         {"a https://a.example.org/v1.3.0/game-1.3.0.zip", "b https://b.example.org/v1.3.0/game-1.3.0.zip"},
         {"v1.3.0:Three", "v1.2.5:Small"},
         "Version 1.3.0 is available (this copy is 1.2.0)."},
        {"no newer release with checksums: the newest is named, with every newer note",
         "v1.2.0", "v", pkg,
         {answer("a", {{"v1.3.0", {package("1.3.0"), "SHA256SUMS"}, "", ""},
                       {"v1.2.5", {package("1.2.5")}, "", "Small"}}),
          answer("b", {{"v1.4.0", {package("1.4.0")}, "", "Four"}, {"v1.3.0", {package("1.3.0")}, "", "Three"}})},
         2, "v1.4.0", "https://b.example.org/page/v1.4.0", {},
         {"v1.4.0:Four", "v1.3.0:Three", "v1.2.5:Small"},
         "Version 1.4.0 is out, but it carries no signed checksums, so it cannot be installed from here."},
        {"notes newest first whatever the order listed",
         "v1.0.0", "v", pkg,
         {answer("a", {{"v1.1.0", {package("1.1.0")}, "", "1"}, {"v1.10.0", full("1.10.0"), "", "10"},
                       {"v1.9.0", {package("1.9.0")}, "", "9"}, {"v0.9.0", {package("0.9.0")}, "", "old"}})},
         2, "v1.10.0", "https://a.example.org/page/v1.10.0",
         {"a https://a.example.org/v1.10.0/game-1.10.0.zip"},
         {"v1.10.0:10", "v1.9.0:9", "v1.1.0:1"},
         "Version 1.10.0 is available (this copy is 1.0.0)."},
        {"a package without placeholders names no release's package",
         "v1.2.0", "v", "game.zip",
         {answer("a", {{"v1.3.0", with({"game.zip"}, kSigned)}, {"v1.2.0", {"game.zip"}}})},
         1, "", "", {}, {}, none},
        {"the tag placeholder",
         "kv1r-v1.2.0", "kv1r-v", "kv1r-{tag}.AppImage",
         {answer("a", {{"v1.4.0", with({"kv1r-v1.4.0.AppImage"}, kSigned)},
                       {"kv1r-v1.3.0", with({"kv1r-kv1r-v1.3.0.AppImage"}, kSigned)}})},
         2, "kv1r-v1.3.0", "https://a.example.org/page/kv1r-v1.3.0",
         {"a https://a.example.org/kv1r-v1.3.0/kv1r-kv1r-v1.3.0.AppImage"}, {"kv1r-v1.3.0:"},
         "Version 1.3.0 is available (this copy is 1.2.0)."},
        {"an empty package names nothing", "v1.2.0", "v", "", {answer("a", {{"v1.3.0", full("1.3.0")}})},
         1, "", "", {}, {}, none},
        {"a version of ten digits listed first hides nothing",
         "v1.2.0", "v", pkg,
         {answer("a", {{"v1.2.3456789012", full("1.2.3456789012")}, {"v1.3.0", full("1.3.0")}})},
         2, "v1.3.0", "https://a.example.org/page/v1.3.0",
         {"a https://a.example.org/v1.3.0/game-1.3.0.zip"}, {"v1.3.0:"},
         "Version 1.3.0 is available (this copy is 1.2.0)."},
        {"only versions that do not compare", "v1.2.0", "v", pkg,
         {answer("a", {{"v1.2.3456789012", full("1.2.3456789012")}})},
         1, "", "", {}, {}, none},
        {"equal versions: the earlier stays the candidate",
         "v1.2.0", "v", pkg,
         {answer("a", {{"v1.03.0", full("1.03.0")}, {"v1.3.0", full("1.3.0")}})},
         2, "v1.03.0", "https://a.example.org/page/v1.03.0",
         {"a https://a.example.org/v1.03.0/game-1.03.0.zip"}, {"v1.03.0:", "v1.3.0:"},
         "Version 1.03.0 is available (this copy is 1.2.0)."},
        {"a later home's newer release wins",
         "v1.2.0", "v", pkg,
         {answer("a", {{"v1.3.0", full("1.3.0")}}), failed("b", "timed out"), answer("c", {{"v1.4.0", full("1.4.0")}})},
         2, "v1.4.0", "https://c.example.org/page/v1.4.0",
         {"c https://c.example.org/v1.4.0/game-1.4.0.zip"}, {"v1.4.0:", "v1.3.0:"},
         "Version 1.4.0 is available (this copy is 1.2.0)."},
    };
    // When nothing usable is newer, the verdict is state 1 "Up to date", naming the newest usable
    // release and its page, with downloads only if that release is signed and with no notes.
    for (const Case& c : cases) {
        orvex::ThisCopy copy;
        copy.key = "kv1r";
        copy.repo = "maker/game";
        copy.tag = c.tag;
        copy.tag_prefix = c.prefix;
        copy.package = c.package;
        copy.kind = orvex::CopyKind::appimage;
        const orvex::UpdateCheck check = orvex::judge_update(copy, c.answers);
        EXPECT_EQ(check.state, c.state) << c.what;
        EXPECT_EQ(check.tag, c.candidate) << c.what;
        EXPECT_EQ(check.page, c.page) << c.what;
        EXPECT_EQ(downloads_of(check), c.downloads) << c.what;
        EXPECT_EQ(notes_of(check), c.notes) << c.what;
        EXPECT_EQ(check.message, c.message) << c.what;
    }
}

// Asset order in the list does not matter: list gives the signature listed first size 100, the
// package 101 and the checksums 102, and the download keeps each asset's size and address whole;
// {tag} takes the full tag, giving g-v1.1.0.zip.
TEST(KitUpdateVerdict, ADownloadCarriesTheThreeAssetsWhole)
{
    orvex::ThisCopy copy;
    copy.tag = "v1.0.0";
    copy.tag_prefix = "v";
    copy.package = "g-{tag}.zip";
    const orvex::UpdateCheck check =
        orvex::judge_update(copy, {answer("gh", {{"v1.1.0", {"SHA256SUMS.sig", "g-v1.1.0.zip", "SHA256SUMS"}}})});
    ASSERT_EQ(check.downloads.size(), 1u);
    const orvex::UpdateDownload& d = check.downloads[0];
    EXPECT_EQ(d.home, "gh");
    EXPECT_EQ(d.package.name, "g-v1.1.0.zip");
    EXPECT_EQ(d.package.size, 101u);
    EXPECT_EQ(d.package.browser_download_url, "https://gh.example.org/v1.1.0/g-v1.1.0.zip");
    EXPECT_EQ(d.sums.size, 102u);
    EXPECT_EQ(d.signature.size, 100u);
    EXPECT_EQ(d.signature.browser_download_url, "https://gh.example.org/v1.1.0/SHA256SUMS.sig");
}

// The callback is asked about offers newest release first and, within one release, home by home; a
// release becomes the candidate only once an offer returns true, and asking stops there.
TEST(KitUpdateVerdict, ANewerReleaseIsOfferedOnlyOnceAHomeBacksIt)
{
    const auto full = [](const std::string& version) { return with({"game-" + version + ".zip"}, kSigned); };
    struct Case {
        const char* what;
        std::vector<orvex::HomeAnswer> answers;
        std::vector<std::string> backing;  // the homes whose offers are backed
        std::string tag;
        std::vector<std::string> downloads;  // the homes, in order
        std::vector<std::string> notes;
        std::vector<std::string> asked;  // "<home> <tag>" in the order asked
    };
    // Unbacked newer releases such as x's v99.0.0 are passed over and their notes dropped, while
    // every home offering the backed release still appears among the downloads. If nothing is
    // backed, the newest is named with every note and no download. A release no newer than the
    // copy is never asked about, yet is still listed as a download.
    const Case cases[] = {
        {"a stranger's newer tag gives way to the release a home backs",
         {answer("x", {{"v99.0.0", full("99.0.0"), "", "Fake"}, {"v1.3.0", full("1.3.0"), "", "Real"}}),
          answer("a", {{"v1.3.0", full("1.3.0")}, {"v1.2.5", full("1.2.5"), "", "Small"}})},
         {"a"}, "v1.3.0", {"x", "a"}, {"v1.3.0:Real", "v1.2.5:Small"},
         {"x v99.0.0", "x v1.3.0", "a v1.3.0"}},
        {"the first home that backs ends the asking",
         {answer("a", {{"v1.3.0", full("1.3.0")}}), answer("b", {{"v1.3.0", full("1.3.0")}})}, {"a", "b"},
         "v1.3.0", {"a", "b"}, {"v1.3.0:"}, {"a v1.3.0"}},
        {"none backed: the newest named, not offered",
         {answer("x", {{"v99.0.0", full("99.0.0"), "", "Fake"}}), answer("a", {{"v1.3.0", full("1.3.0")}})}, {},
         "v99.0.0", {}, {"v99.0.0:Fake", "v1.3.0:"}, {"x v99.0.0", "a v1.3.0"}},
        {"a release as old as this copy is asked about by no one",
         {answer("a", {{"v1.2.0", full("1.2.0")}, {"v1.1.0", full("1.1.0")}})}, {}, "v1.2.0", {"a"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        orvex::ThisCopy copy;
        copy.tag = "v1.2.0";
        copy.tag_prefix = "v";
        copy.package = "game-{version}.zip";
        std::vector<std::string> asked;
        const orvex::UpdateCheck check =
            orvex::judge_update(copy, c.answers, [&](const orvex::UpdateDownload& offer) {
                const std::string tag = offer.package.browser_download_url.substr(
                    offer.package.browser_download_url.find(".org/") + 5);
                asked.push_back(offer.home + " " + tag.substr(0, tag.find('/')));
                // Backs an offer only when its home is in the row's backing list.
                return std::find(c.backing.begin(), c.backing.end(), offer.home) != c.backing.end();
            });
        EXPECT_EQ(check.tag, c.tag);
        std::vector<std::string> homes;
        for (const orvex::UpdateDownload& d : check.downloads) {
            homes.push_back(d.home);
        }
        EXPECT_EQ(homes, c.downloads);
        EXPECT_EQ(notes_of(check), c.notes);
        EXPECT_EQ(asked, c.asked);
    }
}

TEST(KitUpdateVerdict, ADefaultVerdictIsNone)
{
    // A default-built verdict is state 0 with every text and list empty.
    const orvex::UpdateCheck check;
    EXPECT_EQ(check.state, 0);
    EXPECT_TRUE(check.tag.empty() && check.page.empty() && check.message.empty());
    EXPECT_TRUE(check.downloads.empty() && check.notes.empty());
}

TEST(KitReleaseNewer, ComparesTheVersionsOfTheTags)
{
    struct Case {
        std::string a;
        std::string b;
        bool newer;
    };
    // Tags compare by their numeric parts whatever precedes the version, so 1.10 beats 1.9 and
    // game-v2.0.0 beats v1.0.0; v1.2.0 is not newer than v1.2, while v1.2.1 is. A ten-digit part,
    // or a tag without a version, makes the answer false both ways. The first note always has a
    // body and the second none, so only the tags decide here.
    const Case cases[] = {
        {"v1.10.0", "v1.9.0", true},
        {"v1.9.0", "v1.10.0", false},
        {"v1.2.0", "v1.2.0", false},
        {"v1.2.0", "v1.2", false},
        {"v1.2.1", "v1.2", true},
        {"game-v2.0.0", "v1.0.0", true},
        {"v1.2.3456789012", "v1.0.0", false},
        {"v1.0.0", "v1.2.3456789012", false},
        {"x", "v1.0.0", false},
        {"v1.0.0", "x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::release_newer({c.a, "body"}, {c.b, ""}), c.newer) << c.a << " vs " << c.b;
    }
}

} // namespace
