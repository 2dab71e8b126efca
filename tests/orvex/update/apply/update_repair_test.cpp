/*
 * Tests how the update's repair puts a folder copy right after a swap that stopped part way. Each
 * test builds the fixture's layout with make_layout(), which must come first. It then acts out the
 * stop by moving entries or the whole folder into the "game.new" or "game.old" sibling and writing
 * copy marks. Last it calls repair_interrupted_update, remove_left_old_copy or
 * remove_left_new_copy and checks three things: the exact notes returned, where each of the
 * player's entries ended up, and which marks remain. Cases that must see a rename or removal fail
 * run through run_unprivileged and report back by exit code.
 */
#include "orvex/update/apply/update_repair.h"
#include "tests/orvex/update/update_swap_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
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
    // Writes the copy mark into `folder`, relative to the test root; the tests place it where a
    // stopped swap would have left it, and its text is never checked.
    void mark(const std::string& folder) const { write(folder + "/" + orvex::kUpdateCopyMarkName, "mark"); }

    // Runs the repair on the installed folder with the fixture's carried entries and "game" as the
    // program's name; each note it returns stands for one thing it did or could not do.
    std::vector<std::string> repair() const
    {
        return orvex::repair_interrupted_update(installed_.string(), carried(), "game");
    }

    // The exact note for one entry moved back in, e.g. "<root>/game.new/saves moved back into
    // <root>/game (an update had stopped part way)".
    std::string moved_note(const std::string& entry) const
    {
        return entry + " moved back into " + installed_.string() + " (an update had stopped part way)";
    }
};

TEST_F(UpdateRepairTest, CarriedEntriesComeBackFromAMarkedSiblingAndANamesakeIsKeptBeside)
{
    make_layout();
    // Stopped while carrying: the save folder went across, the portable
    // mark did not; the new sibling also holds a portable mark, written
    // after the folder's own.
    fs::create_directory(new_sibling());
    fs::rename(installed_ / "saves", fs::path(new_sibling()) / "saves");
    write("game.new/game", "new program");
    write("game.new/portable.txt", "the new sibling's");
    // An hour older than now, the folder's portable.txt loses to the sibling's; the repair keeps
    // it beside as ".kept" instead of overwriting either.
    fs::last_write_time(installed_ / "portable.txt", fs::file_time_type::clock::now() - std::chrono::hours(1));
    mark("game.new");
    mark("game");
    // Taken before the repair so the saves can be compared after their move back.
    const Snapshot save = snapshot(fs::path(new_sibling()) / "saves");

    // Two notes, in this order: the save folder moved back, then the namesake, where the older
    // file is kept and the newer one takes its place.
    EXPECT_EQ(repair(), (std::vector<std::string>{
                            moved_note(new_sibling() + "/saves"),
                            path("game/portable.txt") + " kept as " + path("game/portable.txt.kept") + ", and the newer " +
                                new_sibling() + "/portable.txt moved back in its place (an update had stopped part way)"}));
    EXPECT_EQ(listing(snapshot(installed_ / "saves")), listing(save));
    EXPECT_EQ(read(path("game/portable.txt")), "the new sibling's");
    EXPECT_EQ(read(path("game/portable.txt.kept")), "portable");
    // After the repair, the installed folder no longer holds the copy mark.
    EXPECT_FALSE(fs::exists(installed_ / orvex::kUpdateCopyMarkName));
    // The siblings stay for the next swap, holding nothing of the player's.
    EXPECT_TRUE(orvex::holds_update_mark(new_sibling()));
    EXPECT_EQ(leftovers_seen(), "");
    // A second repair finds nothing to do and returns no notes.
    EXPECT_TRUE(repair().empty());
}

TEST_F(UpdateRepairTest, OfTwoNamesakesTheOlderIsRenamedBesideAndNothingIsLost)
{
    // One way the two entries can be ordered in time, plus the names already taken beside the
    // folder's entry.
    struct Case {
        const char* name;
        bool sibling_older;
        std::vector<std::string> taken;  // names beside the folder's entry already taken
        std::string kept;                // where the older one goes
    };
    // With "saves.kept" and "saves.kept-2" taken, the older entry goes to "saves.kept-3": the
    // suffix counts up past each taken name.
    const Case cases[] = {
        {"the sibling's older", true, {}, "saves.kept"},
        {"the folder's older", false, {}, "saves.kept"},
        {"the first names taken", true, {"saves.kept", "saves.kept-2"}, "saves.kept-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make_layout();
        for (const std::string& name : c.taken) {
            write("game/" + name, "taken");
        }
        write("game.old/game", "old program");
        mark("game.old");
        // Either copy of "saves" may be the older one; the repair must keep whichever is newer in
        // place.
        const std::string older = c.sibling_older ? "game.old/saves" : "game/saves";
        const std::string newer = c.sibling_older ? "game/saves" : "game.old/saves";
        write(older + "/slot.sav", "older");
        // The older folder is backdated after its file is written, so the write cannot refresh its
        // time; the newer one is made anew, so its time is now.
        fs::last_write_time(root_ / older, fs::file_time_type::clock::now() - std::chrono::hours(1));
        fs::remove_all(root_ / newer);
        write(newer + "/slot.sav", "newer");

        const std::vector<std::string> notes = repair();
        // Only one note, whichever side is older: the move and the keeping beside are reported
        // together.
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NE(notes[0].find(" kept as " + path("game/" + c.kept)), std::string::npos) << notes[0];
        EXPECT_EQ(read(path("game/saves/slot.sav")), "newer");
        EXPECT_EQ(read(path("game/" + c.kept + "/slot.sav")), "older");
        // In both cases the sibling's entry has left: either it came in as the newer one, or it
        // went in under the kept name.
        EXPECT_FALSE(fs::exists(path("game.old/saves")));
        // Now that the player's entry is out, the copy may go.
        bool stays = true;
        // With nothing of the player's left in it, the marked old copy is removed and `stays`
        // comes back false.
        EXPECT_EQ(orvex::remove_left_old_copy(installed_.string(), "game", &stays, carried()),
                  std::vector<std::string>{old_sibling() + " (left by an earlier update) removed"});
        EXPECT_FALSE(stays);
    }
}

TEST_F(UpdateRepairTest, ALeftCopyHoldingThePlayersEntryStays)
{
    // Each sibling is tried on its own, so the other is cleared first.
    for (const std::string sibling : {"game.old", "game.new"}) {
        SCOPED_TRACE(sibling);
        make_layout();
        fs::remove_all(root_ / "game.old");
        fs::remove_all(root_ / "game.new");
        write(sibling + "/game", "a program");
        write(sibling + "/saves/slot9.sav", "a save that could not come back");
        mark(sibling);
        const std::string stays_note = path(sibling) + " (left by an earlier update) holds saves, which is the "
                                                       "player's: it stays, and the game can't update while it is there";
        // Starts false, so that only the old-copy call can be seen to set it; the new-copy call
        // takes no flag.
        bool stays = false;
        const std::vector<std::string> notes =
            sibling == "game.old" ? orvex::remove_left_old_copy(installed_.string(), "game", &stays, carried())
                                  : orvex::remove_left_new_copy(installed_.string(), carried());
        EXPECT_EQ(notes, std::vector<std::string>{stays_note});
        EXPECT_EQ(stays, sibling == "game.old");
        EXPECT_EQ(read(path(sibling + "/saves/slot9.sav")), "a save that could not come back");

        // Nor does the next swap take it away when the repair before it can't
        // bring the entry back: as nobody, no entry of the root-owned
        // folders can be renamed.
        const std::string refused = path(sibling + "/saves") + " is the player's and stays: move it elsewhere and try again";
        // The swap runs as an unprivileged user, which cannot rename entries of the root-owned
        // folders; the lambda's return value becomes the exit code, and 0 means the swap refused
        // with exactly that reason.
        const int code = test_support::run_unprivileged([&] {
            std::string why;
            const bool put = orvex::put_new_copy_in_place(new_copy_.string(), installed_.string(), "game", why, carried());
            return !put && why == refused ? 0 : 1;
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(read(path(sibling + "/saves/slot9.sav")), "a save that could not come back");
    }
}

TEST_F(UpdateRepairTest, ASiblingWithoutTheMarkIsNeverTakenFrom)
{
    make_layout();
    fs::remove_all(installed_ / "saves");
    write("game.old/game", "the player's copy, with the program");
    write("game.old/saves/slot1.sav", "the player's other save");
    // Without the mark, the sibling is not treated as the update's, even though the installed
    // folder lacks its saves.
    EXPECT_TRUE(repair().empty());
    EXPECT_FALSE(fs::exists(installed_ / "saves"));
    EXPECT_EQ(read(path("game.old/saves/slot1.sav")), "the player's other save");
}

TEST_F(UpdateRepairTest, AnOldCopyMovedAsideAloneIsRenamedBackAndTheCarriedEntriesFollow)
{
    make_layout();
    // The whole folder as it was, before the swap began, to compare with after the repair.
    const Snapshot old_copy = snapshot(installed_);
    // The first of two renames: the installed folder is missing.
    fs::create_directory(new_sibling());
    fs::rename(installed_ / "saves", fs::path(new_sibling()) / "saves");
    fs::rename(installed_ / "portable.txt", fs::path(new_sibling()) / "portable.txt");
    mark("game.new");
    // The mark goes into "game" before that folder is renamed, so the folder moved aside carries
    // it along.
    mark("game");
    fs::rename(installed_, old_sibling());

    const std::vector<std::string> notes = repair();
    // First the folder is renamed back, then the carried entries follow, each with its own note.
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0], old_sibling() + " moved back to " + installed_.string() + " (an update had stopped part way)");
    EXPECT_EQ(notes[1], moved_note(new_sibling() + "/saves"));
    EXPECT_EQ(notes[2], moved_note(new_sibling() + "/portable.txt"));
    EXPECT_EQ(listing(snapshot(installed_)), listing(old_copy));
    EXPECT_EQ(leftovers_seen(), "");
}

TEST_F(UpdateRepairTest, AMissingFolderIsNotMadeFromAnUnmarkedOldSibling)
{
    make_layout();
    fs::rename(installed_, old_sibling());
    // An old sibling with no mark is never renamed into the missing folder's place.
    EXPECT_TRUE(repair().empty());
    EXPECT_FALSE(fs::exists(installed_));
    EXPECT_TRUE(fs::exists(old_sibling()));
}

TEST_F(UpdateRepairTest, AnEntryThatCannotComeBackIsNotedWithTheReason)
{
    make_layout();
    // The installed saves are removed, so the sibling's copy is the only one to move back.
    fs::remove_all(installed_ / "saves");
    write("game.new/saves/slot1.sav", "carried");
    mark("game.new");
    const int code = test_support::run_unprivileged([&] {
        // As nobody, the root-owned folders cannot take the entry.
        const std::vector<std::string> notes = repair();
        // The note must begin with the entry and its destination, followed by the reason in
        // parentheses.
        return notes.size() == 1 && notes[0].find(new_sibling() + "/saves could not be moved back into " +
                                                  installed_.string() + " (") == 0
                   ? 0
                   : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(read(path("game.new/saves/slot1.sav")), "carried");
}

TEST_F(UpdateRepairTest, OnlyAnOldCopyTheUpdateLeftIsRemoved)
{
    make_layout();
    bool stays = true;
    // With no old sibling at all there is nothing to say, and `stays` is cleared.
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

    // A folder holding something but no mark is not the game's, so it stays and `stays` is set.
    write("game.old/game", "the player's copy");
    EXPECT_EQ(orvex::remove_left_old_copy(installed_.string(), "game", &stays), std::vector<std::string>{in_the_way});
    EXPECT_TRUE(stays);
    EXPECT_EQ(read(path("game.old/game")), "the player's copy");
    fs::remove_all(old_sibling());

    // A plain file under the sibling's name gets the same note; a null `stays` pointer is
    // accepted.
    write("game.old", "a file");
    EXPECT_EQ(orvex::remove_left_old_copy(installed_.string(), "game", nullptr), std::vector<std::string>{in_the_way});
    EXPECT_EQ(read(path("game.old")), "a file");
}

TEST_F(UpdateRepairTest, AnOldCopyThatCannotBeRemovedStaysAndSaysWhy)
{
    make_layout();
    write("game.old/game", "old program");
    mark("game.old");
    // As an unprivileged user the removal fails, so `stays` must be set and the note must start
    // with the failure and its reason.
    const int code = test_support::run_unprivileged([&] {
        bool stays = false;
        const std::vector<std::string> notes = orvex::remove_left_old_copy(installed_.string(), "game", &stays);
        return stays && notes.size() == 1 &&
                       notes[0].find(old_sibling() + " (left by an earlier update) could not be removed (") == 0
                   ? 0
                   : 1;
    });
    EXPECT_EQ(code, 0);
    // A copy that could not be removed keeps its mark, so a later run can still recognise it.
    EXPECT_TRUE(orvex::holds_update_mark(old_sibling()));
}

} // namespace
