/*
 * Checks how a chosen install folder is taken into use, for the main game through use_install_copy
 * and for the expansion through use_expansion_copy. A temporary folder holds two write folders
 * that the launcher options point at. Each case builds an earlier copy E, with or without its
 * marker, names a previous folder and a new one, then checks whether E was deleted, the removal
 * log line, the saved config key, the status and the next screen. NextScreen adds a game status
 * with files and notes to test which screen follows. Cases loop inside one test and clean their
 * folders after each pass.
 */
#include "tests/screens/screen_fixture.h"

#include "games/kv3_cfg.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using sdlfe::Launcher;
using ::testing::HasSubstr;
using ::testing::Not;

class UseInstallCopy : public screentest::ScreenTest {
protected:
    void SetUp() override
    {
        // Stops the test if the temporary folder has no path, since every path below is built on
        // it.
        ASSERT_FALSE(temp.path().empty());
        write = temp.path() / "write";
        qm_write = temp.path() / "qm-write";
        fs::create_directories(write);
        fs::create_directories(qm_write);
        launcher.options.write_dir = write.string();
        launcher.options.qm_write_dir = qm_write.string();
        // The statuses stay as each test sets them: no program is asked.
        for (auto& game_record : launcher.games) {
            game_record.asked_this_pass = true;
        }
    }

    // The launcher's own copy in that write folder, with its marker or not.
    static fs::path earlier_copy(const fs::path& write_folder, bool marker)
    {
        // E is always write_folder/install, holding a program file and a "sub" folder that lets a
        // case pick a new folder inside E. marker decides whether the marker file is written too.
        const fs::path earlier = write_folder / "install";
        fs::create_directories(earlier / "sub");
        kv3test::write_file(earlier / "Korv3.exe", "game");
        if (marker) {
            kv3test::write_file(earlier / "kv3-install.txt", "copied\n");
        }
        return earlier;
    }

    fs::path folder(const std::string& name)
    {
        // create_directories does not fail on an existing folder, so a loop may ask for the same
        // name on every pass.
        const fs::path made = temp.path() / name;
        fs::create_directories(made);
        return made;
    }

    // Owns the temporary root; every folder the tests make lies beneath it.
    kv3test::TempFolder temp;
    fs::path write;
    fs::path qm_write;
};

// Where the new folder lies against the earlier copy E.
enum class Place { outside, e_itself, e_through_link, inside_e, holding_e, missing };

// One placement of the previous folder and the new folder against E, with whether E must be gone
// afterwards.
struct CopyCase {
    const char* name;
    bool marker;
    int previous;  // 0 none, 1 E, 2 another folder, 3 E through a link
    Place place;
    // Expected: E is deleted and the removal line is logged.
    bool removed;
};

// E is removed in exactly two rows. In both it carries its marker, it is the previous folder
// (named directly or through the link), and the new folder lies wholly outside it. Every other row
// changes one of these and keeps E.
const CopyCase copy_cases[] = {
    {"the copy put aside for a new folder", true, 1, Place::outside, true},
    {"no marker: not the launcher's copy", false, 1, Place::outside, false},
    {"another previous folder", true, 2, Place::outside, false},
    {"no previous folder", true, 0, Place::outside, false},
    {"the previous folder named through a link", true, 3, Place::outside, true},
    {"the new folder is E", true, 1, Place::e_itself, false},
    {"the new folder is E through a link", true, 1, Place::e_through_link, false},
    {"the new folder lies inside E", true, 1, Place::inside_e, false},
    {"the new folder holds E", true, 1, Place::holding_e, false},
    {"the new folder cannot be resolved", true, 1, Place::missing, false},
};

// Maps a Place to the folder string passed as the new choice. missing points two levels under a
// folder that is never created, so it cannot be resolved.
std::string new_folder_for(Place place, const fs::path& earlier, const fs::path& outside, const fs::path& link)
{
    switch (place) {
    case Place::outside:
        return outside.string();
    case Place::e_itself:
        return earlier.string();
    case Place::e_through_link:
        return link.string();
    case Place::inside_e:
        return (earlier / "sub").string();
    case Place::holding_e:
        return earlier.parent_path().string();
    case Place::missing:
        return (outside.parent_path() / "gone" / "away").string();
    }
    // Not reached for the listed enumerators; it gives any other value a return.
    return {};
}

TEST_F(UseInstallCopy, TheMainGamesEarlierCopyGoesOnlyWhenNothingUsesIt)
{
    for (const CopyCase& c : copy_cases) {
        SCOPED_TRACE(c.name);
        const fs::path earlier = earlier_copy(write, c.marker);
        const fs::path outside = folder("Korvath 3");
        const fs::path link = temp.path() / "link-to-install";
        // The link is made anew each pass. fs::remove on a path that does not exist returns false
        // and does not throw, so the first pass is fine.
        fs::remove(link);
        fs::create_directory_symlink(earlier, link);
        // previous 1 names E, 2 a separate folder "older", 3 the link to E, and 0 leaves it empty.
        const std::string previous = c.previous == 1   ? earlier.string()
                                     : c.previous == 2 ? folder("older").string()
                                     : c.previous == 3 ? link.string()
                                                       : std::string();
        // The earlier install record is reset on every pass and filled only when a previous folder
        // is named.
        launcher.installs.kv3_install = {};
        if (!previous.empty()) {
            launcher.installs.kv3_install = {true, previous, "1.0", "Found it.", true};
        }
        const std::string chosen = new_folder_for(c.place, earlier, outside, link);

        ::testing::internal::CaptureStdout();
        launcher.actions.use_install_copy(chosen, "1.2", "Found Korvath 3 1.2 at " + chosen + ".");
        const std::string log = ::testing::internal::GetCapturedStdout();

        // E must exist exactly when removed is false, and the log line must appear exactly when it
        // is true.
        EXPECT_EQ(fs::exists(earlier), !c.removed);
        const std::string line =
            "kv3: launcher: the earlier copy in " + earlier.string() + " is no longer used: removed\n";
        EXPECT_EQ(log.find(line) != std::string::npos, c.removed) << log;
        EXPECT_TRUE(launcher.installs.kv3_install.found);
        EXPECT_EQ(launcher.installs.kv3_install.folder, chosen);
        EXPECT_EQ(launcher.installs.kv3_install.version, "1.2");
        EXPECT_EQ(launcher.installs.kv3_install.found_text, "Found Korvath 3 1.2 at " + chosen + ".");
        EXPECT_FALSE(launcher.installs.kv3_install.offer);
        // The record keeps the chosen string exactly as passed, while the config gets its
        // lexically normal form.
        EXPECT_EQ(sdlfe::read_cfg_key(write.string(), "install"), fs::path(chosen).lexically_normal().string());
        EXPECT_EQ(launcher.view.status, "Found Korvath 3 1.2 at " + chosen + ".");
        EXPECT_TRUE(launcher.view.status_good);
        EXPECT_EQ(launcher.view.screen, Launcher::ScreenKind::main);
        // E and the outside folder go so the next pass starts fresh. "older" is kept and reused by
        // later passes.
        fs::remove_all(earlier);
        fs::remove_all(outside);
    }
}

TEST_F(UseInstallCopy, TheExpansionsEarlierCopyIsInItsOwnWriteFolder)
{
    for (const CopyCase& c : copy_cases) {
        SCOPED_TRACE(c.name);
        // For the expansion, E is built in qm_write, the expansion's own write folder.
        const fs::path earlier = earlier_copy(qm_write, c.marker);
        // A marked copy in the launcher's write folder is not the expansion's.
        const fs::path main_copy = earlier_copy(write, true);
        const fs::path outside = folder("Quillmoor");
        const fs::path link = temp.path() / "link-to-install";
        fs::remove(link);
        fs::create_directory_symlink(earlier, link);
        launcher.installs.expansion_folder = c.previous == 1   ? earlier.string()
                                    : c.previous == 2 ? folder("older").string()
                                    : c.previous == 3 ? link.string()
                                                      : std::string();
        // A pending offer is set so the test sees use_expansion_copy clear it.
        launcher.installs.expansion_offered = "/somewhere/offered";
        const std::string chosen = new_folder_for(c.place, earlier, outside, link);

        ::testing::internal::CaptureStdout();
        launcher.actions.use_expansion_copy(chosen, "Found Quillmoor at " + chosen + ".");
        const std::string log = ::testing::internal::GetCapturedStdout();

        EXPECT_EQ(fs::exists(earlier), !c.removed);
        // The main game's marked copy must survive every case, even those in which the expansion's
        // E is removed.
        EXPECT_TRUE(fs::exists(main_copy));
        const std::string line =
            "kv3: launcher: the earlier Quillmoor copy in " + earlier.string() + " is no longer used: removed\n";
        EXPECT_EQ(log.find(line) != std::string::npos, c.removed) << log;
        EXPECT_EQ(launcher.installs.expansion_folder, chosen);
        EXPECT_EQ(launcher.options.qm_install, chosen);
        EXPECT_EQ(launcher.installs.expansion_offered, "");
        // The expansion's key is read from the config in write, not qm_write, and compared without
        // normalizing.
        EXPECT_EQ(sdlfe::read_cfg_key(write.string(), "qm_install"), chosen);
        EXPECT_EQ(launcher.view.status, "Found Quillmoor at " + chosen + ".");
        EXPECT_TRUE(launcher.view.status_good);
        EXPECT_EQ(launcher.view.screen, Launcher::ScreenKind::main);
        fs::remove_all(earlier);
        fs::remove_all(main_copy);
        fs::remove_all(outside);
    }
}

TEST_F(UseInstallCopy, AConfigThatCannotBeWrittenStillUsesTheCopy)
{
    // A folder where kv3.cfg should be: nothing can be written.
    fs::create_directories(write / "kv3.cfg");
    // The config path is blocked by a folder, yet the copy is still taken into use and the status
    // stays good.
    const std::string chosen = folder("Korvath 3").string();
    launcher.actions.use_install_copy(chosen, "1.2", "Found it.");
    EXPECT_EQ(launcher.installs.kv3_install.folder, chosen);
    EXPECT_EQ(launcher.view.status, "Found it.");
    EXPECT_TRUE(launcher.view.status_good);
}

// The main game's next screen after its copy is in use, by what waits.
class NextScreen : public UseInstallCopy {
protected:
    void SetUp() override
    {
        UseInstallCopy::SetUp();
        chosen = folder("Korvath 3").string();
        // The game's program set its files up there and has notes for them.
        launcher.checks.set_status_answered(0, true);
        launcher.games[0].status.setup = 1;
        launcher.games[0].status.files_state = 1;
        launcher.games[0].status.files_where = chosen;
        launcher.games[0].status.notes = {"New in this release", "Every run"};
        // With two notes and notes_once 1, the notes screen shows only the first. The next test
        // expects this, and tests set 0 to go without it.
        launcher.games[0].status.notes_once = 1;
    }

    std::string chosen;
};

TEST_F(NextScreen, KeptNotesAreShownAndRememberedFirst)
{
    launcher.actions.use_install_copy(chosen, "1.2", "Found it.");
    EXPECT_EQ(launcher.view.screen, Launcher::ScreenKind::notes);
    EXPECT_EQ(launcher.view.notes, std::vector<std::string>{"New in this release"});
    EXPECT_EQ(launcher.view.status, "");
    // Only the size, 8, is fixed here. The config must hold the same value as the options.
    EXPECT_EQ(launcher.options.kv3_notes.size(), 8u);
    EXPECT_EQ(sdlfe::read_cfg_key(write.string(), "kv3_notes"), launcher.options.kv3_notes);
}

TEST_F(NextScreen, AScriptedRunPressesOkOnTheNotes)
{
    // A scripted run accepts the notes itself: the flag is spent, one select sound plays and the
    // main screen follows.
    launcher.script.notes_accept = true;
    const std::uint64_t sounds = launcher.audio.select_sounds;
    launcher.actions.use_install_copy(chosen, "1.2", "Found it.");
    EXPECT_FALSE(launcher.script.notes_accept);
    EXPECT_EQ(launcher.audio.select_sounds, sounds + 1);
    EXPECT_EQ(launcher.view.screen, Launcher::ScreenKind::main);
}

TEST_F(NextScreen, WithoutKeptNotesTheMainScreenFollows)
{
    launcher.games[0].status.notes_once = 0;
    launcher.actions.use_install_copy(chosen, "1.2", "Found it.");
    EXPECT_EQ(launcher.view.screen, Launcher::ScreenKind::main);
    EXPECT_EQ(launcher.view.status, "Found it.");
}

TEST_F(NextScreen, InstallAllAndTheGameFilesFormGoBackToTheMainScreen)
{
    // Whichever way the find screen was reached, it ends on the main screen with the found status.
    // The waiting PLAY is not pressed and no sound plays.
    for (const bool queue : {true, false}) {
        SCOPED_TRACE(queue ? "INSTALL ALL has games to install" : "the find screen came from GAME FILES");
        launcher.actions.kept.install_queue = queue ? std::vector<int>{4, 5} : std::vector<int>{};
        launcher.actions.kept.files_from_button = !queue;
        launcher.view.screen = Launcher::ScreenKind::find;
        launcher.script.play_expansion_when_ready = true;
        const std::uint64_t sounds = launcher.audio.select_sounds;
        launcher.actions.use_install_copy(chosen, "1.2", "Found it.");
        EXPECT_EQ(launcher.view.screen, Launcher::ScreenKind::main);
        EXPECT_EQ(launcher.view.status, "Found it.");
        EXPECT_FALSE(launcher.actions.kept.files_from_button);
        // An INSTALL ALL queue is left as it was; use_install_copy does not consume it.
        EXPECT_EQ(launcher.actions.kept.install_queue.size(), queue ? 2u : 0u);
        // Nothing more happens: the waiting PLAY stays waiting.
        EXPECT_TRUE(launcher.script.play_expansion_when_ready);
        EXPECT_EQ(launcher.audio.select_sounds, sounds);
    }
}

TEST_F(NextScreen, AWaitingPlayIsPressed)
{
    // With no notes to show, a waiting PLAY is pressed straight away, which plays one select
    // sound.
    launcher.games[0].status.notes_once = 0;
    launcher.script.play_expansion_when_ready = true;
    const std::uint64_t sounds = launcher.audio.select_sounds;
    launcher.actions.use_install_copy(chosen, "1.2", "Found it.");
    EXPECT_FALSE(launcher.script.play_expansion_when_ready);
    EXPECT_EQ(launcher.audio.select_sounds, sounds + 1);
    // PLAY of a main game whose program is not known yet says so.
    EXPECT_EQ(launcher.view.status, "Korvath 3 isn't installed yet: press INSTALL on its card.");

    launcher.script.play_expansion_when_ready = true;
    launcher.actions.kept.files_from_button = true;
    // The expansion's path also presses the waiting PLAY and clears files_from_button, bringing
    // the sound count to two.
    launcher.actions.use_expansion_copy(folder("Quillmoor").string(), "Found Quillmoor.");
    EXPECT_FALSE(launcher.script.play_expansion_when_ready);
    EXPECT_FALSE(launcher.actions.kept.files_from_button);
    EXPECT_EQ(launcher.audio.select_sounds, sounds + 2);
    EXPECT_EQ(launcher.view.screen, Launcher::ScreenKind::main);
}

} // namespace
