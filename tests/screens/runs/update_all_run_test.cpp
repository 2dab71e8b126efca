// UPDATE ALL in runs of the built program, over three games the launcher
// installed: every ticked game updated one after another under one meter, a
// damaged package failing its row alone, and a run killed during the second
// update started again.
#include "tests/screens/runs/release_run.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using screentest::ReleaseRun;

// The three games, in the order of the box's rows.
const std::vector<std::string> keys = {"kv1r", "osr", "vdr"};

std::string old_tag(const std::string& key) { return ReleaseRun::game(key).tag_prefix + "1.0.0"; }
std::string new_tag(const std::string& key) { return ReleaseRun::game(key).tag_prefix + "1.1.0"; }

class UpdateAllRun : public ReleaseRun {
protected:
    void SetUp() override
    {
        ReleaseRun::SetUp();
        for (const std::string& key : keys) {
            old_releases_.push_back(release(key, old_tag(key)));
            install_now(key, old_tag(key));
            players_file(key);
        }
    }

    // A run that presses UPDATE ALL, and then the box's CLOSE once the run
    // has ended. The games' 1.1.0 are out; `damaged` names one served
    // damaged.
    Env update_all_env(const std::string& damaged = {}, const std::string& launcher_release = {})
    {
        std::vector<std::string> releases;
        for (const std::string& key : keys) {
            releases.push_back(release(key, new_tag(key), key == damaged));
        }
        releases.insert(releases.end(), old_releases_.begin(), old_releases_.end());
        Env env = environment(releases, launcher_release);
        env["KV3_LAUNCHER_UPDATE_ALL"] = "1";
        env["KV3_LAUNCHER_PRESS"] = "CLOSE";
        return env;
    }

    std::vector<std::string> old_releases_;
};

TEST_F(UpdateAllRun, EveryGameIsUpdatedUnderOneMeterAndCloseSaysWhat)
{
    const kv3test::LauncherOutcome outcome = launch(update_all_env());
    ASSERT_EQ(outcome.exit_code, 0) << outcome.out << outcome.err;
    const std::string& log = outcome.out;
    for (const std::string& key : keys) {
        whole_at(key, new_tag(key));
    }
    EXPECT_NE(log.find("kv3: launcher: pressed UPDATE ALL (3)\n"), std::string::npos) << log;
    // One job after another, in the rows' order.
    expect_one_meter_over(log, "Updates", "game:kv1r",
                          {"UPDATING KORVATH 1 REWROUGHT", "UPDATING OSTRAND REWROUGHT", "UPDATING VENDRAL REWROUGHT"});
    EXPECT_NE(log.find("kv3: launcher: update all: ended: Korvath 1 Rewrought 1.1.0: done; Ostrand Rewrought "
                       "1.1.0: done; Vendral Rewrought 1.1.0: done\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("kv3: launcher: Updated: Korvath 1 Rewrought 1.1.0, Ostrand Rewrought 1.1.0, Vendral "
                       "Rewrought 1.1.0.\n"),
              std::string::npos)
        << log;
}

TEST_F(UpdateAllRun, ADamagedPackageFailsItsRowAloneAndHoldsTheLauncherBack)
{
    // A newer launcher is out too: its row comes last.
    const std::string launcher_release =
        "{\"tag_name\": \"v9.0.0\", \"body\": \"\", \"assets\": [{\"name\": \"Hexfall-Launcher-9.0.0-x86_64.AppImage\", "
        "\"browser_download_url\": \"" + server_->url("/v9.0.0/Hexfall-Launcher-9.0.0-x86_64.AppImage") +
        "\", \"size\": 1000}]}";
    const kv3test::LauncherOutcome outcome = launch(update_all_env("osr", launcher_release));
    ASSERT_EQ(outcome.exit_code, 0) << outcome.out << outcome.err;
    const std::string& log = outcome.out;
    whole_at("kv1r", new_tag("kv1r"));
    whole_at("osr", old_tag("osr"));
    whole_at("vdr", new_tag("vdr"));
    EXPECT_NE(log.find("kv3: launcher: pressed UPDATE ALL (4)\n"), std::string::npos) << log;
    const std::vector<std::string> failed = lines_of(log, "kv3: launcher: update all: Ostrand Rewrought 1.1.0: failed: ");
    ASSERT_EQ(failed.size(), 1u) << log;
    // The job's message, lowered after "failed: " and without its full stop.
    const std::string reason = failed[0].substr(failed[0].find("failed: ") + 8);
    ASSERT_FALSE(reason.empty());
    EXPECT_TRUE(std::islower(static_cast<unsigned char>(reason[0]))) << reason;
    EXPECT_NE(reason.back(), '.') << reason;
    EXPECT_NE(log.find("kv3: launcher: update all: ended: Korvath 1 Rewrought 1.1.0: done; Ostrand Rewrought "
                       "1.1.0: failed: " + reason + "; Vendral Rewrought 1.1.0: done; Hexfall launcher 9.0.0: not "
                       "yet: it restarts\n"),
              std::string::npos)
        << log;
    // The launcher's row waits for UPDATE LAUNCHER; nothing of its was fetched.
    EXPECT_EQ(log.find("kv3: launcher: update all: Hexfall launcher 9.0.0: at work"), std::string::npos) << log;
    for (const std::string& request : server_->requests()) {
        EXPECT_EQ(kv3test::request_field(request, "path").find("Hexfall-Launcher"), std::string::npos) << request;
    }
    EXPECT_NE(log.find("UPDATE LAUNCHER, CLOSE\n"), std::string::npos) << log;
    EXPECT_NE(log.find("kv3: launcher: Updated: Korvath 1 Rewrought 1.1.0, Vendral Rewrought 1.1.0. Not updated: "
                       "Ostrand Rewrought.\n"),
              std::string::npos)
        << log;
    const std::vector<std::string> ended = lines_of(log, "kv3: launcher: job: ended at ");
    ASSERT_EQ(ended.size(), 1u) << log;
    EXPECT_NE(ended[0].find(": Updates | "), std::string::npos) << ended[0];
}

TEST_F(UpdateAllRun, OnlyTheUpdatesThatEndedWellAreCounted)
{
    kv3test::write_file(www() / "count", "counted\n");
    Env env = update_all_env("osr");
    env["KV3_COUNTS_TO"] = server_->url("/count");
    const kv3test::LauncherOutcome outcome = launch(env);
    ASSERT_EQ(outcome.exit_code, 0) << outcome.out << outcome.err;
    const std::string& log = outcome.out;
    whole_at("osr", old_tag("osr"));
    EXPECT_NE(log.find("does not match its SHA256SUMS line"), std::string::npos) << log;
    for (const std::string& key : {std::string("kv1r"), std::string("vdr")}) {
        const std::string query = "kind=update&game=" + key + "&from=1.0.0&to=1.1.0&launcher=";
        EXPECT_TRUE(server_->requested("/count", query)) << key;
        EXPECT_NE(log.find("kv3: launcher: counts: sent " + server_->url("/count") + "?" + query), std::string::npos)
            << key << "\n" << log;
    }
    // The refused update changed nothing: it is neither sent nor tried.
    EXPECT_FALSE(server_->requested("/count", "kind=update&game=osr")) << log;
    EXPECT_EQ(log.find("game=osr"), std::string::npos) << log;
}

TEST_F(UpdateAllRun, ARunKilledDuringTheSecondUpdateStartsAgainWithEveryGameWhole)
{
    // Killed in the middle of the second game's swap: its new files are
    // staged and the installed ones partly moved aside.
    const Env env = update_all_env();
    std::string stopped;
    ASSERT_TRUE(launch_killed(env, (copy_of("osr") / ".rewrought-part/squashfs-root").string(), 0, &stopped))
        << stopped << kv3test::read_file(run() / "stdout.txt") << kv3test::read_file(run() / "stderr.txt");
    EXPECT_TRUE(fs::exists(copy_of("osr") / ".rewrought-old")) << stopped;
    whole_at("kv1r", new_tag("kv1r"));

    // The next start puts the second game back whole and offers what is
    // left, which the same press then updates.
    const kv3test::LauncherOutcome outcome = launch(env);
    ASSERT_EQ(outcome.exit_code, 0) << outcome.out << outcome.err;
    const std::string& log = outcome.out;
    EXPECT_NE(log.find("kv3: launcher: games: osr: a stopped swap in " + copy_of("osr").string() +
                       " put back as it was\n"),
              std::string::npos)
        << log;
    for (const std::string& key : keys) {
        const std::string tag = key == "kv1r" ? new_tag(key) : old_tag(key);
        EXPECT_NE(log.find("kv3: launcher: games: " + key + ": installed " + tag + " (github) at " +
                           program_of(key).string() + "\n"),
                  std::string::npos)
            << key << "\n" << log;
    }
    EXPECT_NE(log.find("kv3: launcher: pressed UPDATE ALL (2)\n"
                       "kv3: launcher: update all: Ostrand Rewrought 1.1.0\n"
                       "kv3: launcher: update all: Vendral Rewrought 1.1.0\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("kv3: launcher: Updated: Ostrand Rewrought 1.1.0, Vendral Rewrought 1.1.0.\n"),
              std::string::npos)
        << log;
    for (const std::string& key : keys) {
        whole_at(key, new_tag(key));
    }
}

} // namespace
