/*
 * Tests the claim that stops two setups from filling one install folder at once: an install.part
 * folder beside the target, holding a marker with the claiming process's pid and time. First come
 * the marker reader and the liveness rule. Then take_need_claim is tested against claims already
 * in place, a claim held by another user's process, leftovers of dead processes, and a claim
 * swapped in mid-takeover. Finally, eight forked setups race through install_needed_files, and an
 * install killed after each step must end whole on the next try. NeedsTest places home and data
 * home inside the test folder.
 */
#include "orvex/originals/need_claim.h"

#include "orvex/originals/game_folder_mark.h"
#include "orvex/originals/needs.h"
#include "tests/orvex/originals/needs_fixture.h"
#include "tests/orvex/files/swap_fixture.h"
#include "tests/support/kill_at_step.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;
using test_support::Tree;
using test_support::tree_of;

// The number of a process that has ended and been reaped.
long long dead_pid()
{
    // The child exits at once and is reaped, so the returned pid names a process that is gone.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

std::string marker(long long pid, long long at)
{
    // Uses the same marker text take_need_claim writes, so the cases match real claims.
    return orvex::need_claim_marker_text(pid, at);
}

class NeedClaims : public test_support::NeedsTest {
protected:
    std::string base() const { return path("base"); }
    std::string claim() const { return path("base/install.part"); }
    std::string own_marker_file() const { return claim() + "/orvex-need-install.txt"; }
};

// pid= is found anywhere, even inside "xpid=". at= counts only at the start of a later line. A
// value skips spaces and tabs, takes an optional sign and leading digits, stops at a newline, and
// clamps to the largest long long on overflow. With no digits the value is 0.
TEST_F(NeedClaims, MarkersAreReadByTheirFirstKeys)
{
    struct Case {
        std::string text;
        long long pid;
        long long at;
    };
    const Case cases[] = {
        {marker(42, 1700000000), 42, 1700000000},
        {"pid= 7\nat=\t-3x\n", 7, -3},
        {"at=5\npid=+9\n", 9, 0},  // "at=" on the first line does not count
        {"xpid=12 pid=13\n\nat=1\nat=2", 12, 1},
        {"pid=\n12\nat=z", 0, 0},
        {"pid=99999999999999999999999\n", 9223372036854775807LL, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        const orvex::NeedClaimMarker read = orvex::read_need_claim_marker(c.text);
        EXPECT_EQ(read.pid, c.pid) << c.text;
        EXPECT_EQ(read.at, c.at) << c.text;
    }
    const long long live = ::getpid();
    // A claim is live while its pid names an existing process and its time is at most 86400
    // seconds old. Made at 1000, it is live at 87400 but not at 87401. A time of 0 or below sets
    // no age limit. A pid of 0, -1, a dead process or one far beyond any process number is never
    // live.
    EXPECT_TRUE(orvex::need_claim_is_live({live, 1000}, 1000 + 86400));
    EXPECT_FALSE(orvex::need_claim_is_live({live, 1000}, 1000 + 86401));
    EXPECT_TRUE(orvex::need_claim_is_live({live, 0}, 1000 + 86401));
    EXPECT_TRUE(orvex::need_claim_is_live({live, -5}, 1000));
    EXPECT_FALSE(orvex::need_claim_is_live({dead_pid(), 1000}, 1000));
    EXPECT_FALSE(orvex::need_claim_is_live({0, 1000}, 1000));
    EXPECT_FALSE(orvex::need_claim_is_live({-1, 1000}, 1000));
    EXPECT_FALSE(orvex::need_claim_is_live({1LL << 40, 1000}, 1000));
}

// A claim is taken over when its marker names no live process or is over a day old. A recent live
// one is refused as being filled. A missing or empty marker, or a claim that is a file or a
// symlink, is refused as another setup's. A refusal must leave the tree unchanged.
TEST_F(NeedClaims, AClaimInTheWayIsTakenOverOnlyWhenStale)
{
    const long long now = std::time(nullptr);
    const long long live = ::getpid();
    const long long dead = dead_pid();
    enum class Kind { folder, file, link };
    struct Case {
        const char* what;
        std::optional<std::string> marker;  // none: no marker file
        std::string refusal;                // after the claim's path; empty: taken over
        Kind kind = Kind::folder;
    };
    const Case cases[] = {
        {"a dead process", marker(dead, now), ""},
        {"a dead process a day ago", marker(dead, now - 86401), ""},
        {"a live process", marker(live, now), " is being filled by another setup"},
        {"a live process, almost a day ago", marker(live, now - 86390), " is being filled by another setup"},
        {"a live process, over a day ago", marker(live, now - 86410), ""},
        {"a live process in the future", marker(live, now + 86410), " is being filled by another setup"},
        {"pid= only", "pid=" + std::to_string(live) + "\n", " is being filled by another setup"},
        {"at= only", "#\nat=" + std::to_string(now) + "\n", ""},
        {"no digits", "#\npid=me\nat=now\n", ""},
        {"an empty marker", "", " is another setup's"},
        {"no marker", std::nullopt, " is another setup's"},
        {"the claim a file", marker(dead, now), " is another setup's", Kind::file},
        {"the claim a link to a stale claim", marker(dead, now), " is another setup's", Kind::link},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty base and no link target, so earlier cases leave nothing
        // behind.
        fs::remove_all(path("base"));
        fs::remove_all(path("elsewhere"));
        fs::create_directories(base());
        if (c.kind == Kind::file) {
            write("base/install.part", *c.marker);
        } else {
            const std::string folder = c.kind == Kind::link ? path("elsewhere") : claim();
            fs::create_directories(folder);
            if (c.marker) {
                // write takes a path relative to the test root, so the folder's absolute path is
                // made relative to root_ first.
                write(fs::path(folder).lexically_relative(root_).string() + "/orvex-need-install.txt", *c.marker);
            }
            if (c.kind == Kind::link) {
                fs::create_directory_symlink(folder, claim());
            }
        }
        const Tree before = tree_of(root_);
        const orvex::NeedClaim taken = orvex::take_need_claim(base());
        if (c.refusal.empty()) {
            ASSERT_TRUE(taken.taken) << c.what << ": " << taken.message;
            EXPECT_EQ(taken.marker, read(own_marker_file())) << c.what;
            EXPECT_EQ(orvex::read_need_claim_marker(taken.marker).pid, live) << c.what;
            // After the takeover the only entry in base is install.part, so no renamed stale claim
            // is left beside it.
            EXPECT_EQ(fs::directory_iterator(base())->path().filename(), "install.part") << c.what;
            orvex::release_need_claim(base(), taken.marker);
            // Release removes the claim, so base ends empty.
            EXPECT_TRUE(fs::is_empty(base())) << c.what;
        } else {
            EXPECT_FALSE(taken.taken) << c.what;
            EXPECT_TRUE(taken.other_setup) << c.what;
            EXPECT_EQ(taken.message, claim() + c.refusal) << c.what;
            EXPECT_EQ(tree_of(root_), before) << c.what;
        }
    }
}

TEST_F(NeedClaims, AnotherUsersLiveProcessHoldsItsClaim)
{
    // Signalling the test's own process is refused to nobody (EPERM): the
    // process exists all the same.
    fs::create_directories(claim());
    write("base/install.part/orvex-need-install.txt", marker(::getpid(), std::time(nullptr)));
    const Tree before = tree_of(root_);
    // The lambda returns 0 only if the claim is refused as live. The existence check must treat a
    // permission refusal as a living process.
    EXPECT_EQ(test_support::run_unprivileged([&] {
                  const orvex::NeedClaim taken = orvex::take_need_claim(base());
                  return !taken.taken && taken.message == claim() + " is being filled by another setup" ? 0 : 1;
              }),
              0);
    EXPECT_EQ(tree_of(root_), before);
}

TEST_F(NeedClaims, LeftoversOfDeadProcessesGo)
{
    const std::string dead = std::to_string(dead_pid());
    // The parent of the test process exists while the test runs, so its pid is a live one.
    const std::string live = std::to_string(::getppid());
    // .claim and .taken folders of a dead pid are leftovers the next take removes.
    for (const std::string& name : {"install.part." + dead + ".claim", "install.part." + dead + ".taken"}) {
        write("base/" + name + "/orvex-need-install.txt", "");
    }
    // These stay: a live pid, extra text before the pid, no suffix, and a different suffix.
    for (const std::string& name : {"install.part." + live + ".claim", "install.part.x" + dead + ".claim",
                                    "install.part." + dead, "install.part." + dead + ".claimed"}) {
        fs::create_directories(path("base/" + name));
    }
    const orvex::NeedClaim taken = orvex::take_need_claim(base());
    ASSERT_TRUE(taken.taken) << taken.message;
    orvex::release_need_claim(base(), taken.marker);
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(base())) {
        left.push_back(entry.path().filename());
    }
    std::vector<std::string> kept = {"install.part." + dead, "install.part." + dead + ".claimed",
                                     "install.part." + live + ".claim", "install.part.x" + dead + ".claim"};
    std::sort(left.begin(), left.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(left, kept);
}

TEST_F(NeedClaims, AFreshClaimThatReplacedTheStaleOneIsGivenBack)
{
    // Another setup takes the stale claim over and puts its own in place
    // between our judging and our taking.
    write("base/install.part/orvex-need-install.txt", marker(dead_pid(), std::time(nullptr)));
    const std::string fresh = marker(::getppid(), std::time(nullptr));
    bool replaced = false;
    // On the first rename whose source is the claim folder, another live process's marker and a
    // file are put in its place. This imitates another setup winning the takeover.
    const kv3test::StepRule rule([&](orvex::FileStep step, const fs::path& from) {
        if (step == orvex::FileStep::rename && from == claim() && !replaced) {
            replaced = true;
            write("base/install.part/orvex-need-install.txt", fresh);
            write("base/install.part/install/theirs", "theirs");
        }
        return 0;
    });
    const orvex::NeedClaim taken = orvex::take_need_claim(base());
    EXPECT_TRUE(replaced);
    // The takeover finds the fresh live marker after its rename, gives the folder back and
    // refuses, leaving the other setup's files in place.
    EXPECT_FALSE(taken.taken);
    EXPECT_TRUE(taken.other_setup);
    EXPECT_EQ(taken.message, claim() + " is being filled by another setup");
    EXPECT_EQ(files_under(base()),
              (Files{{"install.part/orvex-need-install.txt", fresh}, {"install.part/install/theirs", "theirs"}}));
    // Nor is a claim that is no longer ours removed.
    orvex::release_need_claim(base(), marker(::getpid(), std::time(nullptr)));
    // Release with a marker other than the one on disk must not remove the claim.
    EXPECT_TRUE(fs::exists(claim()));
}

TEST_F(NeedClaims, EightSetupsAtOnceInstallOnce)
{
    const std::string target = family() + "/KV3/install";
    // Runs once with a free base and once with a dead process's stale claim already in place.
    for (const bool stale : {false, true}) {
        fs::remove_all(family());
        fs::remove_all(path("results"));
        fs::create_directories(path("results"));
        std::string refusal;
        ASSERT_TRUE(orvex::claim_game_folder(family() + "/KV3", "kv3", refusal));
        if (stale) {
            write("home/Hexfall/KV3/install.part/orvex-need-install.txt", marker(dead_pid(), std::time(nullptr)));
        }
        int go[2] = {-1, -1};
        // The pipe is a start gate. Each child blocks in read until both parent ends are closed
        // and it sees end of file, so all eight start together.
        ASSERT_EQ(::pipe(go), 0);
        std::vector<pid_t> setups;
        for (int i = 0; i < 8; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(go[1]);
                char start = 0;
                // Every setup starts when the write end closes.
                (void)!::read(go[0], &start, 1);
                const std::string me = std::to_string(::getpid());
                const orvex::NeedsResult result = orvex::install_needed_files(
                    "KV3", "kv3", "", false, "kv1", "", "", [&](const std::string& folder, std::string& error) {
                        if (!fill_with({{"first", me}})(folder, error)) {
                            return false;
                        }
                        // The pause between the two files keeps the claim held long enough for the
                        // other setups to meet it.
                        std::this_thread::sleep_for(std::chrono::milliseconds(200));
                        return fill_with({{"second", me}})(folder, error);
                    });
                const std::string outcome = result.done ? "done" : result.other_setup ? "other" : "failed";
                write("results/" + me, outcome + " " + result.message);
                ::_exit(0);
            }
            setups.push_back(pid);
        }
        ::close(go[0]);
        ::close(go[1]);
        for (const pid_t pid : setups) {
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
        std::string winner;
        int others = 0;
        for (const auto& [name, outcome] : files_under(path("results"))) {
            // A finished install carries an empty message, hence "done " with only the separating
            // space.
            if (outcome == "done ") {
                EXPECT_EQ(winner, "") << "two setups installed";
                winner = name;
            } else if (outcome.starts_with("other ")) {
                ++others;
            } else {
                ADD_FAILURE() << name << ": " << outcome;
            }
        }
        EXPECT_EQ(others, 7) << (stale ? "stale claim" : "free base");
        const Files files = files_under(target);
        EXPECT_EQ(files.size(), 4U);
        // Both files must carry the winner's pid, so fills from two setups never mixed.
        EXPECT_EQ(files.count("first") == 1 ? files.at("first") : "", winner);
        EXPECT_EQ(files.count("second") == 1 ? files.at("second") : "", winner);
        EXPECT_EQ(orvex::read_users_record(target), std::vector<std::string>{"kv1"});
        // A setup that took a fresh claim by mistake and found a third one in
        // its place keeps it under its own name while it runs; the next setup
        // clears what ended setups left.
        const orvex::NeedClaim next = orvex::take_need_claim(family() + "/KV3");
        ASSERT_TRUE(next.taken) << next.message;
        orvex::release_need_claim(family() + "/KV3", next.marker);
        std::vector<std::string> base_entries;
        for (const fs::directory_entry& entry : fs::directory_iterator(family() + "/KV3")) {
            base_entries.push_back(entry.path().filename());
        }
        std::sort(base_entries.begin(), base_entries.end());
        // After one more take and release, only the install folder and the two game-folder records
        // remain. No claim or leftover folder of the racing setups survives.
        EXPECT_EQ(base_entries,
                  (std::vector<std::string>{"install", "rewrought-game-folder.txt", "rewrought-games.txt"}));
    }
}

TEST_F(NeedClaims, AnInstallKilledAfterAnyStepEndsWholeOnTheNextTry)
{
    const Files files = {{"a.dat", "alpha"}, {"sub/b.dat", "beta"}, {"c.dat", "gamma"}};
    // Any 64-character digest text, passed so the install records one.
    const std::string sha(64, 'b');
    const std::string target = family() + "/KV3/install";
    const auto install = [&] {
        return orvex::install_needed_files("KV3", "kv3", "", false, "kv1", sha, "disc", fill_with(files));
    };
    for (const bool target_there : {false, true}) {
        const auto prepare = [&] {
            fs::remove_all(family());
            std::string refusal;
            orvex::claim_game_folder(family() + "/KV3", "kv3", refusal);
            if (target_there) {
                fs::create_directories(target);
            }
        };
        // Runs the install again after a kill and checks the result. If it cannot finish, it must
        // only be refusing a target that already holds files.
        const auto check = [&](int steps, kv3test::StepEnd) {
            const orvex::NeedsResult next = install();
            const std::string what = (target_there ? "into a folder, killed after " : "killed after ") +
                                     std::to_string(steps) + " steps: " + next.message;
            if (!next.done) {
                EXPECT_EQ(next.message, target + " holds files already") << what;
            }
            // The filled files are there whole. Beside them only records, or
            // a record's ".part" when the kill came while it was written.
            Files got = files_under(target);
            for (const char* record : {"rewrought-files.sha256", "rewrought-source.txt", "rewrought-users.txt"}) {
                // Each record must be present once the install is done. A record's .part file is
                // tolerated, since a kill can come while it is written.
                EXPECT_TRUE(got.erase(record) == 1 || !next.done) << what << " " << record;
                got.erase(record + std::string(".part"));
            }
            EXPECT_EQ(got, files) << what;
            if (next.done) {
                EXPECT_FALSE(fs::exists(family() + "/KV3/install.part")) << what;
            }
        };
        // The helper must report more than five runs for each starting state.
        const int runs = kv3test::kill_after_each_step(prepare, [&] { return install().done; }, check);
        EXPECT_GT(runs, 5);
    }
}

} // namespace
