/*
 * Tests how the family folder is found and recorded: the data home from HOME, XDG_DATA_HOME and
 * the user database, and the parsing and writing of the key=value root record. It also covers
 * where that record lives in normal and portable mode, and which folder to use given the record
 * and whether the install is for every user. The FamilyRoot fixture points HOME and XDG_DATA_HOME
 * into a scratch folder, so every record read or written stays there. Checks that need a user
 * without write rights run in a child process through run_unprivileged, and the test compares the
 * child's exit code.
 */
#include "orvex/data/family_root.h"

#include "tests/support/folder_fixture.h"
#include "orvex/data/portable.h"
#include "tests/support/env_var.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using kv3test::EnvVar;
using test_support::run_unprivileged;

// Home folder the password database lists for the real user, or empty when there is no entry; it
// is the expected fallback for data_home when HOME gives nothing.
std::string user_database_home()
{
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

TEST(DataHome, FromTheEnvironmentAndTheUserDatabase)
{
    struct Case {
        std::optional<std::string> home;
        std::optional<std::string> xdg;
        std::string data_home;
        std::string family;
    };
    // The data home is XDG_DATA_HOME whenever it is non-empty, even when relative. Otherwise it is
    // HOME plus '/.local/share' with no cleanup, so '/home/p/' gives a double slash. The family
    // folder is built from HOME and normalised, and it is empty without a usable HOME; only the
    // data home falls back to the user database. Both install scopes give the same family folder
    // here.
    const Case cases[] = {
        {"/home/p", "/x/share", "/x/share", "/home/p/Hexfall"},
        // A relative XDG_DATA_HOME is taken as it is.
        {"/home/p", "rel/share", "rel/share", "/home/p/Hexfall"},
        {"/home/p", "", "/home/p/.local/share", "/home/p/Hexfall"},
        {"/home/p/", std::nullopt, "/home/p//.local/share", "/home/p/Hexfall"},
        // Only the data home falls back to the user database.
        {std::nullopt, "", user_database_home() + "/.local/share", ""},
        {"", std::nullopt, user_database_home() + "/.local/share", ""},
    };
    for (const Case& c : cases) {
        // Each loop pass sets, or for nullopt unsets, both variables through EnvVar objects that
        // live only for that pass.
        const EnvVar home("HOME", c.home);
        const EnvVar xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(orvex::data_home(), c.data_home) << c.home.value_or("(unset)");
        EXPECT_EQ(orvex::home_family_folder(false), c.family);
        EXPECT_EQ(orvex::home_family_folder(true), c.family);
    }
}

TEST(DataHome, NoneForAUserTheDatabaseDoesNotKnow)
{
    // Switching to a uid the database has no entry for needs root rights, so the test skips for
    // other users.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to become a user without an entry";
    }
    const EnvVar home("HOME", std::nullopt);
    const EnvVar xdg("XDG_DATA_HOME", "");
    // In a child running as uid 54321, with HOME unset and XDG_DATA_HOME empty, every lookup must
    // come back empty. family_folder_for must also clear its note, which starts as 'old'.
    const int code = run_unprivileged(
        [] {
            std::string note = "old";
            const bool none = orvex::data_home().empty() && orvex::family_root_file().empty() &&
                              orvex::family_folder_for(false, note).empty() && note.empty();
            return none ? 0 : 1;
        },
        54321);
    EXPECT_EQ(code, 0);
}

TEST(FamilyRootText, ParsedLineByLine)
{
    struct Case {
        std::string text;
        bool named;
        orvex::FamilyRoot record;
    };
    // Keys are case-sensitive and need an '='. Spaces, tabs and a trailing CR around key and value
    // are trimmed, and only the first '=' splits, so '/a=b' is the value. A later root line wins
    // and unknown keys are ignored. The return value says whether a non-empty root was read, and
    // fields the text lacks come back empty because the 'stale' start values are cleared.
    const Case cases[] = {
        {"root=  /srv/Hexfall \r\n", true, {"/srv/Hexfall", "", "", ""}},
        {"ROOT=/x\n", false, {}},
        {"root /x\n", false, {}},
        {"root=\n", false, {}},
        {"root=/a=b", true, {"/a=b", "", "", ""}},
        {"root=/first\nroot=/second\n", true, {"/second", "", "", ""}},
        {"scope=user\n", false, {"", "user", "", ""}},
        {" root\t= /r\nscope=user\nby=launcher\nat=2026-12-13\nother=1\n", true,
         {"/r", "user", "launcher", "2026-12-13"}},
    };
    for (const Case& c : cases) {
        orvex::FamilyRoot record{"stale", "stale", "stale", "stale"};
        EXPECT_EQ(orvex::parse_family_root(c.text, record), c.named) << c.text;
        EXPECT_EQ(record.root, c.record.root) << c.text;
        EXPECT_EQ(record.scope, c.record.scope) << c.text;
        EXPECT_EQ(record.by, c.record.by) << c.text;
        EXPECT_EQ(record.at, c.record.at) << c.text;
    }
    // Writing puts root first and then only the non-empty optional fields, each as key=value and a
    // newline.
    EXPECT_EQ(orvex::family_root_text({"/data/Hexfall", "user", "launcher", "2026-12-13"}),
              "root=/data/Hexfall\nscope=user\nby=launcher\nat=2026-12-13\n");
    EXPECT_EQ(orvex::family_root_text({"/r", "", "", ""}), "root=/r\n");
    EXPECT_EQ(orvex::family_root_text({"/r", "", "x", ""}), "root=/r\nby=x\n");
}

class FamilyRoot : public test_support::FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        home.emplace("HOME", path("home"));
        xdg.emplace("XDG_DATA_HOME", path("data"));
        fs::create_directories(path("home"));
    }

    void TearDown() override
    {
        // The portable state set by a test outlives it, so it is reset to the default before the
        // next test.
        orvex::set_portable_state({});
        FolderTest::TearDown();
    }

    std::string record_file() const { return path("data/Hexfall/hexfall-root.txt"); }

    // Held in optionals because the scratch paths are only known once FolderTest::SetUp has run.
    std::optional<EnvVar> home;
    std::optional<EnvVar> xdg;
};

TEST_F(FamilyRoot, TheRecordLivesInTheDataHomeOrThePortableFolder)
{
    // Without portable mode the record sits in the family folder inside the data home. In portable
    // mode it sits in the portable folder. Portable mode with no folder gives no record file, and
    // a write then fails with the home-folder message.
    EXPECT_EQ(orvex::family_record_folder(), path("data/Hexfall"));
    EXPECT_EQ(orvex::family_root_file(), record_file());
    orvex::PortableState portable;
    portable.on = true;
    portable.folder = "/opt/game/user-data";
    orvex::set_portable_state(portable);
    EXPECT_EQ(orvex::family_root_file(), "/opt/game/user-data/hexfall-root.txt");
    portable.folder.clear();
    orvex::set_portable_state(portable);
    EXPECT_EQ(orvex::family_root_file(), "");
    std::string error = "untouched";
    EXPECT_FALSE(orvex::write_family_root({"/r", "", "", ""}, error));
    EXPECT_EQ(error, "this computer names no home folder");
}

TEST_F(FamilyRoot, WrittenWholeAndReadBack)
{
    std::string error = "untouched";
    ASSERT_TRUE(orvex::write_family_root({"/data/Hexfall", "user", "launcher", ""}, error));
    EXPECT_EQ(error, "untouched");
    // A successful write leaves the error text alone, fills an empty date with today's, and leaves
    // no '.part' file behind.
    EXPECT_EQ(read(record_file()), "root=/data/Hexfall\nscope=user\nby=launcher\nat=" + test_support::today_text() + "\n");
    EXPECT_FALSE(fs::exists(record_file() + ".part"));

    // A second write replaces the whole file, dropping fields the new record does not have.
    ASSERT_TRUE(orvex::write_family_root({"/other", "", "", "2020-01-02"}, error));
    EXPECT_EQ(read(record_file()), "root=/other\nat=2020-01-02\n");
    orvex::FamilyRoot record;
    EXPECT_TRUE(orvex::read_family_root(record));
    EXPECT_EQ(record.root, "/other");
    EXPECT_EQ(record.at, "2020-01-02");
}

TEST_F(FamilyRoot, AFailedWriteKeepsTheOldRecord)
{
    const std::string old_text = "root=/kept\nscope=user\n";
    write("data/Hexfall/hexfall-root.txt", old_text);
    struct Case {
        orvex::FamilyRoot record;
        std::string error;
    };
    // Each rejected record leaves the old file as it was. That covers an empty root, and a CR, LF
    // or other control character in any field, which could otherwise add a line such as a forged
    // scope.
    const Case cases[] = {
        {{"", "user", "", ""}, "no root to record"},
        // A folder name must not forge a line of the record.
        {{"/new\nscope=user", "", "", ""}, "a line break or control character cannot be recorded"},
        {{"/new", "", "by\r", ""}, "a line break or control character cannot be recorded"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(orvex::write_family_root(c.record, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(read(record_file()), old_text);
    }

    // A folder in the way of the ".part" file.
    write("data/Hexfall/hexfall-root.txt.part/inside", "");
    // The folder at the '.part' name makes the write fail with the '.part' path in the message,
    // and the record itself is left alone.
    std::string error;
    EXPECT_FALSE(orvex::write_family_root({"/new", "", "", ""}, error));
    EXPECT_EQ(error, "could not write " + record_file() + ".part");
    EXPECT_EQ(read(record_file()), old_text);
    fs::remove_all(path("data/Hexfall/hexfall-root.txt.part"));

    // A record folder this user cannot write.
    ::chmod(path("data/Hexfall").c_str(), 0755);
    // The record folder is set to owner-only write, so the unprivileged child cannot create the
    // '.part' file beside the record.
    const std::string file = record_file();
    const int code = run_unprivileged([&] {
        std::string failure;
        return !orvex::write_family_root({"/new", "", "", ""}, failure) &&
                       failure == "could not write " + file + ".part"
                   ? 0
                   : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(read(record_file()), old_text);
}

TEST_F(FamilyRoot, TheFolderToUse)
{
    // The family folder under HOME, used whenever the recorded root cannot be used.
    const std::string fallback = path("home/Hexfall");
    fs::create_directories(path("srv"));
    write("plain", "x");
    struct Case {
        const char* what;
        std::string record; // empty: no record file
        bool for_all_users;
        std::string folder;
        std::string note;
    };
    // A recorded root is used when this user can make or write it. A user-scoped root is kept for
    // a per-user install but replaced by the fallback for an all-users install, with a note saying
    // why. A root below a plain file cannot be made and also falls back with a note. The note is
    // cleared when there is nothing to say.
    const Case cases[] = {
        {"no record", "", false, fallback, ""},
        {"a writable root", "root=" + path("srv/Hexfall") + "\n", false, path("srv/Hexfall"), ""},
        {"one user's root asked for every user", "root=" + path("srv/Hexfall") + "\nscope=user\n", true, fallback,
         "the recorded family folder " + path("srv/Hexfall") +
             " is one user's, and this install is for every user: the default " + fallback + " is used"},
        {"one user's root asked for this user", "root=" + path("srv/Hexfall") + "\nscope=user\n", false,
         path("srv/Hexfall"), ""},
        {"a root below a file", "root=" + path("plain/Hexfall") + "\n", false, fallback,
         "the recorded family folder " + path("plain/Hexfall") +
             " can't be made or written by this user: the default " + fallback + " is used"},
    };
    for (const Case& c : cases) {
        fs::remove(record_file());
        if (!c.record.empty()) {
            write("data/Hexfall/hexfall-root.txt", c.record);
        }
        std::string note = "stale";
        EXPECT_EQ(orvex::family_folder_for(c.for_all_users, note), c.folder) << c.what;
        EXPECT_EQ(note, c.note) << c.what;
    }

    // A root that only root could make.
    write("data/Hexfall/hexfall-root.txt", "root=" + path("srv/Hexfall") + "\n");
    ::chmod(path("srv").c_str(), 0755);
    ::chmod(path("data/Hexfall/hexfall-root.txt").c_str(), 0644);
    // With srv writable only by its owner and the record readable by all, the unprivileged child
    // can read the record but not create the root, so it falls back and gets this note.
    const std::string expected = "the recorded family folder " + path("srv/Hexfall") +
                                 " can't be made or written by this user: the default " + fallback + " is used";
    const int code = run_unprivileged([&] {
        std::string note;
        return orvex::family_folder_for(false, note) == fallback && note == expected ? 0 : 1;
    });
    EXPECT_EQ(code, 0);

    // With HOME unset and no record there is no fallback, so both the folder and the note come
    // back empty.
    const EnvVar no_home("HOME", std::nullopt);
    fs::remove(record_file());
    std::string note = "stale";
    EXPECT_EQ(orvex::family_folder_for(true, note), "");
    EXPECT_EQ(note, "");
}

TEST_F(FamilyRoot, ParentIsAFamilyFolder)
{
    fs::create_directories(path("home/Hexfall/games"));
    fs::create_directory_symlink(path("home/Hexfall"), path("linked"));
    struct Case {
        std::string games;
        std::string record;
        bool expected;
    };
    // The parent qualifies when its last part is the family name in exact case, when it resolves
    // through links to the default family folder, or when it matches the recorded root after
    // normalising. A record adds a match rather than replacing the name rule. 'linked' itself
    // fails because its parent is the scratch folder, and relative or empty paths never qualify.
    const Case cases[] = {
        {"/data/Hexfall/games", "", true},
        {"/data/Hexfall/games", "root=/elsewhere\n", true},
        {"/data/hexfall/games", "", false},
        {"/data/hexfall/games", "root=/data/hexfall\n", true},
        {"/data/hexfall/games", "root=/data/./hexfall\n", true},
        // The default family folder reached through a link.
        {path("linked/games"), "", true},
        {path("linked"), "", false},
        {"games", "", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        fs::remove(record_file());
        if (!c.record.empty()) {
            write("data/Hexfall/hexfall-root.txt", c.record);
        }
        EXPECT_EQ(orvex::parent_is_family_folder(c.games, false), c.expected) << c.games << " " << c.record;
    }
}

TEST_F(FamilyRoot, SamePlace)
{
    fs::create_directories(path("target"));
    fs::create_directory_symlink(path("target"), path("link"));
    fs::create_directories(path("other"));
    struct Case {
        std::string a;
        std::string b;
        bool expected;
    };
    // Texts are normalised, and when both paths exist, links are resolved, so a link with or
    // without a trailing slash equals its target. If either side is missing, only the texts are
    // compared. Empty paths never match, not even each other.
    const Case cases[] = {
        {"/a/b/../c", "/a/c", true},
        {"/a/./c", "/a/c", true},
        {"/a/c", "/a/d", false},
        {path("link"), path("target"), true},
        {path("link") + "/", path("target"), true},
        {path("target"), path("other"), false},
        // One side missing: compared as texts, no link resolved.
        {path("link/missing"), path("target/missing"), false},
        {"", "", false},
        {"", path("target"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::same_place(c.a, c.b), c.expected) << c.a << " " << c.b;
    }
}

// Hook target returning a fixed folder that none of the other cases can produce, so its use is
// visible.
const char* host_applications()
{
    return "/host/apps";
}

TEST(ApplicationsFolder, FromTheHookOrTheTestVariable)
{
    struct Case {
        std::optional<std::string> test;
        bool hook;
        std::string expected;
    };
    // With the test variable unset or empty, the usual applications folder comes back. A value
    // such as '0' with no hook gives a folder under /var/empty, and with a hook set, the hook's
    // folder is returned.
    const Case cases[] = {
        {std::nullopt, false, "/Applications"},
        {"", false, "/Applications"},
        {"0", false, "/var/empty/orvex-test-applications"},
        {"1", true, "/host/apps"},
    };
    for (const Case& c : cases) {
        const EnvVar test("HEXFALL_KIT_TEST", c.test);
        orvex::applications_folder_hook = c.hook ? host_applications : nullptr;
        EXPECT_EQ(std::string(orvex::applications_folder()), c.expected);
    }
    // The hook is a global, so it is cleared for later tests.
    orvex::applications_folder_hook = nullptr;
}

} // namespace
