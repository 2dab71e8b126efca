/*
 * Checks how a folder the player picks is judged before it becomes one game's folder, and how it
 * is then marked. never_a_game_folder refuses the root, an empty path, home and its Desktop,
 * Documents and Downloads however they are spelled. program_entry_in, game_folder_in and
 * find_game_folder_mark decide which entry is the program, where files go and which parent carries
 * a mark. check_and_mark_game_folder refuses folders holding unknown or unreadable files and
 * otherwise writes the mark. Tests work under the fixture's folder, set HOME and USERPROFILE
 * through EnvVar objects, and compare files_under snapshots.
 */
#include "orvex/originals/chosen_folder.h"

#include "tests/support/folder_fixture.h"
#include "tests/support/env_var.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using FileTexts = std::map<std::string, std::string>;

// Exact text check_and_mark_game_folder writes for key kv3; snapshots compare it byte for byte, so
// a change to the written mark must be made here too.
const std::string mark_kv3 =
    "# A game's folder, made by a rewrought's launcher or the game's setup: its program and its game "
    "files.\ngame=kv3\n";

class ChosenFolder : public test_support::FolderTest {};

TEST_F(ChosenFolder, HomeItsThreeFoldersAndTheTopAreNeverGameFolders)
{
    fs::create_directories(path("home/Desktop/Games"));
    fs::create_directories(path("other"));
    fs::create_directory_symlink(path("home"), path("to-home"));
    // HOME is a link to home with a trailing slash, so recognising home takes resolving the link
    // and dropping the slash; USERPROFILE is unset so only HOME counts.
    const kv3test::EnvVar home("HOME", path("to-home/"));
    const kv3test::EnvVar profile("USERPROFILE", std::nullopt);
    struct Case {
        std::string path;
        bool never;
    };
    // Home in any spelling and its Desktop, Documents and Downloads are refused, Documents even
    // before it exists; Music, an unrelated folder and a folder merely named home elsewhere are
    // not.
    const Case cases[] = {
        {"/", true},
        {"", true},
        {path("home"), true},
        {path("home/"), true},
        {path("home/."), true},
        {path("home/Desktop/.."), true},
        {path("other/../home/Desktop"), true},
        {path("to-home/Documents"), true},  // not there yet
        {path("home/Downloads/"), true},
        {path("home/Desktop/Games"), false},
        {path("home/Music"), false},
        {path("other"), false},
        {path("missing/home"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::never_a_game_folder(c.path), c.never) << c.path;
    }
    {
        const kv3test::EnvVar no_home("HOME", std::nullopt);
        // With HOME unset, USERPROFILE names home: the old home becomes an ordinary folder and
        // other/Desktop is refused.
        const kv3test::EnvVar windows_home("USERPROFILE", path("other"));
        EXPECT_FALSE(orvex::never_a_game_folder(path("home")));
        EXPECT_TRUE(orvex::never_a_game_folder(path("other/Desktop")));
    }
    const std::string here = fs::current_path().string();
    // Relative names resolve against the working folder: from home/Desktop, . is Desktop and .. is
    // home, while Games is a plain subfolder.
    fs::current_path(path("home/Desktop"));
    EXPECT_TRUE(orvex::never_a_game_folder("."));
    EXPECT_TRUE(orvex::never_a_game_folder(".."));
    EXPECT_FALSE(orvex::never_a_game_folder("Games"));
    fs::current_path(here);
}

TEST_F(ChosenFolder, TheProgramsEntryIsItsFileOrItsBundle)
{
    write("g/Game.app/Contents/MacOS/game", "x");
    write("g/kv3", "x");
    const std::string g = path("g");
    const std::string in_bundle = path("g/Game.app/Contents/MacOS/game");
    // The result is the entry directly under the folder that holds the program, so a program
    // inside a bundle gives the bundle's name; a folder inside the bundle gives none.
    EXPECT_EQ(orvex::program_entry_in(g, in_bundle, ""), "Game.app");
    EXPECT_EQ(orvex::program_entry_in(g + "/", in_bundle, ""), "Game.app");
    EXPECT_EQ(orvex::program_entry_in(path("g/Game.app/Contents/MacOS"), in_bundle, ""), "");
    EXPECT_EQ(orvex::program_entry_in(g, path("g/kv3"), ""), "kv3");
    EXPECT_EQ(orvex::program_entry_in(g, path("other/kv3"), ""), "");
    // When the program lies outside the folder the third path is tried the same way, its dot
    // segment ignored; an empty folder or program gives an empty result.
    EXPECT_EQ(orvex::program_entry_in(g, path("other/kv3"), path("g/./second")), "second");
    EXPECT_EQ(orvex::program_entry_in(g, "", ""), "");
    EXPECT_EQ(orvex::program_entry_in("", path("g/kv3"), ""), "");
    // Places that are not there are compared by their text.
    EXPECT_EQ(orvex::program_entry_in("/nowhere/g", "/nowhere/g/Game.app/Contents/MacOS/game", ""), "Game.app");
    EXPECT_EQ(orvex::program_entry_in("/nowhere/g", "/nowhere/./g/kv3", ""), "kv3");
}

TEST_F(ChosenFolder, WhereAGamesFilesGoAndWhichMarkHoldsAPlace)
{
    fs::create_directories(path("empty"));
    write("own/rewrought-game-folder.txt", mark_kv3);
    write("full/readme.txt", "x");
    write("other/rewrought-game-folder.txt", "game=qm\n");
    // A missing or empty folder, or one marked for this key, is used as is; other files or another
    // game's mark send the game into a subfolder named after it.
    EXPECT_EQ(orvex::game_folder_in(path("missing"), "kv3", "Korvath 3"), path("missing"));
    EXPECT_EQ(orvex::game_folder_in(path("empty"), "kv3", "Korvath 3"), path("empty"));
    EXPECT_EQ(orvex::game_folder_in(path("own"), "kv3", "Korvath 3"), path("own"));
    EXPECT_EQ(orvex::game_folder_in(path("full"), "kv3", "Korvath 3"), path("full/Korvath 3"));
    EXPECT_EQ(orvex::game_folder_in(path("other"), "kv3", "Korvath 3"), path("other/Korvath 3"));

    write("g/rewrought-game-folder.txt", "game=qm\n");
    write("h/rewrought-game-folder.txt", "game=qm\n");
    // A mark in the parent is found with or without a trailing slash, whatever key it names; one
    // two folders up is not, and a folder bearing the mark's name is no mark.
    EXPECT_EQ(orvex::find_game_folder_mark(path("g/install"), "fallback"), path("g"));
    EXPECT_EQ(orvex::find_game_folder_mark(path("g/install/"), "fallback"), path("g"));
    EXPECT_EQ(orvex::find_game_folder_mark(path("h/x/install"), "fallback"), "fallback");
    EXPECT_EQ(orvex::find_game_folder_mark("", "fallback"), "fallback");
    fs::create_directories(path("m/rewrought-game-folder.txt"));
    EXPECT_EQ(orvex::find_game_folder_mark(path("m/install"), "fallback"), "fallback");
}

TEST_F(ChosenFolder, AFolderIsMarkedWhenItHoldsOnlyTheGamesFiles)
{
    const kv3test::EnvVar home("HOME", path("home"));
    // manifest, when set, becomes rewrought-files.sha256; accepted names top-level folders that
    // may hold anything.
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::optional<std::vector<std::string>> manifest;
        std::vector<std::string> accepted;
        std::string refusal;  // after the folder text; empty: marked
    };
    const std::vector<std::string> own = {"kv3", "rewrought-game.txt", "orvex-updates.txt", ".DS_Store"};
    const auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), own.begin(), own.end());
        return more;
    };
    // Names match exactly and case-sensitively. Without a manifest a refusal names the top entry
    // (Music, not Music/a.ogg); with one, files must be named by it or lie under an accepted
    // folder, so even the program kv3 at the top is refused.
    const Case cases[] = {
        {"the program and the family's files", own, {}, {}, ""},
        {"a bundle around the program", {"Game.app/Contents/MacOS/game", "orvex-notes.txt"}, {}, {}, ""},
        {"a readme", with({"readme.txt"}), {}, {}, " holds files that are not the game's (readme.txt)"},
        {"notes in capitals", with({"ORVEX-notes.txt"}), {}, {}, " holds files that are not the game's (ORVEX-notes.txt)"},
        {"an accepted name", with({"music/a.ogg"}), {}, {"music"}, ""},
        {"names are exact", with({"Music/a.ogg"}), {}, {"music"}, " holds files that are not the game's (Music)"},
        {"a manifest naming everything",
         {"bin/kv3", "data/a.pak", "orvex-updates.txt", "music/x"},
         std::vector<std::string>{"bin/kv3", "data/a.pak"},
         {"music"},
         ""},
        {"a file the manifest does not name",
         {"bin/kv3", "data/a.pak", "data/b.pak"},
         std::vector<std::string>{"bin/kv3", "data/a.pak"},
         {},
         " holds files that are not the game's (data/b.pak)"},
        {"a manifest ends the look at the top", {"kv3"}, std::vector<std::string>{"data/a.pak"}, {},
         " holds files that are not the game's (kv3)"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string folder = path("case" + std::to_string(n++));
        fs::create_directories(folder);
        for (const std::string& file : c.files) {
            write(fs::path(folder).filename().string() + "/" + file, "x");
        }
        if (c.manifest) {
            std::string text;
            for (const std::string& name : *c.manifest) {
                // Lines have the sha256sum shape of digest, two spaces and path; these digests
                // don't match the files, yet the cases pass, so only the names count here.
                text += std::string(64, 'f') + "  " + name + "\n";
            }
            write(fs::path(folder).filename().string() + "/rewrought-files.sha256", text);
        }
        const std::string program =
            fs::exists(folder + "/kv3") ? folder + "/kv3" : folder + "/Game.app/Contents/MacOS/game";
        const FileTexts before = files_under(folder);
        std::string message = "untouched";
        EXPECT_EQ(orvex::check_and_mark_game_folder(folder, "kv3", c.accepted, &message, program), c.refusal.empty())
            << c.what;
        FileTexts after = before;
        // On success the message stays untouched and the only change is the added mark; on refusal
        // the message is the folder's path plus the refusal and nothing is written.
        if (c.refusal.empty()) {
            EXPECT_EQ(message, "untouched") << c.what;
            after["rewrought-game-folder.txt"] = mark_kv3;
        } else {
            EXPECT_EQ(message, folder + c.refusal) << c.what;
        }
        EXPECT_EQ(files_under(folder), after) << c.what;
    }
}

TEST_F(ChosenFolder, FoldersThatAreNoCandidatesAreRefusedWithoutAWrite)
{
    fs::create_directories(path("home/Desktop"));
    const kv3test::EnvVar home("HOME", path("home"));
    write("file", "x");
    write("kv3/rewrought-game-folder.txt", "game=kv3\n");
    write("kv3/readme.txt", "x");
    fs::create_directories(path("empty"));
    struct Case {
        std::string folder;
        std::string key;
        bool marked;
        std::string message;
    };
    // Every refusal here comes before any write; the message keeps the folder spelled as given. A
    // folder already marked for kv3 is accepted though it holds a readme.
    const Case cases[] = {
        {"", "kv3", false, " is not a folder"},
        {path("file"), "kv3", false, path("file") + " is not a folder"},
        {path("missing"), "kv3", false, path("missing") + " is not a folder"},
        {path("home/Desktop"), "kv3", false, path("home/Desktop") + " is never made a game's folder"},
        {path("home/Desktop/../"), "kv3", false, path("home/Desktop/../") + " is never made a game's folder"},
        {path("kv3"), "kv3", true, "untouched"},
        {path("kv3"), "qm", false, path("kv3") + " is another game's folder"},
        {path("empty"), "", false, "that is not a game's key"},
        {path("empty"), "kv3\ngame=qm", false, "that is not a game's key"},
    };
    const FileTexts before = files_under(root_.string());
    for (const Case& c : cases) {
        std::string message = "untouched";
        EXPECT_EQ(orvex::check_and_mark_game_folder(c.folder, c.key, {}, &message, path("kv3/kv3")), c.marked)
            << c.folder;
        EXPECT_EQ(message, c.message) << c.folder;
        // A null message and no program argument must give the same result.
        EXPECT_EQ(orvex::check_and_mark_game_folder(c.folder, c.key, {}, nullptr), c.marked) << c.folder;
    }
    // The tree is unchanged, so the accepted kv3 mark keeps its own text without the kit's comment
    // line.
    EXPECT_EQ(files_under(root_.string()), before);
    EXPECT_TRUE(fs::is_empty(path("empty")));
}

TEST_F(ChosenFolder, WhatCannotBeReadOrWrittenIsRefused)
{
    write("unlisted/kv3", "x");
    ::chmod(path("unlisted").c_str(), 0311);
    write("closed/rewrought-files.sha256", std::string(64, '0') + "  kv3\n");
    write("closed/kv3", "x");
    write("closed/saves/a", "x");
    ::chmod(path("closed/saves").c_str(), 0);
    fs::create_directories(path("read-only"));
    ::chmod(path("read-only").c_str(), 0555);
    struct Case {
        std::string folder;
        std::string message;
    };
    const Case cases[] = {
        {path("unlisted"), "part of " + path("unlisted") + " can't be read"},
        {path("closed"), "part of " + path("closed") + " can't be read"},
        {path("read-only"), path("read-only") + " could not be written to"},
    };
    for (const Case& c : cases) {
        // The lambda returns 0 only for a refusal with the expected message, and
        // run_unprivileged's result is compared with that 0.
        EXPECT_EQ(test_support::run_unprivileged([&] {
                      std::string message;
                      return !orvex::check_and_mark_game_folder(c.folder, "kv3", {}, &message, "/nowhere/kv3") &&
                                     message == c.message
                                 ? 0
                                 : 1;
                  }),
                  0)
            << c.folder;
    }
    EXPECT_TRUE(fs::is_empty(path("read-only")));
    // Once the player allows the closed folder, it is marked.
    std::string message;
    ::chmod(path("closed/saves").c_str(), 0755);
    // With saves readable and accepted, the folder passes though the manifest doesn't name
    // saves/a.
    EXPECT_TRUE(orvex::check_and_mark_game_folder(path("closed"), "kv3", {"saves"}, &message, "/nowhere/kv3"))
        << message;
    // No file named after the mark with .new added is left once marking succeeds.
    EXPECT_FALSE(fs::exists(path("closed/rewrought-game-folder.txt.new")));
}

} // namespace
