// Runs of the built launcher offered its own update by a release list that
// lies about the version: a newer tag over a genuine, signed package of an
// older launcher. The list is not signed, the package's SHA256SUMS are; the
// launcher running here must stay the one in place.
#include "tests/screens/runs/release_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using screentest::ReleaseRun;

class LauncherDowngradeRun : public ReleaseRun {
protected:
    void SetUp() override
    {
        ReleaseRun::SetUp();
        target_ = run() / "opt/Launcher.AppImage";
        kv3test::write_file(target_, "the launcher running here, 2.4.1");
    }

    // The genuine release v2.0.0 of the launcher, served with its signed
    // SHA256SUMS; its release list entry under `tag`.
    std::string genuine_old_release(const std::string& tag)
    {
        const std::string name = "Hexfall-Launcher-2.0.0-x86_64.AppImage";
        const std::string package = "the launcher's genuine 2.0.0";
        const std::string sums = digest(package) + "  " + name + "\n";
        kv3test::write_file(www() / "v2.0.0" / name, package);
        kv3test::write_file(www() / "v2.0.0/SHA256SUMS", sums);
        kv3test::write_file(www() / "v2.0.0/SHA256SUMS.sig", key_.sign(sums) + "\n");
        const auto asset = [&](const std::string& file, std::size_t size) {
            return "{\"name\": \"" + file + "\", \"browser_download_url\": \"" + server_->url("/v2.0.0/" + file) +
                   "\", \"size\": " + std::to_string(size) + "}";
        };
        return "{\"tag_name\": \"" + tag + "\", \"body\": \"\", \"assets\": [" + asset(name, package.size()) + ", " +
               asset("SHA256SUMS", sums.size()) + ", " + asset("SHA256SUMS.sig", key_.sign(sums).size() + 1) + "]}";
    }

    // A run that opens UPDATE ALL on its own and ticks every row, the
    // launcher's among them, replacing `target_` without starting again.
    // The launcher's list comes from a home whose SHA256SUMS must be signed
    // (the first of two given).
    Env update_env(const std::string& launcher_release)
    {
        Env env = environment({}, launcher_release);
        env["KV3_UPDATE_API"] = server_->url("/launcher.json") + "|" + server_->url("/none.json");
        env["KV3_UPDATE_TARGET"] = target_.string();
        env["KV3_UPDATE_NO_RESTART"] = "1";
        env["KV3_LAUNCHER_UPDATE_ALL"] = "1";
        return env;
    }

    fs::path target_;
};

TEST_F(LauncherDowngradeRun, ANewerTagOverAnOlderSignedPackageIsNoUpdate)
{
    const kv3test::LauncherOutcome outcome = launch(update_env(genuine_old_release("v99.0.0")));
    ASSERT_EQ(outcome.exit_code, 0) << outcome.out << outcome.err;
    const std::string& log = outcome.out;
    EXPECT_NE(log.find("kv3: launcher: update check at the start: Could not check for updates: no release of "
                       "Korvath 3 Rewrought was found.\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("99.0.0 is out"), std::string::npos) << log;
    EXPECT_EQ(log.find("kv3: launcher: update all: Hexfall launcher"), std::string::npos) << log;
    EXPECT_EQ(kv3test::read_file(target_), "the launcher running here, 2.4.1");
    EXPECT_FALSE(fs::exists(run() / "write/launcher-updated.txt"));
    for (const std::string& request : server_->requests()) {
        EXPECT_EQ(kv3test::request_field(request, "path").find("Hexfall-Launcher"), std::string::npos) << request;
    }
}

} // namespace
