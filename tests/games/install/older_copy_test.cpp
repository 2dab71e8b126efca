/*
 * Tests for taking over the launcher's older copy of a game once a new copy stands in the player's
 * own folder. Each test builds both copies with the fixture's make, calls take_over_older_copy and
 * checks the HandOver it returns: whether the older copy was removed, the message, which entries
 * were carried over, and where the install folder came from. The older copy's file list names only
 * its program and the shipped default save, so its music, install and saves/slot1.sav count as the
 * player's. Refusals are checked by comparing the whole games folder before and after the call.
 */
#include "games/install/older_copy.h"

#include "tests/orvex/files/swap_fixture.h"
#include "tests/support/test_game.h"
#include "tests/support/game_rows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::describe;
using test_support::Tree;
using test_support::tree_of;
using kv3test::read_file;

using namespace kv3test::game_rows;

std::string record(const std::string& tag)
{
    // Both copies carry this record; only the tag tells the older copy (v1.0.0) from the new one
    // (v1.1.0).
    return "# installed by the launcher\ngame=kv3\ntag=" + tag + "\nfile=kv3.zip\nsha256=00\nfrom=github\n";
}

std::string status_script(const std::string& game, const std::string& state)
{
    // Script for the test game: it answers "ask status" with a status line whose game key and
    // files state the caller picks, so a case can make the new copy answer for another game or
    // with files not ready.
    return "ask status\nstatus {\"kit\": 1, \"game\": \"" + game + "\", \"version\": \"1.1.0\", \"files\": {\"state\": \"" +
           state + "\"}}\n";
}

// The launcher's older copy in its games folder ("games/kv3", with the
// player's music, install and a save inside the shipped "saves") and a new
// copy in the player's own folder ("new"), whose program is the test game.
class OlderCopy : public test_support::FolderTest {
protected:
    // The new copy's program is found by the name the games table gives.
    void SetUp() override
    {
        FolderTest::SetUp();
        ASSERT_TRUE(kv3test::publish_builtin_games());
    }

    // Both folders are removed first, with errors ignored, so a loop can call make once per case
    // and always start from the same tree.
    void make(const std::string& script = status_script("korv3", "ready"))
    {
        std::error_code ec;
        fs::remove_all(root_ / "games", ec);
        fs::remove_all(root_ / "new", ec);
        // Besides kv3 the games folder holds only this list and a .DS_Store, which is why the
        // first test expects the whole games folder to go.
        write("games/rewrought-games.txt", "# games\n");
        write("games/.DS_Store", "finder");
        write("games/kv3/rewrought-game.txt", record("v1.0.0"));
        // Only kv3 and saves/default.sav are listed, which leaves music, install and
        // saves/slot1.sav as the player's entries.
        write("games/kv3/rewrought-files.sha256", std::string(64, 'a') + "  kv3\n" + std::string(64, 'b') +
                                                       "  saves/default.sav\n");
        write("games/kv3/kv3", "old program");
        write("games/kv3/saves/default.sav", "default");
        write("games/kv3/saves/slot1.sav", "the player's save");
        write("games/kv3/music/track.ogg", "converted music");
        write("games/kv3/install/GAME.DAT", "original files");
        write("new/rewrought-game.txt", record("v1.1.0"));
        write("new/saves/default.sav", "default");
        // The program is built from the script last, so each case decides how the new copy answers
        // its status.
        kv3test::make_test_game(root_ / "new" / "kv3", script);
    }

    sdlfe::games::HandOver hand_over(const sdlfe::games::InstallMoved& moved = {}) const
    {
        return sdlfe::games::take_over_older_copy((root_ / "new").string(), kv3, (root_ / "games" / "kv3").string(),
                                                  moved);
    }

    std::string older() const { return (root_ / "games" / "kv3").string(); }
};

TEST_F(OlderCopy, ReadyNewCopyTakesThePlayersEntries)
{
    make();
    std::vector<std::string> moved;
    const sdlfe::games::HandOver result =
        hand_over([&](const std::string& from, const std::string& to) { moved = {from, to}; });
    EXPECT_TRUE(result.removed);
    EXPECT_EQ(result.message, "the older copy at " + older() + " removed (the new one in " + (root_ / "new").string() +
                                  " answered, its files ready; carried over and checked first: install, music, "
                                  "saves/slot1.sav)")
        << result.message;
    // saves/slot1.sav is carried by itself rather than saves, since saves/default.sav belongs to
    // the listed copy.
    EXPECT_EQ(result.carried, (std::vector<std::string>{"install", "music", "saves/slot1.sav"}));
    EXPECT_EQ(moved, (std::vector<std::string>{older() + "/install", (root_ / "new" / "install").string()}));
    EXPECT_EQ(result.install_from, older() + "/install");
    EXPECT_EQ(read_file(root_ / "new" / "music" / "track.ogg"), "converted music");
    EXPECT_EQ(read_file(root_ / "new" / "saves" / "slot1.sav"), "the player's save");
    EXPECT_EQ(read_file(root_ / "new" / "install" / "GAME.DAT"), "original files");
    // Its games folder held nothing else: it goes too.
    EXPECT_FALSE(fs::exists(root_ / "games"));
}

// Every refusal leaves the older copy as it was.
TEST_F(OlderCopy, RefusalsLeaveTheOlderCopy)
{
    struct Case {
        const char* name;
        std::string script;
        std::function<void()> change;
        std::string message;
    };
    // Suffix shared by most refusal messages; the music and file-list cases word theirs
    // differently.
    const std::string stays = ": the older one at " + (root_ / "games" / "kv3").string() + " stays";
    const std::vector<Case> cases = {
        {"incomplete", status_script("korv3", "incomplete"), nullptr, "the new copy's files are incomplete" + stays},
        {"another game's key", status_script("korv3-qm", "ready"), nullptr,
         "the new copy's status names korv3-qm" + stays},
        {"no answer", "ask status\nline nothing to say\n", nullptr,
         "the new copy did not answer its status (no status in its answer: nothing to say)" + stays},
        {"music differs", status_script("korv3", "ready"),
         [this] { write("new/music/track.ogg", "other music"); },
         (root_ / "new" / "music").string() + " is there already and differs from the older copy's: the older copy at " +
             (root_ / "games" / "kv3").string() + " stays, with its music"},
        {"no file list", status_script("korv3", "ready"),
         [this] { write("games/kv3/rewrought-files.sha256", ""); },
         "the older copy at " + (root_ / "games" / "kv3").string() +
             " has no usable file list, so what the player keeps in it cannot be told: it stays"},
        {"new copy not installed", status_script("korv3", "ready"),
         [this] { fs::remove(root_ / "new" / "rewrought-game.txt"); },
         "the new copy is not in " + (root_ / "new").string() + stays},
    };
    // Each case rebuilds both copies with its own script and change, then snapshots the games
    // folder with file contents, so a refusal must leave every byte as it was.
    for (const Case& c : cases) {
        make(c.script);
        if (c.change) {
            c.change();
        }
        const Tree before = tree_of(root_ / "games");
        const sdlfe::games::HandOver result = hand_over();
        EXPECT_FALSE(result.removed) << c.name;
        EXPECT_EQ(result.message, c.message) << c.name;
        EXPECT_EQ(tree_of(root_ / "games"), before) << c.name << "\n" << describe(tree_of(root_ / "games"));
    }
}

TEST_F(OlderCopy, EqualEntryIsSkippedAndTheGamesFolderJudged)
{
    make();
    // The new copy already has music with the same content, so music is not carried and only
    // install and saves/slot1.sav are.
    write("new/music/track.ogg", "converted music");
    // A folder marker naming another game (qm) keeps the games folder in place once kv3's older
    // copy is gone.
    write("games/rewrought-game-folder.txt", "# a game's folder\ngame=qm\n");
    const sdlfe::games::HandOver result = hand_over();
    EXPECT_TRUE(result.removed) << result.message;
    EXPECT_EQ(result.carried, (std::vector<std::string>{"install", "saves/slot1.sav"}));
    EXPECT_FALSE(fs::exists(root_ / "games" / "kv3"));
    EXPECT_FALSE(fs::exists(root_ / "games" / ".kv3.old"));
    // Another game's folder marker keeps the games folder.
    EXPECT_TRUE(fs::exists(root_ / "games" / "rewrought-games.txt"));
}

TEST_F(OlderCopy, NothingToHandOver)
{
    make();
    // An empty older path and one that does not exist give the same answer.
    EXPECT_EQ(sdlfe::games::take_over_older_copy((root_ / "new").string(), kv3, "").message,
              "no older copy of the launcher's to remove");
    EXPECT_EQ(sdlfe::games::take_over_older_copy((root_ / "new").string(), kv3, (root_ / "nothing").string()).message,
              "no older copy of the launcher's to remove");
}

// A copy that sat one level down in the new copy's folder was moved aside by
// the swap: it is found there.
TEST_F(OlderCopy, OlderCopyMovedAsideByTheSwap)
{
    make();
    // The older copy is renamed into the new copy's folder as .rewrought-older, while the path
    // passed is new/kv3, the new copy's program; the take-over still removes the aside copy,
    // carries its music and leaves no renamed leftover.
    fs::rename(root_ / "games" / "kv3", root_ / "new" / ".rewrought-older");
    const sdlfe::games::HandOver result =
        sdlfe::games::take_over_older_copy((root_ / "new").string(), kv3, (root_ / "new" / "kv3").string());
    EXPECT_TRUE(result.removed) << result.message;
    EXPECT_FALSE(fs::exists(root_ / "new" / ".rewrought-older"));
    EXPECT_FALSE(fs::exists(root_ / "new" / "..rewrought-older.old"));
    EXPECT_EQ(read_file(root_ / "new" / "music" / "track.ogg"), "converted music");
}

} // namespace
