/*
 * Tests download_checked, which downloads one named asset of a release from its first home or,
 * failing that, from the other homes. A download succeeds only if its SHA-256 matches a SHA256SUMS
 * line, and that list is trusted when its SHA256SUMS.sig checks against a trusted key, or when the
 * home allows unsigned lists. The fixture trusts one test key, and make_release turns a list of
 * HomePlan entries into served folders home0, home1 and so on, plus the matching Release record.
 * run captures stdout so tests can look for the per-home log lines. download_failure_text, which
 * maps a result to the player's message and a log line, is tested last.
 */
#include "net/transfers/checked_download.h"

#include "net/keys/trusted_keys.h"
#include "orvex/checks/sha256.h"
#include "tests/net/net_fixture.h"
#include "tests/support/test_key.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using kv3test::TestKey;

using sdlfe::CheckedDownload;
using sdlfe::DownloadCode;
using upgrades::update::Asset;
using upgrades::update::Release;

// This builds the lowercase hex digest that the SHA256SUMS lines are written with and that results
// are compared against.
std::string digest_of(const std::string& data)
{
    return orvex::sha256_hex(data.data(), data.size());
}

// How one home serves the package.
struct HomePlan {
    // trusted signs with the fixture's trusted key, untrusted signs with a stranger's key, and
    // none writes no SHA256SUMS.sig.
    enum class Signature { trusted, untrusted, none };
    std::string package;                       // what the home serves as the package
    std::string sums_digest;                   // the SHA256SUMS line's digest ("" for no SHA256SUMS)
    Signature signature = Signature::trusted;  // how SHA256SUMS.sig is made
    // This is copied into the release's unsigned mark for this home.
    bool unsigned_allowed = false;
    // When false, pkg.zip is neither served nor listed among the home's assets.
    bool offers_package = true;
};

class CheckedDownloadTest : public kv3test::NetTest {
protected:
    // Only trusted_'s public key is added, between key-change resets in SetUp and TearDown. good_
    // is 200000 served bytes, and damaged_ is the same size with byte 1000 changed, so only its
    // digest differs.
    void SetUp() override
    {
        kv3test::NetTest::SetUp();
        upgrades::update::clear_key_changes();
        upgrades::update::add_keys({trusted_.public_hex()});
        good_ = serve("good.bin", 200000);
        damaged_ = good_;
        damaged_[1000] = static_cast<char>(damaged_[1000] ^ 0x55);
        target_ = (folder() / "pkg.zip").string();
    }

    void TearDown() override
    {
        upgrades::update::clear_key_changes();
        kv3test::NetTest::TearDown();
    }

    // Serves home `index` as planned and gives its asset list.
    std::vector<Asset> make_home(int index, const HomePlan& plan, const std::string& sums_name = "pkg.zip")
    {
        // base is "/home0" for index 0. substr(1) drops the leading slash so the path joins under
        // served().
        const std::string base = "/home" + std::to_string(index);
        fs::create_directories(served() / ("home" + std::to_string(index)));
        std::vector<Asset> assets;
        assets.push_back({"notes.txt", server().url(base + "/notes.txt"), 5});
        write_file(served() / (base.substr(1) + "/notes.txt"), "notes");
        if (plan.offers_package) {
            write_file(served() / (base.substr(1) + "/pkg.zip"), plan.package);
            assets.push_back({"pkg.zip", server().url(base + "/pkg.zip"), plan.package.size()});
        }
        if (!plan.sums_digest.empty()) {
            // other.zip's line comes first, so the package's line must be found among others.
            // sums_name lets the listed name differ from pkg.zip.
            const std::string sums = digest_of("other") + "  other.zip\n" + plan.sums_digest + "  " + sums_name + "\n";
            write_file(served() / (base.substr(1) + "/SHA256SUMS"), sums);
            assets.push_back({"SHA256SUMS", server().url(base + "/SHA256SUMS"), sums.size()});
            if (plan.signature != HomePlan::Signature::none) {
                const TestKey& key = plan.signature == HomePlan::Signature::trusted ? trusted_ : stranger_;
                // A comment line comes before the signature, and the trusted cases pass with it
                // there.
                write_file(served() / (base.substr(1) + "/SHA256SUMS.sig"), "comment line\n" + key.sign(sums) + "\n");
                assets.push_back({"SHA256SUMS.sig", server().url(base + "/SHA256SUMS.sig"), 129});
            }
        }
        return assets;
    }

    // Home 0 fills assets and unsigned_sums_allowed. Each later home i appends to other_assets and
    // to other_unsigned_sums_allowed at index i-1, keeping the two lists parallel.
    Release make_release(const std::vector<HomePlan>& plans)
    {
        Release release;
        release.tag = "v1.0.0";
        for (std::size_t i = 0; i < plans.size(); ++i) {
            std::vector<Asset> assets = make_home(static_cast<int>(i), plans[i]);
            if (i == 0) {
                release.assets = assets;
                release.unsigned_sums_allowed = plans[i].unsigned_allowed ? 1 : 0;
                release.from_first_home = 1;
            } else {
                release.other_assets.push_back(assets);
                release.other_unsigned_sums_allowed.push_back(plans[i].unsigned_allowed);
            }
        }
        return release;
    }

    CheckedDownload run(const Release& release, const sdlfe::DownloadProgress& progress = nullptr)
    {
        testing::internal::CaptureStdout();
        // The label "games download" is what appears in the log lines the tests match.
        CheckedDownload result = sdlfe::download_checked(release, "pkg.zip", target_, progress, false, "games download");
        log_ = testing::internal::GetCapturedStdout();
        return result;
    }

    bool logged(const std::string& line) const { return log_.find(line) != std::string::npos; }

    // Every home is on the same server, so every home's log line names this same host.
    std::string host() const { return "127.0.0.1:" + std::to_string(server().port()); }

    TestKey trusted_;
    TestKey stranger_;
    std::string good_;
    std::string damaged_;
    std::string target_;
    std::string log_;
};

using Sig = HomePlan::Signature;

// Home 0 is damaged and its list is signed by a stranger, so the other homes' agreed line judges
// it. Home 1 is damaged under a trusted list that gives the good digest. Home 2 is good. The file
// therefore comes from home 2, with first_home false.
TEST_F(CheckedDownloadTest, BadSignatureAndDamagedFileMoveOnToTheGoodHome)
{
    // The first home's own list is signed by a stranger, so it cannot vouch
    // for its (tampered) file: the others' agreed line judges it.
    const Release release = make_release({
        {damaged_, digest_of(damaged_), Sig::untrusted},
        {damaged_, digest_of(good_), Sig::trusted},
        {good_, digest_of(good_), Sig::trusted},
    });
    const CheckedDownload result = run(release);
    EXPECT_EQ(result.code, DownloadCode::ok) << log_;
    EXPECT_EQ(result.sha256, digest_of(good_));
    EXPECT_FALSE(result.first_home);
    EXPECT_EQ(read_file(target_), good_);
    EXPECT_FALSE(fs::exists(target_ + ".part"));

    const std::string mismatch = "it is " + digest_of(damaged_) + ", SHA256SUMS says " + digest_of(good_);
    EXPECT_TRUE(logged("kv3: launcher: games download: pkg.zip from " + host() +
                       ": its SHA256SUMS.sig does not check against the launcher's keys\n"))
        << log_;
    EXPECT_TRUE(logged("kv3: launcher: games download: pkg.zip from " + host() + ": " + mismatch +
                       "; trying the next home\n"))
        << log_;
    EXPECT_TRUE(logged("kv3: launcher: games download: pkg.zip downloaded from " + host() + "\n")) << log_;
    // Both damaged copies were turned down: two mismatch lines.
    EXPECT_NE(log_.find(mismatch), log_.rfind(mismatch));
}

// log_line holds HOST, which the test replaces with host(). An empty log_line means no line is
// checked.
struct TrustCase {
    const char* what;
    std::vector<HomePlan> homes;
    DownloadCode code;
    std::string detail;
    bool first_home;
    std::string log_line;  // after "kv3: launcher: games download: "
};

// A list signed by a stranger where unsigned lists are allowed is taken as unsigned. A home
// without its own list keeps first_home true when another trusted list judges its file. In the
// last case, home 0 has no list and homes 1 and 2 give different digests, so home 0 is skipped and
// the file comes from elsewhere.
TEST_F(CheckedDownloadTest, SumsAreTrustedWhenSignedOrWhereTheHomeAllowsUnsigned)
{
    const std::string good = digest_of(good_);
    const std::vector<TrustCase> cases = {
        {"signed by a trusted key", {{good_, good, Sig::trusted}}, DownloadCode::ok, "", true, ""},
        {"unsigned where allowed", {{good_, good, Sig::none, true}}, DownloadCode::ok, "", true,
         "pkg.zip's SHA256SUMS from HOST: unsigned, taken (a home sources.json allows that of)\n"},
        {"badly signed where allowed", {{good_, good, Sig::untrusted, true}}, DownloadCode::ok, "", true,
         "pkg.zip's SHA256SUMS from HOST: unsigned, taken (a home sources.json allows that of)\n"},
        {"unsigned, not allowed", {{good_, good, Sig::none}}, DownloadCode::sums_not_trusted,
         "its SHA256SUMS is not signed", false, "pkg.zip from HOST: its SHA256SUMS is not signed\n"},
        {"badly signed, not allowed", {{good_, good, Sig::untrusted}}, DownloadCode::sums_not_trusted,
         "its SHA256SUMS.sig does not check against the launcher's keys", false,
         "pkg.zip from HOST: its SHA256SUMS.sig does not check against the launcher's keys\n"},
        {"the unsigned mark is each home's own",
         {{good_, good, Sig::none}, {good_, good, Sig::none, true}}, DownloadCode::ok, "", true,
         "pkg.zip's SHA256SUMS from HOST: unsigned, taken (a home sources.json allows that of)\n"},
        {"no SHA256SUMS, no other home", {{good_, "", Sig::none}}, DownloadCode::no_sums, "", false,
         "pkg.zip from HOST: no SHA256SUMS line for it\n"},
        {"unsigned home judged by a signed one", {{good_, good, Sig::none}, {good_, good, Sig::trusted}},
         DownloadCode::ok, "", true, ""},
        {"other homes disagree",
         {{good_, "", Sig::none}, {good_, good, Sig::trusted}, {good_, digest_of(damaged_), Sig::trusted}},
         DownloadCode::ok, "", false,
         "pkg.zip from HOST: the other homes' SHA256SUMS disagree; trying the next home\n"},
    };
    for (const TrustCase& c : cases) {
        // Each case gets fresh homes: files from an earlier case would linger.
        fs::remove_all(served());
        fs::create_directories(served());
        fs::remove(target_);
        const CheckedDownload result = run(make_release(c.homes));
        SCOPED_TRACE(c.what);
        EXPECT_EQ(result.code, c.code) << log_;
        EXPECT_EQ(result.detail, c.detail);
        EXPECT_EQ(result.first_home, c.first_home);
        if (c.code == DownloadCode::ok) {
            EXPECT_EQ(result.sha256, good);
            EXPECT_EQ(read_file(target_), good_);
        } else {
            EXPECT_EQ(result.sha256, "");
            EXPECT_FALSE(fs::exists(target_));
        }
        if (!c.log_line.empty()) {
            std::string line = c.log_line;
            line.replace(line.find("HOST"), 4, host());
            EXPECT_TRUE(logged("kv3: launcher: games download: " + line)) << log_;
        }
    }
}

// Home 1's list is unsigned and its plan allows that, but clearing the marks makes it count as not
// allowed. Its list is refused as unsigned, home 0 has no line, and the result is no_sums.
TEST_F(CheckedDownloadTest, AHomeWithoutItsUnsignedMarkIsNotAllowed)
{
    // The release lists no mark for the second home: it counts as not allowed.
    Release release = make_release({{good_, "", Sig::none}, {good_, digest_of(good_), Sig::none, true}});
    release.other_unsigned_sums_allowed.clear();
    const CheckedDownload result = run(release);
    EXPECT_EQ(result.code, DownloadCode::no_sums) << log_;
    EXPECT_TRUE(logged("pkg.zip from " + host() + ": its SHA256SUMS is not signed\n")) << log_;
    EXPECT_TRUE(logged("pkg.zip from " + host() + ": no SHA256SUMS line for it; trying the next home\n")) << log_;
    EXPECT_FALSE(logged("unsigned, taken")) << log_;
    EXPECT_FALSE(fs::exists(target_));
}

// The final progress call reports fraction 1.0 and the full byte count. Returning false there
// cancels even though every byte arrived. The older target survives, no .part is left, and no
// other home is tried.
TEST_F(CheckedDownloadTest, CancelAtTheFinalProgressCallKeepsTheOlderTarget)
{
    write_file(target_, "an older file");
    const Release release = make_release({{good_, digest_of(good_), Sig::trusted}});
    int finals = 0;
    bool saw_progress = false;
    const CheckedDownload result = run(release, [&](double fraction, std::uint64_t bytes, bool final) {
        if (!final) {
            saw_progress = true;
            return true;
        }
        ++finals;
        EXPECT_EQ(fraction, 1.0);
        EXPECT_EQ(bytes, good_.size());
        return false;
    });
    EXPECT_EQ(result.code, DownloadCode::canceled);
    EXPECT_EQ(result.detail, "");
    EXPECT_EQ(finals, 1);
    EXPECT_TRUE(saw_progress);
    EXPECT_EQ(read_file(target_), "an older file");
    EXPECT_FALSE(fs::exists(target_ + ".part"));
    EXPECT_EQ(log_.find("trying the next home"), std::string::npos);
}

// Refusing at the first progress call cancels outright: the second home, which would serve good
// bytes, is never tried.
TEST_F(CheckedDownloadTest, CancelDuringTheDownloadKeepsTheOlderTarget)
{
    write_file(target_, "an older file");
    const Release release = make_release({{good_, digest_of(good_), Sig::trusted}, {good_, digest_of(good_)}});
    const CheckedDownload result = run(release, [](double, std::uint64_t, bool) { return false; });
    EXPECT_EQ(result.code, DownloadCode::canceled);
    EXPECT_EQ(read_file(target_), "an older file");
    EXPECT_EQ(log_.find("trying the next home"), std::string::npos);
}

// Both homes serve damaged copies that differ from each other. The result reports home 0's
// mismatch, while the log also holds home 1's.
TEST_F(CheckedDownloadTest, EveryHomeDamagedGivesTheFirstMismatchAndKeepsTheOlderTarget)
{
    write_file(target_, "an older file");
    std::string other_damage = good_;
    other_damage[5] = static_cast<char>(other_damage[5] ^ 1);
    const Release release = make_release({
        {damaged_, digest_of(good_), Sig::trusted},
        {other_damage, digest_of(good_), Sig::trusted},
    });
    const CheckedDownload result = run(release);
    EXPECT_EQ(result.code, DownloadCode::mismatch);
    EXPECT_EQ(result.expected, digest_of(good_));
    EXPECT_EQ(result.found, digest_of(damaged_));
    EXPECT_EQ(read_file(target_), "an older file");
    EXPECT_FALSE(fs::exists(target_ + ".part"));
    EXPECT_TRUE(logged("it is " + digest_of(other_damage) + ", SHA256SUMS says " + digest_of(good_) + "\n"));
}

// Uppercase hex with " *" before the name is the binary-mode line of sha256sum. The list is signed
// again because its bytes changed.
TEST_F(CheckedDownloadTest, CapitalDigestAndBinaryMarkMatch)
{
    std::string capital = digest_of(good_);
    for (char& c : capital) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    Release release = make_release({{good_, capital, Sig::trusted}});
    // Rewrite the list in sha256sum's binary form, and sign it again.
    const std::string sums = capital + " *pkg.zip\n";
    write_file(served() / "home0/SHA256SUMS", sums);
    write_file(served() / "home0/SHA256SUMS.sig", trusted_.sign(sums) + "\n");
    const CheckedDownload result = run(release);
    EXPECT_EQ(result.code, DownloadCode::ok) << log_;
    EXPECT_EQ(result.sha256, digest_of(good_));
    EXPECT_TRUE(result.first_home);
}

// In the first phase no home offers pkg.zip: stopped, with no detail and nothing logged. In the
// second, home 0 lists the file but the server has lost it, so curl's 404 is logged and home 1
// serves it. In the third, both files are gone: the 404 lands in detail, and the target keeps the
// good bytes from the second run.
TEST_F(CheckedDownloadTest, NoHomeOffersTheAssetOrTheFileIsMissing)
{
    HomePlan absent{good_, digest_of(good_), Sig::trusted};
    absent.offers_package = false;
    CheckedDownload result = run(make_release({absent, absent}));
    EXPECT_EQ(result.code, DownloadCode::stopped);
    EXPECT_EQ(result.detail, "");
    EXPECT_EQ(log_, "");

    // Listed but gone from the server: curl's own words, the next home tried.
    const Release release = make_release({{good_, digest_of(good_), Sig::trusted}, {good_, digest_of(good_)}});
    fs::remove(served() / "home0/pkg.zip");
    result = run(release);
    EXPECT_EQ(result.code, DownloadCode::ok) << log_;
    EXPECT_TRUE(logged("the download stopped: ")) << log_;
    EXPECT_TRUE(logged("404")) << log_;

    // Gone from both: what the earlier call kept stays as it was.
    fs::remove(served() / "home1/pkg.zip");
    result = run(release);
    EXPECT_EQ(result.code, DownloadCode::stopped);
    EXPECT_NE(result.detail.find("404"), std::string::npos) << result.detail;
    EXPECT_EQ(read_file(target_), good_);
    EXPECT_FALSE(fs::exists(target_ + ".part"));
}

// The same code can give different words: stopped with a "Failure writing output" detail names
// disk space, but stopped with no detail names the connection. no_sums and no_sums_line share the
// player's words and differ only in the log.
TEST(DownloadFailureText, GivesThePlayersWordsAndLogsTheCode)
{
    struct Case {
        DownloadCode code;
        std::string detail;
        std::string words;
        std::string log;
    };
    const Case cases[] = {
        {DownloadCode::canceled, "", "The download was canceled. Nothing was installed.",
         "kv3: launcher: download of pkg.zip: canceled\n"},
        {DownloadCode::sums_not_fetched, "Could not resolve host",
         "It can't be downloaded right now (check the internet connection). Nothing was installed.",
         "kv3: launcher: download of pkg.zip: SHA256SUMS not fetched: Could not resolve host\n"},
        {DownloadCode::stopped, "", "It can't be downloaded right now (check the internet connection). Nothing was "
                                    "installed.",
         "kv3: launcher: download of pkg.zip: stopped\n"},
        {DownloadCode::stopped, "Failure writing output: no space left", "There is no room for it on the disk. "
                                                                         "Nothing was installed.",
         "kv3: launcher: download of pkg.zip: stopped: Failure writing output: no space left\n"},
        {DownloadCode::mismatch, "", "The download arrived damaged, so nothing was installed. Try again.",
         "kv3: launcher: download of pkg.zip: does not match its SHA256SUMS line\n"},
        {DownloadCode::no_sums, "", "This release can't be checked, so nothing was downloaded. Try again later.",
         "kv3: launcher: download of pkg.zip: no SHA256SUMS\n"},
        {DownloadCode::no_sums_line, "", "This release can't be checked, so nothing was downloaded. Try again later.",
         "kv3: launcher: download of pkg.zip: no SHA256SUMS line\n"},
        {DownloadCode::sums_not_trusted, "its SHA256SUMS is not signed",
         "This release can't be checked, so nothing was downloaded. Try again later.",
         "kv3: launcher: download of pkg.zip: SHA256SUMS not trusted: its SHA256SUMS is not signed\n"},
    };
    for (const Case& c : cases) {
        CheckedDownload result;
        result.code = c.code;
        result.detail = c.detail;
        testing::internal::CaptureStdout();
        const std::string words = sdlfe::download_failure_text(result, "pkg.zip");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.log);
        EXPECT_EQ(words, c.words);
    }
}

// The overload that takes an asset record downloads that asset: its name is
// what is looked for in the homes and in SHA256SUMS, whatever else the
// record holds.
using CheckedDownloadOverload = CheckedDownloadTest;

TEST_F(CheckedDownloadOverload, TakesTheAssetRecord)
{
    Release release = make_release({{good_, digest_of(good_), Sig::trusted}});
    // The home's SHA256SUMS also lists other.zip, holding "other".
    write_file(served() / "home0/other.zip", "other");
    // other.zip is served and added to home 0's assets. Its digest is the "other" line that
    // make_home writes into SHA256SUMS.
    release.assets.push_back({"other.zip", server().url("/home0/other.zip"), 5});
    struct Case {
        Asset asset;
        std::string bytes;
    };
    // The other.zip record points at an unrelated address, and the pkg.zip record has none. Both
    // still download from home 0, because only the asset's name is used.
    const Case cases[] = {
        {{"other.zip", "https://example.test/elsewhere", 0}, "other"},
        {{"pkg.zip", "", 0}, good_},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asset.name);
        testing::internal::CaptureStdout();
        const CheckedDownload result =
            sdlfe::download_checked(release, c.asset, target_, nullptr, false, "update download");
        log_ = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result.code, DownloadCode::ok) << log_;
        EXPECT_EQ(result.sha256, digest_of(c.bytes));
        EXPECT_EQ(read_file(target_), c.bytes);
        EXPECT_TRUE(result.first_home);
    }
}

}  // namespace
