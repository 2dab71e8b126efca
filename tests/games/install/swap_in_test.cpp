/*
 * Tests for putting a staged new copy of a game in place of the installed one while the player's
 * entries stay, and for the carry that does the same inside a games folder. The fixture builds a
 * game's folder with an installed copy, the player's entries and a copy staged in .rewrought-part;
 * new_tree derives from that the tree a finished swap must leave. Most tests snapshot the folder
 * with tree_of and compare it after swap_in, put_back_swap, carry_into_new_copy or put_back_carry,
 * including runs killed after each file step or with a rename made to fail, so each outcome is one
 * whole copy or an unchanged folder.
 */
#include "games/install/swap_in.h"

#include "games/install/swap_tools.h"
#include "tests/orvex/files/swap_fixture.h"
#include "tests/support/kill_at_step.h"
#include "tests/support/run_program.h"
#include "tests/support/game_rows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kv3test::StepEnd;
using kv3test::read_file;
using test_support::describe;
using test_support::Tree;
using test_support::tree_of;
using test_support::without;

using namespace kv3test::game_rows;

// Record for an installed kv3 copy; the tag tells the old copy (v1) from the staged one (v2).
std::string kv3_record(const std::string& tag)
{
    return "# installed by the launcher\ngame=kv3\ntag=" + tag + "\nfile=kv3.zip\nsha256=00\nfrom=github\n";
}

// Builds a file list with one "<sum>  <name>" line per name, using the same filler sum for every
// name.
std::string sums(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        text += std::string(64, 'a') + "  " + name + "\n";
    }
    return text;
}

// A game's folder with an installed copy, the player's entries beside and
// inside it (a kept folder, an unlisted file, a link to a folder outside,
// saves inside the shipped "saves"), and a new copy staged in
// ".rewrought-part".
class SwapIn : public test_support::FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        folder_ = root_ / "game";
    }

    // Writes a copy whose list names kv3.bin, data/x.bin and saves/default.sav; base is made
    // relative to root_ because write takes root-relative names, as its other calls here show.
    void make_installed(const fs::path& at) const
    {
        const std::string base = at.lexically_relative(root_).string() + "/";
        write(base + "rewrought-game.txt", kv3_record("v1"));
        write(base + "rewrought-files.sha256", sums({"kv3.bin", "data/x.bin", "saves/default.sav"}));
        write(base + "kv3.bin", "old program");
        write(base + "data/x.bin", "old x");
        write(base + "saves/default.sav", "old default");
    }

    // The player's entries: saves beside and below the shipped default save, an unlisted file, two
    // kept folders and a link to a folder outside; the link's error is ignored, so where links
    // cannot be made the tree simply lacks it.
    void make_player_entries(const fs::path& at) const
    {
        const std::string base = at.lexically_relative(root_).string() + "/";
        write(base + "saves/slot1.sav", "the player's save");
        write(base + "saves/mine/deep.sav", "a deeper save");
        write(base + "notes.txt", "the player's notes");
        write(base + "music/track.ogg", "converted music");
        write(base + "user-data/settings.cfg", "settings");
        write("outside/shot.png", "a picture");
        std::error_code ec;
        fs::create_directory_symlink(root_ / "outside", at / "shots", ec);
    }

    // The .rewrought-staging marker is what clear_leftover looks for; the new list has data/y.bin
    // in place of data/x.bin, so the swap must both remove and add inside data.
    void make_staged(const fs::path& at) const
    {
        const std::string base = at.lexically_relative(root_).string() + "/";
        write(base + ".rewrought-staging", "");
        write(base + "rewrought-game.txt", kv3_record("v2"));
        write(base + "rewrought-files.sha256", sums({"kv3.bin", "data/y.bin", "saves/default.sav"}));
        write(base + "kv3.bin", "new program");
        write(base + "data/y.bin", "new y");
        write(base + "saves/default.sav", "new default");
    }

    // Removes the game's folder and the link's target first so make_game can run again in a loop,
    // then writes the folder marker naming kv3.
    void make_game()
    {
        std::error_code ec;
        fs::remove_all(folder_, ec);
        fs::remove_all(root_ / "outside", ec);
        write("game/rewrought-game-folder.txt", "# a game's folder\ngame=kv3\n");
        make_installed(folder_);
        make_player_entries(folder_);
        make_staged(folder_ / ".rewrought-part");
    }

    // The folder as it is before the swap, and as a swap leaves it.
    Tree old_tree() const { return without(tree_of(folder_), ".rewrought-part"); }
    // Starts from the folder without the staged copy, drops every entry of the old list (the whole
    // data folder, as it held only x.bin) and adds the new copy's files. What is left are the
    // player's entries: notes.txt and saves/slot1.sav stay, data/x.bin goes, data/y.bin comes.
    Tree new_tree() const
    {
        Tree tree = old_tree();
        for (const char* gone : {"kv3.bin", "data", "saves/default.sav"}) {
            tree = without(tree, gone);
        }
        tree["rewrought-game.txt"] = "file:" + kv3_record("v2");
        tree["rewrought-files.sha256"] = "file:" + sums({"kv3.bin", "data/y.bin", "saves/default.sav"});
        tree["kv3.bin"] = "file:new program";
        tree["data"] = "folder";
        tree["data/y.bin"] = "file:new y";
        tree["saves/default.sav"] = "file:new default";
        return tree;
    }

    fs::path folder_;
};

TEST_F(SwapIn, NewCopyInPlaceAndThePlayersEntriesStay)
{
    make_game();
    const Tree expected = new_tree();
    std::string error;
    // swap_in gets the game's folder, the game's row and a place for the error text.
    ASSERT_TRUE(sdlfe::games::swap_in(folder_, kv3, &error)) << error;
    EXPECT_EQ(tree_of(folder_), expected) << describe(tree_of(folder_));
}

// Each refusal comes before the first move: the folder and the staged copy
// are as they were.
TEST_F(SwapIn, RefusedNewCopiesChangeNothing)
{
    // Three cases bring a name only the game's folder may hold, two bring an entry the installed
    // copy keeps as the player's; each must be refused before any move.
    const struct {
        std::string brings;
        std::string error;
    } cases[] = {
        {"user-data/x", "the new copy holds user-data, which stays with the game's folder (no release ships it)"},
        {"install/x", "the new copy holds install, which stays with the game's folder (no release ships it)"},
        {".DS_Store", "the new copy holds .DS_Store, which stays with the game's folder (no release ships it)"},
        {"notes.txt",
         "the new copy holds notes.txt, which the installed one keeps as its own: nothing was changed"},
        {"saves/slot1.sav",
         "the new copy holds saves/slot1.sav, which the installed one keeps as its own: nothing was changed"},
    };
    for (const auto& one : cases) {
        make_game();
        // The extra entry goes into the staged copy, so the snapshot below includes it.
        write("game/.rewrought-part/" + one.brings, "brought");
        const Tree before = tree_of(folder_);
        std::string error;
        EXPECT_FALSE(sdlfe::games::swap_in(folder_, kv3, &error)) << one.brings;
        EXPECT_EQ(error, one.error);
        EXPECT_EQ(tree_of(folder_), before) << one.brings << "\n" << describe(tree_of(folder_));
    }
}

// A failed move in either direction puts every entry back.
TEST_F(SwapIn, FailedMoveIsUndone)
{
    // Each path names one rename to fail with EIO: an entry of the installed copy, entries of the
    // staged copy and one under .rewrought-old, so failures are tried in both directions of the
    // move.
    for (const char* failing : {"data", ".rewrought-part/saves", ".rewrought-old/saves/mine",
                                ".rewrought-part/rewrought-game.txt"}) {
        make_game();
        const Tree before = tree_of(folder_);
        std::string error;
        {
            // The rule lives only inside this block, so the checks and the next make_game run
            // without it.
            const kv3test::StepRule rule([&](orvex::FileStep step, const fs::path& path) {
                return step == orvex::FileStep::rename && path == folder_ / failing ? EIO : 0;
            });
            EXPECT_FALSE(sdlfe::games::swap_in(folder_, kv3, &error)) << failing;
        }
        // The error text must carry the EIO message in parentheses, worded as the generic category
        // words it.
        EXPECT_NE(error.find("(" + std::error_code(EIO, std::generic_category()).message() + ")"),
                  std::string::npos)
            << error;
        EXPECT_EQ(tree_of(folder_), before) << failing << "\n" << describe(tree_of(folder_));
    }
}

TEST_F(SwapIn, CopyOneLevelDownGoesAside)
{
    std::error_code ec;
    write("game/rewrought-game-folder.txt", "# a game's folder\ngame=kv3\n");
    // The installed copy sits one level down in game/kv3; swap_in sets it aside as
    // .rewrought-older and refuses while that name is taken, leaving the copy where it was.
    make_installed(folder_ / "kv3");
    make_staged(folder_ / ".rewrought-part");
    write("game/.rewrought-older/other.txt", "in the way");
    std::string error;
    EXPECT_FALSE(sdlfe::games::swap_in(folder_, kv3, &error));
    EXPECT_EQ(error, (folder_ / ".rewrought-older").string() + " is in the way");
    EXPECT_EQ(read_file(folder_ / "kv3" / "kv3.bin"), "old program");

    // With the way cleared the same call succeeds: the old program ends up under .rewrought-older
    // and the new one at the top of the folder.
    fs::remove_all(folder_ / ".rewrought-older", ec);
    ASSERT_TRUE(sdlfe::games::swap_in(folder_, kv3, &error)) << error;
    EXPECT_EQ(read_file(folder_ / ".rewrought-older" / "kv3.bin"), "old program");
    EXPECT_EQ(read_file(folder_ / "kv3.bin"), "new program");
    EXPECT_FALSE(fs::exists(folder_ / "kv3"));
}

// Killed after each step of the swap, and then (for a share of them) after
// each step of the put-back that follows: the next put-back leaves the old copy or the new
// one, whole, with every entry of the player's as it was.
TEST_F(SwapIn, KilledSwapIsPutBackToOneWholeCopy)
{
    make_game();
    const Tree old_copy = old_tree();
    const Tree new_copy = new_tree();
    bool saw_new = false;
    bool saw_old = false;
    // Runs the put-back, then accepts only the old copy's tree or the new copy's; saw_new and
    // saw_old record which outcomes came up across all kills.
    const auto check = [&](const std::string& when) {
        sdlfe::games::put_back_swap(folder_, kv3);
        const Tree now = tree_of(folder_);
        saw_new = saw_new || now == new_copy;
        saw_old = saw_old || now == old_copy;
        EXPECT_TRUE(now == old_copy || now == new_copy) << when << "\n" << describe(now);
    };
    // kill_after_each_step rebuilds the game, runs swap_in and reports how many steps ran and how
    // the run ended; a run that finished must already be the new copy without any put-back.
    kv3test::kill_after_each_step([&] { make_game(); }, [&] { return sdlfe::games::swap_in(folder_, kv3, nullptr); },
                                  [&](int steps, StepEnd end) {
                                      const std::string when = "swap killed after " + std::to_string(steps);
                                      ASSERT_NE(end, StepEnd::failed) << when;
                                      if (end == StepEnd::done) {
                                          EXPECT_EQ(tree_of(folder_), new_copy) << when;
                                          return;
                                      }
                                      // The put-back killed in turn at every eighth kill
                                      // of the swap: each phase of the swap gets one.
                                      if (steps % 8 != 3) {
                                          check(when);
                                          return;
                                      }
                                      // For those kills (steps 3, 11, 19 and so on) the stopped
                                      // folder is kept in root_/killed with links copied as links;
                                      // each put-back run starts from a fresh copy of it, is
                                      // killed after each of its own steps, and check then runs a
                                      // full put-back.
                                      const fs::path kept = root_ / "killed";
                                      std::error_code ec;
                                      fs::remove_all(kept, ec);
                                      fs::copy(folder_, kept, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
                                      kv3test::kill_after_each_step(
                                          [&] {
                                              fs::remove_all(folder_, ec);
                                              fs::copy(kept, folder_,
                                                       fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
                                          },
                                          [&] {
                                              sdlfe::games::put_back_swap(folder_, kv3);
                                              return true;
                                          },
                                          [&](int again, StepEnd) {
                                              check(when + ", put-back killed after " + std::to_string(again));
                                          });
                                  });
    // Between them the kills must lead to each outcome at least once.
    EXPECT_TRUE(saw_new);
    EXPECT_TRUE(saw_old);
}

// Without a journal nothing is taken out of the folder: only entries with no
// namesake there go back, and `.rewrought-old` stays while it holds any.
TEST_F(SwapIn, StoppedSwapWithoutJournalTakesNothingOut)
{
    write("game/rewrought-game-folder.txt", "# a game's folder\ngame=kv3\n");
    write("game/kv3.bin", "which copy's, nobody can tell");
    write("game/notes.txt", "the player's notes");
    // .rewrought-old holds a staging marker, a record and kv3.bin, with no journal beside it.
    write("game/.rewrought-old/.rewrought-staging", "");
    write("game/.rewrought-old/rewrought-game.txt", kv3_record("v1"));
    write("game/.rewrought-old/kv3.bin", "old program");
    // rewrought-game.txt has no namesake in the folder and comes back; kv3.bin has one, so both
    // stay where they are and .rewrought-old stays holding it.
    sdlfe::games::put_back_swap(folder_, kv3);
    EXPECT_EQ(read_file(folder_ / "rewrought-game.txt"), kv3_record("v1"));
    EXPECT_EQ(read_file(folder_ / "kv3.bin"), "which copy's, nobody can tell");
    EXPECT_EQ(read_file(folder_ / "notes.txt"), "the player's notes");
    EXPECT_EQ(read_file(folder_ / ".rewrought-old" / "kv3.bin"), "old program");
}

// The games discovery puts a stopped swap back only in a folder that names
// the game.
TEST_F(SwapIn, PutBackInFolderOnlyForTheGamesFolder)
{
    make_game();
    const Tree old_copy = old_tree();
    // run_killed_after stops swap_in after four steps, leaving a half-done swap to put back.
    ASSERT_EQ(kv3test::run_killed_after(4, [&] { return sdlfe::games::swap_in(folder_, kv3, nullptr); }),
              StepEnd::killed);
    const Tree stopped = tree_of(folder_);
    // An empty folder and a game other than kv3 must both leave the stopped swap as it is; only
    // the call naming kv3 puts it back.
    sdlfe::games::put_back_swap_in_folder("", kv3);
    sdlfe::games::put_back_swap_in_folder(folder_.string(), 2);
    EXPECT_EQ(tree_of(folder_), stopped);
    sdlfe::games::put_back_swap_in_folder(folder_.string(), kv3);
    EXPECT_EQ(tree_of(folder_), old_copy) << describe(tree_of(folder_));
}

// The old copy's files that cannot go (a read-only folder, as an
// unprivileged user) do not fail the update; the next put-back tries again
// and says so.
TEST_F(SwapIn, GoneThatCannotGoIsLoggedLater)
{
    make_game();
    // z.bin is listed with the old copy, so the swap must try to remove it from a folder made
    // read-only below.
    write("game/data/locked/z.bin", "old z");
    write("game/rewrought-files.sha256", sums({"kv3.bin", "data/x.bin", "data/locked/z.bin", "saves/default.sav"}));
    const Tree expected = new_tree();
    // Root passes over the 0555 mode, so when the tests run as root the tree is first given
    // another owner for the unprivileged runs.
    if (::geteuid() == 0) {
        ASSERT_EQ(kv3test::run_program({"chown", "-R", "65534:65534", root_.string()}), 0);
    }
    ::chmod((folder_ / "data" / "locked").c_str(), 0555);
    const std::string log = (root_ / "log.txt").string();
    // The swap still reports success: z.bin is left under .rewrought-gone, and the rest of the
    // folder matches a normal swap.
    const int swapped = test_support::run_unprivileged([&] { return sdlfe::games::swap_in(folder_, kv3, nullptr) ? 0 : 1; });
    EXPECT_EQ(swapped, 0);
    EXPECT_EQ(without(tree_of(folder_), ".rewrought-gone"), expected);
    EXPECT_TRUE(fs::exists(folder_ / ".rewrought-gone" / "data" / "locked" / "z.bin"));
    const int put_back = test_support::run_unprivileged([&] {
        // stdout goes to the log file inside the unprivileged run, so the put-back's report can be
        // read back afterwards.
        if (std::freopen(log.c_str(), "w", stdout) == nullptr) {
            return 1;
        }
        sdlfe::games::put_back_swap(folder_, kv3);
        std::fflush(stdout);
        return 0;
    });
    EXPECT_EQ(put_back, 0);
    EXPECT_EQ(read_file(log), "kv3: launcher: games: kv3: " + (folder_ / ".rewrought-gone").string() +
                                  " could not all go yet (a program of it still running?)\n");
    ::chmod((folder_ / ".rewrought-gone" / "data" / "locked").c_str(), 0755);
}

TEST_F(SwapIn, ClearLeftoverTakesOnlyMarkedFolders)
{
    write("marked/.rewrought-staging", "");
    write("marked/x", "x");
    write("unmarked/x", "x");
    write("target/.rewrought-staging", "");
    std::error_code ec;
    fs::create_directory_symlink(root_ / "target", root_ / "link");
    std::string error;
    // A folder holding the marker is removed; a path that does not exist counts as cleared.
    EXPECT_TRUE(sdlfe::games::clear_leftover(root_ / "marked", ".rewrought-staging", &error));
    EXPECT_FALSE(fs::exists(root_ / "marked"));
    EXPECT_TRUE(sdlfe::games::clear_leftover(root_ / "nothing", ".rewrought-staging", &error));
    // A folder without the marker and a link to a marked folder are refused with the same message
    // and neither is touched; the link's target keeps its marker.
    for (const char* name : {"unmarked", "link"}) {
        EXPECT_FALSE(sdlfe::games::clear_leftover(root_ / name, ".rewrought-staging", &error));
        EXPECT_EQ(error, (root_ / name).string() + " is in the way and is not the launcher's: move it and try again");
    }
    EXPECT_EQ(read_file(root_ / "unmarked" / "x"), "x");
    EXPECT_TRUE(fs::is_symlink(root_ / "link"));
    EXPECT_TRUE(fs::exists(root_ / "target" / ".rewrought-staging"));
}

// The carry in the games folder.
class Carry : public SwapIn {
protected:
    // SwapIn's entries again, but in a games folder: the installed copy in games/kv3 with the
    // player's entries, the staged one beside it as .kv3-staged.
    void make_games()
    {
        std::error_code ec;
        fs::remove_all(root_ / "games", ec);
        fs::remove_all(root_ / "outside", ec);
        games_ = root_ / "games";
        make_installed(games_ / "kv3");
        make_player_entries(games_ / "kv3");
        make_staged(games_ / ".kv3-staged");
    }
    fs::path dest() const { return games_ / "kv3"; }
    fs::path staged() const { return games_ / ".kv3-staged"; }
    bool carry(std::string* error) const
    {
        // carry_into_new_copy gets the games folder, the game's row and the staged copy.
        return sdlfe::games::carry_into_new_copy(games_.string(), kv3, staged(), error);
    }

    fs::path games_;
};

TEST_F(Carry, PlayersEntriesGoWithTheNewCopy)
{
    make_games();
    // folder_ must point at dest before new_tree runs, because old_tree reads folder_.
    folder_ = dest();
    const Tree expected = new_tree();
    std::string error;
    ASSERT_TRUE(carry(&error)) << error;
    EXPECT_EQ(tree_of(dest()), expected) << describe(tree_of(dest()));
    // No aside copy .kv3.old is left once the carry ends.
    EXPECT_FALSE(fs::exists(games_ / ".kv3.old"));
}

TEST_F(Carry, RefusesWhatIsNotTheLaunchersCopy)
{
    std::error_code ec;
    // Three things at games/kv3 the launcher did not install: a plain file, a link to a path that
    // does not exist and a folder without a record.
    const std::vector<std::function<void()>> makers = {
        [&] { write("games/kv3", "a file"); },
        [&] { fs::create_directory_symlink(root_ / "elsewhere", root_ / "games" / "kv3", ec); },
        [&] { write("games/kv3/something.txt", "not recorded"); },
    };
    for (const auto& make : makers) {
        fs::remove_all(root_ / "games", ec);
        games_ = root_ / "games";
        make_staged(staged());
        make();
        std::string error;
        EXPECT_FALSE(carry(&error));
        EXPECT_EQ(error, dest().string() + " is not a game the launcher installed: move it and try again");
        // The staged copy is still there after each refusal.
        EXPECT_TRUE(fs::exists(staged() / "kv3.bin"));
    }
}

// copy_folder follows a link that the hashes pass over, so the check finds
// the copy differs: nothing changes.
TEST_F(Carry, MismatchedCarryChangesNothing)
{
    make_games();
    std::error_code ec;
    // The link's error is ignored and the snapshot is taken after it, so the link is part of the
    // tree that must stay unchanged.
    fs::create_symlink(dest() / "music" / "track.ogg", dest() / "music" / "again.ogg", ec);
    const Tree before = tree_of(dest());
    std::string error;
    EXPECT_FALSE(carry(&error));
    EXPECT_EQ(error, "its music could not be carried over (the copy did not match the original): nothing was changed");
    EXPECT_EQ(tree_of(dest()), before);
}

TEST_F(Carry, KilledCarryEndsInOneWholeCopy)
{
    make_games();
    folder_ = dest();
    const Tree old_copy = old_tree();
    const Tree new_copy = new_tree();
    // After every kill put_back_carry must succeed and clear_staging removes the staged copy;
    // games/kv3 must then be the whole old copy or the whole new one.
    kv3test::kill_after_each_step([&] { make_games(); }, [&] { return carry(nullptr); },
                                  [&](int steps, StepEnd end) {
                                      const std::string when = "carry killed after " + std::to_string(steps);
                                      ASSERT_NE(end, StepEnd::failed) << when;
                                      std::string error;
                                      EXPECT_TRUE(sdlfe::games::put_back_carry(games_.string(), kv3, &error)) << error;
                                      sdlfe::games::clear_staging(staged().string());
                                      const Tree now = tree_of(dest());
                                      EXPECT_TRUE(now == old_copy || now == new_copy) << when << "\n" << describe(now);
                                  });
}

// A copy whose file list names its "user-data" (a player's backup came with
// the package it was installed from): the player's saves still go with the
// new copy, and so do the folder's other kept folders.
TEST_F(Carry, ThePlayersDataGoesWithTheNewCopyEvenWhenListed)
{
    make_games();
    // The old list now names user-data/settings.cfg and music/track.ogg; they still go to the new
    // copy, as does a save not in the list.
    write("games/kv3/rewrought-files.sha256",
          sums({"kv3.bin", "data/x.bin", "saves/default.sav", "user-data/settings.cfg", "music/track.ogg"}));
    write("games/kv3/user-data/slot2.sav", "a save made since");
    std::string error;
    ASSERT_TRUE(carry(&error)) << error;
    EXPECT_EQ(read_file(dest() / "user-data/settings.cfg"), "settings");
    EXPECT_EQ(read_file(dest() / "user-data/slot2.sav"), "a save made since");
    EXPECT_EQ(read_file(dest() / "music/track.ogg"), "converted music");
}

// A new copy that brings a folder the game's folder keeps for the player is
// refused before anything changes, as the swap refuses it; a first install
// may bring one (a player's backup), which is then the player's.
TEST_F(Carry, ANewCopyBringingAKeptFolderIsRefused)
{
    for (const char* name : {"user-data", "install", "music", "video"}) {
        make_games();
        // With the installed copy's user-data and music gone, the refusal can come only from what
        // the staged copy brings.
        fs::remove_all(dest() / "user-data");
        fs::remove_all(dest() / "music");
        write("games/.kv3-staged/" + std::string(name) + "/x", "shipped");
        const Tree before = tree_of(games_);
        std::string error;
        EXPECT_FALSE(carry(&error)) << name;
        EXPECT_EQ(error, "the new copy holds " + std::string(name) +
                             ", which stays with the game's folder (no release ships it)");
        EXPECT_EQ(tree_of(games_), before) << name;
    }
    std::error_code ec;
    // With no installed copy at all this is a first install, and the staged user-data is taken as
    // the player's.
    fs::remove_all(root_ / "games", ec);
    make_staged(staged());
    write("games/.kv3-staged/user-data/backup.sav", "from the backup");
    std::string error;
    ASSERT_TRUE(carry(&error)) << error;
    EXPECT_EQ(read_file(dest() / "user-data/backup.sav"), "from the backup");
}

// An aside copy is never removed while the games folder lacks the game.
TEST_F(Carry, AsideCopyComesBackBeforeTheNextCarry)
{
    make_games();
    // The installed copy is set aside as .kv3.old before the carry; it is brought back first, so
    // the player's notes still reach the new copy.
    fs::rename(dest(), games_ / ".kv3.old");
    std::string error;
    ASSERT_TRUE(carry(&error)) << error;
    EXPECT_EQ(read_file(dest() / "notes.txt"), "the player's notes");
    EXPECT_EQ(read_file(dest() / "kv3.bin"), "new program");
}

} // namespace

namespace {

// Many files are hashed at once; the answer is the walk's, links passed over.
TEST_F(SwapIn, HashTreeOfAFileAndOfAFolder)
{
    write("tree/one.txt", "abc");
    // Twenty files holding 0 to 19 'x' characters give the hashing many files at once.
    for (int i = 0; i < 20; ++i) {
        write("tree/deep/f" + std::to_string(i), std::string(i, 'x'));
    }
    std::error_code ec;
    fs::create_symlink(root_ / "tree" / "one.txt", root_ / "tree" / "link.txt", ec);
    const std::string abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    // A single file maps to the empty key.
    EXPECT_EQ(sdlfe::games::hash_tree(root_ / "tree" / "one.txt"), (std::map<std::string, std::string>{{"", abc}}));
    const auto sums = sdlfe::games::hash_tree(root_ / "tree");
    // 21 entries: one.txt and the twenty deep files, with the link left out.
    EXPECT_EQ(sums.size(), 21u);
    EXPECT_EQ(sums.at("one.txt"), abc);
    // f0 holds zero bytes.
    EXPECT_EQ(sums.at("deep/f0"), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sums.count("link.txt"), 0u);
}

} // namespace
