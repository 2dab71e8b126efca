/*
 * Tests the kv3.cfg helpers. set_cfg_key rewrites the file with the key first and keeps the other
 * lines and their line ends, and read_cfg_key reads a key back. Several tests check that a bad
 * write changes nothing: control bytes, a missing folder, an unreadable file, or a kill at any
 * step all leave the old text, with no .part file left behind. Others cover install paths stored
 * normalized, where a game is found, paths looked up in any letter case, a few small text helpers,
 * and when a program's folder counts as its game folder.
 */
#include "games/kv3_cfg.h"

#include "tests/support/folder_fixture.h"
#include "tests/support/file_text.h"
#include "tests/support/kill_at_step.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(Kv3Cfg, SetKeyGoesFirstOnceAndKeepsTheOtherLinesAndTheirStyle)
{
    struct Case {
        const char* before;  // nullptr: no file
        const char* after;
    };
    // The first case shows the rules together: the line end of the first line (CRLF) is used for
    // the new key line, the old key line is dropped, and the unended last line gains one.
    // Duplicate keys collapse into one. "keys=z" and a bare "key" are not the key, so they are
    // kept.
    const Case cases[] = {
        {"a=1\r\nkey=old\r\nb=2", "key=new\r\na=1\r\nb=2\r\n"},
        {"key=x\nkey=y\n", "key=new\n"},
        {"a=1\nkeys=z\nkey", "key=new\na=1\nkeys=z\nkey\n"},
        {"\na=1\r\n", "key=new\n\na=1\r\n"},  // a bare first line end says LF
        {"\r\na=1\n", "key=new\r\n\r\na=1\n"},  // only the first line end decides
        {"", "key=new\n"},
        {nullptr, "key=new\n"},
    };
    for (const Case& c : cases) {
        kv3test::TempFolder folder;
        if (c.before != nullptr) {
            kv3test::write_file(folder.path() / "kv3.cfg", c.before);
        }
        ASSERT_TRUE(sdlfe::set_cfg_key(folder.path().string(), "key", "new")) << c.before;
        EXPECT_EQ(kv3test::read_file(folder.path() / "kv3.cfg"), c.after) << (c.before ? c.before : "(no file)");
    }
}

// The first line whose key is exactly "key" wins, and its CR is not part of the value. An empty
// value and a missing key both read as "".
TEST(Kv3Cfg, ReadKeyTakesTheFirstLineOfTheKey)
{
    kv3test::TempFolder folder;
    kv3test::write_file(folder.path() / "kv3.cfg", "keys=no\nkey=x\r\nkey=y\nempty=\n");
    const std::string at = folder.path().string();
    EXPECT_EQ(sdlfe::read_cfg_key(at, "key"), "x");
    EXPECT_EQ(sdlfe::read_cfg_key(at, "empty"), "");
    EXPECT_EQ(sdlfe::read_cfg_key(at, "missing"), "");
    EXPECT_EQ(sdlfe::read_cfg_key((folder.path() / "nowhere").string(), "key"), "");
}

// An empty folder name, a missing folder and a regular file in the folder's place all report
// failure.
TEST(Kv3Cfg, WritesThatCannotHappenAreReported)
{
    kv3test::TempFolder folder;
    EXPECT_FALSE(sdlfe::set_cfg_key("", "key", "v"));
    EXPECT_FALSE(sdlfe::set_cfg_key((folder.path() / "missing").string(), "key", "v"));
    // A regular file where the folder should be.
    kv3test::write_file(folder.path() / "file", "x");
    EXPECT_FALSE(sdlfe::set_cfg_install((folder.path() / "file").string(), "/games/kv3"));
}

// The path is stored lexically normalized. A relative one is resolved against the current
// directory.
TEST(Kv3Cfg, InstallIsStoredAbsoluteAndNormal)
{
    kv3test::TempFolder folder;
    const std::string at = folder.path().string();
    ASSERT_TRUE(sdlfe::set_cfg_install(at, "/games/./kv3/../Korvath 3"));
    EXPECT_EQ(sdlfe::read_cfg_key(at, "install"), "/games/Korvath 3");
    ASSERT_TRUE(sdlfe::set_cfg_install(at, "rel/../here"));
    EXPECT_EQ(sdlfe::read_cfg_key(at, "install"), (fs::current_path() / "here").string());
}

// osr and kv1r have records that name them: the first in games/osr (CRLF and a comment line are
// fine), the second in the folder a games_kv1r key points to. osrm's link_osrm points at an
// existing file. vdr's record names kv3 and its link is missing, and kv3 has no folder of its own
// and no key, so both give "".
TEST(Kv3Cfg, PlaceOfAGameIsItsInstallRecordElseItsLink)
{
    kv3test::TempFolder folder;
    const fs::path cfg = folder.path() / "write";
    const fs::path games = folder.path() / "games";
    const fs::path picked = folder.path() / "picked";
    fs::create_directories(cfg);
    kv3test::write_file(games / "osr" / "rewrought-game.txt", "# Installed by the launcher\r\ngame=osr\r\ntag=v1\r\n");
    kv3test::write_file(games / "vdr" / "rewrought-game.txt", "game=kv3\n");
    kv3test::write_file(picked / "kv1r" / "rewrought-game.txt", "game=kv1r\n");
    kv3test::write_file(folder.path() / "osrm.AppImage", "x");
    kv3test::write_file(cfg / "kv3.cfg", "games_kv1r=" + picked.string() + "\nlink_osrm=" +
                                             (folder.path() / "osrm.AppImage").string() +
                                             "\nlink_vdr=" + (folder.path() / "gone").string() + "\n");
    struct Case {
        const char* key;
        const char* place;
    };
    const Case cases[] = {
        {"osr", "installed here"}, {"kv1r", "installed here"}, {"osrm", "linked here"},
        {"vdr", ""},               {"kv3", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sdlfe::game_place_here(cfg.string(), games.string(), c.key), c.place) << c.key;
    }
    // With no games folder given, even osr is not found.
    EXPECT_EQ(sdlfe::game_place_here(cfg.string(), "", "osr"), "");
}

TEST(Kv3Cfg, AValueOrKeyWithALineBreakIsRefusedAndNothingWritten)
{
    kv3test::TempFolder folder;
    const std::string at = folder.path().string();
    kv3test::write_file(folder.path() / "kv3.cfg", "a=1\n");
    // CR, LF, tab and DEL are all refused in a value, as is a line break in a key.
    for (const char* value : {"x\ninstall=/evil", "x\rinstall=/evil", "tab\there", "del\x7f"}) {
        EXPECT_FALSE(sdlfe::set_cfg_key(at, "link_kv3", value)) << value;
    }
    EXPECT_FALSE(sdlfe::set_cfg_key(at, "link\nkv3", "x"));
    // After the refusals the file is unchanged and no .part file is left.
    EXPECT_EQ(kv3test::read_file(folder.path() / "kv3.cfg"), "a=1\n");
    EXPECT_FALSE(fs::exists(folder.path() / "kv3.cfg.part"));
}

TEST(Kv3Cfg, ARewriteKeepsTheFileMode)
{
    kv3test::TempFolder folder;
    const fs::path cfg = folder.path() / "kv3.cfg";
    kv3test::write_file(cfg, "a=1\n");
    ::chmod(cfg.c_str(), 0600);
    ASSERT_TRUE(sdlfe::set_cfg_key(folder.path().string(), "key", "v"));
    struct stat after {};
    ASSERT_EQ(::stat(cfg.c_str(), &after), 0);
    // The rewrite keeps the 0600 mode the file had.
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_FALSE(fs::exists(folder.path() / "kv3.cfg.part"));
}

// FolderTest supplies path, write and read relative to its own temp folder.
class Kv3CfgUnreadable : public test_support::FolderTest {};

// The old writer read an unreadable file as empty and wrote the key alone
// over it, losing the game's settings. Root reads any file, so the write is
// made by an unprivileged user who may write the file and the folder but not
// read the file.
TEST_F(Kv3CfgUnreadable, AFileThatCannotBeReadIsLeftByteForByte)
{
    const std::string folder = path("write");
    write("write/kv3.cfg", "fullscreen=1\r\nvolume=7\r\n");
    ::chmod(folder.c_str(), 0777);
    ::chmod(path("write/kv3.cfg").c_str(), 0222);
    // The lambda returns 1 when the write succeeded, so a code of 0 means set_cfg_key refused.
    const int code = test_support::run_unprivileged([&] { return sdlfe::set_cfg_key(folder, "key", "v") ? 1 : 0; });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(read(path("write/kv3.cfg")), "fullscreen=1\r\nvolume=7\r\n");
    EXPECT_FALSE(fs::exists(path("write/kv3.cfg.part")));
    // A folder under the file's name cannot be read either.
    fs::create_directories(path("dir/kv3.cfg"));
    EXPECT_FALSE(sdlfe::set_cfg_key(path("dir"), "key", "v"));
    EXPECT_TRUE(fs::is_directory(path("dir/kv3.cfg")));
}

// Killed after each step of a write, the file holds the old text or the new
// one, never a part of either.
TEST(Kv3Cfg, AWriteKilledAtAnyStepLeavesTheOldOrTheNewText)
{
    kv3test::TempFolder folder;
    const fs::path cfg = folder.path() / "kv3.cfg";
    const std::string old_text = "fullscreen=1\nlink_osr=/a\n";
    // The new text moves link_osr first and keeps fullscreen after it.
    const std::string new_text = "link_osr=/b\nfullscreen=1\n";
    bool saw_done = false;
    const int runs = kv3test::kill_after_each_step(
        [&] { kv3test::write_file(cfg, old_text); },
        [&] { return sdlfe::set_cfg_key(folder.path().string(), "link_osr", "/b"); },
        [&](int steps, kv3test::StepEnd end) {
            const std::string now = kv3test::read_file(cfg);
            if (end == kv3test::StepEnd::done) {
                saw_done = true;
                EXPECT_EQ(now, new_text) << steps;
            } else {
                EXPECT_EQ(end, kv3test::StepEnd::killed) << steps;
                EXPECT_TRUE(now == old_text || now == new_text) << steps << ": " << now;
            }
            // The next write starts over from a leftover part.
            EXPECT_TRUE(sdlfe::set_cfg_key(folder.path().string(), "link_osr", "/b")) << steps;
            EXPECT_EQ(kv3test::read_file(cfg), new_text) << steps;
            EXPECT_FALSE(fs::exists(folder.path() / "kv3.cfg.part")) << steps;
        });
    EXPECT_TRUE(saw_done);
    // At least three runs, which means at least two kills before the run that finished.
    EXPECT_GE(runs, 3);
}

TEST(Kv3Cfg, PathsAreFoundWhateverTheLetterCase)
{
    kv3test::TempFolder folder;
    const fs::path base = folder.path() / "Korvath 3";
    kv3test::write_file(base / "DATA" / "Music.dat", "x");
    kv3test::write_file(base / "data2" / "a.txt", "x");
    const std::string b = base.string();
    struct Case {
        std::string base;
        std::string relative;
        std::string found;  // relative to the temp folder; "-" for none
    };
    // The base itself may differ in case, and leading, trailing or doubled slashes are ignored. An
    // empty relative part returns the base. A name that matches only as a prefix, such as
    // music.da, is no match.
    const Case cases[] = {
        {b, "data/music.DAT", "Korvath 3/DATA/Music.dat"},
        {b, "/DATA//Music.dat/", "Korvath 3/DATA/Music.dat"},
        {(folder.path() / "KORVATH 3").string(), "Data/music.dat", "Korvath 3/DATA/Music.dat"},
        {(folder.path() / "korvath 3/data").string(), "music.dat", "Korvath 3/DATA/Music.dat"},
        {b, "", "Korvath 3"},
        {b, "data/music.da", "-"},      // same letters but shorter: no match
        {b, "missing/music.dat", "-"},
        {(folder.path() / "nowhere").string(), "data", "-"},
    };
    for (const Case& c : cases) {
        const std::string want = c.found == "-" ? "" : (folder.path() / c.found).string();
        const std::string got = sdlfe::find_path_any_case(c.base, c.relative);
        if (want.empty()) {
            EXPECT_EQ(got, "") << c.base << " + " << c.relative;
        } else {
            // Compared after normalizing, so the spelling of separators in the result does not
            // matter.
            EXPECT_EQ(fs::path(got).lexically_normal(), fs::path(want)) << c.base << " + " << c.relative;
        }
    }
}

TEST(Kv3Cfg, SmallTexts)
{
    EXPECT_EQ(sdlfe::join_with_commas({}), "");
    // Only the empty names before the first non-empty one are dropped: {"music", "", "video"}
    // keeps its middle gap as ", , ".
    EXPECT_EQ(sdlfe::join_with_commas({"", "", "music", "video"}), "music, video");
    EXPECT_EQ(sdlfe::join_with_commas({"music", "", "video"}), "music, , video");
    EXPECT_EQ(sdlfe::join_path("", "a"), "a");
    // A slash is added only when the base does not end in one, and an empty base gives the part
    // alone.
    EXPECT_EQ(sdlfe::join_path("/x/", "a"), "/x/a");
    EXPECT_EQ(sdlfe::join_path("/x", "a"), "/x/a");
    struct Case {
        const char* version;
        bool expansion;
        const char* name;
    };
    const Case cases[] = {
        {"1.0", false, "Korvath 3 1.0"},
        {"1.2", false, "Korvath 3 1.2"},
        {"1.0 with 1.2 files", false, "Korvath 3 (partly patched to 1.2)"},
        {"1.1", false, "Korvath 3 (a version we don't know, perhaps modded)"},
        {"", false, "Korvath 3 (a version we don't know, perhaps modded)"},
        {"1.2", true, "Korvath 3: Quillmoor"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sdlfe::version_name(c.version, c.expansion), c.name) << c.version;
    }
    EXPECT_EQ(sdlfe::found_at_text("1.2", "/g", false), "Found Korvath 3 1.2 at /g.");
    EXPECT_EQ(sdlfe::found_at_text("1.2", "/g", true), "Found Korvath 3: Quillmoor at /g.");
    EXPECT_EQ(sdlfe::found_game_at_text("/g", false), "Found Korvath 3 at /g.");
    EXPECT_EQ(sdlfe::found_game_at_text("/g", true), "Found Korvath 3: Quillmoor at /g.");
}

TEST(Kv3Cfg, AProgramsGameFolderIsItsFolderOnlyWithTheMarker)
{
    kv3test::TempFolder folder;
    const fs::path game = folder.path() / "qm";
    kv3test::write_file(game / "qm", "x");
    kv3test::write_file(folder.path() / "loose" / "qm", "x");
    kv3test::write_file(game / "rewrought-game-folder.txt", "game=qm\n");
    // Only a folder holding rewrought-game-folder.txt counts. A loose program or an empty path
    // gives the fallback.
    EXPECT_EQ(sdlfe::game_folder_of_program((game / "qm").string(), "fb"), game.string());
    EXPECT_EQ(sdlfe::game_folder_of_program((folder.path() / "loose" / "qm").string(), "fb"), "fb");
    EXPECT_EQ(sdlfe::game_folder_of_program("", "fb"), "fb");
}

} // namespace
