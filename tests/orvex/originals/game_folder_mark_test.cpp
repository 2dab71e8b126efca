/*
 * Tests claim_game_folder, which makes a folder with its parents if needed and claims it for one
 * game by writing the kit's games marker and then a mark naming the game's key. A claim takes a
 * missing or empty folder, one holding only the kit's marker, or one marked for the same key, and
 * refuses anything else with a message. StepRule hooks fail a file step or run code between steps,
 * and kill_after_each_step stops a claim after each step in turn, to show an interrupted or
 * overlapping claim is still taken. write_text_file, is_game_folder_of and the sdlfe::games
 * folders are checked too.
 */
#include "orvex/originals/game_folder_mark.h"

#include "games/games_folder.h"
#include "orvex/files/io/file_text.h"
#include "tests/support/folder_fixture.h"
#include "tests/support/kill_at_step.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using FileTexts = std::map<std::string, std::string>;

// Comment line the kit puts at the top of each mark; made holds it followed by game=kv3.
const std::string kit_comment =
    "# A game's folder, made by a rewrought's launcher or the game's setup: its program and its game files.\n";
// Exact text of the kit's games marker; a marker with other text counts as someone else's file.
const std::string kit_games = "# A rewrought's games. Each folder is one game it installed.\n";

class GameFolderMark : public test_support::FolderTest {};

TEST_F(GameFolderMark, ClaimsTakeEmptyOrOwnFoldersAndRefuseTheRest)
{
    const std::string mark = "rewrought-game-folder.txt";
    const FileTexts made = {{"rewrought-games.txt", kit_games}, {mark, kit_comment + "game=kv3\n"}};
    struct Case {
        const char* what;
        std::vector<std::string> folders;  // made empty first
        FileTexts files;                   // then these, under the folder
        const char* key;
        std::string refusal;  // after the folder text; empty: claimed
        // Only compared when changed is true; otherwise the folder's files must be as they were.
        FileTexts after = {};  // the folder's files afterwards, when changed
        bool changed = false;
    };
    // A mark is accepted only when one of its lines is exactly game= and the key followed by a
    // line feed: no line feed, a CR or a longer key all mean another game, while qm's line, second
    // in the last mark, is enough. An accepted mark isn't rewritten.
    const Case cases[] = {
        {"missing with its parents", {}, {}, "kv3", "", made, true},
        {"empty", {""}, {}, "kv3", "", made, true},
        {"a hidden file", {}, {{".hidden", "x"}}, "kv3", " holds files that are not this game's: pick an empty folder"},
        // A claim of this kit that stopped before its mark: taken as empty.
        {"only the kit's games marker", {}, {{"rewrought-games.txt", kit_games}}, "kv3", "", made, true},
        {"another games marker",
         {},
         {{"rewrought-games.txt", "# The Korvath 3 Rewrought launcher's games. Each folder is one game it installed.\n"}},
         "kv3",
         " holds files that are not this game's: pick an empty folder"},
        {"the kit's games marker and a file of someone's",
         {},
         {{"rewrought-games.txt", kit_games}, {"notes.txt", "x"}},
         "kv3",
         " holds files that are not this game's: pick an empty folder"},
        {"the mark as a folder",
         {mark},
         {},
         "kv3",
         " holds files that are not this game's: pick an empty folder"},
        {"this key's mark alone", {}, {{mark, "game=kv3\n"}}, "kv3", ""},
        {"another key's mark", {}, {{mark, "# x\ngame=qm\n"}}, "kv3", " is another game's folder: pick another"},
        {"no line feed after the key", {}, {{mark, "game=kv3"}}, "kv3", " is another game's folder: pick another"},
        {"CR LF after the key", {}, {{mark, "game=kv3\r\n"}}, "kv3", " is another game's folder: pick another"},
        {"a longer key", {}, {{mark, "game=kv1r\n"}}, "kv1", " is another game's folder: pick another"},
        {"two keys", {}, {{mark, "game=kv3\ngame=qm\n"}}, "qm", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string base = "case" + std::to_string(n++);
        // Each folder lies two levels below a fresh caseN folder, so a missing folder's parents
        // are made as well.
        const std::string folder = path(base + "/deeper/game");
        for (const std::string& made_folder : c.folders) {
            fs::create_directories(fs::path(folder) / made_folder);
        }
        for (const auto& [name, text] : c.files) {
            write(base + "/deeper/game/" + name, text);
        }
        const FileTexts before = files_under(folder);
        std::string message = "untouched";
        EXPECT_EQ(orvex::claim_game_folder(folder, c.key, message), c.refusal.empty()) << c.what;
        EXPECT_EQ(message, c.refusal.empty() ? "untouched" : folder + c.refusal) << c.what;
        EXPECT_EQ(files_under(folder), c.changed ? c.after : before) << c.what;
    }
}

TEST_F(GameFolderMark, ARegularFileNoFolderAndBadKeysAreRefused)
{
    write("file", "x");
    std::string message;
    EXPECT_FALSE(orvex::claim_game_folder(path("file"), "kv3", message));
    EXPECT_EQ(message, path("file") + " holds files that are not this game's: pick an empty folder");
    EXPECT_FALSE(orvex::claim_game_folder("", "kv3", message));
    EXPECT_EQ(message, "there is no folder");
    // A key with a line feed would write a mark naming two games.
    for (const std::string& key : std::vector<std::string>{"", "kv3\ngame=qm", "kv3\r", std::string("kv\0" "3", 4)}) {
        message.clear();
        EXPECT_FALSE(orvex::claim_game_folder(path("new"), key, message));
        EXPECT_EQ(message, "that is not a game's key");
        EXPECT_FALSE(fs::exists(path("new")));
    }
}

TEST_F(GameFolderMark, WhatCannotBeMadeOrWrittenIsSaidAndWhatWasMadeStays)
{
    fs::create_directories(path("locked/empty"));
    ::chmod(path("locked").c_str(), 0555);
    ::chmod(path("locked/empty").c_str(), 0555);
    const std::string missing = path("locked/new");
    const std::string empty = path("locked/empty");
    EXPECT_EQ(test_support::run_unprivileged([&] {
                  std::string message;
                  return !orvex::claim_game_folder(missing, "kv3", message) &&
                                 message == "the folder " + missing + " could not be made"
                             ? 0
                             : 1;
              }),
              0);
    EXPECT_EQ(test_support::run_unprivileged([&] {
                  std::string message;
                  return !orvex::claim_game_folder(empty, "kv3", message) &&
                                 message == "the folder " + empty + " could not be written to"
                             ? 0
                             : 1;
              }),
              0);
    EXPECT_TRUE(fs::is_empty(empty));

    // The games marker is written, the mark is not: the marker stays, and
    // the next claim takes the folder as the half-made claim it is.
    const kv3test::StepRule fail_mark([](orvex::FileStep, const fs::path& at) {
        // Any step on a path whose name starts with the mark's name fails with EIO, so temporary
        // names for the mark fail too; returning 0 lets a step run.
        return at.filename().string().starts_with("rewrought-game-folder.txt") ? EIO : 0;
    });
    std::string message;
    EXPECT_FALSE(orvex::claim_game_folder(path("half"), "kv3", message));
    EXPECT_EQ(message, path("half") + " could not be written to");
    EXPECT_EQ(files_under(path("half")), (FileTexts{{"rewrought-games.txt", kit_games}}));
}

// A claim stopped at any step leaves a folder the next claim of the same
// game takes, and one another game's claim takes too while it is unmarked.
TEST_F(GameFolderMark, AClaimStoppedAtAnyStepIsTakenByTheNextOne)
{
    const std::string folder = path("new/game");
    const FileTexts claimed = {{"rewrought-games.txt", kit_games}, {"rewrought-game-folder.txt", kit_comment + "game=kv3\n"}};
    // The first callback clears the folder before each run, the second claims it, and the third
    // checks what a claim stopped after the given number of steps left behind.
    kv3test::kill_after_each_step(
        [&] {
            std::error_code ec;
            fs::remove_all(path("new"), ec);
        },
        [&] {
            std::string message;
            return orvex::claim_game_folder(folder, "kv3", message);
        },
        [&](int steps, kv3test::StepEnd end) {
            const std::string when = "killed after " + std::to_string(steps);
            // The claim must not end as failed at any stopping point.
            ASSERT_NE(end, kv3test::StepEnd::failed) << when;
            const bool marked = orvex::is_game_folder_of(folder, "kv3");
            std::string message;
            // Stopped before the mark, the folder is still free, so claiming it for qm must work;
            // once marked, a second kv3 claim must work and leave exactly the two files.
            EXPECT_EQ(orvex::claim_game_folder(folder, marked ? "kv3" : "qm", message), true) << when << ": " << message;
            if (marked) {
                EXPECT_EQ(files_under(folder), claimed) << when;
            }
        });
}

// Two claims of one new folder: the second one, made between the first
// one's games marker and its mark, does not refuse the first's half-made
// claim, nor the first the second's mark of the same game; a mark of another
// game that got there first wins.
TEST_F(GameFolderMark, TwoClaimsOfOneNewFolderDoNotRefuseEachOther)
{
    for (const std::string other : {"kv3", "qm"}) {
        const std::string folder = path("both-" + other);
        std::string inner_message;
        bool inner = false;
        bool ran = false;
        std::string message;
        bool outer = false;
        {
            // Runs once, on the outer claim's first write to the mark; ran keeps the inner claim's
            // own write from starting a third claim.
            const kv3test::StepRule between([&](orvex::FileStep step, const fs::path& at) {
                if (!ran && step == orvex::FileStep::write && at.filename() == "rewrought-game-folder.txt") {
                    ran = true;
                    inner = orvex::claim_game_folder(folder, other, inner_message);
                }
                return 0;
            });
            outer = orvex::claim_game_folder(folder, "kv3", message);
        }
        ASSERT_TRUE(ran);
        EXPECT_TRUE(inner) << inner_message;
        EXPECT_TRUE(orvex::is_game_folder_of(folder, other));
        // With the same key both claims succeed; with qm the inner mark lands first, so the outer
        // claim refuses and doesn't write over it.
        if (other == "kv3") {
            EXPECT_TRUE(outer) << message;
        } else {
            EXPECT_FALSE(outer);
            EXPECT_EQ(message, folder + " is another game's folder: pick another");
            EXPECT_FALSE(orvex::is_game_folder_of(folder, "kv3"));
        }
    }
}

TEST_F(GameFolderMark, TextFilesAndMarksNeverFollowAPlantedLink)
{
    write("elsewhere", "keep");
    fs::create_directories(path("game"));
    fs::create_symlink(path("elsewhere"), path("game/under-part.txt.part"));
    fs::create_symlink(path("elsewhere"), path("game/under-name.txt"));
    // Links planted at the target name and at its .part name are replaced, not followed, so
    // elsewhere keeps its text and no .part file stays.
    EXPECT_TRUE(orvex::write_text_file(path("game/under-part.txt"), "new\n"));
    EXPECT_TRUE(orvex::write_text_file(path("game/under-name.txt"), "new\n"));
    EXPECT_EQ(read(path("elsewhere")), "keep");
    EXPECT_EQ(files_under(path("game")),
              (FileTexts{{"under-part.txt", "new\n"}, {"under-name.txt", "new\n"}}));
    // A missing parent folder makes the write fail without making that folder.
    EXPECT_FALSE(orvex::write_text_file(path("missing/file.txt"), "x"));
    EXPECT_FALSE(fs::exists(path("missing")));

    // A FIFO as the mark is no regular file and is never waited on.
    fs::create_directories(path("fifo"));
    ASSERT_EQ(::mkfifo(path("fifo/rewrought-game-folder.txt").c_str(), 0644), 0);
    EXPECT_FALSE(orvex::is_game_folder_of(path("fifo"), "kv3"));
}

TEST_F(GameFolderMark, TheLaunchersGameFoldersAndTheKitsAgree)
{
    std::string message;
    // A folder the launcher made for game 0 is already kv3's, so claiming it writes nothing.
    ASSERT_TRUE(sdlfe::games::make_game_folder(path("launcher"), 0, message)) << message;
    const FileTexts before = files_under(path("launcher"));
    EXPECT_TRUE(orvex::claim_game_folder(path("launcher"), "kv3", message)) << message;
    EXPECT_EQ(files_under(path("launcher")), before);
    EXPECT_TRUE(orvex::is_game_folder_of(path("launcher"), "kv3"));

    ASSERT_TRUE(orvex::claim_game_folder(path("kit"), "qm", message)) << message;
    // A kit claim for qm reads as game 1 and not game 0.
    EXPECT_TRUE(sdlfe::games::folder_names_game(path("kit"), 1));
    EXPECT_FALSE(sdlfe::games::folder_names_game(path("kit"), 0));
}

} // namespace
