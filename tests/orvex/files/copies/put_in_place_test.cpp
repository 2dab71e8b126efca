/*
 * Tests orvex::put_in_place, which swaps a freshly built stage folder in for a target, in two
 * forms. The inner form uses a stage at "<target>/.orvex-stage": the target's entries go aside
 * into ".orvex-old" under the journal file ".orvex-filling.txt", and the stage's entries move up.
 * The sibling form uses a stage such as "<target>.part", swapped by renames through
 * "<target>.old". The PutInPlace fixture exercises the inner form and PutBeside the sibling one,
 * both building folders through SwapTest helpers. The tests cover when a target may be replaced,
 * how a stage path is classed as inner, that injected rename failures leave the old copy or a
 * journal recovery can finish, and that a process killed at any step never leaves the target
 * empty. move_entries, is_work_name and lock_path are also checked on their own.
 */
#include "orvex/files/copies/put_in_place.h"

#include "orvex/files/file_steps.h"
#include "orvex/files/copies/swap_recovery.h"
#include "tests/orvex/files/swap_fixture.h"
#include "tests/support/kill_at_step.h"
#include "tests/support/other_file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::describe;
using test_support::kMark;
using test_support::Tree;
using test_support::tree_of;
using test_support::write_at;

class PutInPlace : public test_support::SwapTest {
protected:
    // Swaps the fixture's inner stage in for target_, passing kMark as the name whose presence
    // lets a non-empty target be replaced.
    bool put(const std::string& stage, std::error_code& ec) const
    {
        return orvex::put_in_place(stage, target_.string(), kMark, ec);
    }
};

TEST_F(PutInPlace, InnerSwapLeavesExactlyTheNewCopy)
{
    make_game();
    // Seeded with an error so the test sees that success clears ec rather than leaving it as it
    // was.
    std::error_code ec = std::make_error_code(std::errc::io_error);
    ASSERT_TRUE(put(stage(), ec)) << ec.message();
    EXPECT_FALSE(ec);
    // The target holds the new copy and nothing more: no stage, ".orvex-old" or marker is left
    // behind.
    EXPECT_EQ(tree_of(target_), new_copy()) << describe(tree_of(target_));
    EXPECT_EQ(player(), player_copy());
}

// Each row builds a target, then swaps it with an inner and with a sibling
// stage. A refused swap touches nothing under the test's folder.
TEST_F(PutInPlace, OwnMarkOrOnlyWorkNamesLetATargetBeReplaced)
{
    // One row per kind of target. The two flags give the expected outcome for the inner and for
    // the sibling swap of that same target.
    struct Case {
        std::string what;
        std::function<void(const fs::path& target)> make;
        bool inner_replaced;
        bool beside_replaced;  // any entry at all counts against it
    };
    const auto ordinary = [](const fs::path& t) { write_at(t / "a.txt", "a"); };
    // The mark counts as any kind of entry that resolves: a file, a folder or a link to a file. A
    // dangling link does not count, nor does a mark inside the stage. A lock file alone is enough
    // for the inner swap, which disregards work names, but it blocks the sibling swap.
    const std::vector<Case> cases = {
        {"an empty folder", [](const fs::path&) {}, true, true},
        {"only a lock file", [](const fs::path& t) { write_at(t / ".orvex-lock", "l"); }, true, false},
        {"an ordinary file", ordinary, false, false},
        {"the mark as a file",
         [&](const fs::path& t) {
             ordinary(t);
             write_at(t / kMark, "m");
         },
         true, true},
        {"the mark as a folder",
         [&](const fs::path& t) {
             ordinary(t);
             fs::create_directories(t / kMark);
         },
         true, true},
        {"the mark as a link to a file",
         [&](const fs::path& t) {
             ordinary(t);
             write_at(t.parent_path() / "elsewhere", "e");
             fs::create_symlink(t.parent_path() / "elsewhere", t / kMark);
         },
         true, true},
        {"the mark as a dangling link",
         [&](const fs::path& t) {
             ordinary(t);
             fs::create_symlink(t.parent_path() / "nothing", t / kMark);
         },
         false, false},
        {"the mark only in the inner stage",
         [&](const fs::path& t) {
             ordinary(t);
             write_at(t / ".orvex-stage" / kMark, "m");
         },
         false, false},
    };
    for (const Case& c : cases) {
        for (const bool inner : {true, false}) {
            SCOPED_TRACE(c.what + (inner ? ", inner stage" : ", sibling stage"));
            // Each run starts from a freshly emptied "case" folder, so no row sees another's
            // leftovers.
            const fs::path top = root_ / "case";
            fs::remove_all(top);
            const fs::path target = top / "game";
            const fs::path stage = inner ? target / ".orvex-stage" : top / "game.part";
            fs::create_directories(target);
            c.make(target);
            write_at(stage / "new.txt", "new");
            // The inner run also plants an old ".orvex-old" leftover. Because a refused swap must
            // leave the tree unchanged, even this leftover has to survive a refusal.
            if (inner) {
                write_at(target / ".orvex-old" / "leftover", "l");
            }
            const Tree before = tree_of(top);

            std::error_code ec;
            const bool ok = orvex::put_in_place(stage.string(), target.string(), kMark, ec);
            // The expected outcome is picked by stage form: c.inner_replaced for the inner stage,
            // c.beside_replaced for "game.part".
            const bool replaced = inner ? c.inner_replaced : c.beside_replaced;
            EXPECT_EQ(ok, replaced) << ec.message();
            if (replaced) {
                EXPECT_EQ(read(target / "new.txt"), "new");
                EXPECT_FALSE(fs::exists(stage));
            } else {
                // A refusal reports directory_not_empty. The whole tree under top is compared, so
                // any entry moved, made or removed shows up.
                EXPECT_EQ(ec, std::errc::directory_not_empty);
                EXPECT_EQ(tree_of(top), before) << describe(tree_of(top));
            }
        }
    }
}

// A chdir for the life of the object.
class InFolder {
public:
    // Saves the working folder before switching, so the destructor can return to it. The
    // destructor uses the non-throwing overload because a destructor must not throw.
    explicit InFolder(const fs::path& folder) : saved(fs::current_path()) { fs::current_path(folder); }
    ~InFolder()
    {
        std::error_code ec;
        fs::current_path(saved, ec);
    }

private:
    fs::path saved;
};

// Only a lexically equal stage is the inner one. Any other form is swapped
// as a sibling, which fails here and leaves everything as it was.
TEST_F(PutInPlace, StageIsTheInnerOneOnlyByItsLexicalForm)
{
    struct Case {
        std::string what;
        std::string stage;  // "T" stands for the target's text
        bool inner;
    };
    // Single dots, a named folder followed by "..", and a trailing slash all fold away lexically,
    // leaving text equal to "game/.orvex-stage". A path through the link or an absolute path
    // reaches the same folder on disk but differs in text, so it is swapped as a sibling.
    const std::vector<Case> cases = {
        {"plain", "T/.orvex-stage", true},
        {"with a dot", "T/./.orvex-stage", true},
        {"through a named folder and back", "T/data/../.orvex-stage", true},
        {"with a trailing slash", "T/.orvex-stage/", true},
        {"through a link", "link/.orvex-stage", false},
        {"absolute for a relative target", "ABS/.orvex-stage", false},
    };
    // Runs from root_, so the relative target "game" and the relative link both resolve under the
    // fixture's folder.
    const InFolder here(root_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make_game();
        fs::remove(root_ / "link");
        // The link holds the relative text "game", so "link/.orvex-stage" reaches the real stage
        // under a different spelling.
        fs::create_directory_symlink("game", root_ / "link");
        std::string stage = c.stage;
        // "T/data/../.orvex-stage" becomes "game/data/../.orvex-stage" by replacing the one letter
        // "T". For "ABS/.orvex-stage" the three letters "ABS" give way to target_'s absolute path,
        // and the slash is kept.
        if (stage.rfind("T/", 0) == 0) {
            stage.replace(0, 1, "game");
        } else if (stage.rfind("ABS/", 0) == 0) {
            stage.replace(0, 3, target_.string());
        }
        const Tree before = tree_of(root_);
        std::error_code ec;
        const bool ok = orvex::put_in_place(stage, "game", kMark, ec);
        if (c.inner) {
            EXPECT_TRUE(ok) << ec.message();
            EXPECT_EQ(tree_of(target_), with_link(new_copy())) << describe(tree_of(target_));
        } else {
            EXPECT_FALSE(ok);
            // A stage taken for a sibling fails here with no_such_file_or_directory, and the tree
            // under root_ must come out exactly as before.
            EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
            EXPECT_EQ(tree_of(root_), before) << describe(tree_of(root_));
        }
    }
}

TEST_F(PutInPlace, InnerStageThatIsNoFolderChangesNothing)
{
    make_game();
    fs::remove_all(target_ / ".orvex-stage");
    // The inner stage's path exists but is a file, so there is nothing to move up. The swap fails
    // with no_such_file_or_directory before touching anything.
    write("game/.orvex-stage", "a file");
    const Tree before = tree_of(root_);
    std::error_code ec;
    EXPECT_FALSE(put(stage(), ec));
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
    EXPECT_EQ(tree_of(root_), before);
}

// A marker that cannot be written stops the swap before anything moves.
TEST_F(PutInPlace, UnwritableMarkerFailsWithEaccesBeforeAnythingMoves)
{
    struct Case {
        std::string what;
        std::function<void()> make;
        bool unprivileged;
    };
    // The first two rows occupy the marker's name with a folder or with a link, so it cannot be
    // written as a plain file. victim.txt is part of the compared tree, so the link row also
    // proves the link's target was not truncated. The third row removes write permission from the
    // target and runs unprivileged, because a privileged user passes permission bits.
    const std::vector<Case> cases = {
        {"a folder of the marker's name", [&] { fs::create_directories(target_ / ".orvex-filling.txt"); }, false},
        {"a link of the marker's name",
         [&] {
             write("victim.txt", "not to be truncated");
             fs::create_symlink(root_ / "victim.txt", target_ / ".orvex-filling.txt");
         },
         false},
        {"a target the user cannot write", [&] { fs::permissions(target_, fs::perms(0555)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous row's victim.txt is removed so make_game starts each row from the same
        // tree.
        fs::remove(root_ / "victim.txt");
        make_game();
        c.make();
        const Tree before = tree_of(root_);
        int code = 0;
        if (c.unprivileged) {
            code = test_support::run_unprivileged([&] {
                std::error_code ec;
                // Success and failure are folded into one int so both branches compare the same
                // way against EACCES. 200 stands for success.
                return put(stage(), ec) ? 200 : ec.value();
            });
        } else {
            std::error_code ec;
            code = put(stage(), ec) ? 200 : ec.value();
        }
        EXPECT_EQ(code, EACCES);
        Tree after = tree_of(root_);
        // The leftover of an earlier swap may be gone; nothing else moved.
        EXPECT_EQ(test_support::without(after, "game/.orvex-old"), test_support::without(before, "game/.orvex-old"))
            << describe(after);
    }
}

// The n-th rename fails: the swap is undone. When renames out of
// ".orvex-old" fail too, what could not go back waits there, journalled,
// until a recovery puts the old copy back (the caller removed the stage) or
// finishes the new one (the stage is still there).
TEST_F(PutInPlace, FailedRenameAtEachStepIsUndone)
{
    // A first swap with no failures counts its renames, so the loop below can fail each one in
    // turn.
    int renames = 0;
    {
        make_game();
        // This rule fails nothing: it only counts rename steps.
        const kv3test::StepRule count([&](orvex::FileStep step, const fs::path&) {
            renames += step == orvex::FileStep::rename ? 1 : 0;
            return 0;
        });
        std::error_code ec;
        ASSERT_TRUE(put(stage(), ec));
    }
    ASSERT_EQ(renames, 7);  // four entries aside, three up

    Tree staged = tree_of(root_ / "game" / ".orvex-stage");
    for (int failing = 1; failing <= renames; ++failing) {
        for (const int variant : {0, 1, 2}) {
            // 0: only that rename fails; 1 and 2: renames back out of
            // ".orvex-old" fail too, then the stage is removed (1) or kept (2).
            SCOPED_TRACE("rename " + std::to_string(failing) + ", variant " + std::to_string(variant));
            make_game();
            // Retaken after each make_game so each run compares the stage with its own starting
            // state.
            staged = tree_of(target_ / ".orvex-stage");
            std::error_code ec;
            bool ok = true;
            {
                int seen = 0;
                const kv3test::StepRule rule([&](orvex::FileStep step, const fs::path& path) {
                    if (step != orvex::FileStep::rename) {
                        return 0;
                    }
                    ++seen;
                    // A rename counts as going back from ".orvex-old" when it comes after the
                    // failing one and its path lies directly in ".orvex-old". Example: with
                    // failing 5 and variant 1, rename 5 fails, and so does every later rename
                    // whose path lies directly in ".orvex-old".
                    const bool back_from_old = seen > failing && path.parent_path().filename() == ".orvex-old";
                    return seen == failing || (variant != 0 && back_from_old) ? EIO : 0;
                });
                ok = put(stage(), ec);
            }
            EXPECT_FALSE(ok);
            EXPECT_EQ(ec.value(), EIO);
            // Whatever failed, the stage itself must come out unchanged so that a later
            // roll-forward can still use it.
            EXPECT_EQ(tree_of(target_ / ".orvex-stage"), staged);
            // With only one rename failing, the undo restores the old copy whole and leaves no
            // ".orvex-old" or marker.
            if (variant == 0) {
                EXPECT_EQ(test_support::without(tree_of(target_), ".orvex-stage"), with_link(old_copy()))
                    << describe(tree_of(target_));
                continue;
            }
            // Whether anything stayed in ".orvex-old" depends on which rename failed. When
            // something did, the marker must exist too, carrying the line "phase=clear" that
            // recovery reads.
            const bool kept = fs::exists(target_ / ".orvex-old");
            EXPECT_EQ(kept, fs::exists(target_ / ".orvex-filling.txt"));
            if (kept) {
                EXPECT_NE(read(target_ / ".orvex-filling.txt").find("\nphase=clear\n"), std::string::npos);
            }
            // Variant 1 removes the stage, so stage_for must bring the old copy back. Variant 2
            // keeps the stage: a journalled state rolls forward to the new copy, while a state
            // with nothing kept is already the old copy.
            if (variant == 1) {
                fs::remove_all(target_ / ".orvex-stage");
                EXPECT_EQ(orvex::stage_for(target_.string()), stage());
                EXPECT_EQ(tree_of(target_), with_link(old_copy())) << describe(tree_of(target_));
            } else {
                EXPECT_EQ(orvex::stage_for(target_.string()), stage());
                const Tree expected = kept ? new_copy() : old_copy();
                EXPECT_EQ(test_support::without(tree_of(target_), ".orvex-stage"), with_link(expected))
                    << describe(tree_of(target_));
            }
            EXPECT_EQ(player(), player_copy());
        }
    }
}

// What an earlier undo could not move back is journalled, not a leftover:
// a second swap that fails too keeps it for the recovery.
TEST_F(PutInPlace, EntriesKeptByAnEarlierUndoSurviveAnotherFailedSwap)
{
    make_game();
    // Builds the state an earlier failed undo leaves: a.txt stranded in ".orvex-old" under a
    // marker with phase "clear".
    fs::remove_all(target_ / ".orvex-old");
    fs::create_directories(target_ / ".orvex-old");
    fs::rename(target_ / "a.txt", target_ / ".orvex-old" / "a.txt");
    ASSERT_TRUE(orvex::write_filling_marker(target_, "clear"));
    std::error_code ec;
    {
        // Every rename of an entry directly in the stage fails, so no entry can move up and the
        // swap fails.
        const kv3test::StepRule rule([](orvex::FileStep step, const fs::path& path) {
            return step == orvex::FileStep::rename && path.parent_path().filename() == ".orvex-stage" ? EIO : 0;
        });
        EXPECT_FALSE(put(stage(), ec));
    }
    EXPECT_EQ(ec.value(), EIO);
    // The stranded a.txt is still in ".orvex-old" with its old text. The failed swap neither
    // deleted it as a leftover nor moved it back.
    EXPECT_EQ(read(target_ / ".orvex-old" / "a.txt"), "old a");
    fs::remove_all(target_ / ".orvex-stage");
    // With the stage gone, recovery rolls back and puts a.txt back, giving the old copy whole.
    EXPECT_EQ(orvex::stage_for(target_.string()), stage());
    EXPECT_EQ(tree_of(target_), with_link(old_copy())) << describe(tree_of(target_));
}

TEST_F(PutInPlace, MoveEntriesLeavesWorkNamesAndReplacesNamesakes)
{
    write("from/a.txt", "new a");
    write("from/sub/b.txt", "new b");
    write("from/.orvex-lock", "lock");
    write("from/.orvex-filling.txt", "marker");
    // Work names in the source must stay where they are. The destination already holds a.txt as a
    // dangling link and sub with old.txt.
    fs::create_directories(root_ / "from" / ".orvex-old");
    fs::create_directories(root_ / "from" / ".orvex-stage");
    write("to/sub/old.txt", "old");
    fs::create_symlink(root_ / "nowhere", root_ / "to" / "a.txt");

    std::vector<fs::path> moved;
    std::error_code ec;
    ASSERT_TRUE(orvex::move_entries(root_ / "from", root_ / "to", &moved, ec)) << ec.message();
    // a.txt replaces the dangling link. sub is replaced whole rather than merged, so old.txt is
    // gone.
    EXPECT_EQ(tree_of(root_ / "to"), (Tree{{"a.txt", "file:new a"}, {"sub", "folder"}, {"sub/b.txt", "file:new b"}}));
    EXPECT_EQ(tree_of(root_ / "from"), (Tree{{".orvex-lock", "file:lock"},
                                             {".orvex-filling.txt", "file:marker"},
                                             {".orvex-old", "folder"},
                                             {".orvex-stage", "folder"}}));
    // moved lists only the two top-level entries moved, a.txt and sub, not the files inside sub.
    EXPECT_EQ(moved.size(), 2u);

    // Out of an empty folder: nothing to move, the destination made.
    fs::create_directories(root_ / "empty");
    // nullptr stands in when the caller wants no list. The destination and its missing parents are
    // made even when there is nothing to move.
    EXPECT_TRUE(orvex::move_entries(root_ / "empty", root_ / "made" / "deep", nullptr, ec));
    EXPECT_TRUE(fs::is_directory(root_ / "made" / "deep"));
    // A source that cannot be listed moves nothing.
    EXPECT_FALSE(orvex::move_entries(root_ / "missing", root_ / "made", nullptr, ec));
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}

TEST_F(PutInPlace, WorkNamesAndLockPaths)
{
    for (const char* name : {".orvex-stage", ".orvex-old", ".orvex-filling.txt", ".orvex-lock"}) {
        EXPECT_TRUE(orvex::is_work_name(name)) << name;
    }
    // The test is an exact, case-sensitive match on a bare name. A different case, a missing dot,
    // a folder part, an added suffix or the empty string is no work name.
    for (const char* name : {".orvex-Old", "orvex-old", ".orvex-old/x", "x/.orvex-old", ".orvex-lock.txt", ""}) {
        EXPECT_FALSE(orvex::is_work_name(name)) << name;
    }
    EXPECT_EQ(orvex::old_folder_name(), fs::path(".orvex-old"));

    fs::create_directories(root_ / "folder");
    fs::create_directory_symlink(root_ / "folder", root_ / "link");
    write("file", "f");
    const std::string r = root_.string();
    // The lock goes inside a folder, including one reached through a link. Anything else gets
    // "<path>.lock" beside it, with a trailing slash dropped. Computing the path creates nothing.
    EXPECT_EQ(orvex::lock_path(r + "/folder"), r + "/folder/.orvex-lock");
    EXPECT_EQ(orvex::lock_path(r + "/link"), r + "/link/.orvex-lock");
    EXPECT_EQ(orvex::lock_path(r + "/file"), r + "/file.lock");
    EXPECT_EQ(orvex::lock_path(r + "/missing"), r + "/missing.lock");
    EXPECT_EQ(orvex::lock_path(r + "/missing/"), r + "/missing.lock");
    EXPECT_FALSE(fs::exists(root_ / "folder" / ".orvex-lock"));
}

// Fixture for the sibling swap. SetUp fills "game.part" with the new manifest and b.txt, and
// make_old fills a folder with the old manifest and a.txt, so the two copies differ in every
// entry.
class PutBeside : public test_support::SwapTest {
protected:
    void SetUp() override
    {
        SwapTest::SetUp();
        write("game.part/" + std::string(kMark), "new manifest");
        write("game.part/b.txt", "new b");
    }
    static Tree new_beside() { return {{kMark, "file:new manifest"}, {"b.txt", "file:new b"}}; }
    static Tree old_beside() { return {{kMark, "file:old manifest"}, {"a.txt", "file:old a"}}; }
    void make_old(const std::string& folder) const
    {
        write(folder + "/" + kMark, "old manifest");
        write(folder + "/a.txt", "old a");
    }
    bool put(std::error_code& ec, const std::string& target = "game") const
    {
        return orvex::put_in_place(path("game.part"), path(target), kMark, ec);
    }
};

TEST_F(PutBeside, ReplacesAnExistingTargetAndRemovesItsOldCopy)
{
    make_old("game");
    std::error_code ec;
    ASSERT_TRUE(put(ec)) << ec.message();
    EXPECT_EQ(tree_of(target_), new_beside());
    // Success removes both the intermediate "game.old" and the emptied stage.
    EXPECT_FALSE(fs::exists(root_ / "game.old"));
    EXPECT_FALSE(fs::exists(root_ / "game.part"));
}

TEST_F(PutBeside, MissingTargetGetsItsParents)
{
    std::error_code ec;
    ASSERT_TRUE(orvex::put_in_place(path("game.part"), path("far/away/game"), kMark, ec)) << ec.message();
    EXPECT_EQ(tree_of(root_ / "far/away/game"), new_beside());
    EXPECT_FALSE(fs::exists(root_ / "game.part"));
}

TEST_F(PutBeside, MissingTargetKeepsAStrangersOldFolder)
{
    write("game.old/player.txt", "not the kit's");
    std::error_code ec;
    ASSERT_TRUE(put(ec)) << ec.message();
    EXPECT_EQ(tree_of(target_), new_beside());
    // With no target nothing is renamed to "game.old", so a foreign folder of that name is left
    // alone.
    EXPECT_EQ(read(path("game.old/player.txt")), "not the kit's");
}

TEST_F(PutBeside, FileTargetIsReplacedOnlyWhenEmpty)
{
    write("game", "x");
    std::error_code ec;
    // A non-empty regular file in the target's place blocks the swap just as a non-empty folder
    // without the mark does. An empty file is replaced.
    EXPECT_FALSE(put(ec));
    EXPECT_EQ(ec, std::errc::directory_not_empty);
    EXPECT_EQ(read(path("game")), "x");
    write("game", "");
    ASSERT_TRUE(put(ec)) << ec.message();
    EXPECT_EQ(tree_of(target_), new_beside());
}

TEST_F(PutBeside, LeftoverOldCopyGoesOnlyOnceTheNewOneIsIn)
{
    // make_old writes the mark, so this "game.old" is the kit's own leftover and gets removed once
    // the new copy is in.
    make_old("game.old");
    std::error_code ec;
    ASSERT_TRUE(put(ec)) << ec.message();
    EXPECT_EQ(tree_of(target_), new_beside());
    EXPECT_FALSE(fs::exists(root_ / "game.old"));
}

TEST_F(PutBeside, StrangersOldFolderStopsTheFirstRename)
{
    make_old("game");
    write("game.old/player.txt", "not the kit's");
    const Tree before = tree_of(root_);
    std::error_code ec;
    // A non-empty "game.old" without the mark cannot be cleared, so moving the target aside fails
    // and nothing moves. Only the fact of an error is checked, not its value.
    EXPECT_FALSE(put(ec));
    EXPECT_TRUE(ec);
    EXPECT_EQ(tree_of(root_), before);

    // An empty one is simply replaced.
    fs::remove(root_ / "game.old" / "player.txt");
    ASSERT_TRUE(put(ec)) << ec.message();
    EXPECT_EQ(tree_of(target_), new_beside());
    EXPECT_FALSE(fs::exists(root_ / "game.old"));
}

TEST_F(PutBeside, LinkedTargetIsMovedNotItsFolder)
{
    make_old("real");
    // The target is a link to "real". The link itself is moved aside and removed, so "real" keeps
    // the old copy and the target becomes a real folder.
    fs::create_directory_symlink(root_ / "real", target_);
    std::error_code ec;
    ASSERT_TRUE(put(ec)) << ec.message();
    EXPECT_FALSE(fs::is_symlink(target_));
    EXPECT_EQ(tree_of(target_), new_beside());
    EXPECT_EQ(tree_of(root_ / "real"), old_beside());
    // symlink_status is used because exists on a dangling link would follow it and report false.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root_ / "game.old")));
}

// Wherever the process ends, the target holds the previous copy or the new
// one, never nothing; and what a stop left is cleared by the next swap.
TEST_F(PutBeside, TheTargetIsNeverMissingWhereverTheSwapStops)
{
    bool saw_new = false;
    // The first lambda rebuilds the starting state for each run, the second runs the swap, and the
    // third inspects what each run left.
    kv3test::kill_after_each_step(
        [&] {
            std::error_code ec;
            // The non-throwing overload, since root_ may already be gone.
            fs::remove_all(root_, ec);
            fs::create_directories(root_);
            make_old("game");
            write("game.part/" + std::string(kMark), "new manifest");
            write("game.part/b.txt", "new b");
        },
        [&] {
            std::error_code ec;
            return put(ec);
        },
        [&](int steps, kv3test::StepEnd end) {
            const std::string when = "killed after " + std::to_string(steps);
            ASSERT_NE(end, kv3test::StepEnd::failed) << when;
            const Tree now = tree_of(target_);
            EXPECT_TRUE(now == old_beside() || now == new_beside()) << when << "\n" << describe(now);
            saw_new = saw_new || now == new_beside();
            // Once the new copy is in, any non-empty leftover must still hold its mark. The mark
            // goes last, so a leftover can still be told apart as the kit's own.
            if (now == new_beside()) {
                // A leftover is the kit's own: its mark is the last to go.
                for (const char* left : {"game.part", "game.old"}) {
                    if (fs::exists(fs::symlink_status(root_ / left)) && !fs::is_empty(root_ / left)) {
                        EXPECT_TRUE(fs::exists(root_ / left / kMark)) << when << ": " << left;
                    }
                }
            }
        });
    // At least one run must have got far enough for the new copy to be in place.
    EXPECT_TRUE(saw_new);
}

// A stage on another file system cannot be renamed into place.
TEST_F(PutBeside, StageOnAnotherFileSystemLeavesThePreviousCopy)
{
    const kv3test::OtherFileSystem other(root_);
    if (other.path().empty()) {
        GTEST_SKIP() << "no second file system: /dev/shm is the test's, and only root mounts one";
    }
    const fs::path& shm = other.path();
    const auto stage_there = [&] {
        fs::remove_all(shm / "game.part");
        write_at(shm / "game.part" / kMark, "new manifest");
    };

    stage_there();
    make_old("game");
    std::error_code ec;
    EXPECT_FALSE(orvex::put_in_place((shm / "game.part").string(), target_.string(), kMark, ec));
    // A rename cannot cross file systems, so the error is cross_device_link.
    EXPECT_EQ(ec, std::errc::cross_device_link);
    EXPECT_EQ(tree_of(target_), old_beside());
    // No "game.old" is left, and the target still holds the old copy.
    EXPECT_FALSE(fs::exists(root_ / "game.old"));

    // With the target missing, the leftover old copy is all there is.
    fs::rename(target_, root_ / "game.old");
    stage_there();
    // The stage cannot arrive, yet the leftover "game.old" must be kept, not cleared, because it
    // is the only copy.
    EXPECT_FALSE(orvex::put_in_place((shm / "game.part").string(), target_.string(), kMark, ec));
    EXPECT_EQ(ec, std::errc::cross_device_link);
    EXPECT_FALSE(fs::exists(target_));
    EXPECT_EQ(tree_of(root_ / "game.old"), old_beside());
}

}  // namespace
