// Whole runs of the launcher answered through its pickers: INSTALL FROM A
// DOWNLOADED FILE with a package made by zip and a SHA256SUMS signed by a key
// made for the test, PICK A FOLDER naming the original install, and LINK on
// a game's page. Counts go to a server on 127.0.0.1.
#include "orvex/checks/sha256.h"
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
        EXPECT_THAT(out, HasSubstr("kv3: launcher: card OSTRAND: PLAY\n"));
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

// The main game's original files: the launcher's own copy in the write
// folder's "install" is in use; GAME FILES, PICK A FOLDER and the game's look
// answering that the picked files are set up where they are.
class PickAFolderRun : public PickerRun {
protected:
    void SetUp() override
    {
        PickerRun::SetUp();
        kv3test::write_file(run() / "write/install/kv3-install.txt", "copied by the launcher\n");
        kv3test::write_file(run() / "write/install/KORV3.DAT", "the original game's data");
        kv3test::write_file(run() / "write/kv3.cfg", "install=" + at("write/install") + "\n");
        kv3test::write_file(run() / "originals/kv3/KORV3.DAT", "the original game's data");
    }

    // Runs with the main game's program answering its look of `picked`: in
    // place, at that folder.
    kv3test::LauncherOutcome pick_folder(const std::string& picked)
    {
        program_ = at("bin/kv3");
        const std::string status = "{\"files\": {\"state\": \"ready\", \"where\": \"" + at("write/install") +
                                   "\", \"data\": \"1.2\"}, \"setup\": 1, \"play\": 1}";
        kv3test::make_test_game(program_,
                                "ask status\nstatus " + status +
                                    "\nask setup look\nsetup {\"done\": true, \"ok\": true, \"in_place\": true, "
                                    "\"where\": \"" + picked + "\"}\n",
                                "v1.0.3");
        std::map<std::string, std::string> env = environment(picked);
        env["KV3_GAME_BIN"] = program_;
        env["KV3_LAUNCHER_FRAMES"] = "10";
        env["KV3_LAUNCHER_FRAMES_HOLD"] = "checks";
        env["KV3_LAUNCHER_PRESS"] = "KORVATH 3 SETTINGS";
        env["KV3_LAUNCHER_NAV_LATE"] = "1";
        env["KV3_LAUNCHER_NAV"] = nav_;
        return launch(env);
    }

    std::string program_;
    // GAME FILES on the page, then PICK A FOLDER on the find screen.
    std::string nav_ = "next,press,next,next,next,press";
};

TEST_F(PickAFolderRun, TheOriginalInstallTakesOverFromTheLaunchersCopy)
{
    const kv3test::LauncherOutcome outcome = pick_folder(at("originals/kv3"));
    ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
    const std::string& out = outcome.out;
    EXPECT_THAT(out, HasSubstr("kv3: launcher: the folder picker asked for\n"));
    EXPECT_THAT(out, HasSubstr("kv3: launcher: work: LOOKING AT YOUR GAME\n"));
    EXPECT_THAT(out, HasSubstr("kv3: launcher: the earlier copy in " + at("write/install") +
                               " is no longer used: removed\n"));
    EXPECT_EQ(kv3test::read_file(run() / "write/kv3.cfg"), "install=" + at("originals/kv3") + "\n");
    EXPECT_FALSE(fs::exists(run() / "write/install"));
    EXPECT_TRUE(fs::exists(run() / "originals/kv3/KORV3.DAT"));
    bool looked = false;
    for (const kv3test::GameCall& call : kv3test::test_game_calls(program_)) {
        looked = looked || (call.ask == "setup look" && call.args.size() > 3 && call.args[3] == at("originals/kv3"));
    }
    EXPECT_TRUE(looked) << out;
}

TEST_F(PickAFolderRun, APickInsideTheLaunchersCopyKeepsIt)
{
    kv3test::write_file(run() / "write/install/KV3/KORV3.DAT", "the original game's data");
    const kv3test::LauncherOutcome outcome = pick_folder(at("write/install/KV3"));
    ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
    const std::string& out = outcome.out;
    EXPECT_THAT(out, HasSubstr("kv3: launcher: work: LOOKING AT YOUR GAME\n"));
    EXPECT_THAT(out, Not(HasSubstr("is no longer used")));
    EXPECT_EQ(kv3test::read_file(run() / "write/kv3.cfg"), "install=" + at("write/install/KV3") + "\n");
    EXPECT_TRUE(fs::exists(run() / "write/install/kv3-install.txt"));
}

// LINK on Ostrand's page, which the launcher installed: a newer stamped copy
// elsewhere is linked and is the one PLAY starts.
TEST_F(PickerRun, LinkOnAGamesPageLinksAStampedCopy)
{
    const fs::path own = run() / "games" / "Ostrand Rewrought";
    kv3test::make_test_game(own / "osr", "", "osr-v1.0.0");
    kv3test::write_file(run() / "games/rewrought-games.txt", "# games\n");
    kv3test::write_file(own / "rewrought-game.txt",
                        "# installed by the launcher\ngame=osr\ntag=osr-v1.0.0\nfile=osr.zip\nsha256=00\nfrom=github\n");
    const fs::path copy = run() / "elsewhere" / "osr";
    kv3test::make_test_game(copy, "", "osr-v1.3.0");
    std::map<std::string, std::string> env = environment(copy.parent_path().string());
    env["KV3_LAUNCHER_FRAMES"] = "10";
    env["KV3_LAUNCHER_FRAMES_HOLD"] = "checks";
    env["KV3_LAUNCHER_PRESS"] = "OSTRAND SETTINGS";
    env["KV3_LAUNCHER_NAV_LATE"] = "1";
    // LINK A COPY ALREADY INSTALLED, after UNINSTALL.
    env["KV3_LAUNCHER_NAV"] = "next,next,press";
    const kv3test::LauncherOutcome outcome = launch(env);
    ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
    const std::string& out = outcome.out;
    EXPECT_THAT(out, HasSubstr("kv3: launcher: games: osr: link " + copy.parent_path().string() + ": " + copy.string() +
                               " osr-v1.3.0\n"));
    EXPECT_THAT(out, HasSubstr("kv3: launcher: games: osr: linked osr-v1.3.0 at " + copy.string() + "\n"));
    EXPECT_THAT(out, HasSubstr("kv3: launcher: Linked 1.3.0: PLAY starts it.\n"));
    EXPECT_THAT(kv3test::read_file(run() / "write/kv3.cfg"), HasSubstr("link_osr=" + copy.string() + "\n"));
    // The launcher's own copy stays.
    EXPECT_TRUE(fs::exists(own / "rewrought-game.txt"));
}

} // namespace
