// Every prefix and single-byte change of a sample catalog and a sample
// release list, through the readers and the verdict. Run in the sanitizer
// build, a read past a text or a bad order in the notes' sort shows.
#include "orvex/files/paths/relative_path.h"
#include "orvex/update/catalog/catalog_homes.h"
#include "orvex/update/catalog/catalog_package.h"
#include "orvex/update/catalog/kit_releases.h"
#include "orvex/update/update_names.h"
#include "orvex/update/catalog/update_verdict.h"

#include "tests/support/byte_variants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A sample catalog with three homes whose order values are 1, 2 and 0, so the reader's sorted
// homes come out m2, gh, mirror; its one game has an empty mac file name and separate mac and
// windows_setup assets.
const std::string kCatalog = R"({"revision":12,"counts":"https://counts.example.org/hit",
"homes":[{"key":"gh","releases":"https://api.example.org/repos/{repo}/releases?per_page={count}","order":1},
{"key":"mirror","releases":"https://mirror.example.org/{repo}.json","order":2},
{"key":"m2","releases":"https://m2.example.org/{repo}/{count}","order":0}],
"games":[{"key":"kv1r","files":{"linux":"kv1r-{version}-linux.tar.xz","mac":""},
"assets":{"mac":"kv1r-{tag}.dmg","windows_setup":"kv1r-{tag}-setup.exe"}}]})";

// A sample release list: a signed release, a pre-release, and one lacking the draft, prerelease
// and size fields; the first body carries escapes, so changed bytes reach the string decoding.
const std::string kReleases = R"([{"tag_name":"v1.3.0","html_url":"https://code.example.org/r/v1.3.0",
"draft":false,"prerelease":false,"body":"Three\n\u00e9",
"assets":[{"name":"kv1r-1.3.0-linux.tar.xz","size":1048576,"browser_download_url":"https://dl.example.org/a"},
{"name":"SHA256SUMS","size":90,"browser_download_url":"https://dl.example.org/s"},
{"name":"SHA256SUMS.sig","size":129,"browser_download_url":"https://dl.example.org/g"}]},
{"tag_name":"v1.2.1","draft":false,"prerelease":true,"body":"",
"assets":[{"name":"kv1r-1.2.1-linux.tar.xz","size":9,"browser_download_url":"https://dl.example.org/b"}]},
{"tag_name":"v1.2.5","body":"Five","assets":[{"name":"kv1r-1.2.5-linux.tar.xz","browser_download_url":"x"}]}])";

// Holds for any text: success exactly when no error is set and at least one home was read, and
// every kept home has a plain-file key, a good filled releases address and an order no lower than
// the home before it.
void check_catalog(const std::string& text)
{
    orvex::CatalogHomes homes;
    std::string error;
    const bool read = orvex::read_catalog_homes(text, false, homes, error);
    EXPECT_EQ(read, error.empty());
    EXPECT_EQ(read, !homes.homes.empty());
    EXPECT_LE(homes.homes.size(), 4u);
    for (std::size_t i = 0; i < homes.homes.size(); ++i) {
        const orvex::CatalogHome& h = homes.homes[i];
        EXPECT_TRUE(orvex::is_plain_file_name(h.key)) << h.key;
        // Each home is filled with repo "repo" and count 10 before its address is judged, so a
        // template whose placeholders a changed byte has broken must not be kept.
        EXPECT_TRUE(orvex::good_address(orvex::releases_address(h, "repo", 10), false)) << h.releases;
        EXPECT_TRUE(i == 0 || homes.homes[i - 1].order <= h.order);
    }
    EXPECT_TRUE(homes.counts.empty() || orvex::good_address(homes.counts, false)) << homes.counts;

    // Asset names are read from the raw text apart from read_catalog_homes, so they are checked
    // even when the catalog read failed: bounded length, no "..", no slash.
    for (const orvex::CopyKind kind : {orvex::CopyKind::folder, orvex::CopyKind::mac_app,
                                       orvex::CopyKind::windows_setup_user, orvex::CopyKind::development}) {
        const std::string name = orvex::asset_name_for_kind(text, "kv1r", kind);
        EXPECT_LE(name.size(), 160u);
        EXPECT_EQ(name.find(".."), std::string::npos) << name;
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
    }
}

// Reader success goes with an empty error, and each release it keeps must have a tag, with a name
// and a download address on each asset.
void check_releases(const std::string& text)
{
    std::vector<orvex::KitRelease> releases;
    std::string error;
    const bool read = orvex::read_releases(text, releases, error);
    EXPECT_EQ(read, error.empty());
    for (const orvex::KitRelease& r : releases) {
        EXPECT_FALSE(r.tag_name.empty());
        for (const orvex::KitAsset& a : r.assets) {
            EXPECT_FALSE(a.name.empty());
            EXPECT_FALSE(a.browser_download_url.empty());
        }
    }

    orvex::ThisCopy copy;
    copy.tag = "v1.2.0";
    copy.tag_prefix = "v";
    copy.package = "kv1r-{version}-linux.tar.xz";
    // The changed text is the first home, a failed home comes second and the intact sample third,
    // so the verdict always has a readable home and must land in state 1 or 2.
    const orvex::UpdateCheck check =
        orvex::judge_update(copy, {{"gh", text, ""}, {"mirror", "", "timed out"}, {"m2", kReleases, ""}});
    EXPECT_GE(check.state, 1);  // the intact third home always reads
    EXPECT_LE(check.state, 2);
    EXPECT_FALSE(check.message.empty());
    // An empty candidate tag is allowed only as the "nothing found" verdict.
    EXPECT_EQ(check.tag.empty(), check.state == 1 && check.message == "No release of this game was found.");
    // Notes must stay newest first: no note may be newer than the one before it, which a bad
    // comparison in the sort would break.
    for (std::size_t i = 1; i < check.notes.size(); ++i) {
        EXPECT_FALSE(orvex::release_newer(check.notes[i], check.notes[i - 1]));
    }
    for (const orvex::UpdateDownload& d : check.downloads) {
        // Each download's package name is the copy's template filled with the candidate tag, and
        // only the homes that answered with text can offer one.
        EXPECT_EQ(d.package.name, orvex::fill_tag(copy.package, check.tag));
        EXPECT_TRUE(d.home == "gh" || d.home == "m2") << d.home;
    }
}

using fuzz_test::every_prefix_and_byte;

TEST(KitUpdateReadersFuzz, CatalogPrefixesAndChangedBytes)
{
    orvex::CatalogHomes homes;
    std::string error;
    // The unchanged sample must read first, so a failure inside the variant loop comes from the
    // changed bytes.
    ASSERT_TRUE(orvex::read_catalog_homes(kCatalog, false, homes, error)) << error;
    ASSERT_EQ(homes.homes.size(), 3u);
    ASSERT_EQ(orvex::asset_name_for_kind(kCatalog, "kv1r", orvex::CopyKind::mac_app), "kv1r-{tag}.dmg");
    every_prefix_and_byte(kCatalog, 20250311u, check_catalog);
}

TEST(KitUpdateReadersFuzz, ReleaseListPrefixesAndChangedBytes)
{
    std::vector<orvex::KitRelease> releases;
    std::string error;
    // Same for the release list: all three sample releases must be kept before any variant is
    // tried.
    ASSERT_TRUE(orvex::read_releases(kReleases, releases, error)) << error;
    ASSERT_EQ(releases.size(), 3u);
    every_prefix_and_byte(kReleases, 20250312u, check_releases);
}

} // namespace
