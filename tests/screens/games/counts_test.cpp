/*
 * Tests the launcher's update counts against a loopback HTTP server that KV3_COUNTS_TO points at,
 * with the published run catalog deciding whether any counting address exists. Each count is sent
 * on a thread the launcher keeps, so logged() joins and clears those threads before it reads the
 * captured output, and asked() reads back the requests the server saw. The fixture publishes a
 * catalog with an address before each test and resets the own settings after it, since one test
 * turns counting off. The last test runs the whole launcher as a child process and counts only its
 * first start on a write folder.
 */
#include "screens/launcher.h"

#include "net/closing.h"
#include "startup/settings.h"
#include "upgrades/catalog/builtin_catalog.h"
#include "upgrades/run_games.h"

#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/http_server.h"
#include "tests/support/launcher_run.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using kv3test::EnvVar;
using sdlfe::Launcher;

// Counts of one launcher against the loopback server, which stands in for
// the counting address through KV3_COUNTS_TO.
class Counts : public ::testing::Test {
protected:
    // The server has to be up before anything can be counted; without it every expectation about
    // asked() would fail for an unrelated reason.
    void SetUp() override
    {
        ASSERT_TRUE(server.running()) << server.error();
        // The server is built on temp.path(), so this file gives the /count requests something to
        // answer with.
        kv3test::write_file(temp.path() / "count", "counted\n");
        // Every test starts from a catalog that names an address; tests that need none publish an
        // empty one themselves.
        catalog_counts("https://counts.example/count");
    }

    // ReasonsNotToSend turns send_update_counts off, and this keeps that setting from reaching
    // later tests.
    void TearDown() override { sdlfe::own::reset_settings(); }

    // Puts in use a catalog whose counting address is `address`.
    static void catalog_counts(const std::string& address)
    {
        // Only the counts address changes; the rest of this run's catalog stays as it was before
        // it is published again.
        upgrades::update::Catalog catalog = upgrades::update::this_run_catalog();
        catalog.counts = address;
        ASSERT_TRUE(upgrades::update::publish_run_games(catalog));
    }

    // Runs `body` with the launcher and gives what it logged, once every count
    // thread it started has ended.
    template <typename Body>
    std::string logged(Launcher& launcher, Body body)
    {
        testing::internal::CaptureStdout();
        body();
        // Joining every count thread before the capture ends puts their log lines, and their
        // requests, in before the caller looks at either.
        for (std::thread& thread : launcher.counts.count_threads()) {
            thread.join();
        }
        // The joined threads are dropped so that a second logged() on the same launcher does not
        // join them again.
        launcher.counts.count_threads().clear();
        return testing::internal::GetCapturedStdout();
    }

    // The paths with queries the server was asked, in order.
    std::vector<std::string> asked() const
    {
        std::vector<std::string> paths;
        for (const std::string& line : server.requests()) {
            const std::string query = kv3test::request_field(line, "query");
            // Requests with an empty query keep the bare path, with no trailing '?'.
            paths.push_back(kv3test::request_field(line, "path") + (query.empty() ? "" : "?" + query));
        }
        return paths;
    }

    kv3test::TempFolder temp;
    // Members are built in declaration order, so temp exists before the server that serves from
    // it, and the server exists before `to` asks it for its url.
    kv3test::HttpServer server{temp.path()};
    EnvVar local{"KV3_DOWNLOAD_LOCAL_HTTP", "1"};
    EnvVar to{"KV3_COUNTS_TO", server.url("/count")};
};

TEST_F(Counts, AnUpdateIsSentWithItsExactQuery)
{
    Launcher launcher{sdlfe::LauncherOptions{}};
    const std::string log = logged(launcher, [&] {
        // The arguments are kind, game, from, to, source and via; the expected query below puts
        // the launcher's own version between to and via.
        launcher.counts.count_update("update", "kv3", "1.2", "1.3 b\xC3\xA9ta", "mirror", "launcher");
    });
    // In the "to" value the space and each of the two high bytes become '_', so "1.3 b" plus two
    // bytes plus "ta" gives "1.3_b__ta".
    const std::string request =
        "/count?kind=update&game=kv3&from=1.2&to=1.3_b__ta&launcher=2.4.1&via=launcher&src=mirror";
    EXPECT_EQ(asked(), std::vector<std::string>{request});
    EXPECT_NE(log.find("kv3: launcher: counts: sent " + server.url(request) + "\n"), std::string::npos) << log;

    // An address with a query of its own gets the count after a '&'.
    EnvVar with_query("KV3_COUNTS_TO", server.url("/count?site=a"));
    logged(launcher, [&] {
        launcher.counts.count_update("install", "qm", "", std::string(50, '7'), "github", "launcher");
    });
    // An empty "from" still appears as "from=", and the 50 sevens of "to" are cut to 40.
    EXPECT_EQ(asked().back(), "/count?site=a&kind=install&game=qm&from=&to=" + std::string(40, '7') +
                                  "&launcher=2.4.1&via=launcher&src=github");
}

TEST_F(Counts, ReasonsNotToSend)
{
    {
        Launcher launcher{sdlfe::LauncherOptions{}};
        std::vector<std::string> lines;
        sdlfe::own::apply_settings_text(R"({"send_update_counts": 0})", "test", lines);
        const std::string log = logged(launcher, [&] {
            launcher.counts.count_update("install", "kv3", "", "1.3", "github", "launcher");
            launcher.counts.count_update("update", "qm", "1.0", "1.1", "github", "launcher");
        });
        // With an empty "from" the log line has two spaces between the game and "to".
        EXPECT_NE(log.find("kv3: launcher: counts: install kv3  to 1.3 not sent (send_update_counts is off)\n"),
                  std::string::npos) << log;
        EXPECT_NE(log.find("kv3: launcher: counts: update qm 1.0 to 1.1 not sent (send_update_counts is off)\n"),
                  std::string::npos) << log;
        sdlfe::own::reset_settings();
    }
    {
        // A check run sends only with KV3_COUNTS_TO.
        Launcher launcher{sdlfe::LauncherOptions{}};
        launcher.check_run = true;
        // The check run is counted only when KV3_COUNTS_TO is set, so here it is unset for this
        // block alone.
        EnvVar unset("KV3_COUNTS_TO", std::nullopt);
        const std::string log = logged(launcher, [&] {
            launcher.counts.count_update("update", "kv3", "1.2", "1.3", "github", "launcher");
        });
        EXPECT_NE(log.find("kv3: launcher: counts: update kv3 1.2 to 1.3 not sent (a check run)\n"), std::string::npos)
            << log;
    }
    {
        // KV3_COUNTS_TO stands in for an address the catalog names, never for none.
        catalog_counts("");
        Launcher launcher{sdlfe::LauncherOptions{}};
        const std::string log = logged(launcher, [&] {
            launcher.counts.count_update("update", "kv3", "1.2", "1.3", "github", "launcher");
        });
        EXPECT_NE(log.find("kv3: launcher: counts: update kv3 1.2 to 1.3 not sent (the catalog names no counts "
                           "address)\n"),
                  std::string::npos)
            << log;
    }
    // Not one of the three blocks reached the server.
    EXPECT_TRUE(asked().empty());

    // A check run with KV3_COUNTS_TO set is counted.
    catalog_counts("https://counts.example/count");
    Launcher launcher{sdlfe::LauncherOptions{}};
    launcher.check_run = true;
    logged(launcher, [&] { launcher.counts.count_update("update", "kv3", "1.2", "1.3", "github", "launcher"); });
    EXPECT_EQ(asked().size(), 1u);
}

TEST_F(Counts, PendingCountsWaitForACatalogThatNamesTheAddress)
{
    catalog_counts("");
    Launcher launcher{sdlfe::LauncherOptions{}};
    // Pending counts take kind, from, to, source and via; their query always names the game as
    // "launcher".
    launcher.counts.add({"self", "2.4.0", "2.4.1", "github", "launcher"});
    launcher.counts.add({"install", "", "2.4.1", "none", "launcher"});
    // A fetch is running: without force they wait.
    logged(launcher, [&] { launcher.counts.send_counts(false); });
    EXPECT_EQ(launcher.counts.pending_counts().size(), 2u);
    EXPECT_TRUE(asked().empty());

    // The fetched catalog names one: both go, once, in order.
    catalog_counts("https://counts.example/count?from=launcher");
    logged(launcher, [&] {
        launcher.counts.send_counts(false);
        // The forced call after they are sent finds nothing pending, so each count is asked for
        // once.
        launcher.counts.send_counts(true);
    });
    EXPECT_TRUE(launcher.counts.pending_counts().empty());
    std::vector<std::string> paths = asked();
    // Each count goes on its own thread and the threads may finish in either order, so the paths
    // are sorted before they are compared.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{
                         "/count?kind=install&game=launcher&from=&to=2.4.1&launcher=2.4.1&via=launcher&src=none",
                         "/count?kind=self&game=launcher&from=2.4.0&to=2.4.1&launcher=2.4.1&via=launcher&src=github"}));
}

TEST_F(Counts, AFetchThatBringsNoAddressDropsThem)
{
    catalog_counts("");
    Launcher launcher{sdlfe::LauncherOptions{}};
    launcher.counts.add({"update", "2.3.0", "2.4.1", "none", "hand"});
    // With force and no address, the counts are logged as not sent and forgotten.
    const std::string log = logged(launcher, [&] { launcher.counts.send_counts(true); });
    EXPECT_TRUE(launcher.counts.pending_counts().empty());
    EXPECT_NE(log.find("kv3: launcher: counts: update launcher 2.3.0 to 2.4.1 not sent (the catalog names no counts "
                       "address)\n"),
              std::string::npos)
        << log;
    // A second forced send has nothing left to send, so the server is never asked.
    logged(launcher, [&] { launcher.counts.send_counts(true); });
    EXPECT_TRUE(asked().empty());
}

TEST_F(Counts, AnUnansweredCountIsLoggedAndForgotten)
{
    // Nothing listens on the closed port, so the request fails instead of reaching the server.
    EnvVar nowhere("KV3_COUNTS_TO", "http://127.0.0.1:" + std::to_string(kv3test::closed_port()) + "/count");
    Launcher launcher{sdlfe::LauncherOptions{}};
    const std::string log = logged(launcher, [&] {
        launcher.counts.count_update("update", "kv3", "1.2", "1.3", "github", "launcher");
    });
    // The failure is logged with its reason in parentheses, followed by the address it was sent
    // to, and the count is not kept.
    EXPECT_NE(log.find("kv3: launcher: counts: not sent ("), std::string::npos) << log;
    EXPECT_NE(log.find("): http://127.0.0.1:"), std::string::npos) << log;
}

// The whole launcher: its first start on a write folder is counted as an
// install, in a check run only when KV3_COUNTS_TO asks for it.
TEST_F(Counts, AFirstStartIsCountedInACheckRunOnlyWithKv3CountsTo)
{
    // Three frames, muted, keep each child launcher run short and silent.
    const std::map<std::string, std::string> hidden = {{"KV3_LAUNCHER_FRAMES", "3"}, {"KV3_LAUNCHER_MUTE", "1"}};
    // Each run folder gets its own write folder, so the first start in "second" is not affected by
    // the run in "first".
    for (const char* run_folder : {"first", "second"}) {
        std::filesystem::create_directories(temp.path() / run_folder / "write");
    }
    std::map<std::string, std::string> unset = hidden;
    // With KV3_COUNTS_TO empty, the hidden run, a check run, logs its install count as not sent.
    unset["KV3_COUNTS_TO"] = "";
    kv3test::LauncherOutcome run = kv3test::run_launcher_in(temp.path() / "first", {"--hidden"}, unset);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("kv3: launcher: counts: install launcher  to 2.4.1 not sent (a check run)\n"),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(asked().empty());

    std::map<std::string, std::string> given = hidden;
    given["KV3_COUNTS_TO"] = server.url("/count");
    given["KV3_DOWNLOAD_LOCAL_HTTP"] = "1";
    // The same kind of run with KV3_COUNTS_TO set sends its install count to the loopback server.
    run = kv3test::run_launcher_in(temp.path() / "second", {"--hidden"}, given);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(asked(), std::vector<std::string>{
                           "/count?kind=install&game=launcher&from=&to=2.4.1&launcher=2.4.1&via=launcher&src=none"});
    // The start that follows is neither an install nor an update.
    run = kv3test::run_launcher_in(temp.path() / "second", {"--hidden"}, given);
    EXPECT_EQ(asked().size(), 1u) << run.out;
}

} // namespace
