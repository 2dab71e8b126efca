// Whole runs of the launcher answered through its pickers: INSTALL FROM A
// DOWNLOADED FILE with a package made by zip and a SHA256SUMS signed by a key
// made for the test, PICK A FOLDER naming the original install, and LINK on
// a game's page. Counts go to a server on 127.0.0.1.
#include "orvex/sha256.h"
#include "tests/support/file_text.h"
#include "tests/support/http_server.h"
#include "tests/support/launcher_run.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_game.h"
#include "tests/support/test_key.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

class PickerRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp_.path().empty());
        fs::create_directories(temp_.path() / "www");
        server_ = std::make_unique<kv3test::HttpServer>(temp_.path() / "www");
        ASSERT_TRUE(server_->running()) << server_->error();
        fs::create_directories(run() / "tmp");
    }

    fs::path run() const { return temp_.path() / "run"; }
    std::string at(const std::string& relative) const { return (run() / relative).string(); }

    // What every run here is given, with the picker's answer.
    std::map<std::string, std::string> environment(const std::string& picked) const
    {
        return {
            {"KV3_LAUNCHER_MUTE", "1"},
            {"KV3_GAMES_DIR", at("games")},
            {"KV3_DOWNLOAD_LOCAL_HTTP", "1"},
            {"KV3_COUNTS_TO", server_->url("/count")},
            {"KV3_LAUNCHER_PICKER", "path:" + picked},
            {"KV3_LAUNCHER_FRAMES", "3"},
            {"TMPDIR", at("tmp")},
        };
    }

    kv3test::LauncherOutcome launch(const std::map<std::string, std::string>& env) const
    {
        // A run that does not end by itself is stopped, and fails.
        return kv3test::run_launcher_in(run(), {}, env, {"/usr/bin/timeout", "120"});
    }

    bool counted(const std::string& query) const
    {
        for (const std::string& request : server_->requests()) {
            if (kv3test::request_field(request, "path") == "/count" &&
                kv3test::request_field(request, "query").find(query) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    kv3test::TempFolder temp_;
    kv3test::TestKey key_;
    std::unique_ptr<kv3test::HttpServer> server_;
};

// A downloaded Ostrand package: a zip made by zip, with the SHA256SUMS of its
// release page beside it, signed by the test's key when asked.
class InstallFileRun : public PickerRun {
protected:
    void SetUp() override
    {
        PickerRun::SetUp();
        const fs::path made = temp_.path() / "package";
        kv3test::make_test_game(made / "osr",
                                "ask status\nstatus {\"game\": \"ostrand\", \"files\": {\"state\": \"ready\"}, "
                                "\"setup\": 2, \"version\": \"1.0.0\"}\n",
                                "osr-v1.0.0");
        package_ = temp_.path() / "downloads" / "OstrandRewrought-osr-v1.0.0-linux.zip";
        fs::create_directories(package_.parent_path());
        ASSERT_EQ(kv3test::run_program({"zip", "-q", "-j", package_.string(), (made / "osr").string(),
                                         (made / "osr.script").string()}),
                  0);
        const std::string bytes = kv3test::read_file(package_);
        sums_ = orvex::sha256_hex(bytes.data(), bytes.size()) + "  " + package_.filename().string() + "\n";
        kv3test::write_file(package_.parent_path() / "SHA256SUMS", sums_);
        // The key is trusted as one a catalog added.
        kv3test::write_file(run() / "write/catalog/keys.txt", key_.public_hex() + "\n");
    }

    void sign() const { kv3test::write_file(package_.parent_path() / "SHA256SUMS.sig", key_.sign(sums_) + "\n"); }

    // The run installed the package's game into its folder in the games
    // folder, counted it with src "none" and shows it installed.
    void expect_installed(const kv3test::LauncherOutcome& outcome) const
    {
        ASSERT_EQ(outcome.exit_code, 0) << outcome.out << outcome.err;
        const std::string& out = outcome.out;
        const fs::path copy = run() / "games" / "Ostrand Rewrought";
        EXPECT_THAT(out, HasSubstr("kv3: launcher: work: CHECKING THE FILE\n"));
        EXPECT_THAT(out, HasSubstr("kv3: launcher: work: INSTALLING FROM A FILE\n"));
        EXPECT_THAT(out, HasSubstr("kv3: launcher: games: osr now osr-v1.0.0 at " + (copy / "osr").string() + "\n"));
        const std::string record = kv3test::read_file(copy / "rewrought-game.txt");
        EXPECT_THAT(record, HasSubstr("tag=osr-v1.0.0\n"));
        EXPECT_THAT(record, HasSubstr("from=file\n"));
        EXPECT_TRUE(counted("kind=install&game=osr&from=&to=1.0.0&")) << out;
        EXPECT_TRUE(counted("src=none")) << out;
        const std::size_t last_screen = out.rfind("kv3: launcher: screen main: ");
        ASSERT_NE(last_screen, std::string::npos) << out;
        const std::string screen = out.substr(last_screen, out.find('\n', last_screen) - last_screen);
        EXPECT_THAT(screen, HasSubstr("OSTRAND"));
        EXPECT_THAT(screen, Not(HasSubstr("INSTALL OSTRAND")));
    }

    fs::path package_;
    std::string sums_;
};

TEST_F(InstallFileRun, ASignedMatchingListInstallsTheGame)
{
    sign();
    std::map<std::string, std::string> env = environment(package_.string());
    env["KV3_LAUNCHER_INSTALL_FILE"] = "1";
    const kv3test::LauncherOutcome outcome = launch(env);
    expect_installed(outcome);
    EXPECT_THAT(kv3test::read_file(run() / "games/Ostrand Rewrought/rewrought-game.txt"),
                HasSubstr("sha256=" + sums_.substr(0, 64) + "\n"));
}

TEST_F(InstallFileRun, AnUnsignedListIsInstalledWhenThePlayerSaysSo)
{
    std::map<std::string, std::string> env = environment(package_.string());
    env["KV3_LAUNCHER_INSTALL_FILE"] = "1";
    env["KV3_LAUNCHER_INSTALL_ANYWAY"] = "1";
    const kv3test::LauncherOutcome outcome = launch(env);
    EXPECT_THAT(outcome.out, HasSubstr("kv3: launcher: screen confirm: "));
    expect_installed(outcome);
}

} // namespace
