// Whole update runs of a folder copy, as the in-game menu's update job runs
// them, in copies of the stand-in game (tests/programs/kit_apply_run.cpp):
// a signed package from the test server, two processes of one game at
// once, and processes stopped or ended at a chosen rename by the preloaded
// helper (tests/preload/kill_at_rename.c). Each race is held at a known
// point, so none depends on timing.
#include "orvex/update/update_run.h"
#include "orvex/update/apply/update_siblings.h"

#include "tests/orvex/update/update_flow_fixture.h"
#include "tests/orvex/update/update_swap_fixture.h"
#include "tests/support/build_paths.h"
#include "tests/support/folder_fixture.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Env = std::map<std::string, std::string>;
using kv3test::present;

const fs::path stand_in_game = kv3test::binary_dir() + "/tests/kit_apply_run";
const fs::path rename_helper = kv3test::binary_dir() + "/tests/libkill_at_rename.so";
const char* const kPackage = "kv9-v1.3.0.zip";
const std::string kGenuine = "#!/bin/sh\necho genuine\n";
const std::string kHostile = "#!/bin/sh\necho hostile\n";
const std::string kSave = "the player's save";

// Waits (a minute at most) until `ready` holds; false when it never did.
bool wait_until(const std::function<bool()>& ready)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// One copy of the stand-in game started in the background.
struct GameRun {
    pid_t pid = -1;
    fs::path out;
    int status = 0;
    bool ended = false;

    // Whether it has ended; once it has, `status` is its wait status.
    bool poll()
    {
        if (!ended && pid > 0 && ::waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
        }
        return ended || pid <= 0;
    }

    // Waits for its end (a minute at most, then it is killed), letting it
    // go on each time the rename helper stopped it.
    void finish(const fs::path& stopped_note = {})
    {
        const bool done = wait_until([&] {
            if (!stopped_note.empty() && present(stopped_note)) {
                ::kill(pid, SIGCONT);
            }
            return poll();
        });
        if (!done) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ended = true;
        }
        EXPECT_TRUE(done) << "the run did not end";
    }

    bool exited_well() const { return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0; }
    bool killed() const { return ended && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }
    std::string output() const { return kv3test::read_file(out); }
};

class UpdateRunTest : public update_flow_test::UpdateFlowTest {
protected:
    void SetUp() override
    {
        UpdateFlowTest::SetUp();
        root_ = fs::canonical(folder());
        place_ = root_ / "Kv9";
        user_ = root_ / "user";
        base_ = root_ / "base";
        fs::create_directories(place_ / "saves");
        fs::copy_file(stand_in_game, program());
        fs::permissions(program(), fs::perms(0755));
        kv3test::write_file(place_ / "rewrought-files.sha256", manifest({"kv9"}));
        kv3test::write_file(place_ / "saves" / "slot1.sav", kSave);
        kv3test::write_file(user_ / "settings.ini", "my settings");
        genuine_ = package_with(kGenuine);
        hostile_ = package_with(kHostile);
        ASSERT_EQ(genuine_.size(), hostile_.size()) << "a package the download takes whole";
        serve_package(genuine_);
        const std::string sums = orvex::sha256_hex(genuine_.data(), genuine_.size()) + "  " + kPackage + "\n";
        publish_signed("pkg/SHA256SUMS", sums);
    }

    fs::path program() const { return place_ / "kv9"; }
    fs::path work() const { return base_ / "orvex-update-kv9"; }

    static std::string manifest(const std::vector<std::string>& names)
    {
        std::string text;
        for (const std::string& name : names) {
            text += std::string(64, '0') + "  " + name + "\n";
        }
        return text;
    }

    // A release of the game whose program prints `program`, stored (not
    // deflated), so that two such packages are of one size.
    std::string package_with(const std::string& program_text) const
    {
        const fs::path from = root_ / "release";
        fs::remove_all(from);
        kv3test::write_file(from / "kv9", program_text);
        fs::permissions(from / "kv9", fs::perms(0755));
        kv3test::write_file(from / "rewrought-files.sha256", manifest({"kv9"}));
        const fs::path zip = root_ / "release.zip";
        fs::remove(zip);
        test_support::run_tool({"zip", "-q", "-0", "-r", "-X", zip.string(), "."}, from.string());
        const std::string bytes = kv3test::read_file(zip);
        fs::remove_all(from);
        fs::remove(zip);
        return bytes;
    }

    void serve_package(const std::string& bytes) const { kv3test::write_file(served() / "pkg" / kPackage, bytes); }

    // The environment of every run: the local server allowed, no more.
    Env env() const
    {
        Env e = {{"TMPDIR", (root_ / "tmp").string()}, {"ORVEX_LOCAL_HTTP", "1"}, {"KIT_RUN_BACKUP", "settings.ini"}};
#if defined(__SANITIZE_ADDRESS__)
        // The preloaded helper comes before the sanitizer's runtime.
        e["ASAN_OPTIONS"] = "detect_leaks=0:verify_asan_link_order=0";
#endif
        return e;
    }

    // The environment that has the helper stop the run right after the
    // first rename from or to `path` (or holding it, unless `whole`).
    Env stopped_after(const std::string& path, bool whole, const fs::path& note) const
    {
        Env e = env();
        e["LD_PRELOAD"] = rename_helper.string();
        e["KV3TEST_KILL_PROGRAM"] = "kv9";
        e["KV3TEST_KILL_RENAME"] = path;
        e["KV3TEST_KILL_WHOLE"] = whole ? "1" : "0";
        e["KV3TEST_STOP_AFTER_RENAME"] = "1";
        e["KV3TEST_KILL_NOTE"] = note.string();
        return e;
    }

    // The environment that has the helper end the run just before the
    // rename after the first `after` renames from or to `path` itself.
    Env killed_before(const std::string& path, int after, const fs::path& note) const
    {
        Env e = stopped_after(path, true, note);
        e.erase("KV3TEST_STOP_AFTER_RENAME");
        e["KV3TEST_KILL_AFTER"] = std::to_string(after);
        return e;
    }

    GameRun start(const std::vector<std::string>& words, const Env& environment, const fs::path& copy = {})
    {
        GameRun run;
        run.out = root_ / ("run-" + std::to_string(++runs_) + ".txt");
        std::vector<std::string> argv = {copy.empty() ? program().string() : copy.string()};
        argv.insert(argv.end(), words.begin(), words.end());
        run.pid = kv3test::start_with_output(argv, environment, run.out, run.out);
        EXPECT_GT(run.pid, 0);
        return run;
    }

    // The menu's update job for the served offer of v1.3.0.
    GameRun start_update(const Env& environment, const std::string& kind = "4")
    {
        return start({"update", kind, user_.string(), base_.string(), right.public_hex(), "v1.3.0",
                      server().url(std::string("/pkg/") + kPackage), std::to_string(genuine_.size()),
                      server().url("/pkg/SHA256SUMS"), server().url("/pkg/SHA256SUMS.sig")},
                     environment);
    }

    GameRun update(const Env& environment, const std::string& kind = "4")
    {
        GameRun run = start_update(environment, kind);
        run.finish();
        EXPECT_TRUE(run.exited_well()) << run.output();
        return run;
    }

    // A start of the game; `fresh` names a folder it makes first. `copy`
    // is the program that starts, in the game's folder (the game's own
    // unless given).
    GameRun start_game(const std::string& fresh = {}, const fs::path& copy = {})
    {
        std::vector<std::string> words = {"start", "4", user_.string(), base_.string()};
        if (!fresh.empty()) {
            words.push_back(fresh);
        }
        GameRun run = start(words, env(), copy);
        run.finish();
        EXPECT_TRUE(run.exited_well()) << run.output();
        return run;
    }

    // Where the player's save is now, under the game's folder or beside it.
    std::vector<std::string> places_of_the_save() const
    {
        std::vector<std::string> found;
        for (const fs::path& top : {place_, fs::path(place_.string() + ".new"), fs::path(place_.string() + ".old")}) {
            std::error_code ec;
            for (fs::recursive_directory_iterator it(top, ec), end; !ec && it != end; it.increment(ec)) {
                if (it->is_regular_file() && kv3test::read_file(it->path()) == kSave) {
                    found.push_back(it->path().lexically_relative(root_).string());
                }
            }
        }
        return found;
    }

    std::vector<std::string> update_backups() const
    {
        std::vector<std::string> names = names_in(user_ / "Backups");
        std::erase_if(names, [](const std::string& name) { return name.find(" update") == std::string::npos; });
        return names;
    }

    fs::path root_;
    fs::path place_;
    fs::path user_;
    fs::path base_;
    std::string genuine_;
    std::string hostile_;
    int runs_ = 0;
};

TEST_F(UpdateRunTest, ARunWaitsForTheLockInAFolderOfItsOwnAndClearsWhatRunsLeft)
{
    orvex::sdl::UpdateSource source;
    source.key = "kv9";
    source.work_base = base_.string();
    std::string error;
    bool cancelled = false;
    {
        // Another holder: a run that gives up waiting reads as canceled.
        orvex::sdl::UpdateRun first;
        const std::string held = first.start(source, {}, &error, &cancelled);
        ASSERT_FALSE(held.empty()) << error;
        kv3test::write_file(fs::path(held) / kPackage, "a package a refused apply left");
        int asked = 0;
        orvex::sdl::UpdateRun second;
        EXPECT_EQ(second.start(source, [&] { return ++asked < 3; }, &error, &cancelled), "");
        EXPECT_EQ(asked, 3);
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(error, "The download was canceled.");
    }
    // A run that ended by a crash left its folder: the next run clears it.
    fs::create_directories(work() / "run-AbC123" / "unpacked");
    {
        orvex::sdl::UpdateRun run;
        const fs::path folder = run.start(source, {}, &error, &cancelled);
        EXPECT_FALSE(cancelled);
        EXPECT_EQ(folder.parent_path(), work());
        EXPECT_EQ(test_support::mode_text(folder), "0700");
        EXPECT_EQ(names_in(work()), (std::vector<std::string>{orvex::sdl::kUpdateMarkerName, folder.filename().string()}));
    }
    EXPECT_EQ(names_in(work()), std::vector<std::string>{orvex::sdl::kUpdateMarkerName});
}

// A mirror hands the first run the genuine package and the second a hostile
// one of the same name and size. The first run is held after its download
// passed the check; the second is let go until it has put its package in
// place (it is stopped right there) or until it waits for the first run.
TEST_F(UpdateRunTest, TwoRunsAtOnceInstallOnlyTheBytesTheirCheckPassed)
{
    const fs::path hold = root_ / "hold";
    fs::create_directories(hold);
    Env first_env = env();
    first_env["KIT_RUN_HOLD"] = hold.string();
    GameRun first = start_update(first_env);
    ASSERT_TRUE(wait_until([&] { return present(hold / "held") || first.poll(); })) << first.output();
    ASSERT_FALSE(first.ended) << first.output();

    serve_package(hostile_);
    const fs::path stopped = root_ / "second-stopped.txt";
    const fs::path waiting = root_ / "second-waiting.txt";
    Env second_env = stopped_after(kPackage, false, stopped);
    second_env["KIT_RUN_WAITING"] = waiting.string();
    GameRun second = start_update(second_env);
    ASSERT_TRUE(wait_until([&] { return present(stopped) || present(waiting) || second.poll(); }));

    kv3test::write_file(hold / "go", "");
    first.finish();
    second.finish(stopped);

    EXPECT_NE(first.output().find("why=\nupdated=1\n"), std::string::npos) << first.output();
    EXPECT_TRUE(kv3test::read_file(program()) == kGenuine) << "the game's program is not the genuine release's";
    EXPECT_EQ(kv3test::read_file(place_ / "saves" / "slot1.sav"), kSave);
    EXPECT_NE(second.output().find("it does not match its checksum"), std::string::npos) << second.output();
    EXPECT_NE(second.output().find("updated=0\n"), std::string::npos) << second.output();
    // Neither run left its package behind.
    EXPECT_EQ(names_in(work()), std::vector<std::string>{orvex::sdl::kUpdateMarkerName});
}

// A second start of the game while the first one's update is between
// carrying the saves into the new copy and putting that copy in place.
TEST_F(UpdateRunTest, AStartDuringAnUpdatesSwapLeavesTheFolderAlone)
{
    const fs::path stopped = root_ / "update-stopped.txt";
    GameRun first = start_update(stopped_after((place_ / "saves").string(), true, stopped));
    ASSERT_TRUE(wait_until([&] { return present(stopped) || first.poll(); })) << first.output();
    ASSERT_TRUE(present(place_.string() + ".new/saves/slot1.sav")) << kv3test::read_file(stopped);

    const GameRun second = start_game();
    EXPECT_NE(second.output().find("orvex: update: another update or check of this game is running: " + place_.string() +
                                   " is left as it is until the next start\n"),
              std::string::npos)
        << second.output();

    first.finish(stopped);
    EXPECT_NE(first.output().find("updated=1\n"), std::string::npos) << first.output();
    EXPECT_TRUE(kv3test::read_file(program()) == kGenuine) << "the game's program is not the genuine release's";
    EXPECT_EQ(places_of_the_save(), std::vector<std::string>{"Kv9/saves/slot1.sav"});
}

// An update ended just before the new copy takes the folder's place, with
// the saves already carried into it; the next start makes a fresh saves
// folder before the repair runs; then the game is updated again.
TEST_F(UpdateRunTest, ASiblingHoldingThePlayersEntryIsNeverRemoved)
{
    const fs::path note = root_ / "killed.txt";
    GameRun first = start_update(killed_before(place_.string() + ".new", 0, note));
    first.finish();
    ASSERT_TRUE(first.killed()) << first.output();
    EXPECT_EQ(kv3test::read_file(note), place_.string() + ".new -> " + place_.string() + "\n");
    ASSERT_TRUE(present(place_.string() + ".new/saves/slot1.sav"));

    const GameRun start = start_game("saves");
    const std::string kept = place_.string() + ".new/saves kept as " + place_.string() + "/saves.kept, beside the newer " +
                             place_.string() + "/saves (an update had stopped part way)";
    EXPECT_NE(start.output().find("orvex: update: " + kept + "\n"), std::string::npos) << start.output();
    EXPECT_NE(kv3test::read_file(user_ / "update.log").find(kept + "\n"), std::string::npos);

    // The kept entry is the player's too: it goes across with the saves.
    const GameRun again = update(env());
    EXPECT_NE(again.output().find("updated=1\n"), std::string::npos) << again.output();
    EXPECT_TRUE(kv3test::read_file(program()) == kGenuine) << "the game's program is not the genuine release's";
    EXPECT_EQ(places_of_the_save(), std::vector<std::string>{"Kv9/saves.kept/slot1.sav"});
    EXPECT_EQ(kv3test::read_file(place_ / "saves" / "fresh.sav"), "");
}

// An update ended after the new copy took the folder's place and before the
// old copy, now "<place>.new", was cleared: the next start clears it.
TEST_F(UpdateRunTest, TheWholeOldCopyLeftBesideTheFolderGoesAtTheNextStart)
{
    const fs::path note = root_ / "killed.txt";
    GameRun first = start_update(killed_before(place_.string() + ".new", 1, note));
    first.finish();
    ASSERT_TRUE(first.killed()) << first.output();
    EXPECT_EQ(kv3test::read_file(note), place_.string() + ".new -> " + place_.string() + ".old\n");
    ASSERT_TRUE(orvex::holds_update_mark(place_.string() + ".new"));

    // The updated game's program is a script: the kit's start runs from a
    // second program in the folder.
    const fs::path starter = place_ / "kv9-start";
    fs::copy_file(stand_in_game, starter);
    const GameRun start = start_game({}, starter);
    EXPECT_NE(start.output().find("orvex: update: " + place_.string() + ".new (left by an earlier update) removed\n"),
              std::string::npos)
        << start.output();
    EXPECT_FALSE(present(place_.string() + ".new"));
    EXPECT_TRUE(kv3test::read_file(program()) == kGenuine) << "the game's program is not the genuine release's";
    EXPECT_EQ(places_of_the_save(), std::vector<std::string>{"Kv9/saves/slot1.sav"});
}

// A signed package that is no archive fails after the backup, again and
// again; a refused apply, too, leaves its package.
TEST_F(UpdateRunTest, FailedAppliesKeepTheOlderBackupsAndLeaveNoPackage)
{
    for (const std::string older : {"2020-01-01 10.00.00 update", "2020-01-02 10.00.00 update"}) {
        kv3test::write_file(user_ / "Backups" / older / "rewrought-backup.txt", "# an older backup\nwhat=update\n");
        kv3test::write_file(user_ / "Backups" / older / "settings.ini", "older settings");
    }
    const std::string broken(genuine_.size(), 'x');
    serve_package(broken);
    publish_signed("pkg/SHA256SUMS", orvex::sha256_hex(broken.data(), broken.size()) + "  " + kPackage + "\n");

    for (int attempt = 1; attempt <= 6; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        const GameRun run = update(env());
        EXPECT_NE(run.output().find("why=\nupdated=0\n"), std::string::npos) << run.output();
        EXPECT_NE(run.output().find("message=The update could not be unpacked: "), std::string::npos);
        EXPECT_EQ(names_in(work()), std::vector<std::string>{orvex::sdl::kUpdateMarkerName});
        const std::vector<std::string> backups = update_backups();
        ASSERT_EQ(backups.size(), 3u);
        EXPECT_EQ(backups[0], "2020-01-01 10.00.00 update");
        EXPECT_EQ(backups[1], "2020-01-02 10.00.00 update");
    }
    // A development copy is refused before its backup: its package goes too.
    const GameRun refused = update(env(), "1");
    EXPECT_NE(refused.output().find("message=This copy can't update itself"), std::string::npos) << refused.output();
    EXPECT_EQ(names_in(work()), std::vector<std::string>{orvex::sdl::kUpdateMarkerName});
    EXPECT_EQ(update_backups().size(), 3u);
    EXPECT_EQ(kv3test::read_file(place_ / "saves" / "slot1.sav"), kSave);
}

}  // namespace
