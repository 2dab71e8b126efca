/*
 * Checks remove_game on copies of the main game that the RemoveGame fixture builds under root_. A
 * copy sits in a game's own folder marked by rewrought-game-folder.txt, or under a games folder
 * marked by rewrought-games.txt. Each copy carries its install record and a file list; only listed
 * files are the program's, and the player's entries must stay and be logged as kept. Refusals must
 * leave the tree untouched, and a failed rename must undo the moves. Runs killed after any step
 * must be whole or fully removed once put back, and what a read-only folder keeps must be named
 * and finished later.
 */
#include "games/removal/remove_game.h"

#include "games/install/swap_in.h"
#include "tests/orvex/files/swap_fixture.h"
#include "tests/support/kill_at_step.h"
#include "tests/support/run_program.h"
#include "tests/support/game_rows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kv3test::StepEnd;
using test_support::describe;
using test_support::Tree;
using test_support::tree_of;

using namespace kv3test::game_rows;

// The copy's install record; a kv3 folder without it is refused as not installed by the launcher.
const std::string record = "# installed by the launcher\ngame=kv3\ntag=v1.0.0\nfile=kv3.zip\nsha256=00\nfrom=github\n";

// Builds a file list in sha256sum's text form: for {"kv3.bin"} it gives 64 'a' characters, two
// spaces, "kv3.bin" and a newline.
std::string sums(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        text += std::string(64, 'a') + "  " + name + "\n";
    }
    return text;
}

// An installed copy of the main game with the player's entries beside it
// and inside its folders, in the game's own folder ("game") or in a games
// folder ("games/kv3").
class RemoveGame : public test_support::FolderTest {
protected:
    // The copy in `base` (relative to the test folder); with the player's
    // entries when `players` is set.
    void make_copy(const std::string& base, bool players) const
    {
        // The list names kv3.bin, data/x.bin and saves/default.sav, so these three are the
        // program's files and the entries written below are not.
        write(base + "/rewrought-game.txt", record);
        write(base + "/rewrought-files.sha256", sums({"kv3.bin", "data/x.bin", "saves/default.sav"}));
        write(base + "/kv3.bin", "program");
        write(base + "/data/x.bin", "x");
        write(base + "/saves/default.sav", "default");
        // The player's entries cover a loose file, files inside a folder the copy also uses
        // (saves), a nested folder and two folders of their own.
        if (players) {
            write(base + "/saves/slot1.sav", "the player's save");
            write(base + "/saves/mine/deep.sav", "a deeper save");
            write(base + "/notes.txt", "the player's notes");
            write(base + "/music/track.ogg", "converted music");
            write(base + "/user-data/settings.cfg", "settings");
        }
    }

    void make_own_folder(bool players) const
    {
        std::error_code ec;
        // Clears any earlier layout first, ignoring a missing one through the error_code, so the
        // prepare lambdas can rebuild the copy before every run.
        fs::remove_all(root_ / "game", ec);
        write("game/rewrought-game-folder.txt", "# a game's folder\ngame=kv3\n");
        make_copy("game", players);
    }

    void make_games_folder(bool players) const
    {
        std::error_code ec;
        fs::remove_all(root_ / "games", ec);
        write("games/rewrought-games.txt", "# games\n");
        make_copy("games/kv3", players);
    }

    // What stays of the player's entries under `base`.
    static Tree players_entries()
    {
        // Keys are paths relative to the copy, and a value is "folder" or "file:" followed by the
        // content. saves stays because it still holds the player's saves, while data is gone.
        return {{"saves", "folder"},
                {"saves/slot1.sav", "file:the player's save"},
                {"saves/mine", "folder"},
                {"saves/mine/deep.sav", "file:a deeper save"},
                {"notes.txt", "file:the player's notes"},
                {"music", "folder"},
                {"music/track.ogg", "file:converted music"},
                {"user-data", "folder"},
                {"user-data/settings.cfg", "file:settings"}};
    }

    bool remove(const fs::path& folder, std::string* error = nullptr) const
    {
        std::string words;
        // Always removes the main game (kv3). The words are filled in whether or not removal
        // succeeds and copied out only when the caller asks.
        const bool removed = sdlfe::games::remove_game(folder.string(), kv3, words);
        if (error != nullptr) {
            *error = words;
        }
        return removed;
    }

    // Runs `work` with standard output caught; gives what it printed.
    static std::string printed(const std::function<void()>& work)
    {
        // The first flush keeps output printed before the capture out of it; the second pushes
        // work's buffered output in before it is read.
        std::fflush(stdout);
        ::testing::internal::CaptureStdout();
        work();
        std::fflush(stdout);
        return ::testing::internal::GetCapturedStdout();
    }
};

TEST_F(RemoveGame, OwnFolderKeepsThePlayersEntries)
{
    make_own_folder(true);
    bool removed = false;
    std::string error;
    const std::string log = printed([&] { removed = remove(root_ / "game", &error); });
    ASSERT_TRUE(removed) << error;
    Tree expected = players_entries();
    // In its own folder the folder marker is not part of the copy, so it stays beside the player's
    // entries.
    expected["rewrought-game-folder.txt"] = "file:# a game's folder\ngame=kv3\n";
    EXPECT_EQ(tree_of(root_ / "game"), expected) << describe(tree_of(root_ / "game"));
    // The folder's known names are not logged in its own folder.
    const std::string kept = "kv3: launcher: games: kv3: " + (root_ / "game").string();
    // Only three lines are logged: music and user-data are not named in the own folder, and
    // saves/mine is logged without the file inside it.
    EXPECT_EQ(log, kept + "/notes.txt kept (not the program's)\n" + kept + "/saves/mine kept (not the program's)\n" +
                       kept + "/saves/slot1.sav kept (not the program's)\n")
        << log;
}

TEST_F(RemoveGame, GamesFolderKeepsThePlayersEntries)
{
    make_games_folder(true);
    bool removed = false;
    std::string error;
    const std::string log = printed([&] { removed = remove(root_ / "games", &error); });
    ASSERT_TRUE(removed) << error;
    EXPECT_EQ(tree_of(root_ / "games" / "kv3"), players_entries()) << describe(tree_of(root_ / "games" / "kv3"));
    // The games-folder removal works in .kv3.old beside the copy, and none of it may be left after
    // success.
    EXPECT_FALSE(fs::exists(root_ / "games" / ".kv3.old"));
    // Unlike in the own folder, music and user-data are logged here too.
    for (const char* name : {"music", "notes.txt", "user-data", "saves/mine", "saves/slot1.sav"}) {
        EXPECT_NE(log.find((root_ / "games" / "kv3" / name).string() + " kept (not the program's)\n"),
                  std::string::npos)
            << name << "\n" << log;
    }
}

TEST_F(RemoveGame, CopyWithNothingOfThePlayersGoesWhole)
{
    make_games_folder(false);
    // An empty folder is not the player's, so the copy still goes whole and only the games
    // folder's marker is left.
    fs::create_directories(root_ / "games" / "kv3" / "music");
    std::string error;
    ASSERT_TRUE(remove(root_ / "games", &error)) << error;
    EXPECT_EQ(tree_of(root_ / "games"), (Tree{{"rewrought-games.txt", "file:# games\n"}}));

    make_own_folder(false);
    // .DS_Store does not count as the player's either, so the own folder itself disappears.
    write("game/.DS_Store", "finder");
    ASSERT_TRUE(remove(root_ / "game", &error)) << error;
    EXPECT_FALSE(fs::exists(root_ / "game"));
}

// Without its file list the copy's files cannot be told from the player's:
// nothing is touched.
TEST_F(RemoveGame, RefusedWithoutAFileList)
{
    // Both an empty list and text with no valid line count as having no list.
    for (const char* list : {"", "not a list\n"}) {
        make_own_folder(true);
        make_games_folder(true);
        write("game/rewrought-files.sha256", list);
        write("games/kv3/rewrought-files.sha256", list);
        const Tree before = tree_of(root_);
        for (const fs::path& copy : {root_ / "game", root_ / "games" / "kv3"}) {
            std::string error;
            // The own folder is passed as itself and the games copy through its games folder;
            // either way the error names the list inside the copy.
            EXPECT_FALSE(remove(copy == root_ / "game" ? copy : root_ / "games", &error)) << copy;
            EXPECT_EQ(error, "the copy's file list " + (copy / "rewrought-files.sha256").string() +
                                 " is missing or unreadable, so its files cannot be told from the player's");
        }
        EXPECT_EQ(tree_of(root_), before) << describe(tree_of(root_));
    }
}

TEST_F(RemoveGame, RefusesWhatTheLauncherDidNotInstall)
{
    write("games/kv3/kv3.bin", "installed another way");
    write("games/qm/rewrought-game.txt", "# \ngame=qm\ntag=qm-v1.0.0\nfile=f\nsha256=0\nfrom=github\n");
    const Tree before = tree_of(root_);
    std::string error;
    EXPECT_FALSE(remove(root_ / "games", &error));
    EXPECT_EQ(error, (root_ / "games" / "kv3").string() + " is not a game the launcher installed");
    EXPECT_FALSE(remove(root_ / "games" / "qm", &error));
    EXPECT_EQ(error, (root_ / "games" / "qm" / "kv3").string() + " is not a game the launcher installed");
    EXPECT_EQ(tree_of(root_), before);
}

// A failed move puts back what was moved: the copy is whole again.
TEST_F(RemoveGame, FailedMoveLeavesTheCopyWhole)
{
    make_own_folder(true);
    const Tree before = tree_of(root_ / "game");
    std::string error;
    {
        // The rule fails only the rename of saves/default.sav, with EIO. The inner block ends the
        // rule before the checks run.
        const kv3test::StepRule rule([&](orvex::FileStep step, const fs::path& path) {
            return step == orvex::FileStep::rename && path == root_ / "game" / "saves" / "default.sav" ? EIO : 0;
        });
        EXPECT_FALSE(remove(root_ / "game", &error));
    }
    // The error embeds the system's text for EIO, so the expected words are built the same way.
    EXPECT_EQ(error, "it could not be removed (" + std::error_code(EIO, std::generic_category()).message() +
                         "): close the game and try again");
    EXPECT_EQ(tree_of(root_ / "game"), before) << describe(tree_of(root_ / "game"));
}

// Killed after each step, then put back as the next start or install does:
// the copy is whole or gone, and the player's entries are as they were.
TEST_F(RemoveGame, KilledRemovalIsWholeOrGone)
{
    struct Layout {
        const char* name;
        bool own;
        bool players;
    };
    // The whole-copy layout has no player's entries, so its removal works in games/.kv3.old rather
    // than in a folder inside the copy.
    for (const Layout layout : {Layout{"own folder", true, true}, Layout{"games folder", false, true},
                                Layout{"games folder, whole copy", false, false}}) {
        const auto prepare = [&] {
            if (layout.own) {
                make_own_folder(layout.players);
            } else {
                make_games_folder(layout.players);
            }
        };
        prepare();
        const fs::path folder = layout.own ? root_ / "game" : root_ / "games";
        const fs::path copy = layout.own ? folder : folder / "kv3";
        const Tree whole = tree_of(folder);
        // One uninterrupted removal gives the tree a finished removal leaves, which each killed
        // run is compared against.
        ASSERT_TRUE(remove(folder));
        const Tree gone = tree_of(folder);
        bool saw_whole = false;
        bool saw_gone = false;
        kv3test::kill_after_each_step(prepare, [&] { return remove(folder); },
                                      [&](int steps, StepEnd end) {
                                          const std::string when =
                                              std::string(layout.name) + ", killed after " + std::to_string(steps);
                                          ASSERT_NE(end, StepEnd::failed) << when;
                                          // The own folder is repaired by put_back_swap_in_folder
                                          // and the games folder by put_back_carry, as the next
                                          // start or install would.
                                          if (layout.own) {
                                              sdlfe::games::put_back_swap_in_folder(folder.string(), kv3);
                                          } else {
                                              std::string error;
                                              EXPECT_TRUE(sdlfe::games::put_back_carry(folder.string(), kv3, &error))
                                                  << when << ": " << error;
                                          }
                                          const Tree now = tree_of(folder);
                                          // Both flags must end true, showing that the kill points
                                          // fall both before and after the removal takes effect.
                                          saw_whole = saw_whole || now == whole;
                                          saw_gone = saw_gone || now == gone;
                                          EXPECT_TRUE(now == whole || now == gone) << when << "\n" << describe(now);
                                      });
        EXPECT_TRUE(saw_whole) << layout.name;
        EXPECT_TRUE(saw_gone) << layout.name;
    }
}

// A read-only folder of the copy (for an unprivileged user) keeps part of it:
// the removal says so, and the next put-back finishes it once it can.
TEST_F(RemoveGame, WhatStaysIsNamedAndFinishedLater)
{
    struct Layout {
        const char* name;
        bool own;
        bool players;
        const char* work;  // where what stayed is left
    };
    // work is where the locked file stays. That is .rewrought-gone inside the copy when the
    // player's entries keep its folder, or games/.kv3.old when the whole copy goes.
    for (const Layout layout : {Layout{"own folder", true, true, "game/.rewrought-gone"},
                                Layout{"games folder", false, true, "games/kv3/.rewrought-gone"},
                                Layout{"games folder, whole copy", false, false, "games/.kv3.old"}}) {
        const fs::path folder = layout.own ? root_ / "game" : root_ / "games";
        const fs::path copy = layout.own ? folder : folder / "kv3";
        const auto prepare = [&] {
            if (layout.own) {
                make_own_folder(layout.players);
            } else {
                make_games_folder(layout.players);
            }
            const std::string base = layout.own ? "game" : "games/kv3";
            write(base + "/data/locked/z.bin", "z");
            // Adds data/locked/z.bin to the list, so it is the program's and must go.
            write(base + "/rewrought-files.sha256",
                  sums({"kv3.bin", "data/x.bin", "data/locked/z.bin", "saves/default.sav"}));
        };
        prepare();
        ASSERT_TRUE(remove(folder)) << layout.name;
        const Tree gone = tree_of(folder);
        // The copy is rebuilt after the baseline removal, this time to be locked.
        prepare();
        // Root ignores permission bits, so the tree is handed to user and group 65534 for the
        // unprivileged run.
        if (::geteuid() == 0) {
            ASSERT_EQ(kv3test::run_program({"chown", "-R", "65534:65534", root_.string()}), 0);
        }
        ::chmod((copy / "data" / "locked").c_str(), 0555);
        const std::string words = (root_ / "words.txt").string();
        // The error text comes back through words.txt because the run hands back only an int: 0
        // for success, 1 for failure.
        const int removed = test_support::run_unprivileged([&] {
            std::string error;
            const bool done = sdlfe::games::remove_game(folder.string(), kv3, error);
            FILE* out = std::fopen(words.c_str(), "w");
            if (out != nullptr) {
                std::fputs(error.c_str(), out);
                std::fclose(out);
            }
            return done ? 0 : 1;
        });
        EXPECT_EQ(removed, 1) << layout.name;
        EXPECT_EQ(kv3test::read_file(words), "it could not all be removed (" +
                                                 (root_ / layout.work / "data" / "locked" / "z.bin").string() +
                                                 " stayed): close the game and try again")
            << layout.name;
        ::chmod((root_ / layout.work / "data" / "locked").c_str(), 0755);
        if (layout.own) {
            sdlfe::games::put_back_swap_in_folder(folder.string(), kv3);
        } else {
            std::string error;
            EXPECT_TRUE(sdlfe::games::put_back_carry(folder.string(), kv3, &error)) << error;
        }
        // After the put-back the folder matches what the unlocked removal left.
        EXPECT_EQ(tree_of(folder), gone) << layout.name << "\n" << describe(tree_of(folder));
    }
}

} // namespace
