/*
 * Runs the launcher's self-update job end to end against the loopback release server that
 * SignedReleaseTest provides, with KV3_UPDATE_TARGET naming a file in the test folder. The test
 * checks that the downloaded and verified package replaces that file and gains owner-execute
 * permission. It also checks that the job writes the restart path and the first_home flag through
 * the shared pointers it was given.
 */
#include "screens/jobs/job_bodies.h"

#include "tests/net/signed_release.h"
#include "tests/support/env_var.h"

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
class UpdateJob : public kv3test::SignedReleaseTest {
protected:
    void SetUp() override
    {
        kv3test::SignedReleaseTest::SetUp();
        target_ = folder() / "opt" / "Launcher.AppImage";
        // The target starts with different text, so reading "new program" afterwards proves the
        // file was replaced.
        write_file(target_, "old program");
    }

    fs::path target_;
    EnvVar portable_{"KV3_UPDATE_PORTABLE", std::nullopt};
};

TEST_F(UpdateJob, TheCheckedDownloadReplacesTheRunningAppImage)
{
    EnvVar given("KV3_UPDATE_TARGET", target_.string());
    sdlfe::LauncherUpdateJob job;
    job.release = signed_release("v9.0.0", package_name, "new program", "new program");
    // The job writes its results into these shared objects, and the test reads them back after the
    // call.
    job.restart = std::make_shared<std::string>();
    job.first_home = std::make_shared<bool>(false);
    testing::internal::CaptureStdout();
    // The progress callback returns true for every report and records nothing. Stdout is captured
    // so a failed assertion can print the job's own log.
    const sdlfe::own::Result result = job([](const sdlfe::own::Progress&) { return true; });
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(result.ok) << result.message << "\n" << log;
    EXPECT_EQ(result.message, "Installed. The Hexfall launcher starts again now.");
    EXPECT_EQ(*job.restart, target_.string());
    EXPECT_TRUE(*job.first_home);
    EXPECT_EQ(read_file(target_), "new program");
    EXPECT_NE(fs::status(target_).permissions() & fs::perms::owner_exec, fs::perms::none);
}

} // namespace
