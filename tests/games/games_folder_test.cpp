/*
 * Tests how sdlfe::games picks, checks, makes, clears and moves game folders. The default games
 * folder comes from KV3_GAMES_DIR, XDG_DATA_HOME and HOME. folder_fits applies its rules in order
 * and writes a message on refusal. The copy's record and program are found at the base, the key
 * subfolder or the older copy. Game and games folders get their marker files. Most tests build a
 * small tree under the FolderTest folder with path() and write(), call one function, then check
 * the returned value, the message and the files left. EnvVar objects are made inside the block or
 * loop pass they serve, so each one covers a single case.
 */
#include "games/games_folder.h"

#include "games/programs/program_files.h"
#include "tests/support/folder_fixture.h"
#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/game_rows.h"
#include "upgrades/install_marker.h"
#include "upgrades/run_games.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(DefaultGamesFolder, FromTheVariableElseTheDataHome)
{
    using Value = std::optional<std::string>;
    // A row: each variable as nullopt for unset or a string, possibly empty, for set; whether the
    // hidden folder is asked for; and the folder expected.
    struct Case {
        Value games_dir;
        Value data_home;
        Value home;
        bool hidden;
        const char* folder;
    };
    // The rows show the order. A set KV3_GAMES_DIR wins, even when empty and even when hidden.
    // Otherwise hidden gives "". Then a non-empty XDG_DATA_HOME gives "/d" plus the games path. An
    // empty or unset one falls to HOME's .local/share path, and an empty or unset HOME gives "".
    const Case cases[] = {
        {"/g", "/d", "/h", false, "/g"},
        {"", "/d", "/h", false, ""},  // set to empty still wins
        {"/g", {}, {}, true, "/g"},
        {{}, "/d", "/h", true, ""},
        {{}, "/d", "/h", false, "/d/Hexfall/games"},
        {{}, "", "/h", false, "/h/.local/share/Hexfall/games"},
        {{}, {}, "/h", false, "/h/.local/share/Hexfall/games"},
        {{}, {}, "", false, ""},
        {{}, {}, {}, false, ""},
    };
    // The three EnvVar objects are made inside the loop body, so each case sets its own
    // environment before default_games_folder reads it.
    for (const Case& c : cases) {
        kv3test::EnvVar games("KV3_GAMES_DIR", c.games_dir);
        kv3test::EnvVar data("XDG_DATA_HOME", c.data_home);
        kv3test::EnvVar home("HOME", c.home);
        // The row has no label, so the streamed text names the three values and the hidden flag
        // when a row fails.
        EXPECT_EQ(sdlfe::games::default_games_folder(c.hidden), c.folder)
            << c.games_dir.value_or("(unset)") << " " << c.data_home.value_or("(unset)") << " "
            << c.home.value_or("(unset)") << " hidden " << c.hidden;
    }
}

} // namespace

namespace {

namespace fs = std::filesystem;
using test_support::FolderTest;
using upgrades::update::game_row;

using namespace kv3test::game_rows;

// An install record as read_install_record expects it: a comment line, then game= and tag=v1,
// which the copy tests check as record.tag.
std::string record_of(const std::string& key) { return "# Installed by the launcher\ngame=" + key + "\ntag=v1\n"; }

// A game folder's marker naming the key and ending in a newline; the case with "game=kv3" and no
// line end shows that the newline is needed for the marker to name the game.
std::string folder_marker(const std::string& key) { return "# comment\ngame=" + key + "\n"; }

class GameFolders : public FolderTest {};

// The rules of folder_fits in their order; each case is a small folder.
TEST_F(GameFolders, FolderFitsRulesInOrder)
{
    // make builds the folder under test, or does nothing to leave it missing. message is the text
    // expected after the folder path when fits is false.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;  // builds the folder "f" (nothing: missing)
        bool fits;
        std::string message;  // after the folder text
    };
    // The marker naming kv3, the game every case is checked against, so only the other files
    // decide the outcome.
    const std::string own = folder_marker("kv3");
    // Makes the parent folders first, so nested names such as "kv3/kv3" or
    // "kv3/rewrought-game.txt" can be written in one call.
    const auto file = [&](const fs::path& f, const std::string& name, const std::string& text) {
        fs::create_directories((f / name).parent_path());
        kv3test::write_file(f / name, text);
    };
    const Case cases[] = {
        {"missing", [](const fs::path&) {}, true, ""},
        {"a file", [&](const fs::path& f) { kv3test::write_file(f, "x"); }, false, " is a file, not a folder"},
        {"a link to a folder",
         [&](const fs::path& f) {
             // A symlink to a real folder is refused with the "is a file" message, so folder_fits
             // does not follow the link.
             fs::create_directories(f.string() + "-real");
             fs::create_directory_symlink(f.string() + "-real", f);
         },
         false, " is a file, not a folder"},
        {"empty", [](const fs::path& f) { fs::create_directories(f); }, true, ""},
        {"only .DS_Store", [&](const fs::path& f) { file(f, ".DS_Store", ""); }, false,
         " holds files that are not this game's"},
        {"user-data and .DS_Store",
         [&](const fs::path& f) {
             // A folder holding only .DS_Store does not fit, but the same file beside a user-data
             // folder does.
             fs::create_directories(f / "user-data");
             file(f, ".DS_Store", "");
         },
         true, ""},
        {"another game's folder", [&](const fs::path& f) { file(f, "rewrought-game-folder.txt", folder_marker("qm")); },
         false, " is another game's folder"},
        {"a marker naming it without its line end",
         [&](const fs::path& f) { file(f, "rewrought-game-folder.txt", "game=kv3"); }, false,
         " is another game's folder"},
        {"a folder with other files", [&](const fs::path& f) { file(f, "notes.txt", "x"); }, false,
         " holds files that are not this game's"},
        {"another game the launcher installed",
         [&](const fs::path& f) {
             // The folder marker names kv3, but the launcher's record at the base names qm, so the
             // folder holds another installed game.
             file(f, "rewrought-game-folder.txt", own);
             file(f, "rewrought-game.txt", record_of("qm"));
         },
         false, " holds another game the launcher installed"},
        {"its copy",
         [&](const fs::path& f) {
             // Once the base record names this game, a stray file beside it no longer stops the
             // folder from fitting.
             file(f, "rewrought-game-folder.txt", own);
             file(f, "rewrought-game.txt", record_of("kv3"));
             file(f, "stray", "x");
         },
         true, ""},
        {"a key subfolder installed another way",
         [&](const fs::path& f) {
             // A subfolder named after the key but without a launcher record is reported by name
             // as a copy installed another way.
             file(f, "rewrought-game-folder.txt", own);
             file(f, "kv3/kv3", "x");
         },
         false, " holds kv3, which is not the launcher's (a copy installed another way)"},
        {"its copy in the key subfolder, music and video",
         [&](const fs::path& f) {
             // Here the record sits in the key subfolder; music, video and orvex-setup.txt are
             // kept names, so none of them is counted as foreign.
             file(f, "rewrought-game-folder.txt", own);
             file(f, "kv3/rewrought-game.txt", record_of("kv3"));
             fs::create_directories(f / "music");
             fs::create_directories(f / "video");
             file(f, "orvex-setup.txt", "");
         },
         true, ""},
        {"a foreign entry",
         [&](const fs::path& f) {
             // An unknown entry beside this game's own marker is named in the message.
             file(f, "rewrought-game-folder.txt", own);
             file(f, "Korvath.exe", "x");
         },
         false, " holds Korvath.exe, which is not the launcher's (a copy installed another way)"},
    };
    // Each case gets a fresh folder, case0, case1 and so on, so no case sees files left by an
    // earlier one.
    int n = 0;
    for (const Case& c : cases) {
        const std::string folder = path("case" + std::to_string(n++));
        c.make(folder);
        // The "untouched" text checks that folder_fits writes message only when it refuses the
        // folder.
        std::string message = "untouched";
        EXPECT_EQ(sdlfe::games::folder_fits(folder, kv3, message), c.fits) << c.what;
        EXPECT_EQ(message, c.fits ? "untouched" : folder + c.message) << c.what;
    }
    std::string message;
    // An empty path is refused with a fixed message that has no folder prefix.
    EXPECT_FALSE(sdlfe::games::folder_fits("", kv3, message));
    EXPECT_EQ(message, "there is no folder for it");
}

// Root lists every folder, so the check runs as an unprivileged user in a
// folder it may enter but not list.
TEST_F(GameFolders, AFolderThatCannotBeListedDoesNotFit)
{
    // The folder's marker names kv3, so only the failed listing can make it unfit.
    write("locked/rewrought-game-folder.txt", folder_marker("kv3"));
    ::chmod(path("locked").c_str(), 0311);
    const std::string folder = path("locked");
    // The child's exit code carries the outcome: 1 if the folder wrongly fits, 2 if the message
    // differs, 0 on success.
    const int code = test_support::run_unprivileged([&] {
        std::string message;
        if (sdlfe::games::folder_fits(folder, kv3, message)) {
            return 1;
        }
        return message == folder + " could not be read through" ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
}

// Checks where copy_folder_of finds the copy and what read_install_record reads from it.
TEST_F(GameFolders, TheCopyIsFoundAtTheBaseTheKeyOrTheOlderCopy)
{
    const std::string key = game_row(qm).key;
    const std::string program = game_row(qm).program;
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        // copy is the expected result of copy_folder_of, relative to the base; an empty value
        // means the base itself.
        std::string copy;  // relative to the base; "" the base itself
        bool readable;     // read_install_record finds record and program
    };
    // A base record naming another game is passed over in favour of the key subfolder. An older
    // copy keeps its program under usr/bin, and a record without its program, or a program without
    // a record, is not readable.
    const Case cases[] = {
        {"at the base", {{"rewrought-game.txt", record_of(key)}, {program, "x"}}, "", true},
        {"the base names another game, the key folder this one",
         {{"rewrought-game.txt", record_of("kv3")}, {key + "/rewrought-game.txt", record_of(key)}, {key + "/" + program, "x"}},
         key, true},
        {"only an older copy",
         {{".rewrought-older/rewrought-game.txt", record_of(key)}, {".rewrought-older/usr/bin/" + program, "x"}},
         ".rewrought-older", true},
        {"a record without its program", {{"rewrought-game.txt", record_of(key)}}, "", false},
        {"no record anywhere", {{program, "x"}}, "", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string base = path("base" + std::to_string(n++));
        fs::create_directories(base);
        for (const auto& [name, text] : c.files) {
            // write() takes paths relative to the fixture folder, so the base's own folder name is
            // put in front of each file name.
            write(fs::path(base).filename().string() + "/" + name, text);
        }
        const std::string copy = c.copy.empty() ? base : base + "/" + c.copy;
        EXPECT_EQ(sdlfe::games::copy_folder_of(base, qm), copy) << c.what;
        upgrades::update::InstallMarker record;
        std::string found;
        EXPECT_EQ(sdlfe::games::read_install_record(base, qm, &record, &found), c.readable) << c.what;
        if (c.readable) {
            EXPECT_EQ(record.game, key) << c.what;
            EXPECT_EQ(record.tag, "v1") << c.what;
            // The program read_install_record reports must be the one find_program finds in the
            // expected copy folder.
            EXPECT_EQ(found, sdlfe::games::find_program(copy, qm)) << c.what;
            EXPECT_FALSE(found.empty()) << c.what;
        }
    }
    // An empty base gives an empty copy folder and false, and null out pointers are accepted
    // there.
    EXPECT_EQ(sdlfe::games::copy_folder_of("", qm), "");
    EXPECT_FALSE(sdlfe::games::read_install_record("", qm, nullptr, nullptr));
}

TEST_F(GameFolders, MakingGamesAndGameFolders)
{
    std::string message;
    // A new folder gets both markers.
    ASSERT_TRUE(sdlfe::games::make_game_folder(path("new/kv3"), kv3, message)) << message;
    EXPECT_TRUE(sdlfe::games::folder_names_game(path("new/kv3"), kv3));
    EXPECT_FALSE(sdlfe::games::folder_names_game(path("new/kv3"), qm));
    EXPECT_EQ(read(path("new/kv3/rewrought-games.txt")),
              "# The Korvath 3 Rewrought launcher's games. Each folder is one game it installed.\n");
    EXPECT_EQ(read(path("new/kv3/rewrought-game-folder.txt")),
              "# A game's folder, made by the Korvath 3 Rewrought launcher or the game's setup: its program and its "
              "game files.\ngame=kv3\n");
    // A folder already marked for kv3 is refused for qm; the message adds ": pick another".
    EXPECT_FALSE(sdlfe::games::make_game_folder(path("new/kv3"), qm, message));
    EXPECT_EQ(message, path("new/kv3") + " is another game's folder: pick another");
    // Accepted at once: nothing is added.
    write("named/rewrought-game-folder.txt", folder_marker("kv3"));
    ASSERT_TRUE(sdlfe::games::make_game_folder(path("named"), kv3, message));
    EXPECT_FALSE(fs::exists(path("named/rewrought-games.txt")));
    // Only the games marker: a games folder, but not a game's folder.
    write("games/rewrought-games.txt", "x");
    EXPECT_TRUE(sdlfe::games::make_games_folder(path("games"), message));
    EXPECT_FALSE(sdlfe::games::make_game_folder(path("games"), kv3, message));
    EXPECT_EQ(message, path("games") + " holds files that are not this game's: pick an empty folder");
    // The player's data may be there already.
    fs::create_directories(path("saves/user-data"));
    EXPECT_TRUE(sdlfe::games::make_game_folder(path("saves"), kv3, message));
    // make_games_folder refuses any folder holding files that are not the launcher's.
    write("full/readme.txt", "x");
    EXPECT_FALSE(sdlfe::games::make_games_folder(path("full"), message));
    EXPECT_EQ(message, path("full") + " holds files that are not the launcher's: move them and try again");
    // A plain file at the path cannot become a folder, and the message says so.
    write("plain", "x");
    EXPECT_FALSE(sdlfe::games::make_games_folder(path("plain"), message));
    EXPECT_EQ(message, "the games folder " + path("plain") + " could not be made");
    EXPECT_FALSE(sdlfe::games::make_games_folder("", message));
    EXPECT_EQ(message, "there is no games folder");
}

// install_folder_in uses a missing folder, an empty one or one already marked for this game as it
// is; any other folder gets a subfolder named with the game row's name.
TEST_F(GameFolders, InstallFolderInAPickedPlace)
{
    const std::string name = game_row(kv3).name;
    fs::create_directories(path("empty"));
    write("mine/rewrought-game-folder.txt", folder_marker("kv3"));
    write("other/file", "x");
    EXPECT_EQ(sdlfe::games::install_folder_in(path("missing"), kv3), path("missing"));
    EXPECT_EQ(sdlfe::games::install_folder_in(path("empty"), kv3), path("empty"));
    EXPECT_EQ(sdlfe::games::install_folder_in(path("mine"), kv3), path("mine"));
    EXPECT_EQ(sdlfe::games::install_folder_in(path("other"), kv3), path("other") + "/" + name);
}

// remove_emptied_folder deletes a folder only when it holds the game marker and nothing but
// markers and .DS_Store.
TEST_F(GameFolders, AnEmptiedGameFolderGoesOnlyWhenJustItsMarkersAreLeft)
{
    write("left/rewrought-game-folder.txt", "game=kv3\n");
    write("left/rewrought-games.txt", "x");
    write("left/.DS_Store", "");
    write("music/rewrought-game-folder.txt", "game=kv3\n");
    // The music subfolder keeps this folder in place, marker and all.
    fs::create_directories(path("music/music"));
    // With no game marker, the folder stays even though it holds only .DS_Store.
    write("unmarked/.DS_Store", "");
    sdlfe::games::remove_emptied_folder(path("left"));
    sdlfe::games::remove_emptied_folder(path("music"));
    sdlfe::games::remove_emptied_folder(path("unmarked"));
    EXPECT_FALSE(fs::exists(path("left")));
    EXPECT_TRUE(fs::exists(path("music/rewrought-game-folder.txt")));
    EXPECT_TRUE(fs::exists(path("unmarked/.DS_Store")));
}

TEST(GameFolderNames, KeptNames)
{
    // Kept names are the launcher's own markers and work folders, the folders the player keeps,
    // .DS_Store and the setup note.
    for (const char* name : {"install", "music", "video", "user-data", "rewrought-game-folder.txt", "rewrought-games.txt",
                             ".rewrought-part", ".rewrought-old", ".rewrought-gone", ".rewrought-older", ".DS_Store",
                             "orvex-setup.txt"}) {
        EXPECT_TRUE(sdlfe::games::is_kept_name(name)) << name;
    }
    // The match is exact and case-sensitive ("Music" fails), and the install record, the key's
    // subfolder and other file names are not kept.
    for (const char* name : {"Music", "rewrought-game.txt", "orvex-setup.log", "kv3", "portable.txt"}) {
        EXPECT_FALSE(sdlfe::games::is_kept_name(name)) << name;
    }
}

// games_folder_of_game adds the game row's name under the games folder, as the first block's "/g/"
// shows.
TEST_F(GameFolders, AGamesFamilyFolder)
{
    const std::string name = game_row(kv3).name;
    kv3test::EnvVar data("XDG_DATA_HOME", path("data"));
    kv3test::EnvVar home("HOME", path("home"));
    {
        kv3test::EnvVar games("KV3_GAMES_DIR", std::string("/g"));
        EXPECT_EQ(sdlfe::games::games_folder_of_game(kv3, false, nullptr), "/g/" + name);
    }
    {
        // Empty: never a bare relative name, which would install into the
        // working folder.
        kv3test::EnvVar games("KV3_GAMES_DIR", std::string(""));
        EXPECT_EQ(sdlfe::games::games_folder_of_game(kv3, false, nullptr), "");
    }
    // With the variable unset, asking for the hidden folder gives ""; asking for the normal one
    // gives a non-empty path ending in the game's name. Only the folder is checked, not the note.
    kv3test::EnvVar games("KV3_GAMES_DIR", std::nullopt);
    EXPECT_EQ(sdlfe::games::games_folder_of_game(kv3, true, nullptr), "");
    std::string note = "old";
    const std::string folder = sdlfe::games::games_folder_of_game(kv3, false, &note);
    EXPECT_EQ(fs::path(folder).filename(), name);
    EXPECT_FALSE(folder.empty());
}

// The games of the older default place move to the new one, and the paths
// kv3.cfg keeps into them follow.
TEST_F(GameFolders, GamesFolderMovesFromTheOlderLayout)
{
    kv3test::EnvVar games("KV3_GAMES_DIR", std::nullopt);
    // The older default place sits one folder deeper under the data folder than the new place.
    const std::string old_folder = path("data/Tallowsoft/Hexfall/games");
    const std::string new_folder = path("data/Hexfall/games");
    write("data/Tallowsoft/Hexfall/games/kv3/rewrought-game.txt", record_of("kv3"));
    // Two config lines hold paths under the old folder, and a third line with no path checks that
    // the other lines are kept.
    write("write/kv3.cfg", "fullscreen=1\ngames_kv3=" + old_folder + "\nlink_osr=" + old_folder + "/osr/osr\n");
    // The move returns the new folder when it succeeds.
    EXPECT_EQ(sdlfe::games::move_games_folder(new_folder, path("write/kv3.cfg")), new_folder);
    EXPECT_EQ(read(new_folder + "/kv3/rewrought-game.txt"), record_of("kv3"));
    // The emptied parent folders of the old place are removed as well, up to the first one below
    // the data folder.
    EXPECT_FALSE(fs::exists(path("data/Tallowsoft")));
    // Only the old folder prefix in each value is rewritten, so link_osr keeps its /osr/osr tail.
    EXPECT_EQ(read(path("write/kv3.cfg")),
              "fullscreen=1\ngames_kv3=" + new_folder + "\nlink_osr=" + new_folder + "/osr/osr\n");
    // Once moved, nothing is left to move.
    EXPECT_EQ(sdlfe::games::move_games_folder(new_folder, path("write/kv3.cfg")), new_folder);
}

TEST_F(GameFolders, AFailedMoveKeepsTheOlderFolderInUse)
{
    kv3test::EnvVar games("KV3_GAMES_DIR", std::nullopt);
    const std::string old_folder = path("data/Tallowsoft/Hexfall/games");
    const std::string new_folder = path("data/Hexfall/games");
    write("data/Tallowsoft/Hexfall/games/kv3/rewrought-game.txt", record_of("kv3"));
    const std::string cfg = "games_kv3=" + old_folder + "\n";
    write("write/kv3.cfg", cfg);
    // A file where the new place's parent should be: the rename fails.
    write("data/Hexfall", "x");
    // When the rename fails, the old folder is returned, its games stay, and the config is left
    // byte for byte as it was.
    EXPECT_EQ(sdlfe::games::move_games_folder(new_folder, path("write/kv3.cfg")), old_folder);
    EXPECT_TRUE(fs::exists(old_folder + "/kv3/rewrought-game.txt"));
    EXPECT_EQ(read(path("write/kv3.cfg")), cfg);
    {
        // With KV3_GAMES_DIR set to the new folder, that folder is returned even though the games
        // are still at the old place.
        kv3test::EnvVar set("KV3_GAMES_DIR", new_folder);
        EXPECT_EQ(sdlfe::games::move_games_folder(new_folder, path("write/kv3.cfg")), new_folder);
    }
    // An empty new folder gives "" and no move.
    EXPECT_EQ(sdlfe::games::move_games_folder("", path("write/kv3.cfg")), "");
}

} // namespace
