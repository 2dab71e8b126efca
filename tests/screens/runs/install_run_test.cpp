// Whole runs of the launcher that install a game unattended, against
// release lists, packages and original files served on 127.0.0.1, signed by
// a key made for the test. The test game program is the game's program.
#include "orvex/checks/sha256.h"
#include "tests/support/file_text.h"
#include "tests/support/http_server.h"
#include "tests/support/launcher_run.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_game.h"
#include "tests/support/test_key.h"
#include "upgrades/catalog/builtin_catalog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string digest(const std::string& data) { return orvex::sha256_hex(data.data(), data.size()); }

// The text with every `from` replaced by `to`; the test fails when there is none.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The installed game's answers: its files missing until its setup put them
// at `where` from the downloaded file.
std::string game_script(const std::string& where)
{
    const std::string script =
        "ask status\nstatus {\"game\": \"ostrand\", \"files\": {\"state\": \"missing\"}, \"setup\": 2, \"version\": "
        "\"1.0.0\"}\n"
        "ask setup shared\nsetup {\"done\": true, \"ok\": false, \"summary\": \"No other game holds them.\"}\n"
        "ask setup search\nsetup {\"done\": true, \"ok\": false, \"summary\": \"Not found.\"}\n"
        "ask setup look\nsetup {\"done\": true, \"ok\": true}\n"
        "ask setup install\ntouch files-set-up\nsetup {\"done\": true, \"ok\": true, \"where\": \"" +
        where + "\", \"summary\": \"Ostrand's own files are set up.\"}\n"
        "ask run\nline Osric says hello\nexit 0\n";
    // From the third ask on (after the files were set up) they are ready.
    std::string ready;
    for (int n = 3; n <= 20; ++n) {
        ready += "ask status #" + std::to_string(n) +
                 "\nstatus {\"game\": \"ostrand\", \"files\": {\"state\": \"ready\", \"where\": \"" + where +
                 "\"}, \"setup\": 2, \"version\": \"1.0.0\"}\n";
    }
    return script + ready;
}

class InstallRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp_.path().empty());
        fs::create_directories(www());
        server_ = std::make_unique<kv3test::HttpServer>(www());
        ASSERT_TRUE(server_->running()) << server_->error();
    }

    fs::path www() const { return temp_.path() / "www"; }
    fs::path run() const { return temp_.path() / "run"; }

    // Ostrand's release `tag`: its AppImage unpacks the test game answering
    // with `script`, listed in a signed SHA256SUMS; returns its release list
    // entry.
    std::string release(const std::string& tag, const std::string& script)
    {
        const fs::path source = temp_.path() / ("package-" + tag) / "osr";
        kv3test::make_test_game(source, script);
        const std::string package = kv3test::test_game_appimage(source, tag);
        const std::string name = "OstrandRewrought-" + tag + "-x86_64.AppImage";
        const std::string sums = digest(package) + "  " + name + "\n";
        const std::string signature = key_.sign(sums) + "\n";
        kv3test::write_file(www() / tag / name, package);
        kv3test::write_file(www() / tag / "SHA256SUMS", sums);
        kv3test::write_file(www() / tag / "SHA256SUMS.sig", signature);
        const auto asset = [&](const std::string& file, std::size_t size) {
            return "{\"name\": \"" + file + "\", \"browser_download_url\": \"" + server_->url("/" + tag + "/" + file) +
                   "\", \"size\": " + std::to_string(size) + "}";
        };
        return "{\"tag_name\": \"" + tag + "\", \"body\": \"Notes of " + tag + ".\", \"assets\": [" +
               asset(name, package.size()) + ", " + asset("SHA256SUMS", sums.size()) + ", " +
               asset("SHA256SUMS.sig", signature.size()) + "]}";
    }

    // What every run here is given: the release list, the key, a catalog
    // whose Ostrand original files are served here, the games folder.
    std::map<std::string, std::string> environment(const std::string& releases)
    {
        kv3test::write_file(www() / "releases.json", "[" + releases + "]");
        const std::string original(4000, 'o');
        kv3test::write_file(www() / "Ostrand-Original.zip", original);
        std::string catalog = upgrades::update::builtin_catalog_json();
        // A catalog names https:// sources only, or, in a run with its
        // release lists given, local files.
        catalog = replaced(catalog, "https://archive.org/download/ostrand-original/Ostrand-Original.zip",
                           "file://" + (www() / "Ostrand-Original.zip").string());
        catalog = replaced(catalog, "4e70e867e7f8d45def838e7912039f0954a137db4f0a1c9b0698e680697d6bb6", digest(original));
        catalog = replaced(catalog, "\"size\": 157286400", "\"size\": " + std::to_string(original.size()));
        kv3test::write_file(temp_.path() / "games.json", catalog);
        // The key the releases are signed with is trusted as one a catalog added.
        kv3test::write_file(run() / "write/catalog/keys.txt", key_.public_hex() + "\n");
        return {
            {"KV3_GAMES_API", server_->url("/releases.json")},
            {"KV3_BUILTIN_CATALOG_FILE", (temp_.path() / "games.json").string()},
            {"KV3_DOWNLOAD_LOCAL_HTTP", "1"},
            {"KV3_GAMES_DIR", (run() / "games").string()},
            {"KV3_COUNTS_TO", server_->url("/count")},
            {"KV3_LAUNCHER_FRAMES", "3"},
            {"TMPDIR", (run() / "tmp").string()},
        };
    }

    kv3test::TempFolder temp_;
    kv3test::TestKey key_;
    std::unique_ptr<kv3test::HttpServer> server_;
};

TEST_F(InstallRun, TheGameNamedToInstallComesWithItsOriginalFilesAndPlays)
{
    const fs::path copy = run() / "games/Ostrand Rewrought";
    const std::string where = (copy / "files").string();
    std::map<std::string, std::string> env = environment(release("osr-v1.0.0", game_script(where)));
    env["KV3_LAUNCHER_GAME_INSTALL"] = "osr";
    // Once its files are set up, PLAY on its card starts it; the run lasts
    // while it runs.
    env["KV3_LAUNCHER_PRESS"] = "OSTRAND";
    env["KV3_LAUNCHER_PRESS_WHEN"] = (copy / "squashfs-root/usr/bin/files-set-up").string();
    env["KV3_LAUNCHER_FRAMES_HOLD"] = "running";
    fs::create_directories(run() / "tmp");
    // A run that does not end by itself is stopped, and fails.
    const kv3test::LauncherOutcome outcome = kv3test::run_launcher_in(run(), {}, env, {"/usr/bin/timeout", "120"});
    ASSERT_EQ(outcome.exit_code, 0) << outcome.out << outcome.err;
    const std::string& out = outcome.out;
    EXPECT_NE(out.find("kv3: launcher: work: DOWNLOADING OSTRAND REWROUGHT\n"), std::string::npos) << out;
    EXPECT_NE(out.find("kv3: launcher: games: osr now osr-v1.0.0 at " + (copy / "squashfs-root/usr/bin/osr").string() +
                       "\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("kv3: launcher: work: GETTING THE ORIGINAL GAME FILES\n"), std::string::npos) << out;
    EXPECT_NE(out.find("kv3: launcher: original: osr: set up at " + where + "\n"), std::string::npos) << out;
    EXPECT_NE(kv3test::read_file(copy / "rewrought-game.txt").find("tag=osr-v1.0.0\n"), std::string::npos);
    // The install asked for the catalog again, and its count reached the counting address.
    EXPECT_NE(out.find("an install or update"), std::string::npos) << out;
    EXPECT_TRUE(server_->requested("/count", "kind=install&game=osr&from=&to=1.0.0&")) << out;
    // The program set its original files up from the downloaded file.
    bool installed_from_download = false;
    for (const kv3test::GameCall& call : kv3test::test_game_calls(copy / "squashfs-root/usr/bin/osr")) {
        installed_from_download = installed_from_download ||
                                  (call.ask == "setup install" && call.args.size() > 3 &&
                                   fs::path(call.args[3]).filename() == "Ostrand-Original.zip");
    }
    EXPECT_TRUE(installed_from_download);
    // Then PLAY started it, with its output in its own log.
    const std::size_t set_up = out.find("kv3: launcher: original: osr: set up at ");
    const std::size_t pressed = out.find("kv3: launcher: pressed OSTRAND\n");
    const std::size_t started = out.find("kv3: launcher: Ostrand Rewrought started, its output to " +
                                         (run() / "write/osr-output.log").string() + "\n");
    ASSERT_NE(pressed, std::string::npos) << out;
    ASSERT_NE(started, std::string::npos) << out;
    EXPECT_LT(set_up, pressed);
    EXPECT_LT(pressed, started);
    EXPECT_NE(out.find("kv3: launcher: Ostrand Rewrought exited (0)\n", started), std::string::npos) << out;
    EXPECT_EQ(kv3test::read_file(run() / "write/osr-output.log"), "Osric says hello\n");
}

TEST_F(InstallRun, AnUpdateKeepsThePlayersFilesAndBringsTheCardUpToDate)
{
    const fs::path copy = run() / "games/Ostrand Rewrought";
    const std::string script = game_script((copy / "files").string());
    const std::string first = release("osr-v1.0.0", script);
    std::map<std::string, std::string> env = environment(first);
    env["KV3_LAUNCHER_GAME_INSTALL"] = "osr";
    fs::create_directories(run() / "tmp");
    kv3test::LauncherOutcome outcome = kv3test::run_launcher_in(run(), {}, env, {"/usr/bin/timeout", "120"});
    ASSERT_EQ(outcome.exit_code, 0) << outcome.out << outcome.err;
    kv3test::write_file(copy / "user-data/save.txt", "mine");

    // A newer release is out: the game named to install is updated. Its
    // program finds the files set up.
    const std::string ready = "ask status\nstatus {\"game\": \"ostrand\", \"files\": {\"state\": \"ready\", "
                              "\"where\": \"" + (copy / "files").string() + "\"}, \"setup\": 2}\n";
    env = environment(release("osr-v1.1.0", ready) + ", " + first);
    env["KV3_LAUNCHER_GAME_INSTALL"] = "osr";
    outcome = kv3test::run_launcher_in(run(), {}, env, {"/usr/bin/timeout", "120"});
    ASSERT_EQ(outcome.exit_code, 0) << outcome.out << outcome.err;
    const std::string& out = outcome.out;
    EXPECT_NE(out.find("kv3: launcher: work: UPDATING OSTRAND REWROUGHT\n"), std::string::npos) << out;
    EXPECT_NE(kv3test::read_file(copy / "rewrought-game.txt").find("tag=osr-v1.1.0\n"), std::string::npos);
    EXPECT_EQ(kv3test::read_file(copy / "squashfs-root/tag.txt"), "osr-v1.1.0\n");
    EXPECT_EQ(kv3test::read_file(copy / "user-data/save.txt"), "mine");
    // No fetch of the original files after an update; the card offers no update now.
    EXPECT_EQ(out.find("GETTING THE ORIGINAL GAME FILES"), std::string::npos) << out;
    const std::size_t last_screen = out.rfind("kv3: launcher: screen main: ");
    ASSERT_NE(last_screen, std::string::npos) << out;
    const std::string screen = out.substr(last_screen, out.find('\n', last_screen) - last_screen);
    EXPECT_NE(screen.find("OSTRAND"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("OSTRAND UPDATE"), std::string::npos) << screen;
    EXPECT_TRUE(server_->requested("/count", "kind=update&game=osr&from=1.0.0&to=1.1.0&")) << out;
}

// A player's backup installed from a picked zip (the game with its
// "user-data"), a save made since, then UPDATE from a release: both saves
// are still there. Without a family folder the game lives in the launcher's
// games folder, where an update replaces the whole copy's folder.
TEST_F(InstallRun, AnUpdateAfterAnInstallFromAPlayersBackupKeepsEverySave)
{
    const std::string ready = "ask status\nstatus {\"game\": \"ostrand\", \"files\": {\"state\": \"ready\"}, "
                              "\"setup\": 2, \"version\": \"1.0.0\"}\n";
    const fs::path made = temp_.path() / "backup";
    kv3test::make_test_game(made / "osr", ready, "osr-v1.0.0");
    kv3test::write_file(made / "user-data/save1.txt", "from the backup");
    const fs::path zip = temp_.path() / "downloads" / "OstrandRewrought-backup.zip";
    fs::create_directories(zip.parent_path());
    ASSERT_EQ(kv3test::run_program({"bsdtar", "-a", "-cf", zip.string(), "-C", made.string(), "osr", "osr.script",
                                     "user-data"}),
              0);
    const std::string first = release("osr-v1.0.0", ready);
    std::map<std::string, std::string> env = environment(first);
    const auto without_family = [&](std::map<std::string, std::string>& vars) {
        vars.erase("KV3_GAMES_DIR");
        vars["HOME"] = "";
        vars["XDG_DATA_HOME"] = (run() / "data").string();
    };
    without_family(env);
    env["KV3_LAUNCHER_PICKER"] = "path:" + zip.string();
    env["KV3_LAUNCHER_INSTALL_FILE"] = "1";
    env["KV3_LAUNCHER_INSTALL_ANYWAY"] = "1";
    fs::create_directories(run() / "tmp");
    kv3test::LauncherOutcome outcome = kv3test::run_launcher_in(run(), {}, env, {"/usr/bin/timeout", "120"});
    ASSERT_EQ(outcome.exit_code, 0) << outcome.out << outcome.err;
    const std::string now = "kv3: launcher: games: osr now osr-v1.0.0 at ";
    const std::size_t at = outcome.out.find(now);
    ASSERT_NE(at, std::string::npos) << outcome.out;
    const fs::path program = outcome.out.substr(at + now.size(), outcome.out.find('\n', at) - at - now.size());
    const fs::path copy = program.parent_path();
    ASSERT_EQ(kv3test::read_file(copy / "user-data/save1.txt"), "from the backup") << outcome.out;
    // The player plays and saves.
    kv3test::write_file(copy / "user-data/save2.txt", "saved while playing");

    env = environment(release("osr-v1.1.0", ready) + ", " + first);
    without_family(env);
    env["KV3_LAUNCHER_GAME_INSTALL"] = "osr";
    outcome = kv3test::run_launcher_in(run(), {}, env, {"/usr/bin/timeout", "120"});
    ASSERT_EQ(outcome.exit_code, 0) << outcome.out << outcome.err;
    const std::string& out = outcome.out;
    EXPECT_EQ(copy, run() / "data/Hexfall/games/osr");
    EXPECT_NE(out.find("kv3: launcher: work: UPDATING OSTRAND REWROUGHT\n"), std::string::npos) << out;
    EXPECT_NE(kv3test::read_file(copy / "rewrought-game.txt").find("tag=osr-v1.1.0\n"), std::string::npos) << out;
    EXPECT_EQ(kv3test::read_file(copy / "user-data/save1.txt"), "from the backup") << out;
    EXPECT_EQ(kv3test::read_file(copy / "user-data/save2.txt"), "saved while playing") << out;
}

} // namespace
