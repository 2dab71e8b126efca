/*
 * Tests `put_new_copy_in_place`, which swaps an unpacked new copy into the place of an installed
 * folder or AppImage while moving the carried entries across. It also tests the start-up repair
 * that settles an interrupted swap. The fixture builds the layout, snapshots entries with their
 * modes and works out the expected results. The swap works through ".new" and ".old" sibling names
 * beside the installed copy, which must be gone after success or failure. Injected step failures,
 * refused renames and kills after each file step check that the place always ends as one whole
 * copy, old or new.
 */
#include "orvex/files/folders/foreign_files.h"
#include "orvex/update/apply/new_copy_swap.h"
#include "orvex/update/apply/update_repair.h"
#include "tests/orvex/update/update_swap_fixture.h"
#include "tests/support/kill_at_step.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using test_support::listing;
using test_support::Snapshot;
using test_support::snapshot;

class NewCopySwapTest : public test_support::UpdateSwapTest {
protected:
    // The third argument is the program's name inside the copy; the AppImage test passes an empty
    // one.
    bool put(std::string& error) const
    {
        return orvex::put_new_copy_in_place(new_copy_.string(), installed_.string(), "game", error, carried());
    }

    // Uses `symlink_status` so a leftover link under a sibling name is caught even when it
    // dangles.
    void expect_no_siblings() const
    {
        EXPECT_FALSE(fs::exists(fs::symlink_status(new_sibling())));
        EXPECT_FALSE(fs::exists(fs::symlink_status(old_sibling())));
    }
};

TEST_F(NewCopySwapTest, NewCopyTakesThePlaceWithTheCarriedEntriesLinksAndModes)
{
    make_layout();
    const Snapshot old_copy = snapshot(installed_);
    std::string error;
    ASSERT_TRUE(put(error)) << error;
    // Expected: the new copy with the old copy's carried entries laid over it, links and modes
    // included; the dangling link stays a link.
    EXPECT_EQ(listing(snapshot(installed_)), listing(new_with_carried(old_copy)));
    EXPECT_EQ(read(path("game/current")), "new b, read only");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(installed_ / "dangling")));
    expect_no_siblings();
    // The new copy is copied, not taken: the caller removes its own folder.
    EXPECT_EQ(read(path("work/unpacked/game")), "new program");
}

// Both missing paths are caught before any sibling is made, and each error names the missing path.
TEST_F(NewCopySwapTest, MissingCopiesFailBeforeAnythingChanges)
{
    make_layout();
    const Snapshot old_copy = snapshot(installed_);
    std::string error;
    EXPECT_FALSE(orvex::put_new_copy_in_place(path("work/none"), installed_.string(), "game", error, carried()));
    EXPECT_EQ(error, "the new copy is not there: " + path("work/none"));
    EXPECT_FALSE(orvex::put_new_copy_in_place(new_copy_.string(), path("gone"), "game", error, carried()));
    EXPECT_EQ(error, "the program to replace is not there: " + path("gone"));
    EXPECT_EQ(listing(snapshot(installed_)), listing(old_copy));
    expect_no_siblings();
}

// What stands under a sibling's name before the swap, and whether the swap
// may clear it.
struct SiblingCase {
    const char* what;
    std::function<void(const fs::path& sibling, test_support::UpdateSwapTest& test)> make;
    bool cleared;
};

// Each case is placed first at the ".new" name, then at the ".old" name. The swap clears it only
// when it is an update's marked copy, an empty folder or a plain file. A folder without the mark,
// a mark that is a link, or a link to a marked copy stops the swap with an error. The sibling and
// the installed copy are then left exactly as they were.
TEST_F(NewCopySwapTest, OnlyTheUpdatesOwnCopiesAndPlainFilesAreClearedFromTheSiblingNames)
{
    const auto write_at = [](const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    };
    const std::vector<SiblingCase> cases = {
        {"a marked copy", [&](const fs::path& s, auto&) {
             write_at(s / "game", "a copy");
             write_at(s / "saves/slot1.sav", "a carried save in a finished copy");
             write_at(s / orvex::kUpdateCopyMarkName, "mark");
             // Older than the folder's own saves: kept beside them.
             fs::last_write_time(s / "saves", fs::file_time_type::clock::now() - std::chrono::hours(1));
         }, true},
        {"an empty folder", [](const fs::path& s, auto&) { fs::create_directory(s); }, true},
        {"a plain file", [&](const fs::path& s, auto&) { write_at(s, "a file"); }, true},
        {"a player's folder holding the program", [&](const fs::path& s, auto&) {
             write_at(s / "game", "the player's own copy");
             write_at(s / "notes.txt", "keep me");
         }, false},
        {"a folder whose mark is a link", [&](const fs::path& s, auto&) {
             write_at(s / "game", "a copy");
             write_at(s.string() + "-mark", "mark");
             fs::create_symlink(s.string() + "-mark", s / orvex::kUpdateCopyMarkName);
         }, false},
        {"a link to a marked copy", [&](const fs::path& s, auto&) {
             write_at(s.string() + "-target/" + orvex::kUpdateCopyMarkName, "mark");
             fs::create_directory_symlink(s.string() + "-target", s);
         }, false},
    };
    for (const SiblingCase& c : cases) {
        for (const bool new_name : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (new_name ? " at .new" : " at .old"));
            make_layout();
            const fs::path sibling = new_name ? new_sibling() : old_sibling();
            c.make(sibling, *this);
            const Snapshot old_copy = snapshot(installed_);
            const Snapshot before = snapshot(sibling);
            std::string error;
            const bool done = put(error);
            EXPECT_EQ(done, c.cleared) << error;
            if (c.cleared) {
                Snapshot expected = new_with_carried(old_copy);
                if (before.count("saves/slot1.sav") != 0) {
                    // A carried entry in a copy the update left is the
                    // player's: it is never removed with the copy.
                    expected["saves.kept"] = before.at("saves");
                    expected["saves.kept/slot1.sav"] = before.at("saves/slot1.sav");
                }
                EXPECT_EQ(listing(snapshot(installed_)), listing(expected));
                expect_no_siblings();
            } else {
                EXPECT_EQ(error, sibling.string() + " is in the way and is not this game's: move it and try again");
                EXPECT_EQ(listing(snapshot(installed_)), listing(old_copy));
                EXPECT_EQ(listing(snapshot(sibling)), listing(before));
            }
            std::error_code ec;
            // Clears what a refused case left, so the next round starts with free sibling names.
            fs::remove_all(sibling, ec);
        }
    }
}

TEST_F(NewCopySwapTest, CarriedNamesTheReleaseShipsOrThatAreNotPlainNamesAreRefusedOrPassedOver)
{
    make_layout();
    const Snapshot old_copy = snapshot(installed_);
    std::string error;
    // "data" is a name the new copy ships, so carrying it is refused before anything changes: the
    // release's own entry would otherwise be replaced by the old one.
    EXPECT_FALSE(orvex::put_new_copy_in_place(new_copy_.string(), installed_.string(), "game", error,
                                              {"saves", "data", "portable.txt"}));
    EXPECT_EQ(error, "the new copy holds data, which stays with the installed copy (no release ships it)");
    EXPECT_EQ(listing(snapshot(installed_)), listing(old_copy));
    expect_no_siblings();

    // Missing, not plain, or the mark's own name: none is moved, and the
    // entries of the old copy they name go with it.
    ASSERT_TRUE(orvex::put_new_copy_in_place(new_copy_.string(), installed_.string(), "game", error,
                                             {"saves", "missing.cfg", "saves/slot1.sav", "../game", "", ".", "data/",
                                              orvex::kUpdateCopyMarkName}))
        << error;
    // Only entries under saves come from the old copy; every other path matches the new copy.
    Snapshot expected = snapshot(new_copy_);
    for (const auto& [name, what] : test_support::only_under(old_copy, {"saves"})) {
        expected[name] = what;
    }
    EXPECT_EQ(listing(snapshot(installed_)), listing(expected));
    expect_no_siblings();
}

TEST_F(NewCopySwapTest, AFailureAtAnyStepKeepsTheOldCopyWhole)
{
    // Round n fails the n-th file step with EIO. The loop ends at the first round in which the
    // swap finished before reaching that step.
    for (int failing = 0;; ++failing) {
        SCOPED_TRACE("step " + std::to_string(failing) + " fails");
        make_layout();
        const Snapshot old_copy = snapshot(installed_);
        int taken = 0;
        bool fired = false;
        std::string error;
        bool done = false;
        {
            // The block limits the rule's life to the swap, so the snapshots and checks below run
            // with no injected failure.
            const kv3test::StepRule rule([&](orvex::FileStep, const fs::path&) {
                if (taken++ != failing) {
                    return 0;
                }
                fired = true;
                return EIO;
            });
            done = put(error);
        }
        if (done) {
            // Only the tidying after the swap may have failed: the old copy
            // waits, marked, and so may the mark in the new one, both for
            // the next start.
            Snapshot now = snapshot(installed_);
            now.erase(orvex::kUpdateCopyMarkName);
            EXPECT_EQ(listing(now), listing(new_with_carried(old_copy)));
            EXPECT_FALSE(fs::exists(fs::symlink_status(new_sibling())));
            if (fs::exists(fs::symlink_status(old_sibling()))) {
                EXPECT_TRUE(orvex::is_update_leftover(old_sibling()));
            }
        } else {
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(listing(snapshot(installed_)), listing(old_copy)) << error;
            expect_no_siblings();
        }
        if (!fired) {
            EXPECT_TRUE(done);
            // The swap must have passed more than 20 file steps, so the failures above were tried
            // at each of them.
            EXPECT_GT(failing, 20);
            break;
        }
    }
}

// Refusing the first rename onto the ".new" sibling with EINVAL stands for a file system that
// cannot exchange two names. The count of 2 shows the swap renamed at that name once more, and it
// still ends with the new copy.
TEST_F(NewCopySwapTest, WhereNamesCannotBeExchangedTwoRenamesDoIt)
{
    make_layout();
    const Snapshot old_copy = snapshot(installed_);
    int refused = 0;
    const kv3test::StepRule rule([&](orvex::FileStep step, const fs::path& path) {
        if (step == orvex::FileStep::rename && path == new_sibling() && refused++ == 0) {
            return EINVAL;
        }
        return 0;
    });
    std::string error;
    ASSERT_TRUE(put(error)) << error;
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(listing(snapshot(installed_)), listing(new_with_carried(old_copy)));
    expect_no_siblings();
}

TEST_F(NewCopySwapTest, ACopyThatCannotBeMadeAsItIsLeavesNothingBeside)
{
    make_layout();
    // A named pipe in the new copy cannot be copied, so writing the sibling fails with
    // `operation_not_supported`. The error must quote that message, and no partial sibling may
    // remain.
    ASSERT_EQ(::mkfifo(path("work/unpacked/data/pipe").c_str(), 0644), 0);
    const Snapshot old_copy = snapshot(installed_);
    std::string error;
    EXPECT_FALSE(put(error));
    EXPECT_EQ(error, "the new copy could not be written beside the old one (" +
                         std::make_error_code(std::errc::operation_not_supported).message() + ")");
    EXPECT_EQ(listing(snapshot(installed_)), listing(old_copy));
    expect_no_siblings();
}

TEST_F(NewCopySwapTest, TheMarkIsNoForeignFileOfTheGamesFolder)
{
    make_layout();
    // The record names the program, "data/a.pak" and a file the folder lacks. Only the mark file
    // is left unnamed, so an empty result shows the mark is passed over. Both flags start true to
    // prove the call sets them.
    write("game/rewrought-files.sha256",
          std::string(64, 'a') + "  game\n" + std::string(64, 'b') + "  data/a.pak\n" + std::string(64, 'c') +
              "  data/old-only.pak\n");
    write(std::string("game/") + orvex::kUpdateCopyMarkName, "mark");
    bool no_manifest = true;
    bool incomplete = true;
    EXPECT_TRUE(orvex::files_not_in_manifest(installed_.string(), carried(), 3, &no_manifest, &incomplete).empty());
    EXPECT_FALSE(no_manifest);
    EXPECT_FALSE(incomplete);
}

// Both copies have a 0555 data folder, and the whole tree belongs to uid and gid 65534. The swap,
// run unprivileged, must still put the new copy in place with the carried entries.
TEST_F(NewCopySwapTest, AUserSwapsACopyWhoseFoldersForbidWriting)
{
    make_layout();
    // A release that ships read-only folders, installed and new.
    fs::permissions(new_copy_ / "data", fs::perms(0555));
    fs::permissions(installed_ / "data", fs::perms(0555));
    ASSERT_EQ(kv3test::run_program({"chown", "-R", "65534:65534", root_.string()}), 0);
    const Snapshot old_copy = snapshot(installed_);
    const int code = test_support::run_unprivileged([&] {
        std::string error;
        if (!put(error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(listing(snapshot(installed_)), listing(new_with_carried(old_copy)));
    expect_no_siblings();
}

// Each kill test: the swap in a child killed after each step in turn; the
// next start, a fresh process, repairs; the folder is then the old copy or
// the new one, every carried entry once; a later swap still goes through.
class SwapKillTest : public NewCopySwapTest {
protected:
    // The first function is the next start: a fresh child that repairs, then removes any old copy
    // left behind. The second runs a later swap and expects exactly the new copy. `also` adds a
    // step rule on top of the kills.
    void kill_after_each_step(const kv3test::StepRule::Rule& also)
    {
        expect_one_whole_copy_after_each_kill(
            [&] {
                return test_support::run_in_child([&] {
                    orvex::repair_interrupted_update(installed_.string(), carried(), "game");
                    orvex::remove_left_old_copy(installed_.string(), "game", nullptr);
                    return 0;
                });
            },
            [&](const Snapshot& new_copy) {
                std::string error;
                EXPECT_TRUE(put(error)) << error;
                EXPECT_EQ(listing(snapshot(installed_)), listing(new_copy));
            },
            also);
    }
};

TEST_F(SwapKillTest, AFolderCopyKilledAfterEachStepIsTheOldOrTheNewCopyAtTheNextStart)
{
    kill_after_each_step({});
}

TEST_F(SwapKillTest, WithTheExchangeRefusedTooTheNextStartFindsOneWholeCopy)
{
    bool refused = false;
    // `refused` is set on the first refusal, so only that rename onto ".new" fails and later ones
    // go through.
    kill_after_each_step([&](orvex::FileStep step, const fs::path& path) {
        if (step == orvex::FileStep::rename && path == new_sibling() && !refused) {
            refused = true;
            return EINVAL;
        }
        return 0;
    });
}

// An AppImage is one file, so the place is the file itself and nothing is carried. A file already
// named "Game.AppImage.old" is the player's, and neither the swap nor the repair may touch it.
TEST_F(SwapKillTest, AnAppImageKilledAfterEachStepIsTheOldOrTheNewFile)
{
    const fs::path apps = root_ / "apps";
    const fs::path image = apps / "Game.AppImage";
    const fs::path package = root_ / "work" / "Game.AppImage";
    const auto prepare = [&] {
        std::error_code ec;
        fs::remove_all(root_, ec);
        fs::create_directories(root_);
        write("apps/Game.AppImage", "old image");
        write("apps/Game.AppImage.old", "the player's own older image");
        write("work/Game.AppImage", "new image");
        fs::permissions(image, fs::perms(0755));
        fs::permissions(package, fs::perms(0755));
    };
    const auto put_image = [&] {
        std::string error;
        return orvex::put_new_copy_in_place(package.string(), image.string(), "", error, {});
    };
    int new_seen = 0;
    // Each run rebuilds the layout with `prepare` and kills the swap after one more step. The
    // callback gets the number of steps taken and how the run ended, and the total number of runs
    // is returned.
    const int runs = kv3test::kill_after_each_step(prepare, put_image, [&](int steps, kv3test::StepEnd end) {
        SCOPED_TRACE("killed after " + std::to_string(steps) + " steps");
        EXPECT_EQ(test_support::run_in_child([&] {
                      orvex::repair_interrupted_update(apps.string(), {}, "Game.AppImage");
                      orvex::remove_left_old_copy(apps.string(), "Game.AppImage", nullptr);
                      return 0;
                  }),
                  0);
        const std::string now = test_support::entry_text(image);
        // After repair the image is the new one or the old one, both with mode 0755. The old one
        // is allowed only when the run did not finish.
        if (now == "file 0755 new image") {
            ++new_seen;
        } else {
            EXPECT_EQ(now, "file 0755 old image");
            EXPECT_NE(end, kv3test::StepEnd::done);
        }
        EXPECT_EQ(read((apps / "Game.AppImage.old").string()), "the player's own older image");
        EXPECT_TRUE(put_image());
        EXPECT_EQ(test_support::entry_text(image), "file 0755 new image");
        EXPECT_FALSE(fs::exists(fs::symlink_status(image.string() + ".new")));
    });
    // At least three runs, and at least one that already held the new image, show that the kills
    // reached past the swap itself.
    EXPECT_GE(runs, 3);
    EXPECT_GE(new_seen, 1);
}

} // namespace
