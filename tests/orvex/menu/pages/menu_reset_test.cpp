// RESET SETTINGS: the backup first, whole and on the disk, then the game's
// hook, and what the player is told; a backup that cannot be made resets
// nothing.
#include "tests/orvex/menu/menu_fixture.h"
#include "orvex/files/file_steps.h"
#include "orvex/menu/pages/backup_place.h"
#include "tests/support/folder_fixture.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

namespace {

namespace fs = std::filesystem;

// A data folder, a backup's full path, and the name backup_place should give it.
struct PlaceCase {
    const char* name;
    std::string data_folder;
    std::string backup;
    std::string want;
};

void PrintTo(const PlaceCase& c, std::ostream* out)
{
    *out << c.name;
}

class BackupPlaceTable : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(BackupPlaceTable, NamesTheBackup)
{
    const PlaceCase& c = GetParam();
    EXPECT_EQ(orvex::sdl::backup_place(c.data_folder, c.backup), c.want);
}

// Inside the data folder the name is relative to it, after normalising, so a trailing slash or .
// and .. parts change nothing. The match is by whole components: /t/data2 is not inside /t/data
// and stays in full. The folder itself gives ".", and an empty data folder gives the full path.
INSTANTIATE_TEST_SUITE_P(
    Places, BackupPlaceTable,
    ::testing::Values(
        PlaceCase{"Inside", "/t/data", "/t/data/Backups/2024-05-01 13.45.10 settings",
                  "Backups/2024-05-01 13.45.10 settings"},
        PlaceCase{"DataFolderWithATrailingSlash", "/t/data/", "/t/data/Backups/b", "Backups/b"},
        PlaceCase{"DataFolderWithDots", "/t/x/../data/.", "/t/data/Backups/b", "Backups/b"},
        PlaceCase{"ElsewhereInFull", "/t/data", "/t/other/Backups/b", "/t/other/Backups/b"},
        PlaceCase{"ANeighbourWithTheSameStartInFull", "/t/data", "/t/data2/Backups/b", "/t/data2/Backups/b"},
        PlaceCase{"TheFolderItself", "/t/data", "/t/data", "."},
        PlaceCase{"NoDataFolder", "", "/t/data/Backups/b", "/t/data/Backups/b"}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return info.param.name; });

TEST(BackupPlace, ARelativeDataFolderIsTakenFromTheWorkingFolder)
{
    // A relative data folder is resolved against the current working folder, so "data" matches the
    // working folder's data here.
    const std::string backup = (fs::current_path() / "data" / "Backups" / "b").string();
    EXPECT_EQ(orvex::sdl::backup_place("data", backup), "Backups/b");
}

// How the reset hook behaves in a case: missing, returning true, or returning false.
enum class Hook { absent, works, fails };

struct ResetCase {
    const char* name;
    Hook hook;
    std::string want_status;  // with B for the backup's name
    bool want_error;
    std::string want_last_line;
};

void PrintTo(const ResetCase& c, std::ostream* out)
{
    *out << c.name;
}

class MenuResetTable : public menutest::MenuTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(MenuResetTable, BacksUpThenResets)
{
    const ResetCase& c = GetParam();
    const fs::path data = folder("data");
    fs::create_directories(data / "controls");
    std::ofstream(data / "options.ini") << "volume=3\n";
    std::ofstream(data / "controls" / "keys.cfg") << "jump=space\n";
    int calls = 0;
    orvex::sdl::MenuHooks made = hooks();
    // not-there.cfg does not exist: the backup still succeeds with the two entries that do.
    made.settings_entries = {"options.ini", "controls", "not-there.cfg"};
    if (c.hook != Hook::absent) {
        const bool works = c.hook == Hook::works;
        // The hook counts its calls and reports success only when it is meant to work and Backups
        // already exists as it runs.
        made.reset_hook = [&calls, works, data] {
            ++calls;
            // The copy is finished before the game touches anything.
            return works && fs::exists(data / "Backups");
        };
    }
    make_menu(std::move(made));
    state().open(4);
    // 55 raises the question and 56 answers it; the log is cleared in between, so only the reset's
    // two lines remain.
    state().press(55);
    EXPECT_TRUE(state().confirm_reset);
    lines.clear();
    state().press(56);

    std::vector<fs::path> backups;
    for (const auto& entry : fs::directory_iterator(data / "Backups")) {
        backups.push_back(entry.path());
    }
    // There must be exactly one backup folder, holding whole copies of both entries, with "
    // settings" in its name.
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(kv3test::read_file(backups[0] / "options.ini"), "volume=3\n");
    EXPECT_EQ(kv3test::read_file(backups[0] / "controls" / "keys.cfg"), "jump=space\n");
    const std::string name = "Backups/" + backups[0].filename().string();
    EXPECT_NE(name.find(" settings"), std::string::npos) << name;

    std::string want = c.want_status;
    // Puts the backup's name in place of the first capital B, so a template must have no capital B
    // before its placeholder.
    want.replace(want.find('B'), 1, name);
    EXPECT_EQ(state().status, want);
    EXPECT_EQ(state().status_is_error, c.want_error);
    // Without a hook nothing is called and the player sees the same failure as with a failing
    // hook; in every case the question closes and focus goes back to 55.
    EXPECT_EQ(calls, c.hook == Hook::absent ? 0 : 1);
    EXPECT_FALSE(state().confirm_reset);
    EXPECT_EQ(state().focus, 55);
    ASSERT_EQ(lines.size(), 2u);
    // The first line gives the backup's full path, the second gives the outcome.
    EXPECT_EQ(lines[0], "menu: reset: settings copied to " + backups[0].string());
    EXPECT_EQ(lines[1], c.want_last_line);
}

INSTANTIATE_TEST_SUITE_P(
    Hooks, MenuResetTable,
    ::testing::Values(ResetCase{"HookWorks", Hook::works,
                                "The settings are back to their defaults. The old ones are in B in your data folder.",
                                false, "menu: reset: done"},
                      ResetCase{"HookFails", Hook::fails,
                                "The settings could not be reset. A copy is in B in your data folder.", true,
                                "menu: reset: the game could not reset its settings"},
                      ResetCase{"NoHook", Hook::absent,
                                "The settings could not be reset. A copy is in B in your data folder.", true,
                                "menu: reset: the game could not reset its settings"}),
    [](const ::testing::TestParamInfo<ResetCase>& info) { return info.param.name; });

// Every path flushed to the disk while it lives.
class FlushLog {
public:
    // Registers note as the flush watch, and the destructor clears it, so the watch lasts exactly
    // as long as the object.
    FlushLog() { orvex::set_flush_watch(&FlushLog::note); }
    ~FlushLog() { orvex::set_flush_watch(nullptr); }
    // Copying is deleted because the destructor of each copy would clear the watch.
    FlushLog(const FlushLog&) = delete;
    FlushLog& operator=(const FlushLog&) = delete;

    // Returns a copy of the set taken under the mutex, so the hook reads a snapshot while notes
    // may still arrive.
    static std::set<fs::path> flushed()
    {
        const std::lock_guard<std::mutex> hold(mutex());
        return paths();
    }

private:
    static void note(const fs::path& path)
    {
        const std::lock_guard<std::mutex> hold(mutex());
        paths().insert(path);
    }
    // Function-local statics are built on first use, so note and flushed share one mutex and one
    // set across all FlushLog objects.
    static std::mutex& mutex()
    {
        static std::mutex the_mutex;
        return the_mutex;
    }
    static std::set<fs::path>& paths()
    {
        static std::set<fs::path> the_paths;
        return the_paths;
    }
};

// A setting kept as a link (a profile shared with something else) is kept
// as that link; and when the game's hook runs, every file and folder of the
// backup, and its name in Backups, are on the disk already.
using ResetFlushTest = menutest::MenuTest;

TEST_F(ResetFlushTest, KeepsLinksAndHasTheBackupOnTheDiskBeforeTheHook)
{
    const fs::path data = folder("data");
    fs::create_directories(data / "profiles");
    fs::create_directories(data / "controls");
    std::ofstream(data / "profiles" / "current.ini") << "volume=7\n";
    std::ofstream(data / "controls" / "keys.cfg") << "jump=space\n";
    // options.ini links to a file and controls-link links to a folder, both with relative targets,
    // while controls is a plain folder.
    fs::create_symlink("profiles/current.ini", data / "options.ini");
    fs::create_directory_symlink("controls", data / "controls-link");
    const FlushLog flushes;

    std::vector<std::string> unflushed;
    int calls = 0;
    orvex::sdl::MenuHooks made = hooks();
    made.settings_entries = {"options.ini", "controls", "controls-link"};
    made.reset_hook = [&] {
        ++calls;
        // Takes the flushed paths at the moment the game's hook runs, before any reset.
        const std::set<fs::path> flushed = FlushLog::flushed();
        // The backup may have been flushed under its name while it was made:
        // each flushed path is taken relative to the backup, whatever its
        // name was then.
        std::set<std::string> inside;
        for (const fs::path& path : flushed) {
            // E.g. data/Backups/tmp/controls/keys.cfg gives tmp/controls/keys.cfg, and cutting its
            // first component leaves /controls/keys.cfg, while the backup folder itself leaves "".
            // Paths outside Backups start with .., and Backups itself gives ".", so both are
            // skipped.
            const fs::path relative = path.lexically_relative(data / "Backups");
            if (!relative.empty() && relative != "." && *relative.begin() != "..") {
                inside.insert(fs::path(relative.string().substr(relative.begin()->string().size())).string());
            }
        }
        // Backups itself must have been flushed, so the backup's name inside it is on the disk.
        if (!flushed.contains(data / "Backups")) {
            unflushed.push_back("Backups");
        }
        for (const auto& entry : fs::directory_iterator(data / "Backups")) {
            // recursive_directory_iterator does not follow directory links by default, so
            // controls-link is listed but not entered; links need no flush, every other file and
            // folder does.
            for (auto it = fs::recursive_directory_iterator(entry.path()); it != fs::recursive_directory_iterator();
                 ++it) {
                const std::string relative = "/" + it->path().lexically_relative(entry.path()).string();
                if (!it->is_symlink() && !inside.contains(relative)) {
                    unflushed.push_back(relative);
                }
            }
            // The backup folder itself shows up as "" in inside.
            if (!inside.contains("")) {
                unflushed.push_back("the backup's folder");
            }
        }
        return true;
    };
    make_menu(std::move(made));
    state().open(4);
    state().press(55);
    state().press(56);

    ASSERT_EQ(calls, 1);
    // gtest builds the streamed message only when the check fails, so front() runs only when the
    // list has entries.
    EXPECT_TRUE(unflushed.empty()) << unflushed.front() << " was not flushed before the reset";
    std::vector<fs::path> backups;
    for (const auto& entry : fs::directory_iterator(data / "Backups")) {
        backups.push_back(entry.path());
    }
    ASSERT_EQ(backups.size(), 1u);
    // Links come back as links with their original relative targets, and the real controls folder
    // is copied along with its file.
    ASSERT_TRUE(fs::is_symlink(backups[0] / "options.ini"));
    EXPECT_EQ(fs::read_symlink(backups[0] / "options.ini"), "profiles/current.ini");
    ASSERT_TRUE(fs::is_symlink(backups[0] / "controls-link"));
    EXPECT_EQ(fs::read_symlink(backups[0] / "controls-link"), "controls");
    EXPECT_EQ(kv3test::read_file(backups[0] / "controls" / "keys.cfg"), "jump=space\n");
    EXPECT_EQ(state().status, "The settings are back to their defaults. The old ones are in Backups/"
                                  + backups[0].filename().string() + " in your data folder.");
    EXPECT_FALSE(state().status_is_error);
}

// A menu whose reset is refused; run in a child process, each check of the
// refusal gives a bit of the exit code.
class MenuResetTest : public menutest::MenuTest {
protected:
    // Builds a menu with only options.ini to back up and a reset hook that records that it ran,
    // then opens tab 4.
    void make_reset_menu(const std::string& data_folder)
    {
        orvex::sdl::MenuHooks made = hooks();
        made.data_folder = data_folder;
        made.settings_entries = {"options.ini"};
        made.reset_hook = [this] {
            called = true;
            return true;
        };
        make_menu(std::move(made));
        state().open(4);
    }

    // Resets, and gives 0 when nothing was reset, with `reason` (or any
    // reason when it is empty) on the status line and in the log.
    int refused(const std::string& reason)
    {
        lines.clear();
        state().reset_settings();
        const std::string shown = "Nothing was reset: the settings could not be copied first. ";
        const std::string logged = "menu: reset: no copy, nothing reset: ";
        // told accepts a text that starts with the prefix and has something after it; when a
        // reason is given, the rest must be exactly that reason.
        auto told = [&reason](const std::string& text, const std::string& start) {
            return text.rfind(start, 0) == 0 && text.size() > start.size()
                   && (reason.empty() || text == start + reason);
        };
        // Each failed check sets its own bit: 1 for the wrong status text, 2 for no error flag, 4
        // for a hook that ran, 8 for a log that is not a single refusal line; e.g. the right
        // status without the error flag and with no log line gives 2 | 8 = 10.
        int faults = 0;
        faults |= told(state().status, shown) ? 0 : 1;
        faults |= state().status_is_error ? 0 : 2;
        faults |= called ? 4 : 0;
        faults |= lines.size() == 1 && told(lines[0], logged) ? 0 : 8;
        return faults;
    }

    bool called = false;
};

TEST_F(MenuResetTest, ABackupThatCannotBeMadeResetsNothing)
{
    const fs::path data = folder("data");
    fs::create_directories(data);
    std::ofstream(data / "options.ini") << "volume=3\n";
    // The unprivileged user may pass through the test's folder, but not
    // write in the data folder.
    ::chmod(data.parent_path().c_str(), 0755);
    ::chmod(data.c_str(), 0555);
    make_reset_menu(data.string());
    // The reset runs in a child as an unprivileged user, which cannot write a backup into the
    // read-only folder; the child's exit code is the fault mask, and write access is given back
    // right after.
    const int code = test_support::run_unprivileged([this] { return refused(""); });
    ::chmod(data.c_str(), 0755);
    EXPECT_EQ(code, 0);
    // No Backups folder was left behind.
    EXPECT_FALSE(fs::exists(data / "Backups"));
    EXPECT_FALSE(called);
}

TEST_F(MenuResetTest, NoDataFolderResetsNothingAndWritesNothing)
{
    const fs::path work = folder("work");
    fs::create_directories(work);
    make_reset_menu("");
    // In a child, so that the working folder can be one of the test's own.
    const int code = test_support::run_in_child([&] {
        // A failed chdir returns 100, which no mask of the four bits, at most 15, can equal.
        return ::chdir(work.c_str()) != 0 ? 100 : refused("This game names no data folder.");
    });
    EXPECT_EQ(code, 0);
    // The working folder stays empty: with no data folder, nothing is written relative to it.
    EXPECT_TRUE(fs::is_empty(work));
}

} // namespace
