// The start of a whole launcher run asks every game's status at once, and
// kv1's only after that batch.
#include "tests/support/launcher_run.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_game.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(StartStatuses, SixSlowGamesAreCollectedTogetherAndKv1Later)
{
    kv3test::TempFolder temp;
    const char* const variables[] = {"KV3_GAME_BIN", "KV3_QM_BIN",  "KV3_KV1_BIN",
                                     "KV3_KV1R_BIN", "KV3_OSR_BIN", "KV3_OSRM_BIN"};
    std::map<std::string, std::string> env = {{"KV3_LAUNCHER_MUTE", "1"}};
    for (int game = 0; game < 6; ++game) {
        const fs::path program = temp.path() / ("game" + std::to_string(game)) / "program";
        kv3test::make_test_game(program,
                                "ask status\nsleep 1000\nstatus {\"files\": {\"state\": \"ready\", \"where\": \"" +
                                    temp.path().string() + "\"}, \"setup\": 1}\n",
                                game == 2 ? "kv1-v1.0.0" : "v1.0.3");
        env[variables[game]] = program.string();
    }
    fs::create_directories(temp.path() / "write");
    const auto start = std::chrono::steady_clock::now();
    const kv3test::LauncherOutcome result =
        kv3test::run_launcher_in(temp.path(), {"--launcher-shot", (temp.path() / "shot.bmp").string()}, env);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const std::string& log = result.out;
    double art = 0;
    double font = 0;
    double statuses = 0;
    const std::size_t line = log.find("kv3: launcher: art ");
    ASSERT_NE(line, std::string::npos) << log;
    ASSERT_EQ(std::sscanf(log.c_str() + line, "kv3: launcher: art %lf ms, font %lf ms, the statuses and the install "
                                              "search %lf ms",
                          &art, &font, &statuses),
              3);
    // Six asks of a second each, at once: from the start to the statuses
    // collected, under the six seconds of asking them one by one. (The
    // batch alone is timed in the status asks' own test; a whole run on a
    // busy machine adds its start to that.)
    EXPECT_LT(art + font + statuses, 5000) << log;
    const std::size_t kv1_asked = log.find("kv3: launcher: games: kv1: status asked on its own thread");
    ASSERT_NE(kv1_asked, std::string::npos) << log;
    for (const char* key : {"kv3", "qm", "kv1r", "osr", "osrm"}) {
        const std::size_t answered = log.find(std::string("kv3: launcher: games: ") + key + ": status ready");
        EXPECT_LT(answered, kv1_asked) << key;
    }
    EXPECT_NE(log.find("kv3: launcher: games: kv1: status ready", kv1_asked), std::string::npos) << log;
    // kv1's ask, after the batch, is waited for before the screenshot.
    EXPECT_GT(took, std::chrono::milliseconds(2000));
}

} // namespace
