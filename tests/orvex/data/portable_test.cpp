/*
 * Checks how decide_portable turns three inputs into a PortableState: a "portable.txt" mark in a
 * program folder, the kind of entry standing at "user-data", and the host's portable_allowed hook.
 * It also checks that portable_notice builds its lines from a state and a copy result, and that
 * set_portable_state keeps a value that portable_state reads back. HookGuard installs one hook for
 * a test and clears it again, so no case carries a hook into the next. The PortableDecision
 * fixture builds each kind of entry under its temporary root, with link targets kept in a separate
 * "elsewhere" folder.
 */
#include "orvex/data/portable.h"

#include "tests/support/folder_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using test_support::run_unprivileged;

// The three hooks a test can install: none at all, one that refuses, and one that allows.
enum class Hook { none, says_no, says_yes };

// Sets the host's hook for one test and takes it away again.
class HookGuard {
public:
    // Each case overwrites whatever hook was installed before.
    explicit HookGuard(Hook hook)
    {
        switch (hook) {
        case Hook::none:
            orvex::portable_allowed = nullptr;
            break;
        case Hook::says_no:
            orvex::portable_allowed = [] { return false; };
            break;
        case Hook::says_yes:
            orvex::portable_allowed = [] { return true; };
            break;
        }
    }
    // Resets to nullptr rather than to the hook that was there before, so a guard never restores
    // an earlier hook.
    ~HookGuard() { orvex::portable_allowed = nullptr; }
    // Without a copy, a single guard owns the reset.
    HookGuard(const HookGuard&) = delete;
    HookGuard& operator=(const HookGuard&) = delete;
};

// Links point into "elsewhere", outside the program folder. broken_link points at
// "elsewhere/gone", which is never made.
enum class Kind { missing, file, folder, link_to_file, link_to_folder, broken_link };

class PortableDecision : public test_support::FolderTest {
protected:
    // Makes `name` in the program folder as the kind says.
    void make(const std::string& name, Kind kind)
    {
        // Both folders and "elsewhere/file" are made on every call, so link targets exist whatever
        // the kind. A second call only writes "x" over the same file again.
        const fs::path place = root_ / "program" / name;
        fs::create_directories(root_ / "program");
        fs::create_directories(root_ / "elsewhere/folder");
        write("elsewhere/file", "x");
        switch (kind) {
        case Kind::missing:
            break;
        case Kind::file:
            // An empty regular file.
            write("program/" + name, "");
            break;
        case Kind::folder:
            fs::create_directories(place);
            break;
        case Kind::link_to_file:
            fs::create_symlink(root_ / "elsewhere/file", place);
            break;
        case Kind::link_to_folder:
            fs::create_symlink(root_ / "elsewhere/folder", place);
            break;
        case Kind::broken_link:
            fs::create_symlink(root_ / "elsewhere/gone", place);
            break;
        }
    }
};

TEST_F(PortableDecision, FromTheMarkTheFolderAndTheHook)
{
    // asked means decide_portable weighed portable use at all, and on means it chose it.
    // user_data_made is checked only when no "user-data" entry was made beforehand.
    struct Case {
        const char* what;
        Hook hook;
        Kind mark;
        Kind user_data;
        bool asked;
        bool on;
        const char* problem; // "<link>" stands for the link message
        bool user_data_made;
    };
    // From the rows, the mark counts only as a regular file or a link to one; a folder or a
    // dangling link gives asked false. For example, "mark made" (hook yes, no user-data) gives
    // asked and on true and creates program/user-data. "user-data a file" gives asked true but on
    // false with the refusal text, and leaves the file alone.
    const Case cases[] = {
        {"hook null", Hook::none, Kind::file, Kind::missing, false, false, "", false},
        {"hook says no", Hook::says_no, Kind::file, Kind::missing, false, false, "", false},
        {"no mark", Hook::says_yes, Kind::missing, Kind::missing, false, false, "", false},
        {"mark is a folder", Hook::says_yes, Kind::folder, Kind::missing, false, false, "", false},
        {"mark is a broken link", Hook::says_yes, Kind::broken_link, Kind::missing, false, false, "", false},
        {"mark made", Hook::says_yes, Kind::file, Kind::missing, true, true, "", true},
        {"mark is a link to a file", Hook::says_yes, Kind::link_to_file, Kind::missing, true, true, "", true},
        {"user-data there", Hook::says_yes, Kind::file, Kind::folder, true, true, "", true},
        {"user-data a link", Hook::says_yes, Kind::file, Kind::link_to_folder, true, false, "<link>", false},
        {"user-data a file", Hook::says_yes, Kind::file, Kind::file, true, false,
         "this folder can't be written", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilt for every row, so an entry made by one row cannot sway the next.
        fs::remove_all(root_ / "program");
        make("portable.txt", c.mark);
        make("user-data", c.user_data);
        // The entry's type is taken before deciding, so the check below can show an existing entry
        // was neither replaced nor followed.
        const fs::file_type before = fs::symlink_status(root_ / "program/user-data").type();
        // The guard lives for one iteration and clears the hook at the end of the loop body.
        const HookGuard hook(c.hook);

        const orvex::PortableState state = orvex::decide_portable(path("program"));

        EXPECT_EQ(state.asked, c.asked);
        EXPECT_EQ(state.on, c.on);
        // folder is filled only when portable use is on, otherwise it is empty.
        EXPECT_EQ(state.folder, c.on ? path("program/user-data") : "");
        // The link message holds the full path of the link, so it is built here from the fixture's
        // path.
        const std::string problem =
            std::string(c.problem) == "<link>" ? path("program/user-data") + " is a link, not a folder" : c.problem;
        EXPECT_EQ(state.problem, problem);
        // When nothing stood there, the check is whether decide_portable made the folder;
        // otherwise the entry must keep its type, so, for example, a link is not swapped for a
        // folder.
        if (c.user_data == Kind::missing) {
            EXPECT_EQ(fs::is_directory(root_ / "program/user-data"), c.user_data_made);
        } else {
            EXPECT_EQ(fs::symlink_status(root_ / "program/user-data").type(), before);
        }
    }
    const HookGuard hook(Hook::says_yes);
    // An empty program path is never asked about, even when the hook allows portable use.
    EXPECT_FALSE(orvex::decide_portable("").asked);
}

TEST_F(PortableDecision, UnwritablePlacesAsAnUnprivilegedUser)
{
    // One allowing guard spans both rounds, because every check happens inside the unprivileged
    // run.
    const HookGuard hook(Hook::says_yes);
    // A read-only program folder without "user-data", and a read-only
    // "user-data"; the mark is readable by everyone.
    for (const bool with_user_data : {false, true}) {
        SCOPED_TRACE(with_user_data);
        fs::remove_all(root_ / "program");
        make("portable.txt", Kind::file);
        // Mode 0755 gives write permission to the owner alone, so the unprivileged user can read
        // and enter these folders but cannot make or change anything in them.
        if (with_user_data) {
            make("user-data", Kind::folder);
            ::chmod(path("program/user-data").c_str(), 0755);
        }
        ::chmod(path("program").c_str(), 0755);
        const std::string program = path("program");
        // The checks run as another user and their outcome comes back only as the returned code,
        // so they are folded into 0 when all hold and 1 otherwise.
        const int code = run_unprivileged([&] {
            const orvex::PortableState state = orvex::decide_portable(program);
            return state.asked && !state.on && state.folder.empty() &&
                           state.problem == "this folder can't be written"
                       ? 0
                       : 1;
        });
        EXPECT_EQ(code, 0);
        // The refusal leaves the folder as it was: no "user-data" is made, and one that was there
        // stays.
        EXPECT_EQ(fs::exists(root_ / "program/user-data"), with_user_data);
    }
}

TEST(PortableNotice, LinesFromTheStateAndTheCopy)
{
    // A state that weighed portable use but refused it carries only its problem text.
    orvex::PortableState refused;
    refused.asked = true;
    refused.problem = "this folder can't be written";
    orvex::PortableState on;
    on.asked = true;
    on.on = true;
    on.folder = "/p/user-data";
    // copied and names give the copy line. left_out is filled too, yet no expected line mentions
    // "c.sav".
    orvex::PortableCopyResult copied;
    copied.copied = true;
    copied.names = {"a.sav", "b.sav"};
    copied.left_out = {"c.sav (a link)"};
    orvex::PortableCopyResult failed;
    failed.message = "no portable folder";
    orvex::PortableCopyResult before;
    before.done_before = true;

    struct Case {
        const char* what;
        orvex::PortableState state;
        orvex::PortableCopyResult copy;
        std::string who;
        std::string place;
        std::string expected;
    };
    // A worked case: "copied" lists the names in order and joins the state's folder and the mods
    // name as "/p/user-data/mods". In "all four" the refused state has an empty folder, so the
    // mods line says only "mods"; the lines then come as refusal, copy, mods and failure. An empty
    // place gives "the usual user folder", and a copy done_before with no other news gives "".
    const Case cases[] = {
        {"refused", refused, {}, "the launcher", "/data",
         "portable.txt is here, but this folder can't be written: the launcher's files are kept in /data instead."},
        {"refused, no place", refused, {}, "the launcher", "",
         "portable.txt is here, but this folder can't be written: the launcher's files are kept in the usual user "
         "folder instead."},
        {"copied", on, copied, "G", "/u",
         "Your G saves and settings were copied here from /u (a.sav, b.sav); the originals are where they were.\n"
         "Mods for this copy go in /p/user-data/mods."},
        {"failed", on, failed, "G", "/u",
         "Your saves could not be copied here yet (no portable folder); this is tried again at the next start."},
        {"all four", refused, [&] {
             // One result that both copied files and carries a failure message, so the copy line
             // and the failure line both appear.
             orvex::PortableCopyResult both = copied;
             both.message = "disk full";
             return both;
         }(),
         "G", "/u",
         "portable.txt is here, but this folder can't be written: G's files are kept in /u instead.\n"
         "Your G saves and settings were copied here from /u (a.sav, b.sav); the originals are where they were.\n"
         "Mods for this copy go in mods.\n"
         "Your saves could not be copied here yet (disk full); this is tried again at the next start."},
        {"done before", on, before, "G", "/u", ""},
        {"nothing", {}, {}, "G", "/u", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::portable_notice(c.state, c.copy, c.who, c.place, "mods"), c.expected) << c.what;
    }
}

TEST(PortableState, SetOnceAndReadBack)
{
    // At this point nothing has been set, so the stored state starts off.
    EXPECT_FALSE(orvex::portable_state().on);
    EXPECT_EQ(orvex::decide_portable("/nowhere").asked, false);
    orvex::PortableState on;
    on.asked = true;
    on.on = true;
    on.folder = "/p/user-data";
    // Storing a state is the only way portable_state comes to report portable use.
    orvex::set_portable_state(on);
    EXPECT_TRUE(orvex::portable_state().on);
    EXPECT_EQ(orvex::portable_state().folder, "/p/user-data");
    // Resetting to a default state turns it off again, so later tests start from nothing.
    orvex::set_portable_state({});
    EXPECT_FALSE(orvex::portable_state().on);
}

} // namespace
