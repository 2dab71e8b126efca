// The install checks of the main game and the expansion, from statuses set
// as their programs would have answered in this pass.
#include "tests/screens/screen_fixture.h"

#include "games/kv3_cfg.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using sdlfe::Launcher;
using Texts = std::vector<std::string>;

// This is the note a status carries for files a search found but nobody set up. The main game is
// still found but only offered, and the expansion's folder is not taken.
const char* const found_not_set_up = "found by the search, not set up yet";

// Every test runs with the expansion's program set, since find_expansion_install does nothing
// without it, as the end of TheExpansionWithoutAStatus shows.
class OriginalInstalls : public screentest::ScreenTest {
protected:
    OriginalInstalls()
    {
        write_dir = temp.path() / "w";
        fs::create_directories(write_dir);
        launcher.options.write_dir = write_dir.string();
        launcher.options.qm_write_dir = (temp.path() / "qmw").string();
        launcher.games[1].program = "/qm/program";
    }

    // The game's status as read in this pass: no ask follows.
    orvex::GameStatus& answered(int game, int setup, int state, const std::string& where)
    {
        const auto i = static_cast<std::size_t>(game);
        // Starting from a fresh status keeps an earlier case's fields out. The returned reference
        // lets a test add notes, lacks or data before the finder runs.
        launcher.games[i].status = {};
        launcher.games[i].status.setup = setup;
        launcher.games[i].status.files_state = state;
        launcher.games[i].status.files_where = where;
        launcher.checks.set_status_answered(i, true);
        launcher.games[i].asked_this_pass = true;
        launcher.games[i].status_reason.clear();
        return launcher.games[i].status;
    }

    // The opposite state: a cleared status that is not answered, asked in this pass, with "no
    // status" as its reason.
    void unanswered(int game)
    {
        const auto i = static_cast<std::size_t>(game);
        launcher.games[i].status = {};
        launcher.checks.set_status_answered(i, false);
        launcher.games[i].asked_this_pass = true;
        launcher.games[i].status_reason = "no status";
    }

    std::string folder(const std::string& name) const
    {
        fs::create_directories(temp.path() / name);
        return (temp.path() / name).string();
    }

    // Reads the qm_install key that the finder left in the write folder's cfg.
    std::string kept_qm() const { return sdlfe::read_cfg_key(write_dir.string(), "qm_install"); }

    kv3test::TempFolder temp;
    fs::path write_dir;
};

TEST_F(OriginalInstalls, TheMainGameFoundByItsStatusOrAnOlderProgram)
{
    const std::string orig = folder("orig");
    struct Case {
        const char* what;
        bool answered;
        int setup;
        int state;
        std::string data;
        std::string note;
        std::string install;  // kv3.cfg's "install"
        bool found;
        std::string version;
        bool offer;
    };
    // Each case sets a status or none, plus kv3.cfg's install. A status with setup 1 and no data
    // version gives "unknown", while an older program (setup 0) gives its data version or "".
    // Files state 2 is not found even when install names the folder. Without an answer, the
    // install option counts only for a folder that exists.
    const Case cases[] = {
        {"ready", true, 1, 1, "1.2", "", "", true, "1.2", false},
        {"no data version", true, 1, 1, "", "", "", true, "unknown", false},
        {"found by the search", true, 1, 1, "1.0", found_not_set_up, "", true, "1.0", true},
        {"incomplete", true, 1, 2, "1.2", "", orig, false, "", false},
        {"an older program", true, 0, 1, "", "", "", true, "", false},
        {"an older program with data", true, 0, 1, "1.2", "", "", true, "1.2", false},
        {"no answer, kv3.cfg's folder", false, 0, 0, "", "", orig, true, "", false},
        {"no answer, a missing folder", false, 0, 0, "", "", orig + "/missing", false, "", false},
    };
    for (const Case& c : cases) {
        if (c.answered) {
            orvex::GameStatus& status = answered(0, c.setup, c.state, orig);
            status.files_data = c.data;
            status.note = c.note;
        } else {
            unanswered(0);
        }
        // Set on every pass, including to "", so one case's install never carries into the next.
        launcher.options.install = c.install;
        launcher.finder.find_kv3_install();
        const sdlfe::OriginalInstall& found = launcher.installs.kv3_install;
        EXPECT_EQ(found.found, c.found) << c.what;
        EXPECT_EQ(found.folder, c.found ? orig : "") << c.what;
        EXPECT_EQ(found.version, c.version) << c.what;
        EXPECT_EQ(found.offer, c.offer) << c.what;
        EXPECT_EQ(found.found_text, c.found ? sdlfe::found_at_text(c.version, orig, false) : "") << c.what;
    }
}

TEST_F(OriginalInstalls, NotesOfEveryRunComeFirstAndTheMusicFolderIsShortened)
{
    // A long write folder: its music folder does not fit 440 pixels.
    write_dir = temp.path() / std::string(80, 'w');
    fs::create_directories(write_dir);
    launcher.options.write_dir = write_dir.string();
    const std::string music = (write_dir / "music").string();
    const std::string orig = folder("orig");
    orvex::GameStatus& status = answered(0, 1, 1, orig);
    status.notes = {"one", "two", "Put the music into " + music + " now", "four"};
    // notes_once of 2 moves the first two notes after the others and also fills main_notes_once.
    // That gives the shortened music note, four, one, two.
    status.notes_once = 2;
    // Lacking music and movies sets kv3_no_music and kv3_no_movies for play.
    status.files_lacks = {"music", "movies"};
    launcher.finder.find_kv3_install();
    launcher.finder.check_kv3_contents();
    const std::string short_music = launcher.body_text.fit(music, 14, 440, 0);
    ASSERT_NE(short_music, music);
    EXPECT_EQ(launcher.view.main_note_lines,
              (Texts{"Put the music into " + short_music + " now", "four", "one", "two"}));
    EXPECT_EQ(launcher.view.main_notes_once, (Texts{"one", "two"}));
    EXPECT_TRUE(launcher.play_options.kv3_no_music);
    EXPECT_TRUE(launcher.play_options.kv3_no_movies);

    // A status that does not set its files up covers nothing.
    status.setup = 0;
    launcher.finder.check_kv3_contents();
    EXPECT_TRUE(launcher.view.main_note_lines.empty());
    EXPECT_TRUE(launcher.view.main_notes_once.empty());
    EXPECT_FALSE(launcher.play_options.kv3_no_music);
}

TEST_F(OriginalInstalls, TheExpansionAndKv3CfgsQmInstall)
{
    const std::string ours = folder("ours");
    const std::string other = folder("other");
    fs::create_directory_symlink(ours, temp.path() / "link");
    const std::string link = (temp.path() / "link").string();
    struct Case {
        const char* what;
        std::string qm_install;  // kv3.cfg's at start
        std::string note;
        std::string found;
        std::string offered;
        std::string kept;  // kv3.cfg's afterwards
    };
    // A ready folder is written as qm_install unless qm_install already names it, even through the
    // symlink. A search note keeps "/before", offers ours and writes nothing.
    const Case cases[] = {
        {"ready, nothing kept", "", "", ours, "", ours},
        {"ready, another folder kept", other, "", ours, "", ours},
        {"ready, the same folder through a link", link, "", ours, "", ""},
        {"found by the search", "", found_not_set_up, "/before", ours, ""},
    };
    for (const Case& c : cases) {
        // kv3.cfg is removed each pass, so kept_qm shows only what this run wrote.
        fs::remove(write_dir / "kv3.cfg");
        launcher.installs.expansion_folder = "/before";
        launcher.options.qm_install = c.qm_install;
        answered(1, 1, 1, ours).note = c.note;
        launcher.finder.find_expansion_install();
        EXPECT_EQ(launcher.installs.expansion_folder, c.found) << c.what;
        EXPECT_EQ(launcher.installs.expansion_offered, c.offered) << c.what;
        EXPECT_EQ(kept_qm(), c.kept) << c.what;
    }
}

TEST_F(OriginalInstalls, TheExpansionWithoutAStatus)
{
    const std::string kept = folder("kept");
    const fs::path install = fs::path(launcher.options.qm_write_dir) / "install";
    struct Case {
        const char* what;
        bool ours;  // the expansion's write folder holds "install/KORV3.EXE"
        std::string qm_install;
        std::string found;
        std::string kept_after;
    };
    // Without a status, kv3.cfg's folder is taken as it is. An install folder holding KORV3.EXE
    // under the expansion's write folder comes first, and is written as qm_install unless that key
    // already names it. With neither, "/before" stays.
    const Case cases[] = {
        {"nothing anywhere", false, "", "/before", ""},
        {"kv3.cfg's folder", false, kept, kept, ""},
        {"our install folder, spelled in capitals", true, "", install.string(), install.string()},
        {"our install folder before kv3.cfg's", true, kept, install.string(), install.string()},
        {"our install folder, the same as kv3.cfg's", true, install.string(), install.string(), ""},
    };
    for (const Case& c : cases) {
        fs::remove(write_dir / "kv3.cfg");
        fs::remove_all(install);
        if (c.ours) {
            fs::create_directories(install);
            std::ofstream(install / "KORV3.EXE") << "x";
        }
        launcher.installs.expansion_folder = "/before";
        launcher.options.qm_install = c.qm_install;
        unanswered(1);
        launcher.finder.find_expansion_install();
        EXPECT_EQ(launcher.installs.expansion_folder, c.found) << c.what;
        EXPECT_EQ(kept_qm(), c.kept_after) << c.what;
    }
    // A program that sets its files up but found none: nothing is taken.
    launcher.options.qm_install.clear();
    answered(1, 1, 0, "");
    // An offer left from before is cleared as well.
    launcher.installs.expansion_offered = "/offered";
    launcher.finder.find_expansion_install();
    EXPECT_EQ(launcher.installs.expansion_offered, "");
    // Without the expansion's program nothing happens.
    launcher.games[1].program.clear();
    launcher.installs.expansion_offered = "/offered";
    launcher.finder.find_expansion_install();
    EXPECT_EQ(launcher.installs.expansion_offered, "/offered");
}

TEST_F(OriginalInstalls, TheExpansionsLacksAndLines)
{
    const std::string ours = folder("ours");
    launcher.installs.expansion_folder = ours;
    orvex::GameStatus& status = answered(1, 1, 1, ours);
    status.files_lacks = {"music", "full-quality sounds"};
    status.notes = {"a note"};
    sdlfe::own::Result result;
    // expansion_lines returns the status notes and sets play flags from the lacks. With no
    // files_data the version is "unknown", and the result carries the found-at text for ours.
    EXPECT_EQ(launcher.expansion_lines(&result), Texts{"a note"});
    EXPECT_TRUE(launcher.play_options.expansion_no_music);
    EXPECT_TRUE(launcher.play_options.expansion_low_sounds);
    EXPECT_EQ(launcher.installs.expansion_version, "unknown");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.message, sdlfe::found_at_text("", ours, true));
    EXPECT_EQ(result.place, ours);

    // Files state 2 makes the result fail, with the missing-files line as its message.
    status.files_state = 2;
    status.files_missing = {"Its maps are missing."};
    launcher.expansion_lines(&result);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "Its maps are missing.");

    // Not covered: what is known of the folder alone.
    status.setup = 0;
    // Only the folder is left to go on: no lines, an ok result, an empty version and the no-music
    // flag cleared.
    EXPECT_TRUE(launcher.expansion_lines(&result).empty());
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(launcher.installs.expansion_version, "");
    EXPECT_FALSE(launcher.play_options.expansion_no_music);
}

} // namespace
