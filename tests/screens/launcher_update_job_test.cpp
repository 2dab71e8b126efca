/*
 * Runs sdlfe::LauncherUpdateJob end to end against kv3test::NetTest's loopback server. SetUp calls
 * clear_key_changes, adds the test key's public half and puts an old program at the target.
 * release() serves a package, its SHA256SUMS line and that line's signature, and builds a Release
 * whose assets point at them. The test runs the job and checks its message, restart path,
 * first_home flag, the new contents and the execute bit. TearDown calls clear_key_changes again so
 * the key does not reach later tests.
 */
#include "screens/job_bodies.h"

#include "net/trusted_keys.h"
#include "orvex/sha256.h"

#include "tests/net/net_fixture.h"
#include "tests/support/env_var.h"
#include "tests/support/test_key.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

using kv3test::EnvVar;

const std::string package_name = "KV3-Rewrought-9.0.0-x86_64.AppImage";

// The whole update job against the loopback server: the package it
// downloads and checks is the one put in place.
class UpdateJob : public kv3test::NetTest {
protected:
    void SetUp() override
    {
        kv3test::NetTest::SetUp();
        upgrades::update::clear_key_changes();
        upgrades::update::add_keys({key_.public_hex()});
        target_ = folder() / "opt" / "Launcher.AppImage";
        write_file(target_, "old program");
    }

    void TearDown() override
    {
        upgrades::update::clear_key_changes();
        kv3test::NetTest::TearDown();
    }

    // A release serving `package` at the first home, listed in a signed
    // SHA256SUMS.
    upgrades::update::Release release(const std::string& package)
    {
        write_file(served() / package_name, package);
        // One line in the layout sha256sum writes: hex digest, two spaces, file name, line feed.
        const std::string sums = orvex::sha256_hex(package.data(), package.size()) + "  " + package_name + "\n";
        write_file(served() / "SHA256SUMS", sums);
        // Signed over exactly the text written to SHA256SUMS.
        write_file(served() / "SHA256SUMS.sig", key_.sign(sums));
        upgrades::update::Release release;
        release.tag = "v9.0.0";
        release.from_first_home = 1;
        release.assets = {{package_name, server().url("/" + package_name), package.size()},
                          {"SHA256SUMS", server().url("/SHA256SUMS"), sums.size()},
                          {"SHA256SUMS.sig", server().url("/SHA256SUMS.sig"), 129}};
        return release;
    }

    kv3test::TestKey key_;
    fs::path target_;
    EnvVar portable_{"KV3_UPDATE_PORTABLE", std::nullopt};
};

TEST_F(UpdateJob, TheCheckedDownloadReplacesTheRunningAppImage)
{
    // KV3_UPDATE_TARGET names the file to replace, and the job's restart is expected to be this
    // same path.
    EnvVar given("KV3_UPDATE_TARGET", target_.string());
    sdlfe::LauncherUpdateJob job;
    job.release = release("new program");
    job.restart = std::make_shared<std::string>();
    job.first_home = std::make_shared<bool>(false);
    testing::internal::CaptureStdout();
    const sdlfe::own::Result result = job([](const sdlfe::own::Progress&) { return true; });
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(result.ok) << result.message << "\n" << log;
    EXPECT_EQ(result.message, "Installed. The Hexfall launcher starts again now.");
    EXPECT_EQ(*job.restart, target_.string());
    EXPECT_TRUE(*job.first_home);
    EXPECT_EQ(read_file(target_), "new program");
    // The replaced file must still be executable by its owner.
    EXPECT_NE(fs::status(target_).permissions() & fs::perms::owner_exec, fs::perms::none);
}

} // namespace
