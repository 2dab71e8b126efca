/*
 * Tests the launcher's update of itself. check_launcher_update asks the catalog's homes, or the
 * addresses in KV3_UPDATE_API, for release lists. download_launcher_update fetches the platform's
 * package into a folder and keeps it only when its digest matches a signed SHA256SUMS. The fixture
 * builds on SignedReleaseTest, whose local server serves the release files and records the
 * requests; its download helper keeps the captured stdout in log_. The last tests cover the
 * environment variables that decide the launcher folder, portability and the file to replace.
 */
#include "upgrades/self_update/launcher_update.h"

#include "net/keys/trusted_keys.h"
#include "orvex/checks/sha256.h"
#include "upgrades/catalog/builtin_catalog.h"
#include "upgrades/run_games.h"

#include "tests/net/signed_release.h"
#include "tests/support/env_var.h"
#include "tests/upgrades/fresh_process.h"
#include "tests/upgrades/host_lists.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using kv3test::EnvVar;
using upgrades::update::Asset;
using upgrades::update::Release;

// The package name of the v9.0.0 release; a download lands in folder_ under this name.
const std::string package_file = "KV3-Rewrought-9.0.0-x86_64.AppImage";

// The path of each request the server saw, in order.
std::vector<std::string> request_paths(const kv3test::HttpServer& server)
{
    // Keeps only the path field of each logged request, so query strings such as ?n=40 stay out of
    // the comparisons.
    std::vector<std::string> paths;
    for (const std::string& line : server.requests()) {
        paths.push_back(kv3test::request_field(line, "path"));
    }
    return paths;
}

class LauncherUpdateTest : public kv3test::SignedReleaseTest {
protected:
    void SetUp() override
    {
        kv3test::SignedReleaseTest::SetUp();
        // Downloads go to a subfolder of the fixture's temporary folder, which later tests check
        // was never created when nothing was fetched.
        folder_ = tmp() / "update";
    }

    // A release whose first home serves `served_package` as the launcher's
    // package, listed in a signed SHA256SUMS with the digest of
    // `listed_package`.
    Release release(const std::string& served_package, const std::string& listed_package)
    {
        return signed_release("v9.0.0", package_file, served_package, listed_package);
    }

    sdlfe::UpdateDownload download(const Release& release, const sdlfe::DownloadProgress& progress = nullptr)
    {
        // stdout is captured around the call so the tests can look for the download's log lines in
        // log_.
        testing::internal::CaptureStdout();
        sdlfe::UpdateDownload result = sdlfe::download_launcher_update(release, folder_.string(), progress);
        log_ = testing::internal::GetCapturedStdout();
        return result;
    }

    fs::path folder_;
    std::string log_;
};

TEST_F(LauncherUpdateTest, EveryHomeOfBothRepositoriesInOrder)
{
    cattest::in_fresh_process([this] {
        // With KV3_UPDATE_API unset, the check uses the published catalog's homes instead of an
        // override.
        EnvVar no_override("KV3_UPDATE_API", std::nullopt);
        upgrades::update::Catalog catalog = upgrades::update::builtin_catalog();
        catalog.homes.clear();
        for (int home = 0; home < 3; ++home) {
            const std::string at = "/h" + std::to_string(home);
            // The check fills in {repo} and {count} in each address; the log line checked below
            // shows the count as 40.
            catalog.homes.push_back({"home" + std::to_string(home), server().url(at + "/{repo}?n={count}"), home});
        }
        ASSERT_TRUE(upgrades::update::publish_run_games(catalog));
        // Only the second repository's last home knows a newer launcher.
        fs::create_directories(served() / "h2");
        write_file(served() / "h2" / "korv3-launcher",
                   kv3test::host_list(kv3test::Host::github, {{"v9.0.0", false, false, {package_file}}}));

        testing::internal::CaptureStdout();
        const upgrades::update::Verdict verdict = sdlfe::check_launcher_update("v2.4.1");
        const std::string log = testing::internal::GetCapturedStdout();

        // All three homes of the first repository are asked before any home of the second, and the
        // search goes on past homes that list nothing.
        EXPECT_EQ(request_paths(server()),
                  (std::vector<std::string>{"/h0/kv3-launcher", "/h1/kv3-launcher", "/h2/kv3-launcher",
                                            "/h0/korv3-launcher", "/h1/korv3-launcher",
                                            "/h2/korv3-launcher"}));
        EXPECT_EQ(verdict.state, 0) << verdict.message;
        EXPECT_EQ(verdict.release.tag, "v9.0.0");
        EXPECT_NE(log.find("kv3: launcher: update check at " + server().url("/h2/korv3-launcher?n=40") +
                           ": answered\n"),
                  std::string::npos)
            << log;
    });
}

TEST_F(LauncherUpdateTest, AnOverrideOfTwoAddressesIsAskedOnceEach)
{
    write_file(served() / "second", kv3test::host_list(kv3test::Host::gitea,
                                                       {{"v2.4.1", false, false, {"KV3-Rewrought-2.4.1-x86_64.AppImage"}}}));
    // Two addresses joined by '|'. Each is asked once, with nothing put in the path for {repo},
    // instead of once per repository.
    EnvVar api("KV3_UPDATE_API", server().url("/first{repo}") + "|" + server().url("/second{repo}"));
    testing::internal::CaptureStdout();
    const upgrades::update::Verdict verdict = sdlfe::check_launcher_update("v2.4.1");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(request_paths(server()), (std::vector<std::string>{"/first", "/second"}));
    // The second address lists v2.4.1, the running version, so the verdict is state 1.
    EXPECT_EQ(verdict.state, 1) << verdict.message;
}

TEST_F(LauncherUpdateTest, TheCheckedPackageLandsInTheFolder)
{
    const std::string package(300000, 'p');
    const sdlfe::UpdateDownload result = download(release(package, package));
    ASSERT_TRUE(result.ok) << result.message << " " << result.detail;
    EXPECT_FALSE(result.canceled);
    EXPECT_EQ(result.file, (folder_ / package_file).string());
    EXPECT_EQ(read_file(result.file), package);
    // The reported digest is that of the bytes written to the file.
    EXPECT_EQ(result.sha256, orvex::sha256_hex(package.data(), package.size()));
    EXPECT_TRUE(result.first_home);
    EXPECT_EQ(result.message, "Downloaded and checked: " + package_file + ".");
    EXPECT_TRUE(result.detail.empty());
}

TEST_F(LauncherUpdateTest, FailuresSayWhatHappened)
{
    const std::string package(100000, 'p');
    std::string damaged = package;
    // One byte is changed, so the served package no longer matches the digest listed in the signed
    // sums.
    damaged[500] = 'x';

    // Damaged on the way.
    sdlfe::UpdateDownload result = download(release(damaged, package));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.canceled);
    EXPECT_EQ(result.message, "The download arrived damaged, so nothing was installed. Try again; if it happens "
                              "again, download it from the release's page.");
    EXPECT_TRUE(result.detail.empty());
    EXPECT_TRUE(result.file.empty());
    // The damaged download is not left in the folder.
    EXPECT_FALSE(fs::exists(folder_ / package_file));

    // Canceled by the player.
    result = download(release(package, package), [](double, std::uint64_t, bool) { return false; });
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.canceled);
    EXPECT_EQ(result.message, "The download was canceled. Nothing was installed.");
    EXPECT_TRUE(result.detail.empty());
    EXPECT_FALSE(result.first_home);

    // No SHA256SUMS at all: the player's words, and the detail kept.
    Release unlisted = release(package, package);
    // Keeping only the first asset drops the SHA256SUMS, so the package cannot be checked and is
    // not fetched.
    unlisted.assets.resize(1);
    result = download(unlisted);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "This release can't be checked, so nothing was downloaded. Try again later.");
    // The player sees a plain message while the log keeps the technical reason.
    EXPECT_NE(log_.find("kv3: launcher: download of " + package_file + ": no SHA256SUMS"), std::string::npos) << log_;
}

TEST_F(LauncherUpdateTest, ALinuxCopyOnlyEverTakesTheAppImage)
{
    Release windows_only;
    windows_only.tag = "v9.0.0";
    // Only a Windows zip and a Setup exe, nothing that a Linux copy can install.
    windows_only.assets = {{"KV3-Rewrought-9.0.0-win64.zip", server().url("/zip"), 10},
                           {"Hexfall-Launcher-Setup-9.0.0.exe", server().url("/exe"), 10}};
    const std::string no_package = "This release has no the Linux AppImage to download.";
    for (const char* portable : {"", "/opt/kv3launcher"}) {
        EnvVar copy("KV3_UPDATE_PORTABLE", portable);
        // A copy counts as portable exactly when KV3_UPDATE_PORTABLE is non-empty; neither kind of
        // copy takes the zip.
        EXPECT_EQ(sdlfe::is_portable(), *portable != '\0');
        const sdlfe::UpdateDownload result = download(windows_only);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.canceled);
        EXPECT_EQ(result.message, no_package) << portable;
        EXPECT_EQ(sdlfe::update_asset(windows_only), nullptr);
    }
    // The refusal comes before any request, and the download folder is never created.
    EXPECT_TRUE(server().requests().empty());
    EXPECT_FALSE(fs::exists(folder_));

    Release both = windows_only;
    both.assets.push_back({package_file, server().url("/image"), 10});
    EnvVar copy("KV3_UPDATE_PORTABLE", "/opt/kv3launcher");
    // Once an AppImage is listed, both lookups pick it, also for a portable copy.
    EXPECT_EQ(sdlfe::update_asset(both), &both.assets[2]);
    EXPECT_EQ(sdlfe::platform_asset(both), &both.assets[2]);
}

TEST_F(LauncherUpdateTest, AReleaseOlderThanThisLauncherIsNeverFetched)
{
    const std::string package(1000, 'o');
    const Release older = signed_release("v2.4.0", "KV3-Rewrought-2.4.0-x86_64.AppImage", package, package);
    const sdlfe::UpdateDownload result = download(older);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "This release (2.4.0) is older than this launcher (2.4.1): nothing was installed.");
    // The tag is compared with the running 2.4.1 before any request is made.
    EXPECT_TRUE(server().requests().empty());
    EXPECT_FALSE(fs::exists(folder_));
}

TEST(LauncherFacts, FolderPortableAndUserAgent)
{
    {
        EnvVar copy("KV3_UPDATE_PORTABLE", "");
        EXPECT_FALSE(sdlfe::is_portable());
        // A copy that is not portable lives in SDL's base path; a portable one lives in the folder
        // the variable names.
        EXPECT_EQ(sdlfe::launcher_folder(), fs::path(std::string(SDL_GetBasePath())));
    }
    {
        EnvVar copy("KV3_UPDATE_PORTABLE", "/opt/kv3launcher");
        EXPECT_EQ(sdlfe::launcher_folder(), fs::path("/opt/kv3launcher"));
    }
    // The user agent ends in this launcher's version, 2.4.1.
    EXPECT_EQ(sdlfe::user_agent(), "KV3-Rewrought-launcher/2.4.1");
}

TEST(LauncherFacts, TheTargetIsTheAppImageThisProcessRunsFrom)
{
    EnvVar no_target("KV3_UPDATE_TARGET", std::nullopt);
    // APPIMAGE is used only when APPDIR is the folder holding this process's executable, as read
    // from /proc/self/exe; KV3_UPDATE_TARGET overrides both.
    EnvVar image("APPIMAGE", "/opt/Other.AppImage");
    {
        // Passed on from another program's AppImage: not ours.
        EnvVar dir("APPDIR", "/tmp/.mount_other");
        EXPECT_EQ(sdlfe::update_target(), "");
    }
    {
        const std::string exe = fs::read_symlink("/proc/self/exe").string();
        EnvVar dir("APPDIR", fs::path(exe).parent_path().string());
        EXPECT_EQ(sdlfe::update_target(), "/opt/Other.AppImage");
        EnvVar given("KV3_UPDATE_TARGET", "/opt/Given.AppImage");
        EXPECT_EQ(sdlfe::update_target(), "/opt/Given.AppImage");
    }
}

} // namespace
