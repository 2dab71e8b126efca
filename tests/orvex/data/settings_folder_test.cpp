/*
 * Checks settings_folder_for, which picks the folder for a game's settings and saves. It tries a
 * "Hexfall/<game>" folder under XDG_DATA_HOME first, then "user-data" beside the program, and
 * gives an empty answer when neither can be made and written. When given a note, it overwrites it
 * with the reason for any fallback. A portable state set earlier wins over both and is used as it
 * stands. EnvVar sets an environment variable for its scope, and the fixture clears the portable
 * state before its base tear-down.
 */
#include "orvex/data/settings_folder.h"

#include "tests/support/folder_fixture.h"
#include "orvex/data/portable.h"
#include "tests/support/env_var.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using kv3test::EnvVar;
using test_support::run_unprivileged;

class SettingsFolder : public test_support::FolderTest {
protected:
    void TearDown() override
    {
        // Cleared first, so a portable state set by one test never steers the next.
        orvex::set_portable_state({});
        FolderTest::TearDown();
    }
};

TEST_F(SettingsFolder, TheFirstFolderThatCanBeMadeAndWritten)
{
    // "plain" is a regular file, so no folder can be made beneath it; rows that give paths under
    // it block that candidate.
    write("plain", "x");
    fs::create_directories(path("program"));
    const std::string home_candidate = path("share/Hexfall/Korvath 3");
    const std::string blocked_candidate = path("plain/share/Hexfall/Korvath 3");
    const std::string beside = path("program/user-data");
    struct Case {
        const char* what;
        std::string data_home;
        std::string program;
        std::string folder;
        std::string note;
    };
    // The rows step down the fallbacks. In "beside the program" the data home sits under "plain",
    // so program/user-data is used and the note names the blocked candidate. In "neither" both lie
    // under "plain", the answer is empty, and the note switches from "named" to "names" and lists
    // both.
    const Case cases[] = {
        {"the data home", path("share"), path("program"), home_candidate,
         "the system named no folder for the game's settings and saves; using " + home_candidate},
        {"beside the program", path("plain/share"), path("program"), beside,
         "the system named no folder for the game's settings and saves, and " + blocked_candidate +
             " cannot be made or written; using " + beside + " beside the program"},
        {"neither", path("plain/share"), path("plain/program"), "",
         "the system names no folder for the game's settings and saves, and " + blocked_candidate + ", and " +
             path("plain/program/user-data") + " cannot be made or written"},
        {"no program folder", path("plain/share"), "", "",
         "the system names no folder for the game's settings and saves, and " + blocked_candidate +
             " cannot be made or written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Folders made by the last call are removed, so each row decides from scratch.
        fs::remove_all(path("share"));
        fs::remove_all(beside);
        const EnvVar xdg("XDG_DATA_HOME", c.data_home);
        // Pre-filled, to show the note is overwritten rather than appended to.
        std::string note = "stale";
        EXPECT_EQ(orvex::settings_folder_for("Korvath 3", c.program, &note), c.folder);
        EXPECT_EQ(note, c.note);
        if (!c.folder.empty()) {
            EXPECT_TRUE(fs::is_directory(c.folder));
        }
        // Without a note the answer is the same.
        fs::remove_all(path("share"));
        fs::remove_all(beside);
        EXPECT_EQ(orvex::settings_folder_for("Korvath 3", c.program, nullptr), c.folder);
    }
}

TEST_F(SettingsFolder, PortableUseTakesThePortableFolder)
{
    const EnvVar xdg("XDG_DATA_HOME", path("share"));
    orvex::PortableState portable;
    portable.asked = true;
    portable.on = true;
    portable.folder = "/opt/game/user-data";
    orvex::set_portable_state(portable);
    // The note should come back untouched, because choosing the portable folder needs no
    // explanation.
    std::string note = "as it was";
    EXPECT_EQ(orvex::settings_folder_for("Korvath 3", path("program"), &note), "/opt/game/user-data");
    EXPECT_EQ(note, "as it was");
    // Neither candidate is made when the portable folder is taken.
    EXPECT_FALSE(fs::exists(path("share")));
    EXPECT_FALSE(fs::exists(path("program")));
}

TEST_F(SettingsFolder, NoDataHomeForAUserTheDatabaseDoesNotKnow)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to become a user without an entry";
    }
    // With HOME unset and XDG_DATA_HOME empty, the lookup gets nothing from the environment.
    const EnvVar home("HOME", std::nullopt);
    const EnvVar xdg("XDG_DATA_HOME", "");
    fs::create_directories(path("program"));
    ::chmod(path("program").c_str(), 0777);
    const std::string program = path("program");
    const int code = run_unprivileged(
        [&] {
            std::string note;
            const bool beside =
                orvex::settings_folder_for("Korvath 3", program, &note) == program + "/user-data" &&
                note == "the system named no folder for the game's settings and saves; using " + program +
                            "/user-data beside the program";
            const bool none =
                orvex::settings_folder_for("Korvath 3", "", &note).empty() &&
                note == "the system names no folder for the game's settings and saves, and no other could be named";
            // Each check has its own bit, so a code of 1, 2 or 3 tells which of the two failed.
            return (beside ? 0 : 1) | (none ? 0 : 2);
        },
        54321);
    EXPECT_EQ(code, 0);
}

} // namespace
