/*
 * Tests the recovery side of put_in_place. stage_for clears what an interrupted inner swap left
 * and returns the path to build the next stage in. recover_put_in_place finishes or undoes a
 * journalled swap, and finish_moving_up completes the moving up of stage entries. The marker
 * ".orvex-filling.txt" is the journal: a surviving inner stage always rolls forward, and without
 * one, only a last phase of "up" counts as finished. Crash tests kill a swap, and then its
 * recovery, after each file step and require a whole old or new copy at the end. Fault tests fail
 * chosen renames through StepRule and require the journal to survive for the next try.
 */
#include "orvex/files/copies/swap_recovery.h"

#include "orvex/files/file_steps.h"
#include "orvex/files/copies/put_in_place.h"
#include "tests/orvex/files/swap_fixture.h"
#include "tests/support/kill_at_step.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kv3test::StepEnd;
using test_support::describe;
using test_support::kMark;
using test_support::Tree;
using test_support::tree_of;
using test_support::without;
using test_support::write_at;

class SwapRecovery : public test_support::SwapTest {
protected:
    // The error is discarded because these tests judge only the state the swap leaves.
    bool swap() const
    {
        std::error_code ec;
        return orvex::put_in_place(stage(), target_.string(), kMark, ec);
    }

    // The target after a fresh stage_for: the old or the new copy, whole,
    // with no work entry but the lock; the player's folder untouched.
    void expect_old_or_new(const std::string& when) const
    {
        // stage_for is called first so that it runs recovery. It must answer with the inner stage,
        // as it does only for a target that is a real folder.
        EXPECT_EQ(orvex::stage_for(target_.string()), stage()) << when;
        const Tree now = tree_of(target_);
        EXPECT_TRUE(now == with_link(old_copy()) || now == new_copy()) << when << "\n" << describe(now);
        EXPECT_EQ(player(), player_copy()) << when;
    }
};

// A crash after any step of a swap, and again after any step of the
// recovery that follows, ends in the old or the new copy.
TEST_F(SwapRecovery, KilledSwapAndKilledRecoveryEndInOneWholeCopy)
{
    bool new_seen = false;
    const int runs = kv3test::kill_after_each_step(
        [&] { make_game(); }, [&] { return swap(); },
        [&](int steps, StepEnd end) {
            const std::string when = "swap killed after " + std::to_string(steps) + " steps";
            ASSERT_NE(end, StepEnd::failed) << when;
            if (end == StepEnd::done) {
                EXPECT_EQ(tree_of(target_), new_copy()) << describe(tree_of(target_));
                return;
            }
            // The same crash, then the recovery killed after each of its
            // steps, then a recovery that runs through.
            const fs::path crashed = root_ / "crashed";
            fs::remove_all(crashed);
            // The crashed state is saved with links copied as links, so each recovery run restarts
            // from the very same tree.
            fs::copy(target_, crashed, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
            const Tree crashed_tree = tree_of(target_);
            kv3test::kill_after_each_step(
                [&] {
                    fs::remove_all(target_);
                    fs::copy(crashed, target_, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
                    ASSERT_EQ(tree_of(target_), crashed_tree);
                },
                [&] { return !orvex::stage_for(target_.string()).empty(); },
                [&](int recovery_steps, StepEnd) {
                    expect_old_or_new(when + ", recovery killed after " + std::to_string(recovery_steps));
                });
            // After the nested runs the target holds what the last, unkilled recovery left. Seeing
            // the new copy at least once shows some crashes roll forward.
            new_seen = new_seen || tree_of(target_) == new_copy();
        });
    // Every step of the swap: the leftover's removal, the marker written
    // (opened, then filled), four entries aside, the marker again, three
    // entries up, two folders and the marker removed; then one run through.
    EXPECT_GE(runs, 16);
    EXPECT_TRUE(new_seen);
}

// A sibling swap has no journal: a crash leaves the old copy whole in the
// target or in "<target>.old", or the new copy in place.
TEST_F(SwapRecovery, KilledSiblingSwapKeepsOneWholeCopy)
{
    // The copies share only the mark's name, with different contents, so a tree mixing the two
    // matches neither.
    const Tree old_tree = {{kMark, "file:old"}, {"a", "folder"}, {"a/b.txt", "file:old b"}};
    const Tree new_tree = {{kMark, "file:new"}, {"c.txt", "file:new c"}};
    for (const bool target_missing : {false, true}) {
        // The old copy starts either in the target or, as after an earlier stop with the target
        // missing, in "game.old".
        const std::string folder = target_missing ? "game.old" : "game";
        kv3test::kill_after_each_step(
            [&] {
                fs::remove_all(target_);
                fs::remove_all(root_ / "game.old");
                fs::remove_all(root_ / "game.part");
                write(folder + "/" + kMark, "old");
                write(folder + "/a/b.txt", "old b");
                write("game.part/" + std::string(kMark), "new");
                write("game.part/c.txt", "new c");
            },
            [&] {
                std::error_code ec;
                return orvex::put_in_place(path("game.part"), target_.string(), kMark, ec);
            },
            [&](int steps, StepEnd end) {
                SCOPED_TRACE((target_missing ? "missing target, killed after " : "killed after ") +
                             std::to_string(steps));
                ASSERT_NE(end, StepEnd::failed);
                const Tree target = tree_of(target_);
                const Tree old = tree_of(root_ / "game.old");
                if (target == new_tree) {
                    // The previous copy, traded for the new one in one step,
                    // may wait under the stage's name or ".old" for its
                    // removal: as the kit's own, its mark the last to go.
                    for (const char* left : {"game.part", "game.old"}) {
                        if (fs::exists(root_ / left) && !fs::is_empty(root_ / left)) {
                            EXPECT_TRUE(fs::exists(root_ / left / kMark)) << left;
                        }
                    }
                } else {
                    // Short of the new copy, the old copy must be whole in the target or, with the
                    // target gone, in "game.old", and the stage must still hold the new copy
                    // untouched.
                    EXPECT_TRUE(target == old_tree || (!fs::exists(target_) && old == old_tree))
                        << "target:\n" << describe(target) << "old:\n" << describe(old);
                    EXPECT_EQ(tree_of(root_ / "game.part"), new_tree);
                }
                if (end == StepEnd::done) {
                    EXPECT_EQ(target, new_tree);
                    EXPECT_FALSE(fs::exists(root_ / "game.old"));
                }
                // No journal to read: the next stage is the sibling one
                // while the target is missing.
                EXPECT_EQ(orvex::stage_for(target_.string()),
                          fs::exists(target_) ? (target_ / ".orvex-stage").string() : target_.string() + ".new");
            });
    }
}

// The state after the old entries moved aside: recovery reads the phase
// from the marker and rolls forward with the stage, back without it.
TEST_F(SwapRecovery, MarkerPhaseAndStageDecideTheWay)
{
    struct Case {
        std::string what;
        std::string marker;
        bool up;
    };
    const std::string head = "A new copy being put in place here (orvex-setup-kit); removed when it is done.\n";
    // Only the last line starting with "phase=" counts. It means "up" when "up" is followed by
    // nothing, spaces, a carriage return or a line end. A tab, a leading space, a capital, a cut
    // word, a missing "phase=" or an empty file all mean not up.
    const std::vector<Case> cases = {
        {"up", head + "phase=up\n", true},
        {"up with spaces", head + "phase=up   \n", true},
        {"up with a carriage return", head + "phase=up\r\n", true},
        {"up without a line end", head + "phase=up", true},
        {"clear then up", head + "phase=clear\nphase=up\n", true},
        {"clear", head + "phase=clear\n", false},
        {"up then clear", head + "phase=up\nphase=clear\n", false},
        {"a space before the phase line", head + " phase=up\n", false},
        {"a capital", head + "Phase=up\n", false},
        {"a tab after up", head + "phase=up\t\n", false},
        {"up alone", "up\n", false},
        {"a cut phase", head + "phase=u", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        for (const bool with_stage : {true, false}) {
            SCOPED_TRACE(c.what + (with_stage ? ", stage present" : ", stage gone"));
            make_game();
            fs::remove_all(target_ / ".orvex-old");
            std::error_code ec;
            // move_entries leaves work names behind, so only the old copy's own entries go into
            // ".orvex-old" and the lock stays. That lock is why a finished roll-forward leaves the
            // lock alone.
            ASSERT_TRUE(orvex::move_entries(target_, target_ / ".orvex-old", nullptr, ec));
            write("game/.orvex-filling.txt", c.marker);
            if (!with_stage) {
                fs::remove_all(target_ / ".orvex-stage");
            }
            // The result is true whenever a marker file exists, whichever way recovery resolves
            // it.
            EXPECT_TRUE(orvex::recover_put_in_place(target_.string()));
            const Tree now = tree_of(target_);
            // With the stage present the new copy always results, whatever the phase. Without it,
            // "up" counts as already finished and anything else brings the old copy back.
            if (with_stage) {
                EXPECT_EQ(now, new_copy()) << describe(now);
            } else if (c.up) {
                // Finished: the new copy is lost, so nothing but the lock.
                EXPECT_EQ(now, (Tree{{".orvex-lock", "file:lock"}})) << describe(now);
            } else {
                EXPECT_EQ(now, with_link(old_copy())) << describe(now);
            }
            EXPECT_EQ(player(), player_copy());
        }
    }
}

TEST_F(SwapRecovery, UnreadableMarkerCountsAsNotUp)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to hand the folder to another user";
    }
    for (const bool with_stage : {true, false}) {
        SCOPED_TRACE(with_stage ? "stage present" : "stage gone");
        make_game();
        fs::remove_all(target_ / ".orvex-old");
        std::error_code ec;
        ASSERT_TRUE(orvex::move_entries(target_, target_ / ".orvex-old", nullptr, ec));
        write("game/.orvex-filling.txt", "A new copy being put in place here (orvex-setup-kit); removed when it "
                                         "is done.\nphase=up\n");
        if (!with_stage) {
            fs::remove_all(target_ / ".orvex-stage");
        }
        // Writable, not readable, by the user who recovers.
        for (fs::recursive_directory_iterator it(target_), end; it != end; ++it) {
            // lchown changes links themselves rather than what they point at, so the copy's link
            // is reassigned without touching its target.
            ASSERT_EQ(::lchown(it->path().c_str(), 65534, 65534), 0);
        }
        ASSERT_EQ(::lchown(target_.c_str(), 65534, 65534), 0);
        // Only the owner's write bit remains, so the unprivileged recovery cannot read the phase
        // and must treat it as not up.
        fs::permissions(target_ / ".orvex-filling.txt", fs::perms::owner_write);
        EXPECT_EQ(test_support::run_unprivileged([&] { return orvex::recover_put_in_place(target_.string()) ? 0 : 1; }),
                  0);
        EXPECT_EQ(tree_of(target_), with_stage ? new_copy() : with_link(old_copy())) << describe(tree_of(target_));
    }
}

TEST_F(SwapRecovery, StageForWithoutMarkerClearsLeftoversTheSameEachTime)
{
    make_game();
    // No marker: recover_put_in_place reports false.
    EXPECT_FALSE(orvex::recover_put_in_place(target_.string()));
    EXPECT_EQ(orvex::stage_for(target_.string()), stage());
    EXPECT_EQ(tree_of(target_), with_link(old_copy()));
    // A second stage_for gives the same path and the same tree, and a trailing slash on the target
    // changes neither.
    EXPECT_EQ(orvex::stage_for(target_.string()), stage());
    EXPECT_EQ(tree_of(target_), with_link(old_copy()));
    EXPECT_EQ(orvex::stage_for(target_.string() + "/"), stage());
}

TEST_F(SwapRecovery, FolderNamedLikeTheMarkerIsNoMarker)
{
    make_game();
    write("game/.orvex-filling.txt/inside.txt", "mine");
    // A folder at the marker's name is no journal: recovery reports false and stage_for leaves the
    // folder and its contents in place.
    EXPECT_FALSE(orvex::recover_put_in_place(target_.string()));
    EXPECT_EQ(orvex::stage_for(target_.string()), stage());
    Tree expected = with_link(old_copy());
    expected[".orvex-filling.txt"] = "folder";
    expected[".orvex-filling.txt/inside.txt"] = "file:mine";
    EXPECT_EQ(tree_of(target_), expected) << describe(tree_of(target_));
}

TEST_F(SwapRecovery, ClearMarkerAloneIsRemoved)
{
    write("game/a.txt", "a");
    write("game/.orvex-filling.txt", "phase=clear\n");
    // A "clear" marker with no stage and no ".orvex-old" leads recovery to remove just the marker.
    EXPECT_TRUE(orvex::recover_put_in_place(target_.string()));
    EXPECT_EQ(tree_of(target_), (Tree{{"a.txt", "file:a"}}));
}

TEST_F(SwapRecovery, StageForOnALinkAFileOrNothingTouchesNothing)
{
    make_game();
    write("game/.orvex-filling.txt", "phase=clear\n");
    fs::create_directory_symlink(target_, root_ / "link");
    write("file", "f");
    const Tree before = tree_of(root_);
    const std::string r = root_.string();
    // For a link, a file or a missing target, stage_for answers "<target>.new" with any trailing
    // slash dropped and recovers nothing. The marker in "game", reachable through the link, stays.
    EXPECT_EQ(orvex::stage_for(r + "/link"), r + "/link.new");
    EXPECT_EQ(orvex::stage_for(r + "/file"), r + "/file.new");
    EXPECT_EQ(orvex::stage_for(r + "/missing"), r + "/missing.new");
    EXPECT_EQ(orvex::stage_for(r + "/missing/"), r + "/missing.new");
    EXPECT_EQ(tree_of(root_), before);
}

// A recovery step that fails keeps the journal; the next one finishes.
TEST_F(SwapRecovery, FailedRecoveryKeepsItsJournalForTheNextTry)
{
    for (const bool with_stage : {true, false}) {
        SCOPED_TRACE(with_stage ? "rolling forward" : "rolling back");
        make_game();
        fs::remove_all(target_ / ".orvex-old");
        std::error_code ec;
        // Half the old entries moved aside, phase "clear".
        ASSERT_TRUE(orvex::move_entries(target_ / "data", target_ / ".orvex-old" / "data", nullptr, ec));
        fs::remove(target_ / "data");
        fs::rename(target_ / "a.txt", target_ / ".orvex-old" / "a.txt");
        ASSERT_TRUE(orvex::write_filling_marker(target_, "clear"));
        if (!with_stage) {
            fs::remove_all(target_ / ".orvex-stage");
        }
        {
            int renames = 0;
            const kv3test::StepRule rule([&](orvex::FileStep step, const fs::path&) {
                // The second rename recovery tries fails, so recovery stops midway in either
                // direction.
                return step == orvex::FileStep::rename && ++renames == 2 ? EIO : 0;
            });
            // stage_for still answers the inner stage even though its recovery failed.
            EXPECT_EQ(orvex::stage_for(target_.string()), stage());
        }
        // The journal survives the failed step: marker, ".orvex-old" and, when present, the stage
        // are all still there.
        EXPECT_TRUE(orvex::filling_marker_present(target_.string()));
        EXPECT_TRUE(fs::exists(target_ / ".orvex-old"));
        EXPECT_EQ(fs::exists(target_ / ".orvex-stage"), with_stage);

        // A second stage_for without faults completes the same recovery.
        EXPECT_EQ(orvex::stage_for(target_.string()), stage());
        EXPECT_EQ(tree_of(target_), with_stage ? new_copy() : with_link(old_copy())) << describe(tree_of(target_));
    }
}

TEST_F(SwapRecovery, FinishMovingUpReportsAMoveThatFails)
{
    make_game();
    // A "phase=up" marker beside the fixture's stage, whose entries finish_moving_up moves up into
    // the target.
    write("game/.orvex-filling.txt", "phase=up\n");
    std::error_code ec;
    {
        const kv3test::StepRule rule([](orvex::FileStep step, const fs::path&) {
            return step == orvex::FileStep::rename ? EIO : 0;
        });
        // Every rename fails, so ec holds EIO while the marker and the stage's entries stay for
        // another try.
        orvex::finish_moving_up(target_, ec);
    }
    EXPECT_EQ(ec.value(), EIO);
    EXPECT_TRUE(orvex::filling_marker_present(target_.string()));
    EXPECT_TRUE(fs::exists(target_ / ".orvex-stage" / "b.txt"));
    // The retry moves b.txt up and then removes both the marker and the emptied stage.
    orvex::finish_moving_up(target_, ec);
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_FALSE(orvex::filling_marker_present(target_.string()));
    EXPECT_FALSE(fs::exists(target_ / ".orvex-stage"));
    EXPECT_EQ(read(target_ / "b.txt"), "new b");
}

}  // namespace
