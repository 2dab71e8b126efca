/*
 * Tests how the launcher's package is found in a release and how judge turns the answers of the
 * release-list homes into a Verdict. A package name is one of two prefixes, the tag's own version
 * and a platform suffix, and it must be a plain file name with an address. judge keeps launcher
 * tags that are neither drafts nor pre-releases and that have such a package, then takes the
 * newest. It gives state 0 when that release is newer than the running version, 1 when it is not,
 * and 2 when nothing usable was listed. The verdict also records the home the release came from,
 * other homes' copies and the notes of listed launcher releases.
 */
#include "upgrades/self_update/launcher_assets.h"
#include "upgrades/self_update/verdict.h"

#include "tests/upgrades/host_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace upgrades::update;
using kv3test::answer;
using kv3test::Host;
using kv3test::host_list;
using kv3test::ListedRelease;

// The Linux package suffix; a Linux package name is a prefix, then the release's version, then
// this suffix.
const std::string image = "-x86_64.AppImage";

// The tag is v2.5.0, so a package counts here only when its name carries 2.5.0.
Release release_with(std::vector<Asset> assets)
{
    Release release;
    release.tag = "v2.5.0";
    release.assets = std::move(assets);
    return release;
}

TEST(LauncherAssets, PackagesByPrefixMiddleAndSuffix)
{
    EXPECT_STREQ(package_name(Platform::Windows), "the Windows Setup");
    EXPECT_STREQ(package_name(Platform::Mac), "the Mac app (.dmg)");
    EXPECT_STREQ(package_name(Platform::Linux), "the Linux AppImage");
    // A platform value outside the enum falls back to Linux, both for the name and, below, for the
    // asset.
    EXPECT_STREQ(package_name(static_cast<Platform>(7)), "the Linux AppImage");

    // Both prefixes offer a Linux package. The entry at index 1 has no address, so index 2 is
    // chosen over the other prefix's package at index 0.
    const Release release = release_with({
        {"KV3-Rewrought-2.5.0" + image, "https://example.test/old", 1},
        {"Hexfall-Launcher-2.5.0" + image, "", 2},
        {"Hexfall-Launcher-2.5.0" + image, "https://example.test/new", 3},
        {"Hexfall-Launcher-Setup-2.5.0.exe", "https://example.test/exe", 4},
        {"KV3-Rewrought-2.5.0-win64.zip", "https://example.test/zip", 5},
        {"KV3-Rewrought-2.5.0-mac.dmg", "https://example.test/dmg", 6},
    });
    // The first prefix wins wherever it stands; an asset without an address
    // does not count.
    EXPECT_EQ(launcher_asset(release, Platform::Linux), &release.assets[2]);
    EXPECT_EQ(launcher_asset(release, static_cast<Platform>(7)), &release.assets[2]);
    EXPECT_EQ(launcher_asset(release, Platform::Windows), &release.assets[3]);
    // Only the other prefix offers a dmg, and it is taken.
    EXPECT_EQ(launcher_asset(release, Platform::Mac), &release.assets[5]);
    EXPECT_EQ(launcher_zip_asset(release), &release.assets[4]);
    // A middle of Setup- with an empty suffix finds the exe; no asset ends in .tar.gz.
    EXPECT_EQ(asset_by_prefix(release, "Setup-", ""), &release.assets[3]);
    EXPECT_EQ(asset_by_prefix(release, "", ".tar.gz"), nullptr);
    EXPECT_EQ(launcher_asset(release_with({}), Platform::Linux), nullptr);
}

TEST(LauncherAssets, NamesThatAreNoPlainFileNameAreRefused)
{
    // The download is saved under the asset's name, which comes from a list
    // nobody signed.
    for (const std::string& name : {"Hexfall-Launcher-/../../.bashrc" + image, "Hexfall-Launcher-a/b" + image,
                                    "Hexfall-Launcher-a\\b" + image, "Hexfall-Launcher-..\\x" + image,
                                    "Hexfall-Launcher-2.5.0\n" + image, "Hexfall-Launcher-a:b" + image}) {
        // A refused name is skipped, not fatal: a plain name listed after it is still found.
        const Release bad = release_with({{name, "https://example.test/x", 1}});
        EXPECT_EQ(launcher_asset(bad, Platform::Linux), nullptr) << name;
        const Release with_good = release_with({{name, "https://example.test/x", 1},
                                                {"KV3-Rewrought-2.5.0" + image, "https://example.test/y", 2}});
        EXPECT_EQ(launcher_asset(with_good, Platform::Linux), &with_good.assets[1]) << name;
    }
}

std::vector<Answer> one_list(Host host, const std::vector<ListedRelease>& releases)
{
    return {answer(host_list(host, releases), "", true, false)};
}

TEST(LauncherAssets, APackageCountsOnlyUnderTheTagItsNameCarries)
{
    // The list is not signed, the SHA256SUMS naming the package are: the
    // name is what ties a tag to what is installed.
    struct Case {
        std::string name;
        bool taken;
    };
    // The version after the prefix must equal the tag's, apart from an optional leading v. More or
    // fewer parts, an extra digit or another number are all refused.
    const Case cases[] = {
        {"Hexfall-Launcher-2.5.0" + image, true},   {"Hexfall-Launcher-v2.5.0" + image, true},
        {"Hexfall-Launcher-2.0.0" + image, false},  {"Hexfall-Launcher-12.5.0" + image, false},
        {"Hexfall-Launcher-2.5.01" + image, false}, {"Hexfall-Launcher-2.5.0.1" + image, false},
        {"Hexfall-Launcher-" + image, false},       {"Hexfall-Launcher-2.5" + image, false},
    };
    for (const Case& c : cases) {
        const Release release = release_with({{c.name, "https://example.test/x", 1}});
        EXPECT_EQ(launcher_asset(release, Platform::Linux) != nullptr, c.taken) << c.name;
    }
    const Release windows = release_with({{"Hexfall-Launcher-Setup-2.0.0.exe", "https://example.test/exe", 1},
                                          {"KV3-Rewrought-2.0.0-win64.zip", "https://example.test/zip", 2}});
    // Windows packages named for 2.0.0 under tag v2.5.0 are refused as well.
    EXPECT_EQ(launcher_asset(windows, Platform::Windows), nullptr);
    EXPECT_EQ(launcher_zip_asset(windows), nullptr);

    // A newer tag over an older package is no launcher release: the older
    // release told as it is stays the newest.
    const Verdict verdict = judge("v2.4.1",
                                  one_list(Host::github, {{"v99.0.0", false, false, {"Hexfall-Launcher-2.0.0" + image}},
                                                          {"v2.5.0", false, false, {"Hexfall-Launcher-2.5.0" + image}}}),
                                  Platform::Linux);
    // The v99.0.0 entry is skipped, so v2.5.0 against 2.4.1 gives state 0.
    EXPECT_EQ(verdict.state, 0) << verdict.message;
    EXPECT_EQ(verdict.release.tag, "v2.5.0");
}

TEST(JudgeLauncher, AnswersThatGiveNoVerdict)
{
    struct Case {
        const char* what;
        std::vector<Answer> answers;
        const char* message;
    };
    // Every case yields state 2, no tag and no notes. The message names the first failure, whether
    // it is a transport error or an unreadable list, even when a later answer also fails.
    const Case cases[] = {
        {"no answers", {}, "Could not check for updates."},
        {"an empty list", {answer("[]")}, "Could not check for updates: no release of Korvath 3 Rewrought was found."},
        {"unreachable with an error", {answer("", "Could not resolve host: example.test")},
         "Could not check for updates: Could not resolve host: example.test. Is this computer online?"},
        {"unreachable without an error", {answer("")}, "Could not check for updates. Is this computer online?"},
        {"not JSON", {answer("<html>busy</html>")},
         "Could not check for updates: the releases list could not be read (not JSON at byte 0)."},
        {"not a list", {answer("{\"message\": \"rate limited\"}"), answer("", "timeout")},
         "Could not check for updates: the releases list could not be read (not a list of releases)."},
        {"only the first failure is told", {answer("", "first"), answer("[] x")},
         "Could not check for updates: first. Is this computer online?"},
        {"no launcher package", one_list(Host::github, {{"v2.6.0", false, false, {"Hexfall-Launcher-2.6.0.zip"}}}),
         "Could not check for updates: no release of Korvath 3 Rewrought was found."},
    };
    for (const Case& c : cases) {
        const Verdict verdict = judge("v2.4.1", c.answers, Platform::Linux);
        EXPECT_EQ(verdict.state, 2) << c.what;
        EXPECT_EQ(verdict.message, c.message) << c.what;
        EXPECT_EQ(verdict.release.tag, "") << c.what;
        EXPECT_TRUE(verdict.notes.empty()) << c.what;
    }
}

TEST(JudgeLauncher, NewestReleaseWithAPackageAgainstTheCurrentVersion)
{
    struct Case {
        const char* what;
        std::string current;
        std::vector<ListedRelease> releases;
        int state;
        const char* message;
        const char* tag;
    };
    const std::vector<std::string> pack_250 = {"Hexfall-Launcher-2.5.0" + image};
    // Versions are compared by their numbers, and the version shown has its v removed. When the
    // running version is not older, the state is 1 but the newest release is still returned.
    const Case cases[] = {
        {"the newest is this one", "v2.4.1", {{"v2.4.1", false, false, {"Hexfall-Launcher-2.4.1" + image}}}, 1,
         "This is the newest Korvath 3 Rewrought (2.4.1).", "v2.4.1"},
        {"a newer one", "v2.4.1", {{"v2.4.1", false, false, {"KV3-Rewrought-2.4.1" + image}}, {"v2.5.0", false, false, pack_250}},
         0, "Korvath 3 Rewrought 2.5.0 is out (this is 2.4.1).", "v2.5.0"},
        {"this one is newer than every release", "v2.6.0", {{"v2.5.0", false, false, pack_250}}, 1,
         "This is the newest Korvath 3 Rewrought (2.6.0).", "v2.5.0"},
        {"equal versions: the first listed", "v2.4.1",
         {{"v2.5.0", false, false, pack_250}, {"v2.5.00", false, false, {"Hexfall-Launcher-2.5.00" + image}}}, 0,
         "Korvath 3 Rewrought 2.5.0 is out (this is 2.4.1).", "v2.5.0"},
        {"newer ones without a package, drafts and pre-releases are passed over", "v2.4.1",
         {{"v2.6.0", false, false, {"Hexfall-Launcher-2.6.0-x86_64.zip", "Hexfall-Launcher-Setup-2.6.0.exe"}},
          {"v2.7.0", true, false, {"Hexfall-Launcher-2.7.0" + image}},
          {"v2.8.0", false, true, {"Hexfall-Launcher-2.8.0" + image}},
          {"v2.5.0", false, false, pack_250},
          {"v2.9.0-rc1", false, false, {"Hexfall-Launcher-2.9.0" + image}}},
         0, "Korvath 3 Rewrought 2.5.0 is out (this is 2.4.1).", "v2.5.0"},
        {"a current version without digits", "dev", {{"v2.4.1", false, false, {"Hexfall-Launcher-2.4.1" + image}}}, 0,
         "Korvath 3 Rewrought 2.4.1 is out (this is dev).", "v2.4.1"},
    };
    // Both list formats must give the same verdicts.
    for (Host host : {Host::github, Host::gitea}) {
        for (const Case& c : cases) {
            const Verdict verdict = judge(c.current, one_list(host, c.releases), Platform::Linux);
            EXPECT_EQ(verdict.state, c.state) << c.what;
            EXPECT_EQ(verdict.message, c.message) << c.what;
            EXPECT_EQ(verdict.release.tag, c.tag) << c.what;
            // Every returned release carries a Linux package, even with state 1.
            EXPECT_NE(launcher_asset(verdict.release, Platform::Linux), nullptr) << c.what;
        }
    }
}

TEST(JudgeLauncher, FirstHomeCopyAndNotesOfLauncherReleases)
{
    // The answers are a failed one, a mirror list allowing unsigned sums, and the first home's
    // list. The last two arguments of answer set those two flags, as the checks on the verdict
    // show.
    const std::vector<Answer> answers = {
        answer("", "mirror down"),
        answer(host_list(Host::gitea, {{"v2.5.0", false, false, {"Hexfall-Launcher-2.5.0" + image}, "mirror notes"},
                                       {"v2.4.0", false, false, {"Hexfall-Launcher-2.4.0-mac.dmg"}, "mac only"},
                                       {"pack-v1.0.0", false, false, {"Hexfall-Launcher-1.0.0" + image}, "a pack"}}),
               "", false, true),
        answer(host_list(Host::github, {{"v2.5.0", false, false, {"Hexfall-Launcher-2.5.0" + image}, ""},
                                        {"v2.3.0", false, false, {"KV3-Rewrought-2.3.0" + image}, "old"}}),
               "", true, false),
    };
    const Verdict verdict = judge("v2.4.1", answers, Platform::Linux);
    EXPECT_EQ(verdict.state, 0);
    EXPECT_EQ(verdict.message, "Korvath 3 Rewrought 2.5.0 is out (this is 2.4.1).") << "read answers hide failed ones";
    // v2.5.0 is listed by both homes. The first home's copy becomes the release, and the mirror's
    // copy is kept as another asset with its own unsigned-sums flag.
    EXPECT_TRUE(verdict.release.from_first_home);
    EXPECT_FALSE(verdict.release.unsigned_sums_allowed);
    ASSERT_EQ(verdict.release.other_assets.size(), 1u);
    EXPECT_EQ(verdict.release.other_unsigned_sums_allowed, std::vector<bool>{true});
    // Notes of launcher releases with a package here, newest first; a tag's
    // body is its first non-empty one.
    ASSERT_EQ(verdict.notes.size(), 2u);
    // The Mac-only v2.4.0 has no Linux package and pack-v1.0.0 is no launcher tag, so neither has
    // a note; v2.3.0 has one even though it is older than 2.4.1.
    EXPECT_EQ(verdict.notes[0].tag, "v2.5.0");
    EXPECT_EQ(verdict.notes[0].body, "mirror notes");
    EXPECT_EQ(verdict.notes[1].tag, "v2.3.0");

    // On Mac only v2.4.0 has a dmg, and it is older than 2.4.1, so the verdict is state 1 with
    // that tag.
    const Verdict mac = judge("v2.4.1", answers, Platform::Mac);
    EXPECT_EQ(mac.state, 1);
    EXPECT_EQ(mac.message, "This is the newest Korvath 3 Rewrought (2.4.1).");
    EXPECT_EQ(mac.release.tag, "v2.4.0");
}

TEST(JudgeLauncher, OneTextAndThisComputer)
{
    const std::string list =
        host_list(Host::github, {{"v2.5.0", false, false, {"Hexfall-Launcher-2.5.0" + image, "SHA256SUMS"}}});
    // judge_text judges one list text together with an error string; its release is not marked as
    // coming from the first home.
    const Verdict from_text = judge_text("v2.4.1", list, "");
    EXPECT_EQ(from_text.state, 0);
    EXPECT_FALSE(from_text.release.from_first_home);
    EXPECT_EQ(judge_text("v2.4.1", "", "timed out").message,
              "Could not check for updates: timed out. Is this computer online?");
    // judge_here judges for this computer's platform and keeps the first-home flag of the answer.
    const Verdict here = judge_here("v2.4.1", {answer(list, "", true, false)});
    EXPECT_EQ(here.state, 0);
    EXPECT_TRUE(here.release.from_first_home);
}

} // namespace
