/*
 * Checks the background update checks. This covers how a finished games check is taken into each
 * game's entry, when the launcher counts as offline and shows the no-internet notice, the updates
 * summary line, and the launcher's own check at the start. Most tests build a finished GamesCheck
 * by hand, put it in place through the test seam, call take_games_check and read the log captured
 * from stdout. LiveChecks runs the real check threads against a local HTTP server serving release
 * lists. It points TMPDIR into a temporary folder, so the private download folder can be given
 * each refused shape. QuietEnvironment keeps the check-related variables out of each test's way.
 */
#include "tests/screens/screen_fixture.h"
#include "tests/screens/checks/checks_test_seam.h"

#include "net/closing.h"
#include "startup/settings.h"
#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using kv3test::EnvVar;
using sdlfe::BackgroundChecks;
using sdlfe::Launcher;
using upgrades::update::GameVerdict;
using Checks = screentest::ScreenTest;

// The notice shown when the launcher is offline and no game's program is known. Several tests
// compare against it whole.
const char* const notice =
    "Can't connect to the internet, and no game is installed yet.\n\nCheck your connection or firewall, then press "
    "CHECK FOR UPDATES to try again.";

// No variable of an earlier test or of the caller changes what a check does.
struct QuietEnvironment {
    EnvVar games_api{"KV3_GAMES_API", std::nullopt};
    EnvVar update_api{"KV3_UPDATE_API", std::nullopt};
    EnvVar live{"KV3_LIVE_CHECK", std::nullopt};
};

// A finished games check whose slot of each game holds `slots[game]`.
std::unique_ptr<BackgroundChecks::GamesCheck> finished(const std::vector<GameVerdict>& slots)
{
    // Slots are indexed by game number. The vector must not be longer than the check's slots, and
    // games past its end keep a default verdict, which has state 0.
    auto check = std::make_unique<BackgroundChecks::GamesCheck>();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        check->slots[i] = slots[i];
    }
    // done marks the check finished, so take_games_check takes it instead of leaving it to run.
    check->done = true;
    return check;
}

GameVerdict failed_verdict()
{
    // State 1 with no tag and a message: the result of a check that failed, as the tests below
    // read it.
    GameVerdict verdict = screentest::checked(1, "");
    verdict.message = "Could not check";
    return verdict;
}

// Runs the step and returns what it logged.
template <typename Step>
std::string log_of(Step step)
{
    testing::internal::CaptureStdout();
    step();
    return testing::internal::GetCapturedStdout();
}

TEST_F(Checks, ACouldNotCheckResultNeverTakesBackAnInstallableOrNewestOne)
{
    QuietEnvironment quiet;
    struct Case {
        int before;
        int after;  // the state the entry has once the failed result is taken
    };
    // before and after: states 0 to 2 fall to 1, while 3 and 4 are kept. So a failed result never
    // replaces an installable or newest entry.
    const Case cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 3}, {4, 4}};
    for (const Case& c : cases) {
        // Entries at 3 or 4 carry a tag, as a real installable or newest result would.
        launcher.games[4].check = screentest::checked(c.before, c.before >= 3 ? "osr-v1.0.0" : "");
        BackgroundChecks::TestSeam::games_check(launcher.checks) = finished({{}, {}, {}, {}, failed_verdict()});
        const std::string log = log_of([&] { launcher.check_steps.take_games_check(); });
        EXPECT_EQ(launcher.games[4].check.state, c.after) << c.before;
        // The game's line is logged only when the failed result is taken, that is when after is 1.
        EXPECT_EQ(log.find("games: osr:") == std::string::npos, c.after != 1) << log;
        // Each take consumes the check, whether or not its result was used.
        EXPECT_EQ(launcher.checks.games_check(), nullptr);
    }
}

TEST_F(Checks, StatesAreJudgedAgainAgainstTheVersionInstalledAtTheTake)
{
    QuietEnvironment quiet;
    struct Case {
        const char* what;
        int install_kind;
        const char* installed;
        int result;
        int state;
    };
    // Each result is judged again from install_kind and the installed version. A recorded install
    // at the offered tag makes 3 into 4. With nothing installed, a 4 falls back to 3. A linked
    // older copy turns a 4 into 3.
    const Case cases[] = {
        {"installed while its check ran", Launcher::install_record, "osr-v1.2.0", 3, 4},
        {"not installed, a release for this computer", Launcher::install_none, "", 3, 3},
        {"newest said, but nothing is installed now", Launcher::install_none, "", 4, 3},
        {"an older copy linked meanwhile", Launcher::install_linked, "osr-v1.1.0", 4, 3},
    };
    for (const Case& c : cases) {
        launcher.games[4].check = {};
        launcher.games[4].install_kind = static_cast<Launcher::InstallKind>(c.install_kind);
        launcher.games[4].record.tag = c.installed;
        // Both record.tag and linked_version are set, so either kind of install reads the same
        // version.
        launcher.games[4].linked_version = c.installed;
        GameVerdict result = screentest::checked(c.result, "osr-v1.2.0");
        result.message = "said";
        BackgroundChecks::TestSeam::games_check(launcher.checks) = finished({{}, {}, {}, {}, result});
        const std::string log = log_of([&] { launcher.check_steps.take_games_check(); });
        EXPECT_EQ(launcher.games[4].check.state, c.state) << c.what;
        EXPECT_NE(log.find("kv3: launcher: games: osr: said\n"), std::string::npos) << log;
    }
}

TEST_F(Checks, TheOfflineRuleCountsEveryGameNotBesideTheLauncher)
{
    QuietEnvironment quiet;
    const std::size_t count = upgrades::update::game_count();
    const auto take = [&](const std::vector<GameVerdict>& slots) {
        BackgroundChecks::TestSeam::games_check(launcher.checks) = finished(slots);
        return log_of([&] { launcher.check_steps.take_games_check(); });
    };
    const std::vector<GameVerdict> all_failed(count, failed_verdict());

    // Every game fails and none has a program, so the launcher goes offline and logs and shows the
    // notice.
    std::string log = take(all_failed);
    EXPECT_TRUE(launcher.checks.offline);
    EXPECT_NE(log.find("kv3: launcher: offline: only the installed games listed\n"), std::string::npos);
    EXPECT_EQ(launcher.checks.no_internet_notice, notice) << "no game's program is known";
    EXPECT_NE(log.find(std::string("kv3: launcher: ") + notice + "\n"), std::string::npos);

    // A removed game that was not asked keeps its empty result, and with it
    // the launcher online.
    std::vector<GameVerdict> one_unasked = all_failed;
    // Slot 6 keeps an empty verdict. Its entry stays at state 0, and its line is logged with an
    // empty message.
    one_unasked[6] = GameVerdict{};
    log = take(one_unasked);
    EXPECT_FALSE(launcher.checks.offline);
    EXPECT_EQ(launcher.games[6].check.state, 0);
    EXPECT_NE(log.find("kv3: launcher: games: vdr: \n"), std::string::npos) << log;
    EXPECT_NE(log.find("kv3: launcher: online again: every game listed\n"), std::string::npos);
    EXPECT_EQ(launcher.checks.no_internet_notice, "");

    // Games beside the launcher are neither taken nor counted: with only
    // those, the launcher is never offline.
    for (std::size_t i = 0; i < count; ++i) {
        // Giving every game a program beside the launcher takes all of them out of both the take
        // and the offline count. Even all failures then leave the launcher online, and game 0's
        // state 4 untouched.
        launcher.games[i].program = "/opt/games/" + std::to_string(i);
        launcher.games[i].program_given = true;
    }
    launcher.games[0].check = screentest::checked(4, "v1.0.0");
    log = take(all_failed);
    EXPECT_FALSE(launcher.checks.offline);
    EXPECT_EQ(launcher.games[0].check.state, 4);
    EXPECT_EQ(log.find("games: kv3"), std::string::npos) << log;
}

TEST_F(Checks, ACheckRunAsksNothingAndGoesOfflineOnlyWhenTold)
{
    QuietEnvironment quiet;
    // In a check run, start_games_check starts no check. It fills every entry with state 1 and the
    // reason, and logs a single line.
    launcher.check_run = true;
    std::string log = log_of([&] { launcher.check_steps.start_games_check(); });
    EXPECT_EQ(log, "kv3: launcher: games: not asked in a check run\n");
    for (const auto& game_record : launcher.games) {
        const GameVerdict& check = game_record.check;
        EXPECT_EQ(check.state, 1);
        EXPECT_EQ(check.message, "not asked in a check run");
    }
    EXPECT_FALSE(launcher.checks.offline);
    EXPECT_EQ(launcher.checks.games_check(), nullptr);

    // With script.offline set, the check run goes offline. The notice is set and logged only in
    // the pass where game 4, the one given a program here, has none.
    launcher.options.script.offline = true;
    for (const bool program : {true, false}) {
        // Both are reset each pass, so the second pass shows the notice being set afresh.
        launcher.checks.offline = false;
        launcher.checks.no_internet_notice.clear();
        launcher.games[4].program = program ? "/opt/osr/osr" : "";
        log = log_of([&] { launcher.check_steps.start_games_check(); });
        EXPECT_TRUE(launcher.checks.offline);
        EXPECT_EQ(launcher.checks.no_internet_notice, program ? "" : notice);
        EXPECT_EQ(log.find("Can't connect") != std::string::npos, !program) << log;
        EXPECT_NE(log.find("kv3: launcher: offline: only the installed games listed\n"), std::string::npos);
    }

    // The self check of a check run is not asked either.
    log = log_of([&] { launcher.check_steps.start_self_check(); });
    EXPECT_EQ(log, "kv3: launcher: update check at the start: not asked in a check run\n");
    EXPECT_EQ(launcher.checks.self_check(), nullptr);
}

TEST_F(Checks, TheNoticeStandsAloneInPlaceOfACouldNotCheckLine)
{
    // Offline with a could-not-check status: the notice takes the status line's place and becomes
    // the empty-screen text.
    launcher.checks.offline = true;
    launcher.view.status = "Couldn't check the launcher. Check your connection and try again.";
    log_of([&] { launcher.check_steps.no_internet_text(); });
    EXPECT_EQ(launcher.checks.no_internet_notice, notice);
    EXPECT_EQ(launcher.view.status, "");
    EXPECT_EQ(launcher.view.empty_text, notice);
    // It is logged when it appears, not again while it stays.
    launcher.view.status = "Couldn't check Osric.";
    EXPECT_EQ(log_of([&] { launcher.check_steps.no_internet_text(); }), "");
    EXPECT_EQ(launcher.view.status, "");
    launcher.view.status = "Something else";
    // Once back online, the notice is cleared and an unrelated status is left alone.
    launcher.checks.offline = false;
    log_of([&] { launcher.check_steps.no_internet_text(); });
    EXPECT_EQ(launcher.checks.no_internet_notice, "");
    EXPECT_EQ(launcher.view.status, "Something else");
}

TEST_F(Checks, TheSummaryNamesWhatIsReadyElseWhatCouldNotBeChecked)
{
    struct Case {
        const char* what;
        int osr_state;       // Osric installed by the launcher
        int vdr_state;       // Vedra linked
        // 0 with a launcher update gives a ready launcher, 1 says nothing, and 2 names the
        // launcher as not checked, as the expected statuses show.
        int self_state;
        bool launcher_update;
        const char* status;
        bool good;
    };
    // Ready games are named with the version part of their tag, with the launcher last. Only when
    // nothing is ready are the games that could not be checked named, with the launcher first.
    // Example: in "ready", Vedra at state 1 goes unnamed because Osric is ready.
    const Case cases[] = {
        {"ready", 3, 1, 1, false, "Ready to update: Osric 1.2.0.", true},
        {"ready with the launcher", 3, 3, 0, true,
         "Ready to update: Osric 1.2.0, Vedra and the Very Long Name 1.2.0, the Hexfall launcher 2.5.0.", true},
        {"only the launcher ready", 4, 1, 0, true, "Ready to update: the Hexfall launcher 2.5.0.", true},
        {"could not check, with the launcher", 1, 1, 2, false,
         "Couldn't check the launcher, Osric, Vedra and the Very Long Name. Check your connection and try again.",
         false},
        {"could not check, without the launcher", 4, 1, 1, false,
         "Couldn't check Vedra and the Very Long Name. Check your connection and try again.", false},
        {"only the launcher could not be checked", 4, 4, 2, false,
         "Couldn't check the launcher. Check your connection and try again.", false},
        {"up to date", 4, 4, 1, false, "Everything is up to date.", true},
    };
    launcher.view.screen = Launcher::ScreenKind::data;  // no screen is built
    for (const Case& c : cases) {
        launcher.games[4].install_kind = Launcher::install_record;
        launcher.games[6].install_kind = Launcher::install_linked;
        launcher.games[4].program = "/games/osr/osr";
        launcher.games[4].check = screentest::checked(c.osr_state, "osr-v1.2.0");
        launcher.games[6].check = screentest::checked(c.vdr_state, "vdr-v1.2.0");
        // A game with nothing installed is never named.
        launcher.games[5].check = screentest::checked(1, "");
        BackgroundChecks::TestSeam::self_state(launcher.checks) = c.self_state;
        // Cleared each pass, so only the cases that set it see a launcher update.
        BackgroundChecks::TestSeam::launcher_update(launcher.checks) = nullptr;
        if (c.launcher_update) {
            BackgroundChecks::TestSeam::launcher_update(launcher.checks) =
                std::make_shared<upgrades::update::Verdict>();
            launcher.checks.launcher_update()->release.tag = "v2.5.0";
        }
        // A summary is given only while updates_asked is set, and giving it clears the flag.
        launcher.checks.set_updates_asked(true);
        const std::string log = log_of([&] { launcher.check_steps.updates_summary(); });
        EXPECT_FALSE(launcher.checks.updates_asked());
        EXPECT_EQ(launcher.view.status, c.status) << c.what;
        EXPECT_EQ(launcher.view.status_good, c.good) << c.what;
        EXPECT_EQ(log, std::string("kv3: launcher: updates: ") + c.status + "\n") << c.what;
    }
    // Nothing is said while no summary is due.
    launcher.view.status = "before";
    EXPECT_EQ(log_of([&] { launcher.check_steps.updates_summary(); }), "");
    EXPECT_EQ(launcher.view.status, "before");
}

TEST_F(Checks, ARefusedPrivateFolderIsTheReasonTheSummaryGives)
{
    launcher.view.screen = Launcher::ScreenKind::data;  // no screen is built
    launcher.games[4].install_kind = Launcher::install_record;
    launcher.games[4].program = "/games/osr/osr";
    launcher.games[4].check = screentest::checked(1, "");
    BackgroundChecks::TestSeam::self_state(launcher.checks) = 1;
    launcher.checks.download_block =
        "Nothing can be downloaded: the folder /tmp/kv3launcher-7, where the launcher keeps "
        "its downloads, belongs to another user.";
    launcher.checks.set_updates_asked(true);
    log_of([&] { launcher.check_steps.updates_summary(); });
    // When downloads are blocked, the block's own words follow the could-not-check line in place
    // of the connection advice.
    EXPECT_EQ(launcher.view.status, "Couldn't check Osric. " + launcher.checks.download_block);
    EXPECT_FALSE(launcher.view.status_good);
}

TEST_F(Checks, ASecondCheckForUpdatesWhileTheGamesCheckRunsGivesOneSummary)
{
    QuietEnvironment quiet;
    launcher.check_run = true;  // the self check is not asked
    auto running = std::make_unique<BackgroundChecks::GamesCheck>();
    BackgroundChecks::GamesCheck* record = running.get();
    // An unfinished games check is put in place, so both presses of CHECK FOR UPDATES find it
    // running.
    BackgroundChecks::TestSeam::games_check(launcher.checks) = std::move(running);
    std::string log = log_of([&] {
        launcher.check_steps.check_for_updates();
        launcher.check_steps.check_for_updates();
        launcher.check_steps.take_games_check();  // not done yet: nothing happens
    });
    // Compared by pointer: the second press did not replace the running check.
    EXPECT_EQ(launcher.checks.games_check(), record) << "no second games check";
    EXPECT_EQ(launcher.view.status, "Checking for updates...");
    EXPECT_TRUE(launcher.view.status_good);
    EXPECT_EQ(log.find("updates:"), std::string::npos) << log;
    EXPECT_TRUE(launcher.checks.updates_asked());

    // Finishing the same record by hand lets the next take complete it. The summary asked for
    // twice is logged once.
    record->slots[4] = screentest::checked(4, "osr-v1.0.0");
    record->done = true;
    BackgroundChecks::TestSeam::self_state(launcher.checks) = 1;
    log = log_of([&] { launcher.check_steps.take_games_check(); });
    EXPECT_EQ(launcher.checks.games_check(), nullptr);
    EXPECT_FALSE(launcher.checks.updates_asked());
    EXPECT_EQ(launcher.view.status, "Everything is up to date.");
    std::size_t summaries = 0;
    // Counts each occurrence of the summary prefix, resuming one past each find.
    for (std::size_t at = log.find("kv3: launcher: updates: "); at != std::string::npos;
         at = log.find("kv3: launcher: updates: ", at + 1)) {
        ++summaries;
    }
    EXPECT_EQ(summaries, 1u) << log;
}

TEST_F(Checks, TheSelfCheckKeepsAnOfferedUpdateThroughALaterFailure)
{
    // State 0 with a tag is an offered update. It is logged with where the player finds it.
    upgrades::update::Verdict offered;
    offered.state = 0;
    offered.message = "Launcher 2.5.0 is out";
    offered.release.tag = "v2.5.0";
    std::string log = log_of([&] { launcher.checks.take_self_check(offered); });
    EXPECT_EQ(log, "kv3: launcher: update check at the start: Launcher 2.5.0 is out\n"
                   "kv3: launcher: UPDATE AVAILABLE 2.5.0 (in UPDATE ALL, bottom left)\n");
    ASSERT_NE(launcher.checks.launcher_update(), nullptr);
    EXPECT_EQ(launcher.checks.self_state(), 0);

    // A later failure (state 2) replaces the state and message but keeps the offered verdict and
    // its tag.
    upgrades::update::Verdict failure;
    failure.state = 2;
    failure.message = "Could not check for updates";
    launcher.checks.set_updates_asked(true);
    log = log_of([&] { launcher.checks.take_self_check(failure); });
    EXPECT_EQ(log, "kv3: launcher: update: Could not check for updates\n");
    EXPECT_EQ(launcher.checks.self_state(), 2);
    EXPECT_EQ(launcher.checks.self_message(), "Could not check for updates");
    ASSERT_NE(launcher.checks.launcher_update(), nullptr);
    EXPECT_EQ(launcher.checks.launcher_update()->release.tag, "v2.5.0");
}

TEST_F(Checks, TheGameInstallVariableIsActedOnAtTheFirstTakeOnly)
{
    QuietEnvironment quiet;
    launcher.options.script.game_install = "kv1";
    // Korvath 1 Rewoven and the two games it needs can be installed: acting
    // on the variable asks whether to install all three.
    const std::vector<GameVerdict> installable = {
        screentest::checked(3, "1.0.0", 0), screentest::checked(3, "1.0.0", 1), screentest::checked(3, "kv1-1.0.0", 2)};
    BackgroundChecks::TestSeam::games_check(launcher.checks) = finished(installable);
    const std::string first = log_of([&] { launcher.check_steps.take_games_check(); });
    // The first take acts on the variable. It marks it done, records that a take happened, and
    // opens the needs confirm for game 2.
    EXPECT_TRUE(launcher.script.game_install_done);
    EXPECT_TRUE(launcher.checks.games_check_taken());
    EXPECT_EQ(launcher.view.screen, Launcher::ScreenKind::confirm) << first;
    EXPECT_EQ(launcher.view.confirm_kind, Launcher::ConfirmKind::needs);
    EXPECT_EQ(launcher.actions.kept.needs_game, 2);
    EXPECT_NE(first.find("kv3: launcher: needs: Korvath 1 Rewoven needs "), std::string::npos) << first;

    // The question was left; a later check finding the same is not acted on.
    launcher.view.screen = Launcher::ScreenKind::main;
    launcher.view.confirm_kind = Launcher::ConfirmKind::none;
    launcher.actions.kept.needs_game = -1;
    BackgroundChecks::TestSeam::games_check(launcher.checks) = finished(installable);
    const std::string later = log_of([&] { launcher.check_steps.take_games_check(); });
    EXPECT_EQ(launcher.view.screen, Launcher::ScreenKind::main) << later;
    EXPECT_EQ(launcher.actions.kept.needs_game, -1);
    EXPECT_EQ(later.find("kv3: launcher: needs:"), std::string::npos) << later;
}

// The checks on their threads, against release lists served on 127.0.0.1.
class LiveChecks : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp_.path().empty());
        fs::create_directories(temp_.path() / "www");
        fs::create_directories(temp_.path() / "tmp");
        server_ = std::make_unique<kv3test::HttpServer>(temp_.path() / "www");
        ASSERT_TRUE(server_->running()) << server_->error();
        // The closing flag is cleared before and after each test, so one test's shutdown does not
        // carry into the next.
        sdlfe::set_closing(false);
    }
    void TearDown() override { sdlfe::set_closing(false); }

    kv3test::TempFolder temp_;
    QuietEnvironment quiet_;
    EnvVar local_{"KV3_DOWNLOAD_LOCAL_HTTP", "1"};
    // TMPDIR points into the temporary folder; the last test builds the private download folder
    // beneath it.
    std::optional<EnvVar> tmpdir_{std::in_place, "TMPDIR", (temp_.path() / "tmp").string()};
    std::unique_ptr<kv3test::HttpServer> server_;
};

TEST_F(LiveChecks, OnlyWantedGamesAreAskedAndTheirNotesKept)
{
    // One release list with one release serves every game asked.
    kv3test::write_file(temp_.path() / "www" / "list.json",
                        R"([{"tag_name": "1.0.0", "body": "First.", "assets": []}])");
    EnvVar api("KV3_GAMES_API", server_->url("/list.json"));
    // Osric Mod was removed from the catalog and has no program here; the
    // main game's program was given beside the launcher.
    upgrades::update::Catalog catalog = upgrades::update::this_run_catalog();
    // The edited catalog is published with a higher revision. osrm at state 2 and game 0's program
    // beside the launcher leave five games to ask.
    catalog.revision += 1;
    for (upgrades::update::CatalogGame& game : catalog.games) {
        if (game.key == "osrm") {
            game.state = 2;
        }
    }
    upgrades::update::publish_run_games(catalog);
    launcher.games[0].program = "/opt/kv3/kv3";
    launcher.games[0].program_given = true;
    launcher.options.write_dir = (temp_.path() / "write").string();

    testing::internal::CaptureStdout();
    launcher.check_steps.start_games_check();
    ASSERT_NE(launcher.checks.games_check(), nullptr);
    // Polls every 5 ms until the check's thread sets done. take_games_check then runs on this
    // thread.
    while (!launcher.checks.games_check()->done.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    launcher.check_steps.take_games_check();
    const std::string log = testing::internal::GetCapturedStdout();
    for (const char* key : {"qm", "kv1", "kv1r", "osr", "vdr"}) {
        EXPECT_NE(log.find(std::string("kv3: launcher: games: ") + key + " at " + server_->url("/list.json") +
                           ": answered\n"),
                  std::string::npos)
            << key << "\n" << log;
    }
    EXPECT_EQ(log.find("games: kv3 at"), std::string::npos) << log;
    EXPECT_EQ(log.find("games: osrm at"), std::string::npos) << log;
    // Five requests, one per asked game; the two left out cost none.
    EXPECT_EQ(server_->requests().size(), 5u);
    ASSERT_EQ(launcher.games[4].notes.size(), 1u);
    EXPECT_EQ(launcher.games[4].notes[0].body, "First.");
    // The kept notes are also written to the write folder, matching notes_json of the same notes.
    EXPECT_EQ(kv3test::read_file(temp_.path() / "write" / "whats-new" / "osr.json"),
              upgrades::update::notes_json(launcher.games[4].notes));
}

// The list stalls for an hour and the ask may take two minutes: the launcher
// ends without waiting for either.
TEST_F(LiveChecks, DestroyingTheLauncherDuringASlowAskDoesNotWaitForIt)
{
    std::vector<std::string> lines;
    // The ask gets 120 seconds from a settings text. The list is 1000 spaces, and the server is
    // told to stall it.
    sdlfe::own::apply_settings_text(R"({"releases_seconds": 120})", "test settings", lines);
    kv3test::write_file(temp_.path() / "www" / "slow.json", std::string(1000, ' '));
    server_->set_control(R"({"/slow.json": {"stall_after": 10}})");
    EnvVar api("KV3_GAMES_API", server_->url("/slow.json"));
    auto doomed = std::make_unique<Launcher>(sdlfe::LauncherOptions{});
    testing::internal::CaptureStdout();
    doomed->check_steps.start_games_check();
    // Waits until the server has seen the request, so the destruction happens mid-ask.
    while (server_->requests().empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto start = std::chrono::steady_clock::now();
    // Only the destruction is timed. It must end well inside the 120-second ask.
    doomed.reset();
    const auto took = std::chrono::steady_clock::now() - start;
    testing::internal::GetCapturedStdout();
    // Default settings are restored, so later tests do not get the 120-second value.
    sdlfe::own::reset_settings();
    EXPECT_LT(took, std::chrono::seconds(60)) << "only a launcher that waited takes this long";
}

// Another user's folder, a link or a file where the private folder belongs
// refuses every ask and download: the player is told once, in the status
// line, the log and, as nothing can be checked, in place of the no-internet
// notice, with the folder named.
TEST_F(LiveChecks, ARefusedPrivateFolderIsSaidOnceNamingIt)
{
    kv3test::write_file(temp_.path() / "www" / "list.json", "[]");
    EnvVar api("KV3_GAMES_API", server_->url("/list.json"));
    // The private download folder: kv3launcher- plus the effective user id, under the fixture's
    // TMPDIR.
    const fs::path base = temp_.path() / "tmp" / ("kv3launcher-" + std::to_string(geteuid()));
    const fs::path elsewhere = temp_.path() / "elsewhere";
    fs::create_directories(elsewhere);
    struct Case {
        const char* name;
        bool needs_root;
        std::string words;
    };
    const std::string at = "Nothing can be downloaded: a link or a file stands at " + base.string() +
                           ", where this program keeps its downloads.";
    const Case cases[] = {
        {"a link", false, at},
        {"a file", false, at},
        {"another user's folder", true,
         "Nothing can be downloaded: the folder " + base.string() +
             ", where this program keeps its downloads, belongs to another user."},
        {"the launcher's own", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Giving the folder to another user needs root, so that case is skipped for other users.
        if (c.needs_root && geteuid() != 0) {
            continue;
        }
        fs::remove_all(base);
        if (std::string(c.name) == "a link") {
            fs::create_directory_symlink(elsewhere, base);
        } else if (std::string(c.name) == "a file") {
            kv3test::write_file(base, "not a folder");
        } else if (c.needs_root) {
            fs::create_directory(base);
            // Hands the folder to another user id, so it is not the launcher's own.
            ASSERT_EQ(chown(base.c_str(), 65534, 65534), 0);
        }
        const std::size_t asked_before = server_->requests().size();
        Launcher fresh{sdlfe::LauncherOptions{}};
        fresh.view.screen = Launcher::ScreenKind::data;  // no screen is built
        testing::internal::CaptureStdout();
        // check_download_folder sets the status before any check starts. It is read here, before
        // start_games_check can change it.
        fresh.check_steps.check_download_folder();
        const std::string said = fresh.view.status;
        const bool good = fresh.view.status_good;
        fresh.check_steps.start_games_check();
        ASSERT_NE(fresh.checks.games_check(), nullptr);
        while (!fresh.checks.games_check()->done.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        fresh.check_steps.take_games_check();
        const std::string log = testing::internal::GetCapturedStdout();

        EXPECT_EQ(fresh.checks.download_block, c.words);
        // With the launcher's own folder nothing is blocked: no status, at least one new request,
        // and online.
        if (c.words.empty()) {
            EXPECT_EQ(said, "");
            EXPECT_GT(server_->requests().size(), asked_before);
            EXPECT_FALSE(fresh.checks.offline);
            continue;
        }
        EXPECT_EQ(said, c.words);
        EXPECT_FALSE(good);
        EXPECT_EQ(server_->requests().size(), asked_before) << "nothing is asked";
        EXPECT_TRUE(fresh.checks.offline);
        EXPECT_EQ(fresh.checks.no_internet_notice, c.words);
        const std::size_t first = log.find("kv3: launcher: " + c.words + "\n");
        EXPECT_NE(first, std::string::npos) << log;
        // Searches past the first line for the same words: they must appear only once in the log.
        EXPECT_EQ(log.find(c.words, first + 1 + c.words.size()), std::string::npos) << "said once\n" << log;
        // elsewhere must stay empty in every case, so nothing was written through the link.
        EXPECT_TRUE(fs::exists(elsewhere) && fs::is_empty(elsewhere)) << "nothing written through the link";
    }
}

} // namespace
