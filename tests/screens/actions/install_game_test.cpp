// Installing and updating a game and fetching its original files, with the
// launcher's own jobs: releases and the original files come from the test
// server with a SHA256SUMS signed by a key made for the test, and the test
// game program is every game's program.
#include "games/games_folder.h"
#include "games/install/install.h"
#include "games/kv3_cfg.h"
#include "net/transfers/download.h"
#include "orvex/checks/sha256.h"
#include "screens/launcher.h"
#include "screens/jobs/waiting_work.h"
#include "tests/net/signed_release.h"
#include "tests/screens/screen_fixture.h"
#include "tests/support/env_var.h"
#include "tests/support/kill_at_step.h"
#include "tests/support/test_game.h"
#include "tests/support/game_rows.h"
#include "upgrades/catalog/builtin_catalog.h"
#include "upgrades/releases/game_assets.h"
#include "upgrades/run_games.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kv3test::EnvVar;
using sdlfe::Launcher;
using Screen = Launcher::ScreenKind;

using namespace kv3test::game_rows;

// The installed game's answers: its files missing, a setup that shares,
// searches and installs, whose install sets the files up at `where`.
std::string game_script(const std::string& where, int setup = 2, const std::string& version = "1.0.0")
{
    // The test game answers each "ask" line with the line after it. Status says its files are
    // missing, with the given setup level and version. Shared and search fail, look succeeds, and
    // install reports `where`. AFirstInstallFetchesItsOriginalFilesUnderOneMeter expects these
    // asks in this order.
    return "ask status\nstatus {\"files\": {\"state\": \"missing\"}, \"setup\": " + std::to_string(setup) +
           ", \"version\": \"" + version +
           "\"}\n"
           "ask setup shared\nsetup {\"done\": true, \"ok\": false, \"summary\": \"No other game holds them.\"}\n"
           "ask setup search\nsetup {\"done\": true, \"ok\": false, \"summary\": \"Not found.\"}\n"
           "ask setup look\nsetup {\"done\": true, \"ok\": true}\n"
           "ask setup install\nsetup {\"done\": true, \"ok\": true, \"where\": \"" +
           where + "\", \"summary\": \"Ostrand's own files are set up.\"}\n";
}

// Builds a launcher against the test server's signed releases. Environment variables point counts,
// records and data into the test folder, and only Ostrand keeps an original-files source.
class InstallGame : public kv3test::SignedReleaseTest {
protected:
    void SetUp() override
    {
        kv3test::SignedReleaseTest::SetUp();
        // This is a global, so it is set to 1 here and put back to 50 in TearDown.
        sdlfe::retry_wait_steps = 1;
        // Counts go to the test server, never to the catalog's address.
        counts_.emplace("KV3_COUNTS_TO", server().url("/count"));
        // The family's records and the trash stay in the test's folder.
        home_.emplace("HOME", (folder() / "home").string());
        // XDG_DATA_HOME is redirected as well, together with HOME, so nothing lands in the real
        // user's data folder.
        data_home_.emplace("XDG_DATA_HOME", (folder() / "data").string());
        // The served file is 3000 bytes; its content also gives the checksum and size recorded in
        // the catalog below.
        original_ = serve("Ostrand-Original.zip", 3000);
        catalog_ = upgrades::update::builtin_catalog();
        // Every game loses its original and compact sources, so the only fetch any test can start
        // is Ostrand's, from the test server.
        for (upgrades::update::CatalogGame& game : catalog_.games) {
            game.original.clear();
            game.compact.clear();
        }
        // The fields are URL, SHA-256 of the served bytes, file name, label and size. The last
        // field holds, for a compact copy, the game version it needs ("1.3.0" in
        // TheOriginalFilesRefusals); here it is empty.
        catalog_.games[osr].original = {{server().url("/Ostrand-Original.zip"),
                                         orvex::sha256_hex(original_.data(), original_.size()), "Ostrand-Original.zip",
                                         "the original game", original_.size(), ""}};
        upgrades::update::publish_run_games(catalog_);
        // The text measurer is shared by title and body, and the write and games folders are both
        // inside the test folder, so installs go to games/<id>.
        launcher_ = std::make_unique<Launcher>(sdlfe::LauncherOptions{});
        launcher_->title_text.ui = &measurer_;
        launcher_->body_text.ui = &measurer_;
        fs::create_directories(folder() / "write");
        launcher_->options.write_dir = (folder() / "write").string();
        launcher_->games_folder = (folder() / "games").string();
    }

    // Teardown undoes SetUp in reverse order. The launcher goes first, then the environment
    // variables, then the default game table and the retry steps, and the base fixture last.
    void TearDown() override
    {
        if (launcher_) {
            // One test stores the address of a local int as a slot's process, so every slot is
            // cleared before the launcher is destroyed.
            for (sdlfe::RunningGame& slot : launcher_->running.testing_slots()) {
                slot.process = nullptr;
            }
            // Any job left over is deleted and its slot emptied before the launcher is reset.
            sdlfe::delete_work(launcher_->jobs.work());
            launcher_->jobs.testing_work() = nullptr;
            launcher_.reset();
        }
        counts_.reset();
        home_.reset();
        data_home_.reset();
        // This restores the game table that the other screen tests expect, replacing catalog_.
        screentest::publish_games();
        sdlfe::retry_wait_steps = 50;
        kv3test::SignedReleaseTest::TearDown();
    }

    Launcher& launcher() { return *launcher_; }

    // The game's (Ostrand's) release `tag` whose AppImage unpacks the test
    // game as its program, answering with `script`.
    upgrades::update::Release release(const std::string& tag, const std::string& script, int game = osr)
    {
        // The test game is built at the program path the game's row names, so it unpacks where the
        // launcher looks for the program.
        const fs::path source = folder() / ("package-" + tag) / upgrades::update::game_row(game).program;
        kv3test::make_test_game(source, script);
        const std::string package = kv3test::test_game_appimage(source, tag);
        // The asset is named as the platform's first asset for that tag, which is the name an
        // install looks for.
        const std::string name = upgrades::update::first_asset_name(game, tag, upgrades::update::this_platform());
        return signed_release(tag, name, package, package, "rel-" + tag);
    }

    // The release check chose that release.
    void offered(const upgrades::update::Release& chosen, int game = osr)
    {
        upgrades::update::GameVerdict& check = launcher().games[static_cast<std::size_t>(game)].check;
        // The check is reset before state 3 and the release are set, so no earlier size or reason
        // survives. The check's size therefore stays 0, which is why InstallAll's question says
        // "0.0 MB".
        check = {};
        check.state = 3;
        check.release = chosen;
    }

    // What `step` logged.
    static std::string logged(const std::function<void()>& step)
    {
        testing::internal::CaptureStdout();
        step();
        return testing::internal::GetCapturedStdout();
    }

    // Waits for the job and finishes it as the main loop does; the log.
    std::string finish()
    {
        // Polls every 5 ms, at most 6000 times (30 seconds), until the job says it is done.
        for (int i = 0; i < 6000 && launcher().jobs.work() != nullptr && !launcher().jobs.work()->done.load(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_NE(launcher().jobs.work(), nullptr);
        // With no job, or one still running, nothing is finished and the log is empty; the
        // expectation above reports a missing job.
        if (launcher().jobs.work() == nullptr || !launcher().jobs.work()->done.load()) {
            return "";
        }
        // The job is finished as the main loop would finish it, and the log of that step is
        // returned.
        return logged([&] { launcher().job_ends.finish_work(); });
    }

    // Installs the release for the first time into the games folder,
    // without fetching the original files afterwards.
    void installed_first(const upgrades::update::Release& chosen, const fs::path& copy = {})
    {
        offered(chosen);
        // The published catalog drops Ostrand's original source during this install so that no
        // original-files job follows. The full catalog is restored right after the install
        // finishes.
        upgrades::update::Catalog without = catalog_;
        without.games[osr].original.clear();
        upgrades::update::publish_run_games(without);
        logged([&] { launcher().actions.install_game_now(osr); });
        const std::string log = finish();
        upgrades::update::publish_run_games(catalog_);
        // With no `copy`, the install is expected in games/osr.
        ASSERT_EQ(launcher().games[osr].program, program_in(copy.empty() ? folder() / "games/osr" : copy)) << log;
    }

    // A count with this query start reached the test server, within
    // `wait_ms`.
    bool counted(const std::string& query, int wait_ms = 5000) const
    {
        // Checks before it tests the limit, so one more check happens after the last wait. For
        // example, 300 ms gives checks at 0, 10, …, 300, which is 31 in all.
        for (int waited = 0;; waited += 10) {
            if (server().requested("/count", query)) {
                return true;
            }
            if (waited >= wait_ms) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // The program lies inside the unpacked AppImage tree of the copy.
    std::string program_in(const fs::path& copy) const { return (copy / "squashfs-root/usr/bin/osr").string(); }

    upgrades::update::Catalog catalog_;
    std::string original_;
    screentest::FixedMeasurer measurer_;
    std::unique_ptr<Launcher> launcher_;
    std::optional<EnvVar> counts_;
    std::optional<EnvVar> home_;
    std::optional<EnvVar> data_home_;
};

TEST_F(InstallGame, AFirstInstallFetchesItsOriginalFilesUnderOneMeter)
{
    // This script option answers the place question with DOWNLOAD, so install_or_update starts the
    // job straight away.
    launcher().options.script.game_install = "osr";
    const std::string where = (folder() / "games/osr/files").string();
    offered(release("osr-v1.0.0", game_script(where)));
    std::string log = logged([&] { launcher().actions.install_or_update(osr); });
    // The place question was answered with DOWNLOAD at once.
    ASSERT_NE(launcher().jobs.work(), nullptr) << log;
    EXPECT_EQ(launcher().jobs.work()->kind, Launcher::job_install);
    EXPECT_EQ(launcher().view.screen, Screen::work);
    EXPECT_NE(log.find("kv3: launcher: work: DOWNLOADING OSTRAND REWROUGHT\n"), std::string::npos) << log;
    ASSERT_NE(launcher().jobs.meter(), nullptr);
    const sdlfe::JobMeter* meter = launcher().jobs.meter();
    // One meter covers the game, its original files and their setup before anything is downloaded.
    EXPECT_TRUE(meter->counted("game:osr"));
    EXPECT_TRUE(meter->counted("original:osr"));
    EXPECT_TRUE(meter->counted("setup:osr"));

    log = finish();
    const std::string program = program_in(folder() / "games/osr");
    EXPECT_EQ(launcher().games[osr].program, program) << log;
    EXPECT_EQ(launcher().games[osr].install_kind, Launcher::install_record);
    // After the install, the game's check moves to state 4.
    EXPECT_EQ(launcher().games[osr].check.state, 4);
    EXPECT_NE(log.find("kv3: launcher: games: osr now osr-v1.0.0 at " + program + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("getting its original game files (1 sources: 1 original, 0 compact)\n"), std::string::npos)
        << log;
    // The fetch of the original files follows, under the same meter.
    ASSERT_NE(launcher().jobs.work(), nullptr) << log;
    EXPECT_EQ(launcher().jobs.work()->kind, Launcher::job_original_files);
    // The original-files job reuses the install's meter instead of starting a new one.
    EXPECT_EQ(launcher().jobs.meter(), meter);
    EXPECT_EQ(launcher().view.screen, Screen::work);

    log = finish();
    EXPECT_EQ(launcher().jobs.work(), nullptr);
    EXPECT_EQ(launcher().view.status, "Ostrand's own files are set up.");
    EXPECT_TRUE(launcher().view.status_good);
    EXPECT_EQ(launcher().view.screen, Screen::main);
    EXPECT_NE(log.find("kv3: launcher: original: osr: set up at " + where + "\n"), std::string::npos) << log;
    const std::vector<kv3test::GameCall> calls = kv3test::test_game_calls(program);
    std::vector<std::string> asks;
    for (const kv3test::GameCall& call : calls) {
        asks.push_back(call.ask);
    }
    // The launcher asks status twice, walks the setup from shared through install, and then asks
    // status again.
    EXPECT_EQ(asks, (std::vector<std::string>{"status", "status", "setup shared", "setup search", "setup look",
                                              "setup install", "status"}));

    // The count gives versions without the tag prefix, and from= is empty for a first install.
    EXPECT_TRUE(counted("kind=install&game=osr&from=&to=1.0.0&"));
}

TEST_F(InstallGame, AnUpdateKeepsThePlayersFilesAndFetchesNothing)
{
    const std::string script = game_script("/nowhere");
    // The first install is done with the original source left out, so only the update's behaviour
    // is checked below.
    installed_first(release("osr-v1.0.0", script));
    const fs::path copy = folder() / "games/osr";
    // A player's file lies beside the unpacked tree and has to survive the swap.
    kv3test::write_file(copy / "user-data/save.txt", "mine");
    offered(release("osr-v1.1.0", script));
    std::string log = logged([&] { launcher().actions.install_or_update(osr); });
    ASSERT_NE(launcher().jobs.work(), nullptr) << log;
    EXPECT_NE(log.find("kv3: launcher: work: UPDATING OSTRAND REWROUGHT\n"), std::string::npos) << log;
    EXPECT_EQ(launcher().jobs.count_kind(), "update");
    EXPECT_EQ(launcher().jobs.count_from(), "osr-v1.0.0");
    EXPECT_EQ(launcher().jobs.count_to(), "osr-v1.1.0");
    // WHAT'S NEW shows the notes from the version installed before.
    EXPECT_EQ(launcher().whats_new.seen_version("osr"), "osr-v1.0.0");
    EXPECT_TRUE(launcher().games[osr].update_started);
    log = finish();
    EXPECT_EQ(launcher().jobs.work(), nullptr) << log;
    EXPECT_EQ(kv3test::read_file(copy / "squashfs-root/tag.txt"), "osr-v1.1.0\n");
    EXPECT_EQ(kv3test::read_file(copy / "user-data/save.txt"), "mine");
    EXPECT_EQ(launcher().games[osr].record.tag, "osr-v1.1.0");
    EXPECT_EQ(launcher().games[osr].check.state, 4);
    // The count kind is cleared once the job is finished.
    EXPECT_EQ(launcher().jobs.count_kind(), "");
    EXPECT_EQ(launcher().view.status, "Ostrand Rewrought 1.1.0 is installed.");
    EXPECT_TRUE(counted("kind=update&game=osr&from=1.0.0&to=1.1.0&"));
}

TEST_F(InstallGame, AnUpdateWaitsForTheRunningGameToClose)
{
    installed_first(release("osr-v1.0.0", game_script("/nowhere")));
    offered(release("osr-v1.1.0", game_script("/nowhere")));
    int somewhere = 0;
    // The launcher only checks this pointer against null. TearDown clears it before the launcher
    // goes.
    launcher().running.testing_slot(osr).process = reinterpret_cast<SDL_Process*>(&somewhere);  // only tested for null
    launcher().running.testing_slot(osr).name = "Ostrand";
    // Activating the game's update id while it runs starts no job; it marks the game to update
    // when it closes.
    std::string log = logged([&] { launcher().actions.activate(Launcher::id_update_base + osr); });
    EXPECT_EQ(launcher().jobs.work(), nullptr);
    EXPECT_EQ(launcher().view.status, "Ostrand updates when it closes.");
    EXPECT_TRUE(launcher().view.status_good);
    EXPECT_TRUE(launcher().games[osr].update_when_closed);
    EXPECT_NE(log.find("kv3: launcher: Ostrand updates when it closes.\n"), std::string::npos) << log;
    // The waiting work still does nothing while the slot holds a process.
    logged([&] { sdlfe::start_waiting_work(launcher()); });
    EXPECT_EQ(launcher().jobs.work(), nullptr);

    // The game exited: the next pass starts the update.
    launcher().running.testing_slot(osr).process = nullptr;
    log = logged([&] { sdlfe::start_waiting_work(launcher()); });
    ASSERT_NE(launcher().jobs.work(), nullptr) << log;
    // Starting the update clears the mark, so it is not started twice.
    EXPECT_FALSE(launcher().games[osr].update_when_closed);
    finish();
    EXPECT_EQ(launcher().games[osr].record.tag, "osr-v1.1.0");
}

TEST_F(InstallGame, ALinkedCopyUpdatesItselfWithoutACount)
{
    const fs::path linked = folder() / "elsewhere/osr";
    // The linked copy is a test game that answers an update ask by reporting 1.1.0.
    kv3test::make_test_game(linked, "ask update\nupdate {\"done\": true, \"ok\": true, \"version\": \"1.1.0\"}\n");
    launcher().games[osr].program = linked.string();
    launcher().games[osr].install_kind = Launcher::install_linked;
    // The kept status says the copy serves --update (update = 1), so the launcher has the copy
    // update itself instead of installing a release.
    launcher().checks.set_status_answered(osr, true);
    launcher().games[osr].status.update = 1;
    offered(release("osr-v1.1.0", game_script("/nowhere")));
    std::string log = logged([&] { launcher().actions.install_or_update(osr); });
    ASSERT_NE(launcher().jobs.work(), nullptr) << log;
    EXPECT_TRUE(launcher().jobs.linked_self_update());
    EXPECT_EQ(launcher().jobs.count_kind(), "");
    EXPECT_EQ(launcher().jobs.count_to(), "");
    EXPECT_NE(log.find("kv3: launcher: games: osr: the linked copy updates itself (its status serves --update)\n"),
              std::string::npos)
        << log;
    log = finish();
    EXPECT_FALSE(launcher().jobs.linked_self_update());
    ASSERT_FALSE(kv3test::test_game_calls(linked).empty());
    EXPECT_EQ(kv3test::test_game_calls(linked).front().ask, "update");
    // Nothing was installed by the launcher, and no count went out.
    EXPECT_FALSE(fs::exists(folder() / "games/osr"));
    // An empty query matches any count, and it waits only 300 ms.
    EXPECT_FALSE(counted("", 300));
}

TEST_F(InstallGame, TheFolderThePlayerChose)
{
    // The new copy answers with its files ready, so the older one may go.
    const std::string script =
        "ask status\nstatus {\"game\": \"ostrand\", \"files\": {\"state\": \"ready\"}, \"setup\": 2}\n";
    std::string error;
    // A folder made here for another game (level 0) is one the update must not move into.
    ASSERT_TRUE(sdlfe::games::make_game_folder((folder() / "Korvath").string(), 0, error)) << error;
    struct Case {
        const char* name;
        const char* first;   // the game's folder at its first install; "" the games folder
        const char* chosen;  // the game's folder chosen since
        const char* log;
        const char* copy;    // where the updated copy is
    };
    // Each case gives the first install folder, the folder chosen since, the log text expected,
    // and where the updated copy should end up.
    const Case cases[] = {
        {"the same folder", "Ostrand", "Ostrand", "", "Ostrand"},
        {"another game's folder", "", "Korvath", "Korvath is another game's folder, so the update stays in ",
         "games/osr"},
        {"a new folder", "", "Ostrand", "the update goes into ", "Ostrand"},
    };
    // n makes every case's tags distinct, so each install and update is a new release.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder() / "games");
        fs::remove_all(folder() / "Ostrand");
        // The game's install state is cleared, so each case starts from an uninstalled game.
        launcher().games[osr].record_found = false;
        launcher().games[osr].picked_folder.clear();
        launcher().games[osr].program.clear();
        launcher().games[osr].install_kind = Launcher::install_none;
        // The folder the family keeps the game in is the one chosen.
        const fs::path first = *c.first != '\0' ? folder() / c.first : folder() / "games/osr";
        launcher().games[osr].family_folder = *c.first != '\0' ? first.string() : std::string();
        ++n;
        installed_first(release("osr-v1.0." + std::to_string(n), script), first);
        kv3test::write_file(first / "user-data/save.txt", "mine");
        // The test game's record of its calls is no file of the player's.
        fs::remove(first / "squashfs-root/usr/bin/osr.script.calls");
        // Changing the family folder between the two installs is what makes the update choose
        // between staying, moving or leaving the copy in place.
        launcher().games[osr].family_folder = (folder() / c.chosen).string();
        offered(release("osr-v2.0." + std::to_string(n), script));
        std::string log = logged([&] { launcher().actions.install_game_now(osr); });
        // When the folder is unchanged, neither the stay note nor the move note is logged.
        if (*c.log != '\0') {
            EXPECT_NE(log.find(c.log), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find("so the update stays in"), std::string::npos) << log;
            EXPECT_EQ(log.find("the update goes into"), std::string::npos) << log;
        }
        log += finish();
        const fs::path copy = folder() / c.copy;
        EXPECT_EQ(launcher().games[osr].program, program_in(copy)) << log;
        EXPECT_EQ(kv3test::read_file(copy / "squashfs-root/tag.txt"), "osr-v2.0." + std::to_string(n) + "\n");
        EXPECT_EQ(kv3test::read_file(copy / "user-data/save.txt"), "mine") << log;
        // When the copy moved, the older tree is gone but the player's save came along.
        if (first != copy) {
            // The older copy was taken over and removed.
            EXPECT_FALSE(fs::exists(first / "squashfs-root")) << log;
        }
    }
}

TEST_F(InstallGame, AnUpdateKilledMidSwapStartsAgainWithOneCopyWhole)
{
    const std::string script =
        "ask status\nstatus {\"game\": \"ostrand\", \"files\": {\"state\": \"ready\"}, \"setup\": 2}\n";
    const fs::path copy = folder() / "Ostrand";
    launcher().games[osr].family_folder = copy.string();
    installed_first(release("osr-v1.0.0", script), copy);
    kv3test::write_file(copy / "user-data/save.txt", "mine");
    fs::remove(copy / "squashfs-root/usr/bin/osr.script.calls");
    const fs::path pristine = folder() / "pristine";
    // A pristine copy of the installed game is kept so every run of the killed install starts from
    // the same files.
    fs::copy(copy, pristine, fs::copy_options::recursive);
    const upgrades::update::Release newer = release("osr-v1.1.0", script);
    std::vector<std::string> seen;
    // The helper reruns the install, killing it after one more step each time. Each run begins by
    // restoring the pristine copy, and the last function checks what a fresh start finds.
    const int runs = kv3test::kill_after_each_step(
        [&] {
            fs::remove_all(copy);
            fs::copy(pristine, copy, fs::copy_options::recursive);
        },
        [&] { return sdlfe::games::install_release(copy.string(), osr, newer, {}, nullptr, true).ok; },
        [&](int steps, kv3test::StepEnd end) {
            SCOPED_TRACE("killed after " + std::to_string(steps) + " steps");
            // A run may be killed or may end, but it may not fail.
            EXPECT_NE(end, kv3test::StepEnd::failed);
            // The next start finds the game's copy as the run left it.
            logged([&] { launcher().finder.find_game(osr, false); });
            const std::string tag = kv3test::read_file(copy / "squashfs-root/tag.txt");
            EXPECT_TRUE(tag == "osr-v1.0.0\n" || tag == "osr-v1.1.0\n") << tag;
            EXPECT_EQ(launcher().games[osr].record.tag + "\n", tag);
            EXPECT_EQ(launcher().games[osr].program, program_in(copy));
            EXPECT_EQ(kv3test::read_file(copy / "user-data/save.txt"), "mine");
            EXPECT_FALSE(fs::exists(copy / ".rewrought-part"));
            seen.push_back(tag);
        });
    // More than three runs means the kill points reached inside the swap, not only before or after
    // it.
    EXPECT_GT(runs, 3);
    // Both the old and the new copy were found whole on the way.
    EXPECT_NE(std::find(seen.begin(), seen.end(), "osr-v1.0.0\n"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "osr-v1.1.0\n"), seen.end());
}

TEST_F(InstallGame, AProgramGivenAtStartStaysTheOnePlayStarts)
{
    const std::string given = (folder() / "beside/osr").string();
    launcher().games[osr].program = given;
    launcher().games[osr].program_given = true;
    // install_beside and program_given together keep the given program as the one PLAY starts
    // after the install.
    launcher().games[osr].install_kind = Launcher::install_beside;
    offered(release("osr-v1.0.0", game_script("/nowhere")));
    logged([&] { launcher().actions.install_game_now(osr); });
    ASSERT_NE(launcher().jobs.work(), nullptr);
    const std::string log = finish();
    EXPECT_EQ(launcher().games[osr].program, given) << log;
    EXPECT_EQ(launcher().games[osr].install_kind, Launcher::install_beside);
    EXPECT_EQ(launcher().view.status,
              "Ostrand Rewrought 1.0.0 is installed. This package's own copy beside the launcher "
              "is still the one PLAY starts.");
    // The given program did not answer whether it has its files: nothing more started.
    EXPECT_EQ(launcher().jobs.work(), nullptr);
}

TEST_F(InstallGame, AFailedInstallEmptiesTheQueue)
{
    upgrades::update::Release broken = release("osr-v1.0.0", game_script("/nowhere"));
    // Dropping the first asset leaves no file for this platform, so the install job fails.
    broken.assets.erase(broken.assets.begin());  // no file for this computer
    offered(broken);
    // The queue holds osr and row 5; taking the next entry starts osr and leaves {5}.
    launcher().actions.kept.install_queue = {osr, 5};
    logged([&] { launcher().actions.install_next_queued(); });
    ASSERT_NE(launcher().jobs.work(), nullptr);
    EXPECT_EQ(launcher().actions.kept.install_queue, std::vector<int>{5});
    finish();
    EXPECT_EQ(launcher().jobs.work(), nullptr);
    // A failed install empties the rest of the queue instead of going on to row 5.
    EXPECT_TRUE(launcher().actions.kept.install_queue.empty());
    EXPECT_EQ(launcher().view.status, "This release of Ostrand Rewrought has no file for this computer.");
    EXPECT_FALSE(launcher().view.status_good);
    EXPECT_EQ(launcher().view.screen, Screen::main);
    EXPECT_EQ(launcher().games[osr].install_kind, Launcher::install_none);
}

TEST_F(InstallGame, InstallAllInstallsTheNeedsAndTheGameUnderOneMeter)
{
    // Rows 0 to 2 are kv3, qm and kv1. Each is offered its prefixed 1.0.0 release, whose status
    // says files ready at setup 1.
    for (const int game : {0, 1, 2}) {
        const std::string tag = upgrades::update::catalog_game(game).tag_prefix + "1.0.0";
        offered(release(tag, "ask status\nstatus {\"files\": {\"state\": \"ready\"}, \"setup\": 1}\n", game), game);
    }
    launcher().options.script.needs_go = true;
    // The install id plus 2 installs kv1. Its needs question is answered at once, and one meter is
    // started for all three downloads.
    std::string log = logged([&] { launcher().actions.activate(Launcher::id_install_base + 2); });
    EXPECT_NE(log.find("kv3: launcher: needs: Korvath 1 Rewoven needs Korvath 3 and Quillmoor. Install all three? Up "
                       "to 0.0 MB.\n"),
              std::string::npos)
        << log;
    ASSERT_NE(launcher().jobs.meter(), nullptr);
    const sdlfe::JobMeter* meter = launcher().jobs.meter();
    for (const char* part : {"game:kv3", "game:qm", "game:kv1"}) {
        EXPECT_TRUE(meter->counted(part)) << part;
    }
    // The first job installs kv3, so qm and kv1 remain queued.
    EXPECT_EQ(launcher().actions.kept.install_queue, (std::vector<int>{1, 2}));
    int jobs = 0;
    // The loop stops after 5 jobs, so a queue that keeps growing cannot make the test hang.
    while (launcher().jobs.work() != nullptr && jobs < 5) {
        ++jobs;
        EXPECT_EQ(launcher().jobs.work()->kind, Launcher::job_install);
        EXPECT_EQ(launcher().jobs.meter(), meter);
        log += finish();
    }
    EXPECT_EQ(jobs, 3) << log;
    for (const char* title :
         {"DOWNLOADING KORVATH 3\n", "DOWNLOADING QUILLMOOR\n", "DOWNLOADING KORVATH 1 REWOVEN\n"}) {
        EXPECT_NE(log.find(std::string("kv3: launcher: work: ") + title), std::string::npos) << title << log;
    }
    for (const std::size_t game : {0u, 1u, 2u}) {
        EXPECT_EQ(launcher().games[game].install_kind, Launcher::install_record) << game;
        EXPECT_FALSE(launcher().games[game].program.empty()) << game;
    }
    // The game itself went without a place question.
    EXPECT_NE(launcher().view.confirm_kind, Launcher::ConfirmKind::place);
    EXPECT_EQ(launcher().view.screen, Screen::main);
}

// ---- getting the original files ----

TEST_F(InstallGame, TheOriginalFilesRefusals)
{
    const fs::path program = folder() / "games/osr/osr";
    struct Case {
        const char* name;
        std::string status;  // the script's status section
        std::string log;
        std::string note;
        std::vector<upgrades::update::CatalogGame::Original> compact;
    };
    const std::string source = server().url("/Ostrand-Original.zip");
    // Ready and incomplete files both count as having the files, and a status that exits with an
    // error counts as no answer.
    const Case cases[] = {
        {"its files ready",
         "status {\"files\": {\"state\": \"ready\"}, \"setup\": 2}\n",
         "it has its game files",
         "Ostrand Rewrought has its game files already: nothing more to download",
         {}},
        {"its files incomplete",
         "status {\"files\": {\"state\": \"incomplete\"}, \"setup\": 2}\n",
         "it has its game files",
         "Ostrand Rewrought has its game files already: nothing more to download",
         {}},
        {"its status failing",
         "exit 3\n",
         "its status did not answer (",
         "Ostrand Rewrought did not say whether it has its game files: GAME FILES on its page finds them",
         {}},
        {"no setup",
         "status {\"files\": {\"state\": \"missing\"}, \"setup\": 0}\n",
         "its setup is not one the launcher drives",
         "Ostrand Rewrought sets its game files up itself: GAME FILES on its page",
         {}},
        {"too old for its compact copy",
         "status {\"files\": {\"state\": \"missing\"}, \"setup\": 2, \"version\": \"1.2.0\"}\n",
         "its compact copies need a newer game than 1.2.0",
         "Ostrand Rewrought needs updating before its game files can be downloaded",
         {{source, std::string(64, 'a'), "compact.zip", "", 10, "1.3.0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        upgrades::update::Catalog catalog = catalog_;
        // The compact case replaces the original source with a compact copy that needs game 1.3.0,
        // newer than the 1.2.0 the status reports.
        if (!c.compact.empty()) {
            catalog.games[osr].original.clear();
            catalog.games[osr].compact = c.compact;
        }
        upgrades::update::publish_run_games(catalog);
        kv3test::make_test_game(program, "ask status\n" + c.status);
        launcher().games[osr].program = program.string();
        // After an install, the meter counts the original files.
        launcher().jobs.start_job_meter("Ostrand", {{"game:osr", "the game", 1000000},
                                               {"original:osr", "the original game files", 3000},
                                               {"setup:osr", "setting up", 0, true}});
        launcher().view.screen = Screen::main;
        bool started = true;
        const std::string log = logged([&] { started = launcher().job_ends.get_original(osr); });
        EXPECT_FALSE(started);
        EXPECT_EQ(launcher().jobs.work(), nullptr);
        EXPECT_EQ(launcher().view.screen, Screen::main);
        EXPECT_NE(log.find("kv3: launcher: original: osr: not fetched: " + c.log), std::string::npos) << log;
        EXPECT_NE(log.find("kv3: launcher: job: original:osr left out: " + c.note + " (1.0 MB in all)\n"),
                  std::string::npos)
            << log;
        EXPECT_FALSE(launcher().jobs.meter()->counted("original:osr"));
        EXPECT_FALSE(launcher().jobs.meter()->counted("setup:osr"));
    }
}

// While any job runs, the original files are not fetched. The running job is neither replaced nor
// canceled, and the meter keeps its part.
TEST_F(InstallGame, TheOriginalFilesAreNotFetchedWhileAJobRuns)
{
    const fs::path program = folder() / "games/osr/osr";
    kv3test::make_test_game(program, "ask status\nstatus {\"files\": {\"state\": \"missing\"}, \"setup\": 2}\n");
    launcher().games[osr].program = program.string();
    launcher().jobs.start_job_meter("Ostrand", {{"original:osr", "the original game files", 3000}});
    std::atomic<bool> go{false};
    // This job loops until `go` is set, so it is still running when get_original is called.
    sdlfe::Work& running = launcher().jobs.new_job(Launcher::job_uninstall);
    running.start("A JOB", [&go](const sdlfe::Work::Report&) {
        while (!go.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        sdlfe::own::Result result;
        result.ok = true;
        return result;
    });
    bool started = true;
    const std::string log = logged([&] { started = launcher().job_ends.get_original(osr); });
    EXPECT_FALSE(started);
    EXPECT_EQ(launcher().jobs.work(), &running);
    EXPECT_FALSE(running.cancel.load());
    EXPECT_NE(log.find("kv3: launcher: job: GET GAME FILES not started: a job runs\n"), std::string::npos) << log;
    // Neither asked nor left out of the meter.
    EXPECT_TRUE(kv3test::test_game_calls(program).empty());
    EXPECT_TRUE(launcher().jobs.meter()->counted("original:osr"));
    // The job is released and finished, so TearDown finds it done.
    go = true;
    finish();
}

// With setup level 1 the shared ask is skipped. The card's kept status (files missing) is used
// instead of asking the program, which would say its files are ready.
TEST_F(InstallGame, ASetupOfLevelOneIsNotAskedToShareAndTheCardUsesItsKeptStatus)
{
    const fs::path program = folder() / "games/osr/osr";
    // The program would say its files are ready: the card's kept status is used instead.
    kv3test::make_test_game(program, "ask status\nstatus {\"files\": {\"state\": \"ready\"}, \"setup\": 1}\n" +
                                         game_script("/x").substr(game_script("/x").find("ask setup search")));
    launcher().games[osr].program = program.string();
    launcher().checks.set_status_answered(osr, true);
    launcher().games[osr].status = screentest::status_of(0);
    launcher().games[osr].status.setup = 1;
    // originals_on_card runs the fetch on the game's card, so the screen stays on main.
    launcher().actions.kept.originals_on_card = true;
    launcher().view.screen = Screen::main;
    const std::string log = logged([&] { EXPECT_TRUE(launcher().job_ends.get_original(osr)); });
    EXPECT_NE(log.find("kv3: launcher: original: osr: --shared not asked: its setup (1) does not serve it\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(", on its card\n"), std::string::npos) << log;
    EXPECT_EQ(launcher().view.screen, Screen::main);
    EXPECT_TRUE(launcher().jobs.job_card());
    finish();
    EXPECT_FALSE(launcher().jobs.job_card());
    EXPECT_FALSE(launcher().actions.kept.originals_on_card);
    std::vector<std::string> asks;
    for (const kv3test::GameCall& call : kv3test::test_game_calls(program)) {
        asks.push_back(call.ask);
    }
    // There is no status ask first, since the kept status served, and no shared ask; only the
    // final status is asked.
    EXPECT_EQ(asks, (std::vector<std::string>{"setup search", "setup look", "setup install", "status"}));
}

TEST_F(InstallGame, AFetchThatFailsOrIsCanceledTellsWhereToTryAgain)
{
    struct Case {
        const char* name;
        bool canceled;
        std::string message;
        std::string note;
        std::string status;
    };
    // A failure keeps its message as the logged reason and gives a bad status. A cancel gives a
    // good status. Both point to GET GAME FILES on the card.
    const Case cases[] = {
        {"failed", false, "No source could be downloaded... ", "No source could be downloaded",
         "Ostrand Rewrought is installed. Its original game files could not be fetched: no source could be "
         "downloaded. GET GAME FILES on its card tries again, or finds your own copy."},
        {"canceled", true, "Stopped.", "Getting the game files was canceled",
         "Ostrand Rewrought is installed. Getting its original game files was canceled. GET GAME FILES on its card "
         "tries again, or finds your own copy."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // finish_originals takes the game from the install's Done record, so one is set for osr
        // first.
        launcher().jobs.set_install_done(std::make_shared<sdlfe::games::Done>());
        launcher().jobs.install_done()->game = osr;
        // These flags are set before the call so the checks below prove that finishing clears
        // them.
        launcher().games[osr].asked_this_pass = true;
        launcher().actions.kept.originals_on_card = true;
        launcher().view.screen = Screen::work;
        sdlfe::own::Result result;
        result.canceled = c.canceled;
        result.message = c.message;
        const std::string log = logged([&] { launcher().job_ends.finish_originals(result); });
        EXPECT_EQ(launcher().games[osr].originals_problem, c.note);
        EXPECT_EQ(launcher().view.status, c.status);
        // status_good matches `canceled`, so only the failure counts as bad.
        EXPECT_EQ(launcher().view.status_good, c.canceled);
        EXPECT_EQ(launcher().view.screen, Screen::main);
        EXPECT_FALSE(launcher().actions.kept.originals_on_card);
        EXPECT_FALSE(launcher().games[osr].asked_this_pass);
        EXPECT_NE(log.find("kv3: launcher: original: osr: not set up: " + c.message + "\n"), std::string::npos) << log;
        EXPECT_NE(log.find("kv3: launcher: " + c.status + "\n"), std::string::npos) << log;
    }
}

} // namespace
