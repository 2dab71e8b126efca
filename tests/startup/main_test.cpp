// The launcher program run end to end: exit codes, the hand-over to the main
// game, the run log, the crash handler and the write folder.
#include "run_binary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kv3test::read_file;
using kv3test::RunRequest;
using kv3test::RunResult;
using kv3test::write_file;

// The usage text exactly as the launcher prints it to stderr on an unknown word; cases compare
// stderr with it whole.
const std::string usage =
    "usage: kv3launcher [--version] [--write-dir DIR] [--windowed | --window WxH] [--nosound] [--hidden] "
    "[--no-import]\n"
    "    [--launcher-shot FILE [--launcher-screen main|setup|work|notes|found]] [--launcher-play] "
    "[--launcher-kv1]\n"
    "    [--after-update]\n";

// Start-up's own lines: what comes before the launcher's run writes its own.
std::string start_lines(const std::string& out)
{
    // Cuts the output just after the first "cannot start" line, which ends start-up's part; with
    // no such line the whole output comes back.
    const std::string last = "KORVATH 3 cannot start\n";
    const std::size_t at = out.find(last);
    return at == std::string::npos ? out : out.substr(0, at + last.size());
}

class LauncherRun : public ::testing::Test {
protected:
    // A fresh temp folder per case holds the usual folder, write folders, records and copied
    // programs.
    kv3test::TempFolder temp;

    // A run with no player at the screen, no game program and the usual
    // folder inside this test's folder.
    RunRequest request(std::vector<std::string> args)
    {
        RunRequest made;
        made.program = kv3test::launcher_binary();
        made.args = std::move(args);
        made.scratch = temp.path();
        // The offscreen video and dummy audio drivers let SDL start with no display or sound
        // device. DISPLAY and WAYLAND_DISPLAY are removed so no real display is reached.
        // KV3_GAME_BIN and KV3_CRASH_TEST are unset so each case sets only what it needs.
        made.env = {
            {"SDL_VIDEO_DRIVER", "offscreen"},
            {"SDL_AUDIO_DRIVER", "dummy"},
            {"KV3_USUAL_FOLDER", (temp.path() / "usual").string()},
            {"KV3_GAME_BIN", std::nullopt},
            {"KV3_CRASH_TEST", std::nullopt},
            {"KV3_LAUNCHER_WATCHES", "1"},
            {"DISPLAY", std::nullopt},
            {"WAYLAND_DISPLAY", std::nullopt},
            // A window run ends after its first frame.
            {"KV3_LAUNCHER_FRAMES", "1"},
        };
        return made;
    }
};

TEST_F(LauncherRun, VersionPrintsBeforeSdlStartsAndTouchesNoFolder)
{
    RunRequest run = request({"--hidden", "--version", "--bogus"});
    // A video driver that cannot start would end the run with 1 had SDL
    // been started.
    run.env["SDL_VIDEO_DRIVER"] = "no-such-driver";
    const RunResult result = kv3test::run_program(run);
    // Exit 0, only the version line and no usual folder show that --version ended the run before
    // SDL and any folder work, despite --bogus after it.
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "kv3launcher (Korvath 3 rewrought) v2.4.1\n");
    EXPECT_EQ(result.err, "");
    EXPECT_FALSE(fs::exists(temp.path() / "usual"));
}

TEST_F(LauncherRun, UnknownWordsPrintUsageAndExitTwo)
{
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> game_bin;
    };
    const Case cases[] = {
        {{"--bogus"}, std::nullopt},
        {{"--hidden", "-v"}, std::nullopt},
        {{"--crash-box"}, std::nullopt},
        {{"--crash-box", "one", "two"}, std::nullopt},
        // No main game program: the game-side word is just unknown.
        {{"--status"}, std::nullopt},
        // Set but empty means no program.
        {{"--hidden", "--setup", "x"}, std::string()},
    };
    // Each case must exit 2 with the usage on stderr and nothing on stdout: --crash-box with no
    // value or with two values, and game-side words when there is no game program.
    for (const Case& each : cases) {
        RunRequest run = request(each.args);
        // Both nullopt and an empty string leave the launcher without a game program.
        run.env["KV3_GAME_BIN"] = each.game_bin;
        const RunResult result = kv3test::run_program(run);
        SCOPED_TRACE(each.args.front());
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_EQ(result.err, usage);
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(LauncherRun, GameSideWordHandsTheWholeCommandLineToTheGame)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--status"},
        {"--setup", "--hidden", "--window", "800x600"},
        {"--hidden", "--ready-file", "/somewhere/ready"},
        // The word counts even as another option's value.
        {"--write-dir", "--setup", "x"},
        {"--bogus", "--status"},
    };
    // The recording program writes each of its argv entries on its own line, so the expected
    // record is the program path followed by every word in order.
    const std::string game = kv3test::test_program("record_args");
    for (const std::vector<std::string>& args : cases) {
        RunRequest run = request(args);
        const fs::path record = temp.path() / "record.txt";
        // The record is removed first so a stale one from the previous case cannot pass.
        fs::remove(record);
        run.env["KV3_GAME_BIN"] = game;
        run.env["KV3_TEST_RECORD"] = record.string();
        const RunResult result = kv3test::run_program(run);
        std::string expected = game + "\n";
        for (const std::string& word : args) {
            expected += word + "\n";
        }
        SCOPED_TRACE(args.front());
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(read_file(record), expected);
    }
}

TEST_F(LauncherRun, MainGameBesideTheLauncherIsFound)
{
    const fs::path bin = temp.path() / "bin";
    fs::create_directories(bin);
    // The launcher and a recording program named kv3 share one folder, and request() leaves
    // KV3_GAME_BIN unset, so the game must be found beside the launcher.
    fs::copy_file(kv3test::launcher_binary(), bin / "kv3launcher");
    fs::copy_file(kv3test::test_program("record_args"), bin / "kv3");
    const fs::path record = temp.path() / "record.txt";

    RunRequest handed = request({"--status"});
    handed.program = (bin / "kv3launcher").string();
    handed.env["KV3_TEST_RECORD"] = record.string();
    const RunResult result = kv3test::run_program(handed);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(read_file(record), (bin / "kv3").string() + "\n--status\n");

    // A normal start from the same folder must not print the "no kv3 beside" note.
    RunRequest started = request({"--hidden", "--write-dir", (temp.path() / "write").string()});
    started.program = (bin / "kv3launcher").string();
    const RunResult launcher = kv3test::run_program(started);
    EXPECT_EQ(launcher.exit_code, 0) << launcher.err;
    EXPECT_EQ(launcher.out.find("no kv3 beside"), std::string::npos) << launcher.out;
}

TEST_F(LauncherRun, GameThatCannotStartEndsWithOne)
{
    RunRequest run = request({"--setup"});
    // A game path that does not exist ends the launcher with 1 and an error naming the game beside
    // it.
    run.env["KV3_GAME_BIN"] = (temp.path() / "no-such-game").string();
    const RunResult result = kv3test::run_program(run);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("kv3launcher: the game beside it: "), std::string::npos) << result.err;
}

TEST_F(LauncherRun, CrashTestReportsIntoTheLogAndEndsWithSeventy)
{
    struct Case {
        std::string value;
        std::string line;
    };
    const Case cases[] = {
        {"abort", "kv3launcher: crashed: aborted\n"},
        {"1", "kv3launcher: crashed: segmentation fault\n"},
    };
    // Each crash must end with 70 and be reported on stderr and in the write folder's log, which
    // already holds the banner line with that folder.
    for (const Case& each : cases) {
        const fs::path folder = temp.path() / ("write-" + each.value);
        RunRequest run = request({"--hidden", "--write-dir", folder.string()});
        run.env["KV3_CRASH_TEST"] = each.value;
        const RunResult result = kv3test::run_program(run);
        SCOPED_TRACE(each.value);
        EXPECT_EQ(result.exit_code, 70);
        EXPECT_NE(result.err.find(each.line), std::string::npos) << result.err;
        const std::string log = read_file(folder / "kv3launcher.log");
        EXPECT_NE(log.find(each.line), std::string::npos) << log;
        EXPECT_NE(log.find("kv3launcher (Korvath 3 rewrought) v2.4.1, write dir " + folder.string() + "\n"),
                  std::string::npos)
            << log;
    }
}

TEST_F(LauncherRun, ScreenshotRunWritesNoLogAndCatchesNoCrash)
{
    const fs::path folder = temp.path() / "write";
    // With --launcher-shot the run is a screenshot run: no log file is created, nothing is
    // reported as crashed despite KV3_CRASH_TEST, and it ends with 0.
    RunRequest run = request({"--write-dir", folder.string(), "--launcher-shot", (folder / "shot.bmp").string()});
    run.env["KV3_CRASH_TEST"] = "1";
    const RunResult result = kv3test::run_program(run);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_FALSE(fs::exists(folder / "kv3launcher.log"));
    EXPECT_EQ(result.err.find("crashed"), std::string::npos);
}

TEST_F(LauncherRun, EachStartKeepsThePreviousRunsLog)
{
    const fs::path folder = temp.path() / "write";
    const std::string marked = "kv3: launcher: update: now v2.4.1, opened again by its Setup\n";
    // Three slashes at the end are cut; the folder is the same.
    const std::vector<std::vector<std::string>> runs = {
        {"--hidden", "--after-update", "--write-dir", folder.string() + "///"},
        {"--hidden", "--write-dir", folder.string()},
        {"--hidden", "--write-dir", folder.string()},
    };
    std::vector<std::string> logs;
    // Run one writes the update note into its log. Run two moves that log to kv3launcher.old.log,
    // so the old log has the note and the new one does not. Run three moves run two's log in turn,
    // so the old log then equals logs[1].
    for (const std::vector<std::string>& args : runs) {
        const RunResult result = kv3test::run_program(request(args));
        ASSERT_EQ(result.exit_code, 0) << result.err;
        logs.push_back(read_file(folder / "kv3launcher.log"));
        EXPECT_NE(result.out.find("write dir " + folder.string() + "\n"), std::string::npos) << result.out;
        if (logs.size() == 2) {
            EXPECT_NE(read_file(folder / "kv3launcher.old.log").find(marked), std::string::npos);
            EXPECT_EQ(logs.back().find(marked), std::string::npos);
        }
    }
    EXPECT_NE(logs.front().find(marked), std::string::npos);
    EXPECT_EQ(read_file(folder / "kv3launcher.old.log"), logs[1]);
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    // Beside the two logs only the record of the highest version started here.
    EXPECT_EQ(names, (std::vector<std::string>{"kv3launcher.log", "kv3launcher.old.log", "launcher-version.txt"}));
}

TEST_F(LauncherRun, GoneStandardOutputDoesNotEndTheLauncher)
{
    const fs::path folder = temp.path() / "write";
    RunRequest run = request({"--hidden", "--write-dir", folder.string()});
    // The launcher starts with standard output closed; signal 0 and exit 0 show writes there did
    // not kill it, and the log still gets the start-up lines.
    run.closed_stdout = true;
    const RunResult result = kv3test::run_program(run);
    EXPECT_EQ(result.signal, 0) << strsignal(result.signal);
    EXPECT_EQ(result.exit_code, 0);
    const std::string log = read_file(folder / "kv3launcher.log");
    EXPECT_NE(log.find("kv3launcher: no kv3 beside this program: KORVATH 3 cannot start\n"), std::string::npos)
        << log;
}

TEST_F(LauncherRun, UnusableDataFolderEndsWithOne)
{
    fs::permissions(temp.path(), fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
    const fs::path usual = temp.path() / "usual";
    const fs::path moved = temp.path() / "moved";
    fs::create_directories(usual);
    fs::create_directories(moved);
    // The usual folder's data-folder.txt points to moved; the trailing space and CRLF must be
    // trimmed for the messages below to name moved exactly.
    write_file(usual / "data-folder.txt", moved.string() + " \r\n");
    struct Case {
        std::string name;
        bool marker = false;
        bool exists = true;
        bool unprivileged = false;
        std::string problem;
    };
    // Three ways the pointed-to folder fails: absent, present without the kv3-data-folder.txt
    // marker, and marked but not writable. Each must end with 1 and exactly one line on stderr.
    const Case cases[] = {
        {"missing", false, false, false,
         "Your Korvath 3 data folder is not there: " + moved.string() +
             "\n\nIf it is on another drive, connect that drive."},
        {"unmarked", false, true, false,
         "This folder is not your Korvath 3 data folder (it has no kv3-data-folder.txt): " + moved.string() +
             "\n\nIf it is on another drive, that drive may not be connected."},
        // Root can write anywhere: the folder is tried as an ordinary user.
        {"read-only", true, true, true,
         "Your Korvath 3 data folder cannot be written (read-only or full): " + moved.string()},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        fs::remove_all(moved);
        if (each.exists) {
            fs::create_directories(moved);
            // Mode 755: only the owner may write, so the unprivileged run finds the folder
            // read-only.
            fs::permissions(moved, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
        }
        if (each.marker) {
            write_file(moved / "kv3-data-folder.txt", "The Korvath 3 data folder. Leave this file here.\n");
        }
        RunRequest run = request({"--hidden"});
        run.unprivileged = each.unprivileged;
        const RunResult result = kv3test::run_program(run);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.err, "kv3: " + each.problem + "\n");
        // None of the failing cases may leave a .write-test file or a log in the folder.
        EXPECT_FALSE(fs::exists(moved / ".write-test"));
        EXPECT_FALSE(fs::exists(moved / "kv3launcher.log"));
    }

    // Once the folder is marked and writable, the pointer is followed.
    fs::create_directories(moved);
    write_file(moved / "kv3-data-folder.txt", "The Korvath 3 data folder. Leave this file here.\n");
    // With the marker in place and the folder writable, the log goes to moved and none is made in
    // usual.
    const RunResult result = kv3test::run_program(request({"--hidden"}));
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(read_file(moved / "kv3launcher.log").find("write dir " + moved.string() + "\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(usual / "kv3launcher.log"));
}

TEST_F(LauncherRun, ReadOnlyWriteFolderRunsWithoutALog)
{
    fs::permissions(temp.path(), fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
    const fs::path folder = temp.path() / "write";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    RunRequest run = request({"--hidden", "--write-dir", folder.string()});
    run.unprivileged = true;
    // Run as another user the folder cannot be written, yet the run goes on to exit 0, prints the
    // banner and the start-up line, and writes no log.
    const RunResult result = kv3test::run_program(run);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(start_lines(result.out), "kv3launcher (Korvath 3 rewrought) v2.4.1, write dir " + folder.string() +
                              "\nkv3launcher: no kv3 beside this program: KORVATH 3 cannot start\n");
    EXPECT_FALSE(fs::exists(folder / "kv3launcher.log"));
}

TEST_F(LauncherRun, StartNotesFollowTheBanner)
{
    const fs::path folder = temp.path() / "write";
    RunRequest run = request({"--hidden", "--write-dir", folder.string(), "--after-update"});
    // These library-path variables should be reported as kept from the programs the launcher
    // starts, and the update variable below as not passed on.
    run.env["APPDIR"] = "/tmp/.mount_q";
    run.env["APPIMAGE"] = "/opt/Launcher.AppImage";
    run.env["LD_LIBRARY_PATH"] = "/tmp/.mount_q/usr/lib:/usr/lib";
    run.env["HEXFALL_UPDATE_AVAILABLE"] = "v9.9.9";
    const RunResult result = kv3test::run_program(run);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    const std::string note_start = "kv3: launcher: kept from the programs it starts (the AppImage's): ";
    const std::size_t note_at = result.out.find(note_start);
    ASSERT_NE(note_at, std::string::npos) << result.out;
    const std::size_t note_end = result.out.find('\n', note_at);
    // The names come in the order of the environment, which is SDL's own.
    std::string names = result.out.substr(note_at + note_start.size(), note_end - note_at - note_start.size());
    std::vector<std::string> listed;
    // Splits the listed names on ", ": at moves past each separator, and when none is left the
    // rest is taken and at goes past the end to stop. "A, B" gives A, then B.
    for (std::size_t at = 0; at <= names.size();) {
        const std::size_t comma = names.find(", ", at);
        listed.push_back(names.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        at = comma == std::string::npos ? names.size() + 1 : comma + 2;
    }
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"APPDIR", "APPIMAGE", "LD_LIBRARY_PATH"}));
    const std::string expected =
        "kv3launcher (Korvath 3 rewrought) v2.4.1, write dir " + folder.string() + "\n" +
        "kv3: launcher: update: now v2.4.1, opened again by its Setup\n"
        "kv3: launcher: HEXFALL_UPDATE_AVAILABLE from whatever started it not passed on\n" + note_start + names +
        "\n"
        "kv3launcher: no kv3 beside this program: KORVATH 3 cannot start\n";
    // stdout and the log must hold the same start-up lines in this order: banner, update note, the
    // variable not passed on, the kept names, then the no-game line.
    EXPECT_EQ(start_lines(result.out), expected);
    EXPECT_EQ(start_lines(read_file(folder / "kv3launcher.log")), expected);
}

TEST_F(LauncherRun, EmptyUsualFolderMeansNoWriteFolder)
{
    RunRequest run = request({"--hidden"});
    run.env["KV3_USUAL_FOLDER"] = "";
    // Without a write folder there is no crash handler to catch this.
    run.env["KV3_CRASH_TEST"] = "1";
    const RunResult result = kv3test::run_program(run);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // 53 is the length of the banner with an empty write dir, newline included.
    EXPECT_EQ(result.out.substr(0, 53), "kv3launcher (Korvath 3 rewrought) v2.4.1, write dir \n");
}

TEST_F(LauncherRun, UsualFolderIsThePreferenceFolder)
{
    RunRequest run = request({"--hidden"});
    // With KV3_USUAL_FOLDER unset, the usual folder is the preference folder under XDG_DATA_HOME,
    // and the first banner line must name it.
    run.env["KV3_USUAL_FOLDER"] = std::nullopt;
    run.env["XDG_DATA_HOME"] = (temp.path() / "data").string();
    const RunResult result = kv3test::run_program(run);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    const fs::path usual = temp.path() / "data" / "Hexfall" / "Korvath 3";
    EXPECT_EQ(result.out.substr(0, result.out.find('\n') + 1),
              "kv3launcher (Korvath 3 rewrought) v2.4.1, write dir " + usual.string() + "\n");
    EXPECT_TRUE(fs::exists(usual / "kv3launcher.log"));
    // The expansion's usual folder is settled at start too.
    EXPECT_TRUE(fs::is_directory(temp.path() / "data" / "Hexfall" / "Quillmoor"));
}

// The start-up's Vulkan check is made by a copy of the program: its exit code
// carries the answer, 10 more than check_vulkan's, so that a copy that could
// not run is never taken for one.
TEST_F(LauncherRun, VulkanProbeCopyAnswersInItsExitCode)
{
    const struct {
        std::optional<std::string> forced;
        std::vector<int> codes;
    } cases[] = {{"noloader", {11}}, {"nodriver", {12}}, {"ok", {10}}, {std::nullopt, {10, 11, 12}}};
    for (const auto& c : cases) {
        RunRequest run = request({"--vulkan-probe"});
        run.env["KV3_VULKAN_CHECK"] = c.forced;
        const RunResult result = kv3test::run_program(run);
        EXPECT_NE(std::find(c.codes.begin(), c.codes.end(), result.exit_code), c.codes.end())
            << c.forced.value_or("(this computer)") << ": " << result.exit_code;
        // The probe copy prints nothing to stdout and creates no usual folder.
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(fs::exists(temp.path() / "usual")) << "the copy touches no folder";
    }
}

// The first screen is built with the check's answer, whichever way it came:
// forced by the variable, or from the copy on this computer.
TEST_F(LauncherRun, FirstScreenFollowsTheVulkanAnswer)
{
    RunRequest probe = request({"--vulkan-probe"});
    // here is this computer's own answer, 0 to 2; any non-zero answer means the unforced case must
    // open on the confirm screen.
    const int here = kv3test::run_program(probe).exit_code - 10;
    ASSERT_TRUE(here >= 0 && here <= 2) << here;
    const char* const main_screen = "kv3: launcher: screen main: ";
    const char* const vulkan_screen = "kv3: launcher: screen confirm: TRY AGAIN, BACK\n";
    const struct {
        std::optional<std::string> forced;
        bool missing;
    } cases[] = {{"nodriver", true}, {"noloader", true}, {"ok", false}, {std::nullopt, here != 0}};
    for (const auto& c : cases) {
        RunRequest run = request({});
        run.env["KV3_VULKAN_CHECK"] = c.forced;
        const RunResult result = kv3test::run_program(run);
        const std::string what = c.forced.value_or("(this computer)");
        EXPECT_EQ(result.exit_code, 0) << what;
        // Only the first screen line counts: it must start with the main screen's prefix, or be
        // exactly the confirm line when Vulkan is missing.
        const std::size_t first_screen = result.out.find("kv3: launcher: screen ");
        ASSERT_NE(first_screen, std::string::npos) << what;
        EXPECT_EQ(result.out.compare(first_screen, std::strlen(c.missing ? vulkan_screen : main_screen),
                                     c.missing ? vulkan_screen : main_screen),
                  0)
            << what << ":\n" << result.out.substr(first_screen, 200);
        // "first frame shown" proves the run reached drawing, which KV3_LAUNCHER_FRAMES of 1 ends
        // right after.
        EXPECT_NE(result.out.find("first frame shown"), std::string::npos) << what;
    }
}

TEST_F(LauncherRun, CrashBoxModeEndsWithZero)
{
    // No display: the box cannot be shown, and the mode still ends with 0.
    const RunResult result = kv3test::run_program(request({"--crash-box", "Korvath 3 crashed (aborted)."}));
    EXPECT_EQ(result.exit_code, 0);
    // Nothing is printed to stdout even though the box could not be shown.
    EXPECT_EQ(result.out, "");
}

} // namespace
