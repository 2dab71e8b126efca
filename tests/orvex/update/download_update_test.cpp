/*
 * Tests how an update's package is fetched from the homes a check offered. Homes are tried in
 * order, and each one's SHA256SUMS and SHA256SUMS.sig are fetched before its package. The
 * signature must be by the trusted key and the list must name the package. The package must then
 * fit its listed size, or the ceiling when none is listed, and match its checksum. The first home
 * that passes wins. The fixture builds each home's files on the test HTTP server (`serve_home`)
 * and the offer pointing at them (`offer`). The tests check the return value, the github and
 * cancel flags, the failure text, what is left in the target folder and the server's request
 * paths.
 */
#include "orvex/update/download_update.h"

#include "orvex/text/replace_all.h"
#include "orvex/update/check_update.h"
#include "orvex/update/catalog/signed_offer.h"

#include "tests/orvex/update/update_flow_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using update_flow_test::Asset;
using update_flow_test::release_list;
using update_flow_test::UpdateFlowTest;

// The package file name every home serves and every offer names, unless a case overrides the
// offered name.
const char* const kPackage = "kv9-v1.3.0.zip";
// 64 KiB. `serve` seeds its random bytes from the size alone, so every package of this size in
// these tests has the same content.
constexpr std::size_t kPackageSize = 64 * 1024;
// The most an update may be: 4 GiB.
constexpr std::uint64_t kCeiling = std::uint64_t{4} << 30;

// Upper-cases each byte with std::toupper; the cast to unsigned char keeps bytes above 0x7f from
// reaching toupper as negative values.
std::string upper(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// Adds home building on top of UpdateFlowTest, which supplies the served folder, the keys `right`
// and `wrong`, `source` and the request log.
class DownloadUpdate : public UpdateFlowTest {
protected:
    // A home's files under /<folder>/ on the server: the package, and
    // SHA256SUMS listing `sums_line` (the package's line unless given)
    // with its signature by the trusted key or the other one. `sums` and
    // `signature` false leave that file out.
    std::string serve_home(const std::string& folder, bool trusted = true, std::string sums_line = {},
                           bool sums = true, bool signature = true)
    {
        // The package is served first, so its real hash is known for the default checksum line.
        const std::string package = serve(folder + "/" + kPackage, kPackageSize);
        if (sums_line.empty()) {
            sums_line = orvex::sha256_hex(package.data(), package.size()) + "  " + kPackage;
        }
        // A line for another file comes first, so the package's line has to be found in the list
        // rather than taken from the top.
        const std::string text = "0000000000000000000000000000000000000000000000000000000000000000  other.zip\n" +
                                 sums_line + "\n";
        // Leaving a file out makes the server answer 404, which curl's --fail turns into an error.
        if (sums) {
            kv3test::write_file(served() / folder / "SHA256SUMS", text);
        }
        if (signature) {
            // Only a list signed with `right` is accepted; a home signed with `wrong` is skipped
            // in favour of the next.
            kv3test::write_file(served() / folder / "SHA256SUMS.sig", (trusted ? right : wrong).sign(text) + "\n");
        }
        return package;
    }

    // A home's offer of the package under /<folder>/ with the listed size.
    orvex::UpdateDownload offer(const std::string& home, const std::string& folder, std::uint64_t size = kPackageSize,
                                const std::string& name = kPackage) const
    {
        // Each asset points at /<folder>/<name> on the test server.
        const auto asset = [&](const std::string& asset_name, std::uint64_t asset_size) {
            return orvex::KitAsset{asset_name, server().url("/" + folder + "/" + asset_name), asset_size};
        };
        // The name is changed after the URL is built, so the request still goes to the real file
        // while the offer carries another name.
        orvex::KitAsset package = asset(kPackage, size);
        package.name = name;
        // The checksum list and signature carry fixed listed sizes.
        return {home, package, asset("SHA256SUMS", 90), asset("SHA256SUMS.sig", 129)};
    }
};

// One row of the table: what is offered, how the run ends and which requests the server should
// have seen.
struct DownloadCase {
    const char* name;
    std::vector<orvex::UpdateDownload> offers;
    bool cancel_in_package;  // the progress cancels once a package was asked for
    bool ok;
    // The placeholder is replaced by server().url("") before comparing.
    std::string failure;  // "{server}" stands for the server's address
    bool github;
    std::vector<std::string> asked;  // the server's request paths
    // Set where curl resumes after a short body, so the package path may be logged more than once.
    bool package_retried = false;    // the last of `asked` may come again
};

// All homes are served once up front; each row then offers some of them and gets its own target
// folder.
TEST_F(DownloadUpdate, EachHomeIsTriedUntilOneGivesACheckedPackage)
{
    const std::string good = serve_home("good");
    serve_home("wrongkey", false);
    serve_home("nosums", true, {}, false);
    serve_home("nosig", true, {}, true, false);
    // The list names a different version's file, so kv9-v1.3.0.zip is never found in it.
    serve_home("unlisted", true, "1111111111111111111111111111111111111111111111111111111111111111  kv9-v1.3.1.zip");
    const std::string upper_package = serve("upper/" + std::string(kPackage), kPackageSize);
    // An upper-case hash with a " *" separator must still be accepted.
    serve_home("upper", true, upper(orvex::sha256_hex(upper_package.data(), upper_package.size())) + " *" + kPackage);
    // The listed hash is that of "x", so the downloaded package cannot match it.
    serve_home("mismatch", true, orvex::sha256_hex("x", 1) + "  " + kPackage);
    serve_home("stall");
    // This package stops after 1000 bytes for 30 seconds, giving the cancel row time to cancel
    // while the package is on its way.
    server().set_control(R"({"/stall/kv9-v1.3.0.zip": {"stall_after": 1000, "stall_seconds": 30}})");

    // Builds the expected request order: the list and its signature for each folder in turn, then
    // the package from the last folder only.
    const auto asks = [](const std::vector<std::string>& folders, bool package_too = true) {
        std::vector<std::string> paths;
        for (const std::string& f : folders) {
            paths.push_back("/" + f + "/SHA256SUMS");
            paths.push_back("/" + f + "/SHA256SUMS.sig");
        }
        if (package_too) {
            paths.push_back("/" + folders.back() + "/" + kPackage);
        }
        return paths;
    };
    // curl's --fail message for a 404, which the kit appends to its own text.
    const std::string not_found = "(The requested URL returned error: 404)";
    // The two ceiling rows and the bad name row expect no requests at all, so those checks come
    // before anything is fetched. When every home fails, the failures are joined by "; ", each one
    // prefixed with its home's key.
    const DownloadCase cases[] = {
        {"no downloads", {}, false, false, "no signed copy of the update to download", false, {}},
        {"the first home signed by a key the game does not list, the second good",
         {offer("mirror", "wrongkey"), offer("github", "good")}, false, true, "", true,
         asks({"wrongkey", "good"})},
        {"checksums missing", {offer("mirror", "nosums")}, false, false, "mirror: no checksums " + not_found, false,
         {"/nosums/SHA256SUMS"}},
        {"their signature missing", {offer("mirror", "nosig")}, false, false,
         "mirror: no checksums' signature " + not_found, false, asks({"nosig"}, false)},
        {"the package not listed", {offer("mirror", "unlisted")}, false, false,
         "mirror: its checksums do not list kv9-v1.3.0.zip", false, asks({"unlisted"}, false)},
        {"an upper-case hash", {offer("mirror", "upper")}, false, true, "", false, asks({"upper"})},
        {"a listed size of 0", {offer("mirror", "good", 0)}, false, true, "", false, asks({"good"})},
        {"a listed size of 0 and a mismatching package", {offer("mirror", "mismatch", 0)}, false, false,
         "mirror: it does not match its checksum", false, asks({"mismatch"})},
        {"a short package", {offer("mirror", "good", kPackageSize + 10)}, false, false, "mirror: it came short",
         false, asks({"good"}), true},
        {"a package longer than listed", {offer("mirror", "good", 1000)}, false, false,
         "mirror: it is larger than the expected 1000 bytes", false, asks({"good"})},
        {"a listed size no disk holds (99999999999999999999 in the list)", {offer("mirror", "good", UINT64_MAX)},
         false, false, "mirror: it is listed larger than 4294967296 bytes, the most an update may be", false, {}},
        {"a listed size a byte past the ceiling", {offer("mirror", "good", kCeiling + 1)}, false, false,
         "mirror: it is listed larger than 4294967296 bytes, the most an update may be", false, {}},
        {"a mismatching package", {offer("mirror", "mismatch")}, false, false, "mirror: it does not match its checksum",
         false, asks({"mismatch"})},
        {"the home gh", {offer("gh", "good")}, false, true, "", true, asks({"good"})},
        {"the home github", {offer("github", "good")}, false, true, "", true, asks({"good"})},
        {"the home mirror", {offer("mirror", "good")}, false, true, "", false, asks({"good"})},
        {"every home failing", {offer("a", "nosums"), offer("b", "mismatch")}, false, false,
         "a: no checksums " + not_found + "; b: it does not match its checksum", false,
         {"/nosums/SHA256SUMS", "/mismatch/SHA256SUMS", "/mismatch/SHA256SUMS.sig", "/mismatch/kv9-v1.3.0.zip"}},
        {"a package name that is no plain file name", {offer("a", "good", kPackageSize, "../kv9-v1.3.0.zip")},
         false, false, "a: its package name is not a plain file name", false, {}},
        {"a cancel during the first package", {offer("mirror", "stall"), offer("gh", "good")}, true, false,
         "The download was canceled.", false, asks({"stall"})},
    };
    // A fresh folder per row keeps one row's leftovers out of the next row's folder check.
    int row = 0;
    for (const DownloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path into = folder() / ("row" + std::to_string(row++));
        fs::create_directories(into);
        orvex::UpdateCheck check;
        check.state = 2;
        check.tag = "v1.3.0";
        check.downloads = c.offers;
        // Only requests made after this point belong to the row.
        const std::size_t asked_before = server().requests().size();
        std::vector<std::string> lines;
        // Records each change of `p.line`, which names the home being tried. Returning false
        // cancels, and in a cancel row that happens once the latest request is for a package.
        const auto progress = [&](const orvex::sdl::Progress& p) {
            EXPECT_EQ(p.title, "Downloading the update");
            EXPECT_EQ(p.detail, "");
            EXPECT_GE(p.fraction, 0.0);
            EXPECT_LE(p.fraction, 1.0);
            if (lines.empty() || lines.back() != p.line) {
                lines.push_back(p.line);
            }
            const std::vector<std::string> asked = asked_since(asked_before);
            return !(c.cancel_in_package && !asked.empty() && asked.back().ends_with(kPackage));
        };
        // Outputs start at values the call must overwrite, so a missing write shows up as a
        // mismatch.
        std::string path = "left from before";
        bool github = !c.github;
        std::string failure = "left from before";
        // Only the cancel row expects the canceled flag set; every other row expects it cleared.
        const bool canceled = c.failure == "The download was canceled.";
        bool cancelled = !canceled;

        const bool ok =
            orvex::sdl::download_update(source(folder()), check, into.string(), progress, &path, &github, &failure,
                                        &cancelled);

        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(github, c.github);
        EXPECT_EQ(cancelled, canceled);
        // On success the package sits alone in the folder under its plain name, and the failure
        // text is left untouched.
        if (c.ok) {
            EXPECT_EQ(path, (into / kPackage).string());
            EXPECT_EQ(failure, "left from before");
            EXPECT_EQ(names_in(into), std::vector<std::string>{kPackage});
            EXPECT_EQ(lines.back(), c.offers.back().home);
        } else {
            // On failure the path is cleared and nothing, not even a partial file, stays in the
            // folder.
            std::string expected = c.failure;
            orvex::replace_all(expected, "{server}", server().url(""));
            EXPECT_EQ(failure, expected);
            EXPECT_EQ(path, "");
            EXPECT_EQ(names_in(into), std::vector<std::string>{});
        }
        std::vector<std::string> asked = asked_since(asked_before);
        // Trailing repeats of the package path are dropped so the rest compares exactly.
        if (c.package_retried) {
            // The download asks again for what is missing, then keeps what came.
            EXPECT_GT(asked.size(), c.asked.size());
            while (asked.size() > c.asked.size() && asked.back() == c.asked.back()) {
                asked.pop_back();
            }
        }
        EXPECT_EQ(asked, c.asked);
        // With two homes and no cancel, the progress names both homes in offer order.
        if (c.offers.size() == 2 && !c.cancel_in_package) {
            EXPECT_EQ(lines, (std::vector<std::string>{c.offers[0].home, c.offers[1].home}));
        }
        // A cancel during the first home's package stops the run, so the second home is never
        // shown.
        if (c.cancel_in_package) {
            EXPECT_EQ(lines, std::vector<std::string>{"mirror"});
        }
    }
    // The second row's package came from the good home after the wrong key home was passed over.
    EXPECT_EQ(kv3test::read_file(folder() / "row1" / kPackage), good);
}

// The ceiling for the rest of a test, then the kit's own again.
class CeilingFor {
public:
    // Sets the process-wide ceiling. The destructor puts back kCeiling, not whatever value was
    // there before.
    explicit CeilingFor(std::uint64_t bytes) { orvex::sdl::package_size_ceiling = bytes; }
    ~CeilingFor() { orvex::sdl::package_size_ceiling = kCeiling; }
    // No copies, so the ceiling is put back exactly once.
    CeilingFor(const CeilingFor&) = delete;
    CeilingFor& operator=(const CeilingFor&) = delete;
};

struct UnlistedCase {
    const char* what;
    std::uint64_t ceiling;
    // The offer lists size 0, so only the ceiling bounds it.
    std::size_t size;  // of the package, which the list gives no size
    std::string failure;  // "" when it comes
};

// A package listed with size 0 may be as large as the ceiling allows.
TEST_F(DownloadUpdate, APackageListedWithoutASizeMayGrowToTheCeilingAndNoFurther)
{
    // 17 MiB fits under 4 GiB. 3 MiB is past a 1 MiB ceiling and fails with that limit in the
    // text.
    const UnlistedCase cases[] = {
        {"larger than any list or catalog, as a game is", kCeiling, 17 * 1024 * 1024, ""},
        {"past a lowered ceiling", 1024 * 1024, 3 * 1024 * 1024,
         "mirror: it is larger than 1048576 bytes, the most without a known size"},
    };
    for (const UnlistedCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Scoped to the iteration, so each row's ceiling ends with it.
        const CeilingFor ceiling(c.ceiling);
        const fs::path into = folder() / std::to_string(c.size);
        fs::create_directories(into);
        const std::string folder_name = "unlisted" + std::to_string(c.size);
        const std::string package = serve(folder_name + "/" + kPackage, c.size);
        // The list here holds just the package's line.
        const std::string sums = orvex::sha256_hex(package.data(), package.size()) + "  " + kPackage + "\n";
        kv3test::write_file(served() / folder_name / "SHA256SUMS", sums);
        kv3test::write_file(served() / folder_name / "SHA256SUMS.sig", right.sign(sums) + "\n");
        orvex::UpdateCheck check;
        check.downloads = {offer("mirror", folder_name, 0)};
        std::string path;
        std::string failure;

        // Progress, the github flag and the cancel flag are all left out to show they are
        // optional.
        const bool ok = orvex::sdl::download_update(source(folder()), check, into.string(), {}, &path, nullptr,
                                                    &failure, nullptr);

        EXPECT_EQ(ok, c.failure.empty());
        EXPECT_EQ(failure, c.failure);
        if (ok) {
            EXPECT_EQ(kv3test::read_file(path), package);
        } else {
            // A package refused for its size leaves nothing behind.
            EXPECT_EQ(names_in(into), std::vector<std::string>{});
        }
    }
}

// The checksum files are fetched under the settings' short time limit with caching off, while the
// package is fetched with neither.
TEST_F(DownloadUpdate, ChecksumsAreSmallAndFreshTheBigPackageIsNot)
{
    orvex::KitSettings settings;
    // Shows up as "--max-time 13" in the checksum runs.
    settings.sums_seconds = 13;
    orvex::set_kit_settings(settings);
    serve_home("good");
    // The package comes slowly enough to be seen on its way.
    server().set_control(R"({"/good/kv9-v1.3.0.zip": {"trickle": 131072}})");
    const fs::path into = folder() / "into";
    fs::create_directories(into);
    orvex::UpdateCheck check;
    check.downloads = {offer("mirror", "good")};
    bool rising_before_package = false;
    double largest = 0;
    const auto progress = [&](const orvex::sdl::Progress& p) {
        // The bar must stay at 0 until the package has been asked for, so the small checksum
        // fetches never move it.
        if (p.fraction > 0 && !server().requested("/good/kv9-v1.3.0.zip", "")) {
            rising_before_package = true;
        }
        largest = std::max(largest, p.fraction);
        return true;
    };
    std::string failure;
    ASSERT_TRUE(orvex::sdl::download_update(source(folder()), check, into.string(), progress, nullptr, nullptr,
                                            &failure, nullptr))
        << failure;
    EXPECT_FALSE(rising_before_package);
    EXPECT_GT(largest, 0.0);

    // Three curl runs: the checksums and the signature with the settings'
    // time limit and no cache; the package with neither.
    std::vector<std::string> runs;
    // The argument file holds every run; each run starts with the curl path on its own line, and
    // that line is used to split them.
    const std::string all = args();
    const std::string start = orvex::sdl::find_curl() + "\n";
    for (std::size_t at = all.find(start); at != std::string::npos;) {
        const std::size_t next = all.find(start, at + 1);
        runs.push_back(all.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    // One run each for the list, its signature and the package.
    ASSERT_EQ(runs.size(), 3u) << all;
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(runs[i].find("--max-time\n13\n"), std::string::npos) << runs[i];
        EXPECT_NE(runs[i].find("Cache-Control: no-cache"), std::string::npos) << runs[i];
    }
    EXPECT_EQ(runs[2].find("--max-time"), std::string::npos) << runs[2];
    EXPECT_EQ(runs[2].find("no-cache"), std::string::npos) << runs[2];
}

// The whole road: a fresh catalog, two homes whose lists lie on disk and
// whose files are served, the first home's checksums signed by a stranger.
TEST_F(DownloadUpdate, FromAFreshCatalogToAPackageInTheWorkFolder)
{
    // Matches the catalog's linux file pattern "kv9-{version}-linux.AppImage" for version 1.3.0.
    const char* const package_name = "kv9-1.3.0-linux.AppImage";
    // Serves a home's package, list and signature, then writes the release list on disk where the
    // catalog's releases pattern for this home points.
    const auto home_files = [&](const std::string& home, bool trusted) {
        const std::string package = serve(home + "/" + package_name, kPackageSize);
        const std::string sums = orvex::sha256_hex(package.data(), package.size()) + "  " + package_name + "\n";
        kv3test::write_file(served() / home / "SHA256SUMS", sums);
        kv3test::write_file(served() / home / "SHA256SUMS.sig", (trusted ? right : wrong).sign(sums) + "\n");
        const auto asset = [&](const std::string& name, std::uint64_t size) {
            return Asset{name, server().url("/" + home + "/" + name), size};
        };
        kv3test::write_file(served() / "homes" / home / kRepo / "20.json",
                            release_list({{"v1.3.0",
                                           {asset(package_name, kPackageSize), asset("SHA256SUMS", sums.size()),
                                            asset("SHA256SUMS.sig", 129)},
                                           "new maps"}}));
        return package;
    };
    // Home "a" is signed with the other key, so only "gh" can deliver.
    home_files("a", false);
    const std::string good = home_files("gh", true);
    // Home "a" has the lower order, and the check is expected to offer it first.
    const std::string catalog =
        R"({"homes":[{"key":"gh","order":2,"releases":")" + file_address("homes/gh") +
        R"(/{repo}/{count}.json"},{"key":"a","order":1,"releases":")" + file_address("homes/a") +
        R"(/{repo}/{count}.json"}],"games":[{"key":"kv9","files":{"linux":"kv9-{version}-linux.AppImage"}}]})";
    // The catalog is published with its signature next to it.
    publish_signed("catalog.json", catalog);
    const fs::path base = folder() / "base";
    orvex::sdl::UpdateSource s = source(base);
    // The check reads the catalog from the server, while the homes' release lists are read from
    // disk.
    s.catalogs = {server().url("/catalog.json")};

    // The check must end in state 2 with both homes offered.
    const orvex::UpdateCheck check = orvex::sdl::check_update(s, "", nullptr, {});
    ASSERT_EQ(check.state, 2) << check.message;
    ASSERT_EQ(check.downloads.size(), 2u);
    EXPECT_EQ(check.downloads[0].home, "a");

    std::string path;
    bool github = false;
    std::string failure;
    bool cancelled = true;
    // The package is downloaded into the work folder the source derives from `base`.
    const std::string work = work_in(base).string();
    ASSERT_TRUE(orvex::sdl::download_update(s, check, work, {}, &path, &github, &failure, &cancelled)) << failure;

    EXPECT_EQ(path, (work_in(base) / package_name).string());
    EXPECT_TRUE(github);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(kv3test::read_file(path), good);
    // Besides the package, the work folder holds orvex-update-download.txt after the download.
    EXPECT_EQ(names_in(work_in(base)), (std::vector<std::string>{package_name, "orvex-update-download.txt"}));
    // The check looked into both homes' checksums before it offered the
    // release; the download looks again.
    EXPECT_EQ(asked_since(0),
              (std::vector<std::string>{"/catalog.json", "/catalog.json.sig", "/a/SHA256SUMS", "/a/SHA256SUMS.sig",
                                        "/gh/SHA256SUMS", "/gh/SHA256SUMS.sig", "/a/SHA256SUMS", "/a/SHA256SUMS.sig",
                                        "/gh/SHA256SUMS", "/gh/SHA256SUMS.sig", "/gh/" + std::string(package_name)}));
}

}  // namespace
