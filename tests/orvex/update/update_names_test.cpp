/*
 * Table-driven checks of the update code's name and address helpers. They cover the name of a copy
 * kind, whether a tag is a game release tag, whether a name is one plain folder entry, whether a
 * source key means GitHub, whether an address may be fetched, and how a package name template is
 * filled. Each row pairs an input with the one result the helper must give, and a failing row
 * prints its input.
 */
#include "orvex/update/copy_kind.h"
#include "orvex/update/update_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KitCopyKindName, NamesTheSevenKindsAndUnknownForTheRest)
{
    // Only 1 through 6 have names; 0, 7 and negative values fall to unknown. The smallest int is
    // spelled -2147483647 - 1 because the literal 2147483648 does not fit an int, so negating it
    // would not give an int.
    const std::pair<int, std::string> cases[] = {
        {-1, "unknown"},
        {0, "unknown"},
        {1, "development"},
        {2, "windows-setup-user"},
        {3, "windows-setup-machine"},
        {4, "folder"},
        {5, "appimage"},
        {6, "mac-app"},
        {7, "unknown"},
        {-2147483647 - 1, "unknown"},
        {2147483647, "unknown"},
    };
    for (const auto& [kind, name] : cases) {
        EXPECT_EQ(orvex::copy_kind_name(kind), name) << kind;
    }
    // The CopyKind overload gives the same names as the int one.
    EXPECT_EQ(orvex::copy_kind_name(orvex::CopyKind::folder), std::string("folder"));
    EXPECT_EQ(orvex::copy_kind_name(orvex::CopyKind::mac_app), std::string("mac-app"));
    // A value cast from outside the enumerators still maps to unknown.
    EXPECT_EQ(orvex::copy_kind_name(static_cast<orvex::CopyKind>(9)), std::string("unknown"));
    EXPECT_EQ(static_cast<int>(orvex::CopyKind::windows_setup_machine), 3);
    // Pins the enumerator values and the enum's four-byte size that the int cases above rely on.
    EXPECT_EQ(sizeof(orvex::CopyKind), 4u);
}

TEST(KitIsGameTag, ThePrefixAndExactlyThreeNumbers)
{
    struct Case {
        std::string prefix;
        std::string tag;
        bool game_tag;
    };
    const Case cases[] = {
        {"v", "v1.2.3", true},
        {"v", "v0.0.0", true},
        {"v", "v10.200.3000", true},
        {"v", "v1.2", false},
        {"v", "1.2.3", false},
        {"v", "v", false},
        {"v", "", false},
        {"v", "v1.2.3.4", false},
        {"v", "v1..3", false},
        {"v", "v.1.2.3", false},
        {"v", "v1.2.3-rc1", false},
        {"v", "v1.2.3.", false},
        {"v", "V1.2.3", false},
        {"v", "vv1.2.3", false},
        {"v", "v1.2.3 ", false},
        {"v", "v1.2.\xD9\xA3", false},  // an Arabic-Indic digit is no ASCII digit
        {"", "1.2.3", true},
        {"", "v1.2.3", false},
        {"", "", false},
        {"", "1.2.", false},
        {"pack-v", "pack-v1.2.3", true},
        {"pack-v", "pack-v1.2", false},
        {"pack-v", "pack-v1.2.3-rc", false},
        {"pack-v", "pack-1.2.3", false},
        {"pack-v", "Pack-v1.2.3", false},
        {"pack-v", "v1.2.3", false},
        {"pack-v", "pack-v", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::is_game_tag(c.prefix, c.tag), c.game_tag) << "prefix " << c.prefix << ", tag " << c.tag;
    }
}

TEST(KitPlainEntryName, OneEntryDirectlyInsideAFolder)
{
    // Any non-empty name passes unless it is exactly "." or ".." or holds a slash or backslash. So
    // "...", "..x", blanks and UTF-8 letters are all allowed.
    const std::pair<std::string, bool> cases[] = {
        {"saves", true},
        {".config", true},
        {"...", true},
        {"..x", true},
        {"my saves", true},
        {"caf\xC3\xA9", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"/saves", false},
        {"saves/", false},
        {"a\\b", false},
        {"\\", false},
    };
    for (const auto& [name, plain] : cases) {
        EXPECT_EQ(orvex::plain_entry_name(name), plain) << name;
    }
}

TEST(KitIsGithubSource, ExactlyGhOrGithub)
{
    // The match is exact: no change of case, no trimming, no prefix or suffix.
    const std::pair<std::string, bool> cases[] = {
        {"gh", true},       {"github", true},         {"GH", false},   {"GitHub", false},
        {"ghx", false},     {"github2", false},       {"gh ", false},  {"", false},
        {"mirror", false},  {"github-mirror", false}, {" gh", false},
    };
    for (const auto& [key, github] : cases) {
        EXPECT_EQ(orvex::is_github_source(key), github) << key;
    }
}

TEST(KitGoodAddress, HttpsOnAPlainHostOrAnAllowedFileAddress)
{
    struct Case {
        const char* what;
        std::string address;
        bool without_file;
        bool with_file;
    };
    // An https address needs a dotted host of letters, digits and dashes with no empty label and
    // no label starting with a dash. It also needs no port, no user part, and no query or fragment
    // straight after the host. Blanks, control bytes, DEL, backslashes, bytes from 0x80 up, ".."
    // and a scheme in capitals fail anywhere. A file address passes only with the flag set, only
    // with an empty host, and under the same byte rules.
    const Case cases[] = {
        {"a path and a query", "https://api.example.com/repos/x/releases?per_page=5", true, true},
        {"a host alone", "https://example.com", true, true},
        {"a host and a slash", "https://example.com/", true, true},
        {"a fragment after the path", "https://example.com/a#b", true, true},
        {"digits and a dash in the host", "https://cdn-2.example.com/a", true, true},
        {"a long host", "https://" + std::string(300, 'a') + ".com/", true, true},
        {"a port", "https://example.com:443/a", false, false},
        {"a user part", "https://user@example.com/a", false, false},
        {"a query straight after the host", "https://example.com?a=b", false, false},
        {"a fragment straight after the host", "https://example.com#a", false, false},
        {"'..' in the path", "https://example.com/a/../b", false, false},
        {"'..' in the host", "https://example..com/a", false, false},
        {"a host without a dot", "https://localhost/a", false, false},
        {"a host 'x.'", "https://x./a", false, false},
        {"a host '-x'", "https://-x.com/a", false, false},
        {"a host '.x'", "https://.x.com/a", false, false},
        {"an underscore in the host", "https://a_b.example.com/", false, false},
        {"no host", "https:///a", false, false},
        {"the scheme alone", "https://", false, false},
        {"a blank", "https://example.com/a b", false, false},
        {"a tab", "https://example.com/a\tb", false, false},
        {"a line feed", "https://example.com/a\nb", false, false},
        {"DEL", "https://example.com/a\x7F", false, false},
        {"a backslash", "https://example.com/a\\b", false, false},
        {"a byte 0x80", "https://example.com/a\x80", false, false},
        {"the scheme in capitals", "HTTPS://example.com/a", false, false},
        {"plain http", "http://example.com/a", false, false},
        {"a blank before the scheme", " https://example.com/a", false, false},
        {"empty", "", false, false},
        {"a file address", "file:///srv/packages/a.zip", false, true},
        {"a file address alone", "file:///", false, true},
        {"a file address with '..'", "file:///srv/../etc/a", false, false},
        {"a file address with a blank", "file:///srv/a b", false, false},
        {"a file address with a backslash", "file:///srv\\a", false, false},
        {"a file address with a byte 0x80", "file:///srv/\x80", false, false},
        {"a file address with a host", "file://host/a", false, false},
        {"a file address in capitals", "FILE:///srv/a", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::good_address(c.address, false), c.without_file) << c.what;
        // Every https row gives the same result both ways, so in these rows the flag adds file
        // addresses and changes nothing else.
        EXPECT_EQ(orvex::good_address(c.address, true), c.with_file) << c.what;
    }
}

TEST(KitFillTag, FillsTagThenVersion)
{
    struct Case {
        std::string name_template;
        std::string tag;
        std::string name;
    };
    // {tag} takes the whole tag and {version} takes the tag without its leading non-digit part, so
    // "pack-v2.0.1" gives "2.0.1" and "release" gives an empty version. Placeholders are
    // case-sensitive and every match is filled, while braces around a match stay: "{{tag}}"
    // becomes "{v1.0.0}".
    const Case cases[] = {
        {"mygame-linux.tar.xz", "v1.4.0", "mygame-linux.tar.xz"},
        {"mygame-{version}-linux.tar.xz", "v1.4.0", "mygame-1.4.0-linux.tar.xz"},
        {"mygame-{tag}.AppImage", "v1.4.0", "mygame-v1.4.0.AppImage"},
        {"{tag}/mygame-{version}-{tag}-{version}.zip", "v1.4.0", "v1.4.0/mygame-1.4.0-v1.4.0-1.4.0.zip"},
        {"pack-{version}.zip", "pack-v2.0.1", "pack-2.0.1.zip"},
        {"a-{version}.zip", "release", "a-.zip"},
        {"{TAG}-{Version}-{name}-{tag-{tag}}", "v1.0.0", "{TAG}-{Version}-{name}-{tag-v1.0.0}"},
        {"{{tag}}", "v1.0.0", "{v1.0.0}"},
        {"", "v1.0.0", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::fill_tag(c.name_template, c.tag), c.name) << c.name_template << " with " << c.tag;
    }
}

} // namespace
