// Starting the game's program again for its setup: the sample game starts
// itself, and the new process records what it was given.
#include "orvex/menu/pages/setup_program.h"

#include "tests/support/file_text.h"
#include "tests/support/kit_game_run.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

TEST(FolderPart, IsTheTextBeforeTheLastSlash)
{
    // Each pair is a path and its folder part: a name just under the root keeps "/", a name with
    // no slash gives "", and a trailing slash removes only itself.
    const std::pair<std::string, std::string> cases[] = {
        {"/games/sample/sample", "/games/sample"},
        {"/sample", "/"},
        {"/", "/"},
        {"sample", ""},
        {"games/sample", "games"},
        {"/games/sample/", "/games/sample"},
        {"", ""},
    };
    for (const auto& [path, folder] : cases) {
        EXPECT_EQ(orvex::sdl::folder_part(path), folder) << path;
    }
}

TEST(StartSetupProgram, TheSampleGameStartsItselfToWaitForItsEnd)
{
    kv3test::TempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    const std::filesystem::path record = temp.path() / "record.txt";
    // "two words" and an empty argument check that a space and an empty argument reach the new
    // process intact.
    const kv3test::KitGameOutcome run = kv3test::run_kit_game(
        temp.path(), {"--menu", "--frames", "1", "--start-setup", "--record", record.string(), "two words", ""});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("sample: the setup program started"), std::string::npos) << run.out;

    // The new process runs on its own: wait for its record.
    for (int i = 0; i < 1000 && !std::filesystem::exists(record); ++i) {
        // Polls every 20 ms, at most 1000 times, about 20 s in all, until the record appears.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string program = std::filesystem::canonical(kv3test::kit_game_program()).string();
    // The record lists the canonical program path first, then only the arguments from --record on,
    // so --menu, --frames and --start-setup are not passed along; the folder is the program's own,
    // and ORVEX_SETUP_AFTER carries the first run's pid.
    EXPECT_EQ(kv3test::read_file(record),
              "arg " + program + "\narg --record\narg " + record.string() + "\narg two words\narg \nfolder "
                  + std::filesystem::path(program).parent_path().string() + "\nORVEX_SETUP_AFTER "
                  + std::to_string(run.pid) + "\n");
}

} // namespace
