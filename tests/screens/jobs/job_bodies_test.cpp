/*
 * Tests the launcher's job bodies: the adapters that turn setup, release, move and download
 * callbacks into Progress reports, and the jobs for setup, look, install, file check, data move,
 * old-copy removal, uninstall, game-file removal and launcher update. Most jobs run against a
 * scripted test game whose calls are read back afterwards, or against files written into the
 * fixture's folder. Reports records every progress a job sends and returns one fixed answer, so a
 * test can let a job go on or stop it at its first report. run_on_work instead runs a job on a
 * Work record's thread, as the launcher does, and can cancel it part way.
 */
#include "screens/jobs/job_bodies.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "net/closing.h"
#include "tests/support/folder_fixture.h"
#include "support/env_var.h"
#include "support/kill_at_step.h"
#include "support/test_game.h"
#include "support/test_key.h"
#include "orvex/checks/sha256.h"
#include "net/keys/trusted_keys.h"

namespace {

namespace fs = std::filesystem;
using sdlfe::own::Progress;
using sdlfe::own::Result;

// Every report the job made; each answered with `answer`.
struct Reports {
    // Every Progress in the order the job sent it, so tests can check both the count and the order
    // of reports.
    std::vector<Progress> seen;
    // Returned for every report. The move test shows that false makes a job stop and come back
    // canceled.
    bool answer = true;
    // The lambda captures this, so the Reports object must outlive every use of the returned
    // callback.
    sdlfe::Work::Report report()
    {
        return [this](const Progress& progress) {
            seen.push_back(progress);
            return answer;
        };
    }
};

class JobBodies : public test_support::FolderTest {
protected:
    // Clears the closing flag, because a value left over from another test would change how jobs
    // behave. It asserts on publishing the built-in games so that a test stops at once if they are
    // missing.
    void SetUp() override
    {
        FolderTest::SetUp();
        sdlfe::set_closing(false);
        ASSERT_TRUE(kv3test::publish_builtin_games());
    }

    // Writes a scripted test game at path(name) and returns its path. A test that needs several
    // programs gives each one its own name, because calls are read back per program.
    std::string game(const std::string& script, const std::string& name = "game")
    {
        const fs::path program = fs::path(path(name));
        kv3test::make_test_game(program, script);
        return program.string();
    }

    // Runs a job on a Work record as the launcher does, and waits for it.
    static Result run_on_work(sdlfe::Work& work, sdlfe::Work::Job job, bool cancel_at_first_stage = false)
    {
        // Starts the job on the Work record's own thread. The loop below polls done for at most
        // 1000 rounds of 10 ms, about ten seconds, and then joins whether or not the job finished.
        work.start("A JOB", std::move(job));
        bool canceled = false;
        for (int i = 0; i < 1000 && !work.done.load(); ++i) {
            // Cancels only once, and only after the job has reported a stage, so the cancel
            // arrives while the program is running. The mutex is held because the job thread
            // writes last_progress.
            if (cancel_at_first_stage && !canceled) {
                std::lock_guard<std::mutex> hold(work.mutex);
                if (!work.last_progress.stage.empty()) {
                    work.cancel.exchange(true);
                    canceled = true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        work.thread.join();
        // Held because the job thread writes result under the same mutex.
        std::lock_guard<std::mutex> hold(work.mutex);
        return work.result;
    }
};

// Five calls should give four reports. setup_keep_going reports the line and returns the report's
// answer, false here. setup_line reports the plain line but not the line that has copy set.
// release_progress reports with an empty detail, and move_progress renames its stage to "Copying
// and checking" and puts the file in the detail.
TEST(JobAdapters, EachTurnsItsFormIntoAReport)
{
    Reports reports;
    reports.answer = false;
    const sdlfe::Work::Report report = reports.report();

    orvex::SetupMessage line;
    line.stage = "Copying";
    line.fraction = 0.25;
    line.message = "MOVIES/INTRO.AVI";
    EXPECT_FALSE(sdlfe::setup_keep_going(report)(line));
    sdlfe::setup_line(report)(line);
    orvex::SetupMessage copy_line = line;
    copy_line.copy = "/games/kv3";
    sdlfe::setup_line(report)(copy_line);  // a copy line is not progress
    EXPECT_FALSE(sdlfe::release_progress(report)(0.4, "Unpacking"));
    EXPECT_FALSE(sdlfe::move_progress(report)(0.5, "saves/one.sav"));

    ASSERT_EQ(reports.seen.size(), 4u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(reports.seen[i].stage, "Copying");
        EXPECT_EQ(reports.seen[i].fraction, 0.25);
        EXPECT_EQ(reports.seen[i].detail, "MOVIES/INTRO.AVI");
    }
    EXPECT_EQ(reports.seen[2].stage, "Unpacking");
    EXPECT_EQ(reports.seen[2].fraction, 0.4);
    EXPECT_EQ(reports.seen[2].detail, "");
    EXPECT_EQ(reports.seen[3].stage, "Copying and checking");
    EXPECT_EQ(reports.seen[3].detail, "saves/one.sav");
}

// The shown numbers scale the download fraction by 0.9: 0.5 gives 0.45 and 1.0 gives 0.9. Bytes go
// to work.bytes. meter_mode is 1 while the download runs and 2 once the final flag is true. The
// stage name is built from the tag, so "v2.5.0" reads as 2.5.0.
TEST(JobAdapters, TheLauncherDownloadFeedsTheMeterFields)
{
    Reports reports;
    sdlfe::Work work;
    const sdlfe::DownloadProgress progress = sdlfe::launcher_download(reports.report(), work, "v2.5.0");
    EXPECT_TRUE(progress(0.5, 1234, false));
    EXPECT_EQ(work.bytes.load(), 1234u);
    EXPECT_EQ(work.meter_mode.load(), 1);
    EXPECT_TRUE(progress(1.0, 2468, true));
    EXPECT_EQ(work.bytes.load(), 2468u);
    EXPECT_EQ(work.meter_mode.load(), 2);
    ASSERT_EQ(reports.seen.size(), 2u);
    EXPECT_EQ(reports.seen[0].stage, "Downloading Korvath 3 Rewrought 2.5.0");
    EXPECT_DOUBLE_EQ(reports.seen[0].fraction, 0.45);
    EXPECT_EQ(reports.seen[1].stage, "Checking the download");
    EXPECT_DOUBLE_EQ(reports.seen[1].fraction, 0.9);
    reports.answer = false;
    EXPECT_FALSE(progress(0.6, 10, false));
}

TEST(JobAdapters, TheUpdateWaitIsReadWithoutThrowingOrOverflowing)
{
    // Only 1 through 600 are taken as given. Zero, negatives, text, empty, values too large for an
    // int and an unset variable all fall back to 600, without throwing.
    const std::vector<std::pair<std::optional<std::string>, int>> cases = {
        {"599", 599}, {"1", 1},   {"600", 600}, {"0", 600},           {"-5", 600},
        {"abc", 600}, {"", 600},  {"99999999999", 600}, {"99999999999999999999999", 600}, {std::nullopt, 600},
    };
    for (const auto& [text, seconds] : cases) {
        EXPECT_EQ(sdlfe::update_wait_seconds(text ? text->c_str() : nullptr), seconds) << text.value_or("unset");
    }
}

TEST_F(JobBodies, AServedSetupShowsWordsForALookAndTheSummaryOtherwise)
{
    const std::string done_line = "setup {\"done\": true, \"ok\": true, \"words\": \"Found it.\", \"summary\": \"All set.\", "
                                  "\"where\": \"/games/kv3\"}\n";
    // Each "ask" line is followed by the line the program prints for that request. The same done
    // line serves both look and install, so only show_words decides which text is shown.
    const std::string program = game("ask setup look\n" + done_line + "ask setup install\n" + done_line);
    for (const bool look : {true, false}) {
        Reports reports;
        sdlfe::ServedSetupJob job;
        job.program = program;
        job.words = {look ? "--look" : "--install", "/picked"};
        job.answer = std::make_shared<orvex::SetupMessage>();
        job.show_words = look;
        // A look shows the words and an install shows the summary. In both cases place comes from
        // where, and the shared answer gets where as well.
        const Result result = job(reports.report());
        EXPECT_TRUE(result.ok);
        EXPECT_FALSE(result.canceled);
        EXPECT_EQ(result.message, look ? "Found it." : "All set.");
        EXPECT_EQ(result.place, "/games/kv3");
        EXPECT_EQ(result.detail, "");
        EXPECT_TRUE(result.words.empty());
        EXPECT_EQ(job.answer->where, "/games/kv3");
    }
    // A failed ask shows the summary even for a look.
    const std::string failing = game("ask setup look\nsetup {\"done\": true, \"ok\": false, \"words\": \"w\", "
                                     "\"summary\": \"Nothing there.\"}\n",
                                     "failing");
    Reports reports;
    // Aggregate order is program, words, answer and show_words, so true here asks for a look.
    const Result failed = sdlfe::ServedSetupJob{failing, {"--look", "/x"}, std::make_shared<orvex::SetupMessage>(), true}(
        reports.report());
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.message, "Nothing there.");
}

TEST_F(JobBodies, CancelReachesTheProgramAndComesBackAsCanceled)
{
    // The program reports one stage, then hangs until it reads a cancel, and then prints a
    // canceled done line with a summary.
    const std::string program = game("ask setup install\n"
                                     "setup {\"done\": false, \"stage\": \"Copying\", \"at\": 100000}\n"
                                     "hang\non-cancel\n"
                                     "setup {\"done\": true, \"ok\": false, \"cancelled\": true, \"summary\": \"Stopped it.\"}\n");
    sdlfe::Work work;
    const Result result =
        run_on_work(work, sdlfe::ServedSetupJob{program, {"--install", "/x"}, std::make_shared<orvex::SetupMessage>(), false},
                    true);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.canceled);
    EXPECT_EQ(result.message, "Stopped it.");
    const std::vector<kv3test::GameCall> calls = kv3test::test_game_calls(program);
    ASSERT_EQ(calls.size(), 1u);
    // The cancel reached the program as a line on its input, within the same single call.
    EXPECT_THAT(calls[0].input, ::testing::Contains("cancel"));
}

TEST_F(JobBodies, ALookWhoseSearchFindsNothingAsksNoLook)
{
    // The look script is there so that a stray look call would be seen in the calls. The test
    // expects only the search.
    const std::string program = game("ask setup search\n"
                                     "setup {\"done\": true, \"ok\": false, \"summary\": \"No copy was found.\"}\n"
                                     "ask setup look\n"
                                     "setup {\"done\": true, \"ok\": true, \"words\": \"w\"}\n");
    Reports reports;
    // An empty path makes LookJob search first. A failed search ends the job with the search's
    // summary and never asks for a look.
    const Result result = sdlfe::LookJob{program, "", std::make_shared<orvex::SetupMessage>()}(reports.report());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "No copy was found.");
    const std::vector<kv3test::GameCall> calls = kv3test::test_game_calls(program);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].ask, "setup search");
}

TEST_F(JobBodies, ALookCompletesTheAnswerWithThePlace)
{
    struct Case {
        const char* what;
        std::string path;
        std::string done_line;
        std::string where;
    };
    // The third field is the picked path, empty meaning search. where comes out as the path when
    // the copy is copied, empty when it is used in place, and the searched path "/found" rather
    // than the done line's own "/elsewhere".
    const std::vector<Case> cases = {
        {"picked, copied", "/picked", R"({"done": true, "ok": true, "words": "It is there."})", "/picked"},
        {"picked, used in place", "/picked", R"({"done": true, "ok": true, "in_place": true, "words": "It is there."})",
         ""},
        {"searched", "", R"({"done": true, "ok": true, "words": "It is there.", "where": "/elsewhere"})", "/found"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string program =
            game("ask setup search\nsetup {\"done\": true, \"ok\": true, \"path\": \"/found\"}\n"
                 "ask setup look\nsetup " + c.done_line + "\n",
                 "look" + std::to_string(n++));
        auto answer = std::make_shared<orvex::SetupMessage>();
        Reports reports;
        const Result result = sdlfe::LookJob{program, c.path, answer}(reports.report());
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.message, "It is there.");
        EXPECT_EQ(answer->path, c.path.empty() ? "/found" : c.path);
        EXPECT_EQ(answer->where, c.where);
        const std::vector<kv3test::GameCall> calls = kv3test::test_game_calls(program);
        ASSERT_FALSE(calls.empty());
        // The look is always asked with the path the job ended up with, whether it was picked or
        // found by the search.
        EXPECT_THAT(calls.back().args, ::testing::ElementsAre(program, "--setup", "--look", answer->path));
    }
}

TEST_F(JobBodies, AFailedInstallNeverHandsTheOlderCopyOver)
{
    struct Case {
        const char* what;
        std::string update;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"failed", R"({"done": true, "ok": false, "why": "no room"})", false},
        {"done", R"({"done": true, "ok": true, "version": "2.0.0"})", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A linked program that updates itself is asked once with --update --to and the tag,
        // followed by the job's own arguments.
        const std::string program = game("ask update\nupdate " + c.update + "\n", "linked" + std::to_string(n++));
        sdlfe::InstallJob job;
        job.done = std::make_shared<sdlfe::games::Done>();
        job.release.tag = "kv3-v2.0.0";
        job.folder = path("games");
        job.linked_updates_itself = true;
        job.linked_program = program;
        job.arguments = {"--write-dir", "/w"};
        job.older_copy = path("older");
        job.wait_seconds = 5;
        Reports reports;
        const Result result = job(reports.report());
        EXPECT_EQ(result.ok, c.ok);
        // Result and the shared Done record must agree, and game stays 0 in both cases.
        EXPECT_EQ(result.ok, job.done->ok);
        EXPECT_EQ(result.message, job.done->message);
        EXPECT_EQ(job.done->game, 0);
        // The hand-over always says what it did; a failed install never got there.
        EXPECT_EQ(job.done->handover.message.empty(), !c.ok);
        const std::vector<kv3test::GameCall> calls = kv3test::test_game_calls(program);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_THAT(calls[0].args, ::testing::ElementsAre(program, "--update", "--to", "kv3-v2.0.0", "--write-dir", "/w"));
    }
}

TEST_F(JobBodies, TheFileCheckStates)
{
    kv3test::TestKey trusted;
    // Trusts only the test key, and is cleared again after the cases so the added key does not
    // leak into other tests.
    upgrades::update::clear_key_changes();
    upgrades::update::add_keys({trusted.public_hex()});
    const std::string data = "the package";
    const std::string digest = orvex::sha256_hex(data.data(), data.size());
    struct Case {
        const char* what;
        std::string sums;  // none when empty
        int state;
        bool ok;
    };
    // The state values are 0 for a hash that matches a signed list, 1 when no list exists, and 2
    // for a mismatch. Only a mismatch fails the job, and "cannot be checked" still counts as ok.
    const std::vector<Case> cases = {
        {"matches a signed list", digest + "  pkg.zip\n", 0, true},
        {"cannot be checked", "", 1, true},
        {"does not match", std::string(64, 'a') + "  pkg.zip\n", 2, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = "check" + std::to_string(n++);
        write(folder + "/pkg.zip", data);
        if (!c.sums.empty()) {
            write(folder + "/SHA256SUMS", c.sums);
            write(folder + "/SHA256SUMS.sig", trusted.sign(c.sums) + "\n");
        }
        auto check = std::make_shared<sdlfe::games::FileCheck>();
        // Preset to 7 so the check has to be seen overwriting it in every case.
        check->state = 7;
        Reports reports;
        const Result result = sdlfe::FileCheckJob{path(folder + "/pkg.zip"), check}(reports.report());
        // A single report, at 0.5, named from the file's name. The digest of the file is filled in
        // whatever the outcome.
        ASSERT_EQ(reports.seen.size(), 1u);
        EXPECT_EQ(reports.seen[0].stage, "Checking pkg.zip");
        EXPECT_EQ(reports.seen[0].fraction, 0.5);
        EXPECT_EQ(check->state, c.state);
        EXPECT_EQ(check->sha256, digest);
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_FALSE(result.canceled);
        EXPECT_EQ(result.message, check->words);
        EXPECT_FALSE(result.message.empty());
    }
    upgrades::update::clear_key_changes();
    // A path that ends in "/" names no file.
    Reports reports;
    // With a trailing slash the file name part is empty, so the stage reads "Checking " with
    // nothing after it.
    sdlfe::FileCheckJob{path("check0") + "/", std::make_shared<sdlfe::games::FileCheck>()}(reports.report());
    ASSERT_EQ(reports.seen.size(), 1u);
    EXPECT_EQ(reports.seen[0].stage, "Checking ");
}

TEST_F(JobBodies, ACanceledMoveChangesNothing)
{
    write("usual/kv3.cfg", "volume=7\n");
    write("usual/saves/one.sav", "first save");
    // Starts with "stale" to show that even a canceled move clears the list.
    auto moved = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"stale"});
    Reports reports;
    reports.answer = false;
    // The answer false stops the job at its first report. No target folder, no data-folder.txt
    // marker and no change to the source are left behind.
    const Result result = sdlfe::MoveJob{path("usual"), path("away"), path("usual"), moved}(reports.report());
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.canceled);
    EXPECT_EQ(result.message, "Stopped. Nothing was changed.");
    EXPECT_TRUE(moved->empty());
    EXPECT_FALSE(fs::exists(path("away")));
    EXPECT_FALSE(fs::exists(path("usual/data-folder.txt")));
    EXPECT_EQ(read(path("usual/saves/one.sav")), "first save");
    ASSERT_FALSE(reports.seen.empty());
    EXPECT_EQ(reports.seen[0].stage, "Copying and checking");

    reports.answer = true;
    // Run again with the same list, the move succeeds and records each file by its path relative
    // to the data folder.
    const Result done = sdlfe::MoveJob{path("usual"), path("away"), path("usual"), moved}(reports.report());
    EXPECT_TRUE(done.ok);
    EXPECT_EQ(done.message, "Your data is now in " + path("away") + ".");
    EXPECT_EQ(*moved, (std::vector<std::string>{"kv3.cfg", "saves/one.sav"}));
}

TEST_F(JobBodies, AnOldCopyRemovalThatLeavesThreeFiles)
{
    write("usual/kv3.cfg", "volume=7\n");
    write("usual/saves/one.sav", "1");
    write("usual/saves/three.sav", "3");
    write("usual/saves/deep/two.sav", "2");
    Reports reports;
    auto moved = std::make_shared<std::vector<std::string>>();
    // Moves the data usual to one, then one to two. first keeps the list from the first move for
    // the refusal check below.
    const sdlfe::MoveJob away{path("usual"), path("one"), path("usual"), moved};
    ASSERT_TRUE(away(reports.report()).ok);
    const std::vector<std::string> first = *moved;
    const sdlfe::MoveJob further{path("one"), path("two"), path("usual"), moved};
    ASSERT_TRUE(further(reports.report()).ok);
    // The data belongs to the unprivileged user, who cannot write in two
    // folders of the old copy.
    for (const char* folder : {"usual", "one", "two"}) {
        // Gives everything to uid 65534 so that the unprivileged child owns the data. Owning the
        // files, it can still remove them unless a folder forbids it.
        ASSERT_EQ(::chown(path(folder).c_str(), 65534, 65534), 0);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path(folder))) {
            ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0);
        }
    }
    ::chmod(path("one/saves/deep").c_str(), 0555);
    ::chmod(path("one/saves").c_str(), 0555);
    const sdlfe::OldCopyRemovalJob job{path("one"), path("two"), path("usual"), *moved};
    const std::string expected = "3 files of the old copy could not be removed, in " + path("one") + ".";
    // The job runs in an unprivileged child, whose exit code carries the verdict: 0 means it
    // failed with exactly the expected message.
    const int code = test_support::run_unprivileged([&] {
        Reports none;
        const Result result = job(none.report());
        return !result.ok && result.message == expected ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(fs::exists(path("one/kv3.cfg")));
    EXPECT_TRUE(fs::exists(path("one/saves/deep/two.sav")));
    ::chmod(path("one/saves").c_str(), 0755);
    ::chmod(path("one/saves/deep").c_str(), 0755);

    // As the owner of everything it goes whole; a refusal is the error text.
    const sdlfe::OldCopyRemovalJob wrong{path("two"), path("one"), path("usual"), first};
    // The data now sits in two, so claiming that one is the new folder is refused with this text.
    EXPECT_EQ(wrong(reports.report()).message, "Your data folder is not the new one, so the old copy was kept.");
    // With the permissions restored, the same job now removes the rest.
    const Result removed = job(reports.report());
    EXPECT_TRUE(removed.ok);
    EXPECT_EQ(removed.message, "The old copy is removed.");
    EXPECT_TRUE(reports.seen.size() > 0);
}

TEST_F(JobBodies, RemovingTheGameFiles)
{
    enum class Leftover { none, folder, link };
    struct Case {
        const char* what;
        bool marked;
        Leftover removing_there;
        bool ok;
        std::string message;
    };
    // The third field says what sits at .install.removing beforehand. A leftover folder is
    // finished first, and a symlink there is refused, so its target in -elsewhere is never
    // touched.
    const std::vector<Case> cases = {
        {"marked", true, Leftover::none, true,
         "Korvath 3 was uninstalled, with its game files. Your pilots, saves, settings and mods are kept."},
        {"without kv3-install.txt", false, Leftover::none, false,
         "The game was removed; its game files were left alone: "},
        // What a removal cut short left is finished first.
        {".install.removing left by a removal cut short", true, Leftover::folder, true,
         "Korvath 3 was uninstalled, with its game files. Your pilots, saves, settings and mods are kept."},
        {".install.removing as a link", true, Leftover::link, false,
         "The game was removed; its game files were left alone: "},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string parent = "case" + std::to_string(n++);
        write(parent + "/files/data/a.pak", "a");
        write(parent + "/rewrought-game-folder.txt", "game=kv3\n");
        write(parent + "-elsewhere/kept.txt", "not the game's");
        if (c.marked) {
            write(parent + "/files/kv3-install.txt", "");
        }
        if (c.removing_there == Leftover::folder) {
            write(parent + "/.install.removing/left.txt", "");
        } else if (c.removing_there == Leftover::link) {
            fs::create_directory_symlink(path(parent + "-elsewhere"), path(parent + "/.install.removing"));
        }
        // The trailing slash is part of the path given, and it comes back at the end of the
        // failure message.
        const Result result = sdlfe::remove_game_files(path(parent + "/files") + "/", "Korvath 3");
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.message, c.ok ? c.message : c.message + path(parent + "/files") + "/");
        EXPECT_EQ(fs::exists(path(parent + "/files/data/a.pak")), !c.ok);
        // The game's folder around them goes too once it holds only its mark.
        EXPECT_EQ(fs::exists(path(parent)), !c.ok);
        EXPECT_EQ(read(path(parent + "-elsewhere/kept.txt")), "not the game's");
    }
    // A regular file is needed: a folder of that name is no mark.
    fs::create_directories(path("odd/files/kv3-install.txt"));
    EXPECT_FALSE(sdlfe::remove_game_files(path("odd/files"), "Korvath 3").ok);
    EXPECT_TRUE(fs::exists(path("odd/files")));
}

// An uninstall that took the copy out but could not remove all of it says
// so, with what is left: never "Nothing was removed".
TEST_F(JobBodies, AnUninstallThatRemovedPartOfTheCopySaysWhatIsLeft)
{
    write("game/rewrought-game-folder.txt", "# a game's folder\ngame=kv3\n");
    write("game/rewrought-game.txt", "# installed\ngame=kv3\ntag=v1.0.0\nfile=kv3.zip\nsha256=00\nfrom=github\n");
    // Both recorded hashes are dummies. The test expects the job to fail only because the locked
    // folder's file cannot be unlinked.
    write("game/rewrought-files.sha256", std::string(64, 'a') + "  kv3.bin\n" + std::string(64, 'a') +
                                             "  data/locked/z.bin\n");
    write("game/kv3.bin", "program");
    write("game/data/locked/z.bin", "z");
    // When run as root, everything is given to uid 65534 so that the unprivileged child owns it.
    // chmod 0555 then keeps z.bin from being removed.
    if (::geteuid() == 0) {
        ASSERT_EQ(::system(("chown -R 65534:65534 '" + root_.string() + "'").c_str()), 0);
    }
    ::chmod(path("game/data/locked").c_str(), 0555);
    const std::string words = path("words.txt");
    const sdlfe::UninstallJob job{path("game"), 0, "", "Korvath 3", "", {}};
    const int code = test_support::run_unprivileged([&] {
        Reports none;
        const Result result = job(none.report());
        // The message is written to a file because the result exists only in the child process.
        // The exit code is 0 when the job reports failure.
        FILE* out = std::fopen(words.c_str(), "w");
        if (out != nullptr) {
            std::fputs(result.message.c_str(), out);
            std::fclose(out);
        }
        return result.ok ? 1 : 0;
    });
    EXPECT_EQ(code, 0);
    // The copy was first moved aside into .rewrought-gone, so what is left is named under that
    // folder, not under its old place.
    EXPECT_EQ(read(words), "Korvath 3 was uninstalled, but not all of its files could go: " +
                               path("game/.rewrought-gone/data/locked/z.bin") +
                               " and what is beside it are left, and go the next time the launcher looks at its "
                               "games (close the game first). Your pilots, saves, settings and mods are kept.");
    EXPECT_FALSE(fs::exists(path("game/kv3.bin")));
    EXPECT_FALSE(fs::exists(path("game/rewrought-game.txt")));
    ::chmod(path("game/.rewrought-gone/data/locked").c_str(), 0755);
}

TEST_F(JobBodies, AGameFilesRemovalKilledAtEachStepLeavesTheFolderWholeOrGone)
{
    const int count = 40;
    // Rebuilds the same tree before each run: 40 files in four subfolders plus the install mark,
    // beside a keep.txt that must survive.
    const auto prepare = [&] {
        std::error_code ec;
        fs::remove_all(path("parent"), ec);
        write("parent/keep.txt", "the parent holds more");
        write("parent/files/kv3-install.txt", "");
        for (int i = 0; i < count; ++i) {
            write("parent/files/sub" + std::to_string(i % 4) + "/f" + std::to_string(i) + ".dat", std::string(100, 'x'));
        }
    };
    const std::string files = path("parent/files");
    int killed = 0;
    // Runs the removal again and again, killing it after one more step each time. The check
    // callback then sees each state it can leave behind.
    kv3test::kill_after_each_step(
        prepare, [&] { return sdlfe::remove_game_files(files, "Korvath 3").ok; },
        [&](int steps, kv3test::StepEnd end) {
            SCOPED_TRACE(steps);
            if (end == kv3test::StepEnd::killed) {
                ++killed;
            }
            // Before the rename, the files folder must be whole: count files plus the mark, with
            // no .install.removing beside it.
            if (fs::exists(path("parent/files"))) {
                // Not touched yet: whole.
                int found = 0;
                for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path("parent/files"))) {
                    found += entry.is_regular_file() ? 1 : 0;
                }
                EXPECT_EQ(found, count + 1);
                EXPECT_FALSE(fs::exists(path("parent/.install.removing")));
            } else if (end == kv3test::StepEnd::done) {
                EXPECT_FALSE(fs::exists(path("parent/.install.removing")));
            }
            EXPECT_EQ(read(path("parent/keep.txt")), "the parent holds more");
            if (end != kv3test::StepEnd::killed) {
                return;
            }
            // The next removal finishes what this one left: nothing stands
            // in its way for good.
            const Result again = sdlfe::remove_game_files(files, "Korvath 3");
            EXPECT_TRUE(again.ok) << again.message;
            EXPECT_FALSE(fs::exists(path("parent/files")));
            EXPECT_FALSE(fs::exists(path("parent/.install.removing")));
        });
    // A rename, then one step per file and folder.
    EXPECT_GT(killed, count);
}

TEST_F(JobBodies, TheLauncherUpdateWithNothingToDownloadAppliesNothing)
{
    auto restart = std::make_shared<std::string>("unchanged");
    auto first_home = std::make_shared<bool>(false);
    sdlfe::Work work;
    // Set to 1 so the test can see the job move it to 2 even though nothing was downloaded.
    work.meter_mode = 1;
    sdlfe::LauncherUpdateJob job;
    job.release.tag = "v2.5.0";
    job.restart = restart;
    job.first_home = first_home;
    job.work = &work;
    Reports reports;
    // Points TMPDIR at the fixture folder so the job's temporary files stay inside it.
    kv3test::EnvVar tmp("TMPDIR", path(""));
    const Result result = job(reports.report());
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.canceled);
    EXPECT_THAT(result.message, ::testing::StartsWith("This release has no "));
    EXPECT_EQ(*restart, "unchanged");
    // No download happened, no Installing stage was reported, and restart keeps its value.
    EXPECT_EQ(work.meter_mode.load(), 2);
    for (const Progress& progress : reports.seen) {
        EXPECT_NE(progress.stage, "Installing");
    }
}

TEST_F(JobBodies, TheLauncherUpdateDownloadsIntoThePrivateFolder)
{
    sdlfe::Work work;
    sdlfe::LauncherUpdateJob job;
    job.release.tag = "v2.5.0";
    upgrades::update::Asset asset;
    asset.name = "KV3-Rewrought-2.5.0-x86_64.AppImage";
    // Port 1 on the loopback address, so the download is expected to fail. The folder is still
    // made first.
    asset.url = "http://127.0.0.1:1/KV3-Rewrought-2.5.0-x86_64.AppImage";
    asset.size = 10;
    job.release.assets = {asset};
    job.work = &work;
    Reports reports;
    kv3test::EnvVar tmp("TMPDIR", path(""));
    const Result result = job(reports.report());
    EXPECT_FALSE(result.ok);
    // The download folder sits inside a per-user kv3launcher-<uid> folder, not straight under
    // TMPDIR, and that folder is open to its owner only.
    EXPECT_TRUE(fs::is_directory(path("kv3launcher-" + std::to_string(::getuid()) + "/KV3-Rewrought-update")));
    EXPECT_FALSE(fs::exists(path("KV3-Rewrought-update")));
    EXPECT_EQ(fs::status(path("kv3launcher-" + std::to_string(::getuid()))).permissions() & fs::perms::all,
              fs::perms::owner_all);
}

} // namespace
