/*
 * Tests two repairs of a folder copy whose update stopped part way, on the installed folder "game"
 * and its "game.new" and "game.old" siblings that the swap fixture lays out.
 * repair_interrupted_update renames a marked old copy back when the folder is missing, then moves
 * carried entries back from a marked sibling. remove_left_old_copy removes an old sibling only
 * when it holds the update mark or is empty. Both return notes of what they did, compared word for
 * word. Where a step must fail, the tests run it as an unprivileged user to check the note's
 * reason and what stays.
 */
#include "orvex/update/update_repair.h"
#include "tests/orvex/update/update_swap_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using test_support::listing;
using test_support::Snapshot;
using test_support::snapshot;

class UpdateRepairTest : public test_support::UpdateSwapTest {
protected:
    // Writes the update mark file into a folder named relative to the fixture's root; the tests
    // show that only a folder holding it is taken from.
    void mark(const std::string& folder) const { write(folder + "/" + orvex::kUpdateCopyMarkName, "mark"); }

    std::vector<std::string> repair() const
    {
        // Passes the fixture's carried() list and the program name "game"; the notes come back in
        // the order the repair acted.
        return orvex::repair_interrupted_update(installed_.string(), carried(), "game");
    }

    std::string moved_note(const std::string& entry) const
    {
        return entry + " moved back into " + installed_.string() + " (an update had stopped part way)";
    }
};

TEST_F(UpdateRepairTest, CarriedEntriesComeBackFromAMarkedSiblingUnlessTheFolderHasThemAlready)
{
    make_layout();
    // Stopped while carrying: the save folder went across, the portable
    // mark did not; the new sibling also holds a portable mark of its own.
    fs::create_directory(new_sibling());
    fs::rename(installed_ / "saves", fs::path(new_sibling()) / "saves");
    write("game.new/game", "new program");
    write("game.new/portable.txt", "the new sibling's");
    mark("game.new");
    // The installed folder carries a mark too, which the repair must take off.
    mark("game");
    const Snapshot save = snapshot(fs::path(new_sibling()) / "saves");

    // Only saves is moved: the folder's own portable.txt stays over the sibling's, and the
    // sibling's copy stays where it is.
    EXPECT_EQ(repair(), std::vector<std::string>{moved_note(new_sibling() + "/saves")});
    EXPECT_EQ(listing(snapshot(installed_ / "saves")), listing(save));
    EXPECT_EQ(read(path("game/portable.txt")), "portable");
    EXPECT_EQ(read(path("game.new/portable.txt")), "the new sibling's");
    EXPECT_FALSE(fs::exists(installed_ / orvex::kUpdateCopyMarkName));
    // The siblings stay for the next swap.
    EXPECT_TRUE(orvex::holds_update_mark(new_sibling()));
    // A second run finds nothing left to do, so running the repair again changes nothing.
    EXPECT_TRUE(repair().empty());
}

TEST_F(UpdateRepairTest, ASiblingWithoutTheMarkIsNeverTakenFrom)
{
    make_layout();
    fs::remove_all(installed_ / "saves");
    // game.old holds saves and a file of the program's name but no mark, so it is left alone even
    // though the folder lacks saves.
    write("game.old/game", "the player's copy, with the program");
    write("game.old/saves/slot1.sav", "the player's other save");
    EXPECT_TRUE(repair().empty());
    EXPECT_FALSE(fs::exists(installed_ / "saves"));
    EXPECT_EQ(read(path("game.old/saves/slot1.sav")), "the player's other save");
}

TEST_F(UpdateRepairTest, AnOldCopyMovedAsideAloneIsRenamedBackAndTheCarriedEntriesFollow)
{
    make_layout();
    const Snapshot old_copy = snapshot(installed_);
    // The first of two renames: the installed folder is missing.
    fs::create_directory(new_sibling());
    fs::rename(installed_ / "saves", fs::path(new_sibling()) / "saves");
    fs::rename(installed_ / "portable.txt", fs::path(new_sibling()) / "portable.txt");
    mark("game.new");
    // The mark goes into "game" before the rename, so the old sibling it becomes is marked.
    mark("game");
    fs::rename(installed_, old_sibling());

    // The old copy is renamed back first, and only then do the carried entries follow, in
    // carried() order.
    const std::vector<std::string> notes = repair();
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0], old_sibling() + " moved back to " + installed_.string() + " (an update had stopped part way)");
    EXPECT_EQ(notes[1], moved_note(new_sibling() + "/saves"));
    EXPECT_EQ(notes[2], moved_note(new_sibling() + "/portable.txt"));
    EXPECT_EQ(listing(snapshot(installed_)), listing(old_copy));
    // The folder matches its state before the update, and the fixture sees nothing left over.
    EXPECT_EQ(leftovers_seen(), "");
}

TEST_F(UpdateRepairTest, AMissingFolderIsNotMadeFromAnUnmarkedOldSibling)
{
    make_layout();
    // The old sibling has no mark, so the missing folder stays missing.
    fs::rename(installed_, old_sibling());
    EXPECT_TRUE(repair().empty());
    EXPECT_FALSE(fs::exists(installed_));
    EXPECT_TRUE(fs::exists(old_sibling()));
}

TEST_F(UpdateRepairTest, AnEntryThatCannotComeBackIsNotedWithTheReason)
{
    make_layout();
    fs::remove_all(installed_ / "saves");
    write("game.new/saves/slot1.sav", "carried");
    mark("game.new");
    // The child returns 0 only for exactly one note that starts with the expected text and the
    // opening parenthesis before the reason.
    const int code = test_support::run_unprivileged([&] {
        // As nobody, the root-owned folders cannot take the entry.
        const std::vector<std::string> notes = repair();
        return notes.size() == 1 && notes[0].find(new_sibling() + "/saves could not be moved back into " +
                                                  installed_.string() + " (") == 0
                   ? 0
                   : 1;
    });
    EXPECT_EQ(code, 0);
    // The entry that failed to move stays unchanged in the sibling.
    EXPECT_EQ(read(path("game.new/saves/slot1.sav")), "carried");
}

TEST_F(UpdateRepairTest, OnlyAnOldCopyTheUpdateLeftIsRemoved)
{
    make_layout();
    bool stays = true;
    // With no old sibling there is nothing to do: no notes, and stays is cleared.
    EXPECT_TRUE(orvex::remove_left_old_copy(installed_.string(), "game", &stays).empty());
    EXPECT_FALSE(stays);

    const std::string removed = old_sibling() + " (left by an earlier update) removed";
    const std::string in_the_way =
        old_sibling() + " is in the way and is not this game's: it stays, and the game can't update while it is there";

    write("game.old/game", "old program");
    write("game.old/data/a.pak", "old a");
    mark("game.old");
    EXPECT_EQ(orvex::remove_left_old_copy(installed_.string(), "game", &stays), std::vector<std::string>{removed});
    EXPECT_FALSE(stays);
    EXPECT_FALSE(fs::exists(old_sibling()));

    // What a stop after the mark, the last entry, leaves.
    fs::create_directory(old_sibling());
    EXPECT_EQ(orvex::remove_left_old_copy(installed_.string(), "game", &stays), std::vector<std::string>{removed});
    EXPECT_FALSE(fs::exists(old_sibling()));

    write("game.old/game", "the player's copy");
    // An unmarked folder with content stays, the note says why, and stays is set for the caller.
    EXPECT_EQ(orvex::remove_left_old_copy(installed_.string(), "game", &stays), std::vector<std::string>{in_the_way});
    EXPECT_TRUE(stays);
    EXPECT_EQ(read(path("game.old/game")), "the player's copy");
    fs::remove_all(old_sibling());

    write("game.old", "a file");
    // A plain file at the name is treated the same way, and a null pointer for stays is accepted.
    EXPECT_EQ(orvex::remove_left_old_copy(installed_.string(), "game", nullptr), std::vector<std::string>{in_the_way});
    EXPECT_EQ(read(path("game.old")), "a file");
}

TEST_F(UpdateRepairTest, AnOldCopyThatCannotBeRemovedStaysAndSaysWhy)
{
    make_layout();
    write("game.old/game", "old program");
    mark("game.old");
    // As an unprivileged user the marked copy cannot be removed; the child checks that stays is
    // set and that the one note gives a reason after the opening parenthesis.
    const int code = test_support::run_unprivileged([&] {
        bool stays = false;
        const std::vector<std::string> notes = orvex::remove_left_old_copy(installed_.string(), "game", &stays);
        return stays && notes.size() == 1 &&
                       notes[0].find(old_sibling() + " (left by an earlier update) could not be removed (") == 0
                   ? 0
                   : 1;
    });
    EXPECT_EQ(code, 0);
    // The mark survives, so a later call still sees the copy as the update's own.
    EXPECT_TRUE(orvex::holds_update_mark(old_sibling()));
}

} // namespace
