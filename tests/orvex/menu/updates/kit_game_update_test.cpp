// The sample game, a folder copy in the test's folder, updates itself from
// its menu: the start-up check finds v1.4.0, UPDATES shows it, UPDATE NOW
// and CLOSE AND UPDATE put the new copy in place, and the game quits once;
// the new copy starts after it has ended.
#include "menu_update_fixture.h"

#include "tests/support/kit_game_run.h"
#include "tests/support/kit_sample_game.h"

namespace {

namespace fs = std::filesystem;

using menutest::MenuUpdateTest;

using KitGameUpdate = MenuUpdateTest;

// The file's text once it is there, or "" after 20 s.
std::string text_once_there(const fs::path& file)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(file) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return kv3test::read_file(file);
}

TEST_F(KitGameUpdate, TheSampleGameUpdatesItselfFromItsMenuAndTheNewCopyStarts)
{
    const fs::path game = folder("game");
    const fs::path program = game / "kit_game";
    fs::create_directories(game);
    fs::copy_file(kv3test::kit_game_program(), program);
    kv3test::write_file(game / "rewrought-files.sha256", std::string(64, '0') + "  kit_game\n");
    const fs::path fresh = folder("new");
    fs::create_directories(fresh);
    fs::copy_file(kv3test::kit_game_program(), fresh / "kit_game");
    kv3test::write_file(fresh / "news.txt", "1.4.0\n");
    publish("* a harbour", kv3test::kSampleKey, "sample-quest");

    const fs::path record = folder("restarted.txt");
    const kv3test::KitGameOutcome run = kv3test::run_kit_game(
        folder("run"),
        {"--menu", "--name", "Sample Quest", "--data", folder("data"), "--catalog", server().url("/catalog.json"),
         "--key", key.public_hex(), "--tag", "v1.3.9", "--copy-kind", "folder", "--after-update", "--record",
         "--after-update", record.string(), "--open", "--tab", "1", "--press", "42", "--press", "43"},
        {{"HEXFALL_KIT_TEST", ""}, {"ORVEX_LOCAL_HTTP", "1"}}, 60, {}, program.string());
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("orvex: menu: start-up check: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("sample: press 42\nsample: press 43\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("orvex: menu: update: swapped in (folder), restarting"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("sample: quit events 1\n"), std::string::npos) << run.out;

    // The new copy is in place, and it started once the old one had ended.
    EXPECT_EQ(kv3test::read_file(game / "news.txt"), "1.4.0\n");
    const std::string restarted = text_once_there(record);
    EXPECT_NE(restarted.find("arg " + program.string() + "\narg --record\narg " + record.string() + "\n"),
              std::string::npos)
        << restarted;

    const std::vector<std::string> log = update_log();
    ASSERT_GE(log.size(), 4u) << ::testing::PrintToString(log);
    EXPECT_EQ(log[log.size() - 4], "== UPDATE NOW: 1.4.0 (folder), this copy 1.3.9");
    EXPECT_EQ(log[log.size() - 2], "swapped in (folder), restarting");
    EXPECT_EQ(log.back(), "updated: The game closes now and starts again updated.");
}

} // namespace
