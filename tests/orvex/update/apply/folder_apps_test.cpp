/*
 * Tests `describe_folder_apps` and `list_apps`. Together they look in a folder for a single ".app"
 * folder, at its top or inside its only subfolder, and explain in a note why none was chosen. A
 * table of layouts rebuilds the case folder for each row and checks both the path found and the
 * note. A second test runs as an unprivileged user against unreadable folders. A third reads the
 * raw listing that `list_apps` fills in.
 */
#include "orvex/update/apply/folder_apps.h"

#include "tests/support/folder_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class FolderApps : public test_support::FolderTest {
protected:
    void folder(const std::string& relative) const { fs::create_directories(root_ / relative); }
    void link(const std::string& target, const std::string& relative) const
    {
        fs::create_symlink(target, root_ / relative);
    }
};

TEST_F(FolderApps, TheOneAppOfAFolderOrOfItsOnlySubFolder)
{
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string path;  // relative to the case's folder; empty: none found
        std::string note;  // with "<case>" for the case's folder
    };
    // Hidden ".app" folders and plain files are passed over. A link named ".app" is reported
    // instead of followed, and a dangling link counts as nothing. A link called Applications is
    // ignored. Another link to a folder is named only where no real folder is there to enter. A
    // subfolder is entered only when it is the one folder at the top.
    const std::vector<Case> cases = {
        {"one app", [&] { folder("c/Game.app/Contents"); folder("c/.hidden.app"); write("c/readme.txt", "x"); },
         "Game.app", ""},
        {"two apps", [&] { folder("c/Game.app"); folder("c/Other.app"); }, "", "it holds 2 apps"},
        {"nothing", [&] { write("c/Game.app", "a file, not a folder"); }, "", "it holds no app"},
        {"a link named .app", [&] { folder("c/x"); link("x", "c/Game.app"); folder("c/Real.app"); }, "",
         "<case>/Game.app is a link, not an app"},
        {"a link to a folder", [&] { link("/", "c/Applications"); link("/tmp", "c/Game"); }, "",
         "Game is a link, not a folder"},
        {"only the Applications link", [&] { link("/", "c/Applications"); }, "", "it holds no app"},
        {"a link to a folder beside a folder", [&] { folder("c/x"); link("/tmp", "c/Game"); }, "",
         "x holds 0 apps"},
        {"a dangling link", [&] { link("/nowhere/at/all", "c/Game"); }, "", "it holds no app"},
        {"one sub-folder holding one app", [&] { folder("c/Game 1.0/Game.app"); folder("c/Game 1.0/extras"); },
         "Game 1.0/Game.app", ""},
        {"one sub-folder holding two apps", [&] { folder("c/Game/A.app"); folder("c/Game/B.app"); }, "",
         "Game holds 2 apps"},
        {"one sub-folder holding none", [&] { folder("c/Game/Contents"); }, "", "Game holds 0 apps"},
        {"one sub-folder holding a link named .app", [&] { folder("c/Game/x"); link("x", "c/Game/Game.app"); },
         "", "<case>/Game/Game.app is a link, not an app"},
        {"two sub-folders", [&] { folder("c/a"); folder("c/b"); folder("c/c"); }, "",
         "it holds no app and 3 folders"},
        {"no folder", [] {}, "", "<case> can't be read: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // The error-code form keeps `remove_all` from throwing if the removal fails.
        fs::remove_all(root_ / "c", ec);
        // Only the "no folder" row leaves "c" uncreated, so its note carries the system's error
        // text for a missing path.
        if (std::string(c.name) != "no folder") {
            folder("c");
        }
        c.make();
        const std::string top = (root_ / "c").string();
        std::string note = "before";
        const std::string found = orvex::sdl::describe_folder_apps(top, &note);
        EXPECT_EQ(found, c.path.empty() ? "" : (root_ / "c" / c.path).string());
        // When a path is found the note is left untouched, so "before" must survive. A "<case>"
        // placeholder is swapped for the absolute case folder.
        std::string expected_note = c.path.empty() ? c.note : "before";
        if (const std::size_t at = expected_note.find("<case>"); at != std::string::npos) {
            expected_note.replace(at, 6, top);
        }
        EXPECT_EQ(note, expected_note);
    }
}

// In "c" the top itself has no permissions. In "d" the top is readable but its only subfolder is
// not, so the note must name "d/Game". The calls run unprivileged because root reads folders
// whatever their mode.
TEST_F(FolderApps, AFolderThisUserCannotReadIsNoted)
{
    for (const std::string& relative : {std::string("c"), std::string("d/Game")}) {
        folder(relative + "/Game.app");
        fs::permissions(root_ / relative, fs::perms::none);
    }
    const std::string unreadable = (root_ / "c").string();
    const std::string holds_unreadable = (root_ / "d").string();
    const int code = test_support::run_unprivileged([&] {
        std::string note;
        // The same note is reused for both calls, so each check relies on the call overwriting it.
        if (!orvex::sdl::describe_folder_apps(unreadable, &note).empty() ||
            note != unreadable + " can't be read: Permission denied") {
            std::fprintf(stderr, "top: %s\n", note.c_str());
            return 1;
        }
        if (!orvex::sdl::describe_folder_apps(holds_unreadable, &note).empty() ||
            note != holds_unreadable + "/Game can't be read: Permission denied") {
            std::fprintf(stderr, "inside: %s\n", note.c_str());
            return 2;
        }
        return 0;
    });
    EXPECT_EQ(code, 0);
    fs::permissions(root_ / "c", fs::perms::owner_all);
    fs::permissions(root_ / "d/Game", fs::perms::owner_all);
}

// Apps come back in no fixed order, so they are sorted first. The hidden ".cache", the text file
// and the Applications link are left out. The link "docs" is kept by its bare name as the first
// link to a folder, not among the folders.
TEST_F(FolderApps, TheListingSortsAppsFoldersAndTheFirstFolderLink)
{
    folder("c/A.app");
    folder("c/B.app");
    folder("c/data");
    folder("c/.cache");
    link("/", "c/Applications");
    link("data", "c/docs");
    write("c/A.txt", "x");
    orvex::sdl::FolderApps found;
    std::string note;
    ASSERT_TRUE(orvex::sdl::list_apps((root_ / "c").string(), &found, &note));
    std::sort(found.apps.begin(), found.apps.end());
    EXPECT_EQ(found.apps, (std::vector<std::string>{path("c/A.app"), path("c/B.app")}));
    EXPECT_EQ(found.folders, (std::vector<std::string>{path("c/data")}));
    EXPECT_EQ(found.folder_link, "docs");
    EXPECT_EQ(note, "");
}

}  // namespace
