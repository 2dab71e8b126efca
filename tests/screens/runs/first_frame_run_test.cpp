// A window run shows its first frame before the start's release checks run
// their programs beside it.
#include "screens/checks/first_frame_gate.h"
#include "tests/support/launcher_run.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(FirstFrameRun, TheStartsChecksAskOnceTheFirstFrameIsShown)
{
    kv3test::TempFolder temp;
    std::filesystem::create_directories(temp.path() / "write");
    const kv3test::LauncherOutcome result =
        kv3test::run_launcher_in(temp.path(), {}, {{"KV3_LAUNCHER_FRAMES", "20"}, {"KV3_LAUNCHER_MUTE", "1"}});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const std::string& log = result.out;
    const std::string shown_line = "kv3: launcher: first frame shown ";
    const std::size_t shown = log.find(shown_line);
    ASSERT_NE(shown, std::string::npos) << log;
    const long shown_ms = std::strtol(log.c_str() + shown + shown_line.size(), nullptr, 10);
    const std::string releases = "file://" + (temp.path() / "releases.json").string();
    for (const std::string& asked : {"kv3: launcher: games: kv3 at " + releases + ": answered",
                                     "kv3: launcher: update check at " + releases + ": answered"}) {
        const std::size_t at = log.find(asked);
        ASSERT_NE(at, std::string::npos) << asked << "\n" << log;
        // The checks wait for the first frame only so long: on a loaded
        // machine (a sanitizer build, two cores) the frame can come later,
        // and then they go on before it.
        if (at < shown) {
            EXPECT_GE(shown_ms, sdlfe::FirstFrameGate::most_wait.count())
                << asked << " came before a frame shown within the wait\n"
                << log;
        }
    }
}

} // namespace
