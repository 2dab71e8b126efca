// Installing and updating in runs of the built program: INSTALL on a game
// that needs two others, answered with INSTALL ALL, and an update killed
// in the middle of putting the new copy in place.
#include "net/job_meter.h"
#include "tests/screens/runs/release_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using screentest::ReleaseRun;

using InstallAllRun = ReleaseRun;

TEST_F(InstallAllRun, InstallOnKorvath1InstallsAllThreeUnderOneMeter)
{
    const std::vector<std::string> keys = {"kv3", "qm", "kv1"};
    std::vector<std::string> releases;
    std::uint64_t up_to = 0;
    for (const std::string& key : keys) {
        const std::string tag = game(key).tag_prefix + "1.0.0";
        releases.push_back(release(key, tag));
        // The question counts each package and the original files each
        // game still lacks.
        up_to += releases_.at(tag).assets.front().size + game(key).original.front().size;
    }
    Env env = environment(releases);
    env["KV3_LAUNCHER_GAME_INSTALL"] = "kv1";
    env["KV3_LAUNCHER_NEEDS_GO"] = "1";
    env["KV3_COUNTS_TO"] = server_->url("/count");
    const kv3test::LauncherOutcome outcome = launch(env);
    ASSERT_EQ(outcome.exit_code, 0) << outcome.out << outcome.err;
    const std::string& log = outcome.out;

    EXPECT_NE(log.find("kv3: launcher: needs: Korvath 1 Rewoven needs Korvath 3 and Quillmoor. Install all three? "
                       "Up to " + sdlfe::megabytes_text(up_to) + ".\n"),
              std::string::npos)
        << log;
    // One meter over the three installs, which run one after another.
    expect_one_meter_over(log, "Korvath 1 Rewoven", "game:kv3",
                          {"DOWNLOADING KORVATH 3", "DOWNLOADING QUILLMOOR", "DOWNLOADING KORVATH 1 REWOVEN"});
    // The needs question was the only one: no place question followed, each
    // game went where its family keeps its games.
    EXPECT_EQ(lines_of(log, "kv3: launcher: screen confirm: "),
              std::vector<std::string>{"kv3: launcher: screen confirm: INSTALL ALL, CANCEL"})
        << log;
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        const std::string tag = game(key).tag_prefix + "1.0.0";
        EXPECT_EQ(installed_tag(key), tag);
        EXPECT_NE(log.find("kv3: launcher: games: " + key + " now " + tag + " at " + program_of(key).string() + "\n"),
                  std::string::npos)
            << log;
        EXPECT_TRUE(server_->requested("/count", "kind=install&game=" + key + "&from=&to=1.0.0&")) << log;
    }
}

TEST_F(InstallAllRun, AnUpdateKilledMidSwapStartsAgainWithTheOldOrTheNewCopyWhole)
{
    const std::string first = release("osr", "osr-v1.0.0");
    install_now("osr", "osr-v1.0.0");
    const fs::path copy = copy_of("osr");
    players_file("osr");
    const fs::path pristine = temp_.path() / "pristine";
    fs::copy(copy, pristine, fs::copy_options::recursive);
    Env update = environment({release("osr", "osr-v1.1.0"), first});
    update["KV3_LAUNCHER_GAME_INSTALL"] = "osr";
    // The next start only looks.
    Env start = update;
    start.erase("KV3_LAUNCHER_GAME_INSTALL");

    // Where the update dies, and the copy the next start finds: with the
    // new copy in but for its install record, the swap is taken back; with
    // everything in and only the older copy's work folder left, it is done.
    struct Case {
        const char* at;  // the renames whose paths hold this text in the copy
        int after;       // how many of them were taken
        const char* tag;
    };
    for (const Case& c : {Case{"rewrought-game.txt", 1, "osr-v1.0.0"}, Case{".rewrought-gone", 0, "osr-v1.1.0"}}) {
        SCOPED_TRACE(std::string("killed at ") + c.at + " after " + std::to_string(c.after));
        fs::remove_all(copy);
        fs::copy(pristine, copy, fs::copy_options::recursive);
        std::string stopped;
        ASSERT_TRUE(launch_killed(update, (copy / c.at).string(), c.after, &stopped))
            << kv3test::read_file(run() / "stdout.txt") << kv3test::read_file(run() / "stderr.txt");
        EXPECT_TRUE(fs::exists(copy / ".rewrought-old")) << stopped;

        const kv3test::LauncherOutcome outcome = launch(start);
        ASSERT_EQ(outcome.exit_code, 0) << outcome.out << outcome.err;
        const std::string& log = outcome.out;
        whole_at("osr", c.tag);
        EXPECT_NE(log.find(std::string("kv3: launcher: games: osr: installed ") + c.tag + " (github) at " +
                           program_of("osr").string() + "\n"),
                  std::string::npos)
            << stopped << "\n" << log;
        // The card offers the update again only when the older copy is back.
        const std::size_t last_screen = log.rfind("kv3: launcher: screen main: ");
        ASSERT_NE(last_screen, std::string::npos) << log;
        const std::string screen = log.substr(last_screen, log.find('\n', last_screen) - last_screen);
        EXPECT_EQ(screen.find("OSTRAND UPDATE") != std::string::npos, std::string(c.tag) == "osr-v1.0.0") << screen;
    }
}

} // namespace
