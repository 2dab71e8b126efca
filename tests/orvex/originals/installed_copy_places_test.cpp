/*
 * Tests how installed_copy_places finds folders that may hold an installed copy of a game. It
 * looks in Wine-style prefixes named by WINEPREFIX or found under the home folder, in home places,
 * and in folders around the program's own folder or an AppImage. The fixture points HOME inside
 * the test folder and unsets WINEPREFIX and APPIMAGE, so only folders a test creates can turn up.
 * TearDown restores the variables in reverse order. The last test checks the small path-text
 * helpers the search relies on.
 */
#include "orvex/originals/installed_copy_places.h"

#include "orvex/setup/setup_records.h"
#include "tests/support/folder_fixture.h"
#include "tests/support/env_var.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Places = std::vector<std::string>;

class InstalledCopyPlaces : public test_support::FolderTest {
protected:
    // WINEPREFIX and APPIMAGE are unset so values from the environment running the tests cannot
    // add places. Each test sets them itself when it needs them.
    void SetUp() override
    {
        FolderTest::SetUp();
        home_.emplace("HOME", path("home"));
        wineprefix_.emplace("WINEPREFIX", std::nullopt);
        appimage_.emplace("APPIMAGE", std::nullopt);
    }

    void TearDown() override
    {
        appimage_.reset();
        wineprefix_.reset();
        home_.reset();
        FolderTest::TearDown();
    }

    // Paths are relative to root_, and every missing parent folder is created too.
    void folder(const std::string& relative) const { fs::create_directories(root_ / relative); }

    Places places(const orvex::sdl::Game& game, const std::string& program_folder = "") const
    {
        // "left over" never appears in any expected result, so each test also checks that the call
        // replaces the list instead of appending to it.
        Places result = {"left over"};
        orvex::installed_copy_places(result, game.places, program_folder);
        return result;
    }

    std::optional<kv3test::EnvVar> home_;
    std::optional<kv3test::EnvVar> wineprefix_;
    std::optional<kv3test::EnvVar> appimage_;
};

// Folder names are matched under a prefix's Program Files folders and directly under drive_c. Home
// places are matched only directly under drive_c and under HOME itself. look_beside_program adds
// the program folder's subfolders.
orvex::sdl::Game game_of(Places folder_names, Places home_places, bool look_beside_program = false)
{
    orvex::sdl::Game game;
    game.key = "osr";
    game.places.folder_names = std::move(folder_names);
    game.places.home_places = std::move(home_places);
    game.places.look_beside_program = look_beside_program;
    return game;
}

// The WINEPREFIX prefix comes first, then the prefixes under home in a fixed order, then the home
// places under HOME. compatdata/220 has no pfx/drive_c, so it adds nothing. Program Files/Roots is
// skipped because home places are only matched directly in drive_c.
TEST_F(InstalledCopyPlaces, PrefixesAreSearchedInOrderAndEachFolderComesOnce)
{
    folder("p/drive_c/Program Files/Old Game");
    folder("p/drive_c/Program Files/Roots");  // a home place: only under drive_c itself
    folder("p/drive_c/Roots");
    folder("home/.wine/drive_c/Program Files (x86)/Old Game");
    folder("home/.wine/drive_c/Old Game");
    folder("home/.steam/steam/steamapps/compatdata/220");
    folder("home/.steam/steam/steamapps/compatdata/2300/pfx/drive_c/Program Files/Old Game");
    folder("home/.var/app/com.valvesoftware.Steam/data/Steam/steamapps/compatdata/9/pfx/drive_c/Roots");
    folder("home/Games/bottle/drive_c/Program Files/Old Game");
    folder("home/Library/Application Support/CrossOver/Bottles/cx/drive_c/Roots");
    folder("home/Library/Containers/com.isaacmarovitz.Whisky/Bottles/w/drive_c/Program Files (x86)/Old Game");
    // Declared inside the test, this overrides the fixture's unset WINEPREFIX until the test ends.
    const kv3test::EnvVar prefix("WINEPREFIX", path("p"));
    const orvex::sdl::Game game = game_of({"Old Game"}, {"Roots"});
    EXPECT_EQ(places(game), (Places{
                                path("p/drive_c/Program Files/Old Game"),
                                path("p/drive_c/Roots"),
                                path("home/.wine/drive_c/Program Files (x86)/Old Game"),
                                path("home/.wine/drive_c/Old Game"),
                                path("home/.steam/steam/steamapps/compatdata/2300/pfx/drive_c/Program Files/Old Game"),
                                path("home/.var/app/com.valvesoftware.Steam/data/Steam/steamapps/compatdata/9/pfx/"
                                     "drive_c/Roots"),
                                path("home/Games/bottle/drive_c/Program Files/Old Game"),
                                path("home/Library/Application Support/CrossOver/Bottles/cx/drive_c/Roots"),
                                path("home/Library/Containers/com.isaacmarovitz.Whisky/Bottles/w/drive_c/"
                                     "Program Files (x86)/Old Game"),
                                path("home/Roots"),
                            }));

    // The same prefix named twice is searched twice but listed once.
    const kv3test::EnvVar same("WINEPREFIX", path("home/.wine"));
    // WINEPREFIX now names home/.wine, so that prefix's match comes first. The later search of
    // home/.wine adds no second copy.
    const Places twice = places(game);
    EXPECT_EQ(twice.front(), path("home/.wine/drive_c/Program Files (x86)/Old Game"));
    EXPECT_EQ(std::count(twice.begin(), twice.end(), twice.front()), 1);
}

// With HOME unset, only folders derived from the program folder and APPIMAGE remain. Those are the
// program folder with trailing slashes dropped and the folder above it. For a path through a
// folder ending in .app, in any letter case, the folder holding that bundle is added too. For an
// AppImage, the AppImage file's own folder is added; with neither input the list is empty.
TEST_F(InstalledCopyPlaces, PlacesAroundTheProgram)
{
    struct Case {
        const char* what;
        std::string program_folder;
        std::string appimage;  // unset when empty
        Places expected;
    };
    const Case cases[] = {
        {"a trailing slash", path("opt/game") + "/", "", {path("opt/game"), path("opt")}},
        {"an app bundle",
         "/Applications/Game.app/Contents/Resources/",
         "",
         {"/Applications/Game.app/Contents/Resources", "/Applications/Game.app/Contents", "/Applications"}},
        {"an app bundle in other letters",
         "/x/Game.APP/contents/MacOS",
         "",
         {"/x/Game.APP/contents/MacOS", "/x/Game.APP/contents", "/x"}},
        {"an AppImage", "/tmp/.mount_x/usr/bin", "/home/me/apps/Game.AppImage",
         {"/tmp/.mount_x/usr/bin", "/tmp/.mount_x/usr", "/home/me/apps"}},
        {"only an AppImage", "", "/home/me/apps/Game.AppImage", {"/home/me/apps"}},
        {"nothing", "", "", {}},
    };
    const kv3test::EnvVar no_home("HOME", std::nullopt);
    for (const Case& c : cases) {
        // An empty appimage text leaves the variable unset rather than set to an empty value.
        const kv3test::EnvVar appimage("APPIMAGE", c.appimage.empty() ? std::nullopt
                                                                       : std::optional<std::string>(c.appimage));
        EXPECT_EQ(places(game_of({"Old Game"}, {"Roots"}), c.program_folder), c.expected) << c.what;
    }
}

// With look_beside_program set, the program folder is followed by up to 200 of its subfolders,
// sorted, and then its parent. Hidden folders and plain files are left out, but a symlink to a
// folder counts.
TEST_F(InstalledCopyPlaces, TheFirst200VisibleSubfoldersBesideTheProgramComeSorted)
{
    for (int i = 0; i < 300; ++i) {
        folder("opt/game/sub" + std::to_string(i));
    }
    folder("opt/game/.hidden");
    write("opt/game/a-file", "");
    folder("elsewhere");
    fs::create_directory_symlink(path("elsewhere"), path("opt/game/linked"));
    // Which 200 are first is the listing's order.
    Places listed;
    for (const fs::directory_entry& entry : fs::directory_iterator(path("opt/game"))) {
        const std::string name = entry.path().filename();
        // The expected list applies the same filter and cap in directory_iterator order, because
        // which 200 are kept depends on that order, not on the sort.
        if (name != ".hidden" && name != "a-file" && listed.size() < 200) {
            listed.push_back(entry.path().string());
        }
    }
    std::sort(listed.begin(), listed.end());

    const Places found = places(game_of({}, {}, true), path("opt/game"));
    // 202 is the program folder, 200 subfolders and the parent.
    ASSERT_GE(found.size(), 202U);
    EXPECT_EQ(found[0], path("opt/game"));
    EXPECT_EQ(Places(found.begin() + 1, found.begin() + 201), listed);
    EXPECT_EQ(found[201], path("opt"));
    EXPECT_EQ(std::count(found.begin(), found.end(), path("opt/game/a-file")), 0);

    // Without the flag only the folders themselves.
    EXPECT_EQ(places(game_of({}, {}, false), path("opt/game")), (Places{path("opt/game"), path("opt")}));
}

// trim_path_text drops trailing spaces, slashes and backslashes but keeps tabs and newlines.
// exe_name_matches gives the folder of a name ending in .exe in any case, after removing
// surrounding quotes and trailing slashes. So "/games/old.exe/" gives "/games", while ".exe" and
// ".exec" texts stay as they are.
TEST_F(InstalledCopyPlaces, PathTexts)
{
    const std::pair<std::string, std::string> trims[] = {
        {"a/b\\ / ", "a/b"}, {"a/b\t", "a/b\t"}, {"", ""}, {" /\\/ ", ""}, {"a b", "a b"}, {"a\n/", "a\n"},
    };
    for (const auto& [text, trimmed] : trims) {
        EXPECT_EQ(orvex::trim_path_text(text), trimmed) << text;
    }
    const std::pair<std::string, std::string> folders[] = {
        {"\"C:/Games/Old/old.EXE\"", "C:/Games/Old"},
        {"/games/old/Old.exe", "/games/old"},
        {"/games/old/", "/games/old"},
        {"\"/games/old/\" ", "\"/games/old/\""},
        {"\"", "\""},
        {"\"\"", ""},
        {".exe", ".exe"},
        {"a.exe", ""},
        {"/games/old.exe/", "/games"},
        {"/games/old.exec", "/games/old.exec"},
    };
    for (const auto& [text, folder] : folders) {
        EXPECT_EQ(orvex::exe_name_matches(text), folder) << text;
    }
    EXPECT_EQ(orvex::folder_of("/a/b"), "/a");
    // A folder directly under the root gives "/" rather than an empty text.
    EXPECT_EQ(orvex::folder_of("/a"), "/");
    Places list;
    // The empty text and the second "a" are not added. "A" is kept because matching is
    // case-sensitive, and first-seen order is kept.
    for (const char* text : {"a", "", "b", "a", "A"}) {
        orvex::push_unique(list, text);
    }
    EXPECT_EQ(list, (Places{"a", "b", "A"}));
    // A missing folder yields an empty list, not an error.
    EXPECT_EQ(orvex::subfolders(path("missing")), Places{});
}

} // namespace
