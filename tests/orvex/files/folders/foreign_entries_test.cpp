/*
 * Checks foreign_entries, which returns the name of an entry that is neither one of the family's
 * own files nor an allowed name, or "" if there is none. The second argument names a path whose
 * entry is skipped, matched by what that path leads to rather than by its name. The flag tells a
 * folder that could not be listed apart from one with nothing foreign in it.
 */
#include "orvex/files/folders/foreign_entries.h"

#include "tests/support/folder_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ForeignEntries : public test_support::FolderTest {};

TEST_F(ForeignEntries, OnlyTheFamilysOwnFilesAndTheAllowedNamesAreAtHome)
{
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::vector<std::string> allowed;
        std::string foreign;
    };
    // Names compare exactly: "Music" does not match the allowed "music", and "orvex-setup.log" is
    // not "orvex-setup.txt".
    const Case cases[] = {
        {"empty", {}, {}, ""},
        {"the family's own files",
         {".DS_Store", "rewrought-game.txt", "rewrought-games.txt", "rewrought-game-folder.txt", "orvex-setup.txt"},
         {},
         ""},
        {"an allowed name", {"music/a"}, {"music"}, ""},
        {"allowed names are exact", {"Music/a"}, {"music"}, "Music"},
        {"not quite the kit's", {"orvex-setup.log"}, {}, "orvex-setup.log"},
        {"a stranger", {"rewrought-games.txt", "readme.txt"}, {}, "readme.txt"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own folder, case0 to case5, so the files of one case never show up in
        // another.
        const std::string folder = "case" + std::to_string(n++);
        fs::create_directories(path(folder));
        for (const std::string& file : c.files) {
            write(folder + "/" + file, "");
        }
        // Starting the flag at true shows that the call clears it when the folder could be listed.
        bool unreadable = true;
        EXPECT_EQ(orvex::foreign_entries(path(folder), "", c.allowed, &unreadable), c.foreign) << c.what;
        EXPECT_FALSE(unreadable) << c.what;
    }
}

TEST_F(ForeignEntries, TheSkippedEntryIsFoundByWhatItIs)
{
    write("games/kv3/program", "x");
    fs::create_directory_symlink(path("games/kv3"), path("link"));
    // "link" leads to games/kv3, so kv3 is skipped even though its name differs; a path that does
    // not exist skips nothing, and kv3 is reported.
    EXPECT_EQ(orvex::foreign_entries(path("games"), path("link"), {}, nullptr), "");
    EXPECT_EQ(orvex::foreign_entries(path("games"), path("elsewhere"), {}, nullptr), "kv3");
}

TEST_F(ForeignEntries, AFolderThatCannotBeListedIsToldApart)
{
    bool unreadable = false;
    EXPECT_EQ(orvex::foreign_entries(path("missing"), "", {}, &unreadable), "");
    EXPECT_TRUE(unreadable);
    write("locked/a", "");
    ::chmod(path("locked").c_str(), 0311);
    const std::string folder = path("locked");
    // Mode 0311 leaves the folder enterable but not listable for a user without privilege, so the
    // check runs under run_unprivileged. The lambda returns 0 only if the result is empty and the
    // flag is set.
    EXPECT_EQ(test_support::run_unprivileged([&] {
                  bool cannot = false;
                  return orvex::foreign_entries(folder, "", {}, &cannot).empty() && cannot ? 0 : 1;
              }),
              0);
}

} // namespace
