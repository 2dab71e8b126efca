// UNINSTALL on a game's page, from the press through the job to the page
// it comes back to: the launcher's own copy (with and without the game files
// it was made from) and copies installed another way.
#include "games/kv3_cfg.h"
#include "screens/launcher.h"
#include "screens/jobs/work.h"
#include "tests/screens/screen_fixture.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"
#include "tests/support/game_rows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

// The cases name only the fields that differ from their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

namespace fs = std::filesystem;
using sdlfe::Launcher;

using namespace kv3test::game_rows;

// Suffix of every success status, repeated in each case's expected text.
const char* const kept = " Your pilots, saves, settings and mods are kept.";

// Which copy the page uninstalls: the launcher's own copy of Korvath 3, or Osric linked as an
// AppImage or as a Windows program with its uninstaller beside it.
enum class Copy { own, appimage, windows };

// One row per run of the parameterized test; the defaults describe a plain, successful uninstall
// of the launcher's own copy that leaves the game files and kv3.cfg alone.
struct UninstallCase {
    const char* what;
    Copy copy = Copy::own;
    bool with_files = false;   // UNINSTALL AND REMOVE GAME FILES
    bool marked = true;        // the game files carry kv3-install.txt
    bool hidden = false;       // a run started with --hidden
    bool trash = true;         // the scripted run names a folder in place of the trash
    bool running = false;      // the game runs
    bool job = true;           // a job started
    std::string status;        // the status line after it; empty: as before
    // Expected status_good; failures such as a running game or a Windows uninstaller set it false.
    bool good = true;
    // True when the test expects the program file to be gone afterwards.
    bool copy_gone = true;
    // True when the test expects the data folder's "install" to be gone.
    bool files_gone = false;
    std::string cfg;           // kv3.cfg afterwards
};

// Each '@' stands for the temporary root and is replaced by at_root, both when the file is written
// and when it is compared afterwards.
const std::string cfg_before = "install=@/write/install\nlink_osr=@/apps/Osric.AppImage\nvolume=7\n";

// With unmarked game files, REMOVE GAME FILES still uninstalls the copy but keeps "install" and
// kv3.cfg. A hidden run with no trash folder starts no job and leaves the status at "before".
const UninstallCase cases[] = {
    {.what = "the launcher's own copy",
     .status = std::string("Korvath 3 was uninstalled.") + kept,
     .cfg = cfg_before},
    {.what = "with its game files",
     .with_files = true,
     .status = std::string("Korvath 3 was uninstalled, with its game files.") + kept,
     .files_gone = true,
     .cfg = "install=\nlink_osr=@/apps/Osric.AppImage\nvolume=7\n"},
    {.what = "with game files that lack kv3-install.txt",
     .with_files = true,
     .marked = false,
     .status = std::string("Korvath 3 was uninstalled.") + kept,
     .cfg = cfg_before},
    {.what = "the running game",
     .running = true,
     .job = false,
     .status = "Korvath 3 is running: close it to uninstall it.",
     .good = false,
     .copy_gone = false,
     .cfg = cfg_before},
    {.what = "a linked copy into KV3_LAUNCHER_TRASH",
     .copy = Copy::appimage,
     .status = std::string("Osric was uninstalled.") + kept,
     .cfg = "link_osr=\ninstall=@/write/install\nvolume=7\n"},
    {.what = "a linked copy in a hidden run with KV3_LAUNCHER_TRASH",
     .copy = Copy::appimage,
     .hidden = true,
     .status = std::string("Osric was uninstalled.") + kept,
     .cfg = "link_osr=\ninstall=@/write/install\nvolume=7\n"},
    {.what = "a linked copy in a hidden run without it",
     .copy = Copy::appimage,
     .hidden = true,
     .trash = false,
     .job = false,
     .copy_gone = false,
     .cfg = cfg_before},
    {.what = "a running linked copy",
     .copy = Copy::appimage,
     .running = true,
     .job = false,
     .status = "Osric is running: close it to uninstall it.",
     .good = false,
     .copy_gone = false,
     .cfg = cfg_before},
    {.what = "a Windows uninstaller on Linux",
     .copy = Copy::windows,
     .status = "Nothing was removed: its uninstaller is for Windows.",
     .good = false,
     .copy_gone = false,
     .cfg = cfg_before},
};

// gtest finds this overload by argument lookup and prints the case's description in failure
// messages in place of its raw bytes.
void PrintTo(const UninstallCase& c, std::ostream* out) { *out << c.what; }

// The next search starts just past the inserted root, so an '@' inside root is not replaced again;
// "install=@/write/install" with root "/tmp/t" becomes "install=/tmp/t/write/install".
std::string at_root(std::string text, const std::string& root)
{
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + root.size())) {
        text.replace(at, 1, root);
    }
    return text;
}

// Each test gets a fresh temporary folder, and the launcher is pointed at paths inside it.
class UninstallGo : public screentest::ScreenTest, public testing::WithParamInterface<UninstallCase> {
protected:
    void write(const std::string& relative, const std::string& text) const
    {
        kv3test::write_file(temp.path() / relative, text);
    }

    // The launcher's copy of the main game in the games folder, a player's
    // save inside it, and the game files it was made from in the data
    // folder's "install".
    void own_copy(bool marked)
    {
        write("games/rewrought-games.txt", "# games\n");
        write("games/kv3/rewrought-game.txt",
              "# installed by the launcher\ngame=kv3\ntag=v1.0.0\nfile=kv3.zip\nsha256=00\nfrom=github\n");
        // The hashes are placeholder text; the list names kv3 and data/x.bin but not
        // saves/slot1.sav, and the test expects the listed data file to go while the save
        // survives.
        write("games/kv3/rewrought-files.sha256",
              std::string(64, 'a') + "  kv3\n" + std::string(64, 'b') + "  data/x.bin\n");
        write("games/kv3/kv3", "program");
        write("games/kv3/data/x.bin", "x");
        write("games/kv3/saves/slot1.sav", "the player's save");
        write("write/install/KORV3.DAT", "the original game's data");
        // Only marked game files are removed with the copy; the unmarked case expects "install" to
        // stay.
        if (marked) {
            write("write/install/kv3-install.txt", "made by the launcher\n");
        }
        // These fields make the page treat kv3 as installed by the launcher and find its game
        // files.
        launcher.games_folder = (temp.path() / "games").string();
        launcher.games[kv3].record_found = true;
        launcher.games[kv3].install_kind = Launcher::install_record;
        launcher.games[kv3].program = (temp.path() / "games/kv3/kv3").string();
        launcher.installs.kv3_install.found = true;
        launcher.installs.kv3_install.folder = (temp.path() / "write/install").string();
    }

    // Osric installed another way and linked: an AppImage, or a program
    // with its Windows uninstaller beside it.
    std::string foreign_copy(Copy copy)
    {
        std::string program;
        if (copy == Copy::appimage) {
            write("apps/Osric.AppImage", "an AppImage");
            program = (temp.path() / "apps/Osric.AppImage").string();
        } else {
            write("win/osr.exe", "a Windows program");
            write("win/unins000.exe", "an uninstaller");
            write("win/unins000.dat", "its data");
            program = (temp.path() / "win/osr.exe").string();
        }
        // Both fields are set, so the page treats Osric as a linked install of that program.
        launcher.games[osr].linked_program = program;
        launcher.games[osr].program = program;
        launcher.games[osr].install_kind = Launcher::install_linked;
        return program;
    }

    // Polls for the worker's done flag for up to 2000 × 5 ms = 10 s, then runs finish_work to
    // apply the result to the screen. Its output is captured and discarded.
    void finish_job()
    {
        for (int i = 0; i < 2000 && !launcher.jobs.work()->done; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(launcher.jobs.work()->done);
        testing::internal::CaptureStdout();
        launcher.job_ends.finish_work();
        testing::internal::GetCapturedStdout();
    }

    kv3test::TempFolder temp;
};

TEST_P(UninstallGo, ThePressRemovesWhatThePanelOffered)
{
    const UninstallCase& c = GetParam();
    const std::string root = temp.path().string();
    // Without this folder, the hidden-run case expects nothing to be removed and no job to start.
    if (c.trash) {
        fs::create_directories(temp.path() / "trash");
        launcher.options.script.trash = (temp.path() / "trash").string();
    }
    write("write/kv3.cfg", at_root(cfg_before, root));
    launcher.options.write_dir = root + "/write";
    launcher.options.hidden = c.hidden;
    // The own copy is set up even for Osric cases, so the test can check that uninstalling Osric
    // leaves it untouched.
    own_copy(c.marked);
    const bool foreign = c.copy != Copy::own;
    const int game = foreign ? osr : kv3;
    const std::string program = foreign ? foreign_copy(c.copy) : launcher.games[kv3].program;
    int stand_in = 0;
    // A non-null process in the game's slot makes the launcher see the game as running.
    if (c.running) {
        launcher.running.testing_slot(static_cast<std::size_t>(game)).process =
            reinterpret_cast<SDL_Process*>(&stand_in);
    }
    launcher.view.screen = Launcher::ScreenKind::game_page;
    launcher.view.page.game = game;
    // Opens the uninstall panel first, as a player would; linked and own copies use different
    // panel ids.
    launcher.actions.activate(foreign ? Launcher::id_open_uninstall_linked : Launcher::id_open_uninstall);
    // Set after the panel opens, so a case with an empty expected status can show that the press
    // left the status unchanged.
    launcher.view.status = "before";
    launcher.view.status_good = true;

    testing::internal::CaptureStdout();
    launcher.actions.activate(c.with_files ? Launcher::id_uninstall_remove : Launcher::id_uninstall);
    testing::internal::GetCapturedStdout();
    // Cleared right after the press, before any ASSERT can end the test early while the slot still
    // points at the local int.
    launcher.running.testing_slot(static_cast<std::size_t>(game)).process = nullptr;
    // A mismatch stops the test here, since the steps below need the job or its absence.
    ASSERT_EQ(launcher.jobs.work() != nullptr, c.job);
    if (c.job) {
        EXPECT_EQ(launcher.view.screen, Launcher::ScreenKind::work);
        EXPECT_EQ(launcher.jobs.work()->title, foreign ? "UNINSTALLING OSRIC" : "UNINSTALLING KORVATH 3");
        finish_job();
        EXPECT_EQ(launcher.view.screen, Launcher::ScreenKind::game_page);
        EXPECT_FALSE(launcher.view.page.uninstall);
    }
    EXPECT_EQ(launcher.view.status, c.status.empty() ? "before" : c.status);
    EXPECT_EQ(launcher.view.status_good, c.good);
    EXPECT_EQ(!fs::exists(program), c.copy_gone);
    // A linked AppImage is moved into the trash folder rather than deleted.
    if (c.copy == Copy::appimage) {
        EXPECT_EQ(fs::exists(temp.path() / "trash/Osric.AppImage"), c.copy_gone);
    }
    // The player's save and an unrelated copy never go.
    EXPECT_EQ(kv3test::read_file(temp.path() / "games/kv3/saves/slot1.sav"), "the player's save");
    if (foreign) {
        EXPECT_TRUE(fs::exists(temp.path() / "games/kv3/kv3"));
    } else {
        // The own copy's listed data file goes exactly when the copy does.
        EXPECT_EQ(fs::exists(temp.path() / "games/kv3/data/x.bin"), !c.copy_gone);
    }
    EXPECT_EQ(!fs::exists(temp.path() / "write/install"), c.files_gone);
    // No folder of this name may be left behind in any case.
    EXPECT_FALSE(fs::exists(temp.path() / "write/.install.removing"));
    // Removing the game files empties install=; uninstalling Osric empties link_osr= and moves it
    // to the top of the file.
    EXPECT_EQ(kv3test::read_file(temp.path() / "write/kv3.cfg"), at_root(c.cfg, root));
}

// Names are case0 to case8 by index, because gtest names cannot contain the spaces found in
// "what".
INSTANTIATE_TEST_SUITE_P(Cases, UninstallGo, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<UninstallCase>& info) { return "case" + std::to_string(info.index); });

} // namespace
