// Indices that name no game of the run (none, one past the table, past the
// ten slots) must never reach the per-game arrays: every screen kind is
// built and turned into a model with each of them in every game field.
#include "tests/screens/screen_fixture.h"

#include "screens/jobs/work.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sdlfe::Launcher;
using screentest::ScreenTest;

using S = Launcher::ScreenKind;
using C = Launcher::ConfirmKind;

class OutOfRange : public ScreenTest {
protected:
    ~OutOfRange() override
    {
        sdlfe::delete_work(launcher.jobs.work());
        launcher.jobs.testing_work() = nullptr;
    }

    void build_every_screen(const std::string& what)
    {
        const S kinds[] = {S::main, S::find,   S::confirm, S::work,     S::notes,
                           S::data, S::update, S::copies,  S::game_page};
        const C confirms[] = {C::none, C::found, C::move_data, C::old_copy, C::vulkan, C::from_someone, C::place,
                              C::no_music, C::needs};
        for (const S kind : kinds) {
            for (const C confirm : confirms) {
                if (kind != S::confirm && confirm != C::none) {
                    continue;
                }
                SCOPED_TRACE(what + " screen " + std::to_string(static_cast<int>(kind)) + " confirm " +
                             std::to_string(static_cast<int>(confirm)));
                launcher.view.screen = kind;
                launcher.view.confirm_kind = confirm;
                testing::internal::CaptureStdout();
                launcher.builder.build_screen();
                const sdlfe::UiModel model = launcher.model();
                const std::string log = testing::internal::GetCapturedStdout();
                // The game page of no game is left empty; every other screen
                // at least has its way back.
                EXPECT_EQ(launcher.view.buttons.empty(), kind == S::game_page);
                // No game is named for a header that no game has.
                EXPECT_EQ(log.find("header"), std::string::npos) << log;
            }
        }
    }
};

TEST_F(OutOfRange, GameFieldsThatNameNoGameBuildEveryScreen)
{
    if (!screentest::fixed_games_alone()) {
        EXPECT_EQ(kv3test::run_this_test_alone(), 0);
        return;
    }
    const int count = static_cast<int>(upgrades::update::game_count());
    // An install job makes the work screen about the job's game.
    launcher.jobs.testing_work() = sdlfe::new_work();
    launcher.jobs.work()->kind = Launcher::job_install;
    for (const int index : {-1, count, 9, 10, 99}) {
        launcher.jobs.set_job_game(index);
        launcher.actions.kept.files_game = index;
        launcher.view.page.game = index;
        launcher.view.return_page = index;
        launcher.actions.kept.needs_game = index;
        launcher.actions.kept.place_game = index;
        launcher.actions.kept.files_from_button = true;
        launcher.selected_game = index;
        launcher.view.update_all.rows = {Launcher::UpdateAllRow{}};
        launcher.view.update_all.rows[0].game = index;
        launcher.view.update_all.rows[0].name = "ROW";
        launcher.view.update_all.rows[0].state = 2;
        launcher.view.update_all.state = 2;
        build_every_screen("index " + std::to_string(index));
    }
}

} // namespace

namespace {

// A catalog longer than the ten slots: the games past them get no card and
// no panel, and every screen about one of them still builds.
TEST_F(OutOfRange, ACatalogPastTheTenSlotsShowsTenGames)
{
    upgrades::update::Catalog catalog;
    for (int i = 0; i < 12; ++i) {
        const std::string key =
            i < 6 ? std::vector<std::string>{"kv3", "qm", "kv1", "kv1r", "osr", "osrm"}[static_cast<std::size_t>(i)]
                  : "game" + std::to_string(i);
        catalog.games.push_back(screentest::catalog_row(key, "Game " + std::to_string(i), "",
                                                        "GAME " + std::to_string(i), "B", "", {"game11"}, i));
    }
    upgrades::update::publish_run_games(catalog);
    for (auto& game_record : launcher.games) {
        auto& check = game_record.check;
        check.state = 3;
        check.release.tag = "v1.0.0";
    }
    launcher.view.screen = Launcher::ScreenKind::main;
    testing::internal::CaptureStdout();
    launcher.builder.build_screen();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(launcher.view.panels.size(), 10u);
    EXPECT_EQ(launcher.view.panels.back().buttons, "panel9");

    for (const int index : {10, 11}) {
        launcher.actions.kept.files_game = index;
        launcher.view.page.game = index;
        launcher.actions.kept.needs_game = index;
        launcher.actions.kept.place_game = index;
        launcher.selected_game = index;
        build_every_screen("index " + std::to_string(index));
    }
}

} // namespace
