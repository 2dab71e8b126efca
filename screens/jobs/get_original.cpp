// GET GAME FILES: the job that fetches a game's original files, from
// another of the player's games, a copy on this computer or the catalog's
// sources, after the game's program has said it wants them and can set them
// up for the launcher.
#include "screens/launcher.h"

#include <cstdio>
#include <memory>

#include "games/programs/program_asks.h"
#include "screens/jobs/job_bodies.h"
#include "startup/settings.h"
#include "upgrades/releases/game_assets.h"
#include "upgrades/run_games.h"

namespace sdlfe {

namespace {

// How long the ask whether the game has its files may take.
constexpr int status_seconds = 10;

using CatalogGame = upgrades::update::CatalogGame;

// Logs why the game's original files are not fetched, and their parts stop
// counting in the running meter. Always false: nothing was started.
bool refuse_originals(Launcher& launcher, int game, const std::string& key, const std::string& log_words,
                      const std::string& note)
{
    std::printf("kv3: launcher: original: %s: not fetched: %s\n", key.c_str(), log_words.c_str());
    std::fflush(stdout);
    launcher.jobs.leave_out_originals(game, note);
    return false;
}

// The game's status asked again, unless a press on its card goes on from a
// status already answered; false when the ask did not answer.
bool ask_status_again(Launcher& launcher, int game, const CatalogGame& row)
{
    const auto i = static_cast<std::size_t>(game);
    if (launcher.actions.kept.originals_on_card && launcher.checks.status_answered(i)) {
        return true;
    }
    orvex::GameStatus answer;
    std::string reason;
    if (!games::ask_status(launcher.games[i].program, answer, launcher.queries.program_arguments(game), status_seconds,
                           &reason)) {
        return refuse_originals(
            launcher, game, row.key, "its status did not answer (" + reason + ")",
            row.name + " did not say whether it has its game files: GAME FILES on its page finds them");
    }
    launcher.games[i].status = answer;
    launcher.checks.set_status_answered(i, true);
    launcher.games[i].asked_this_pass = true;
    launcher.games[i].status_reason.clear();
    return true;
}

// The sources that fit the game's status, or none, logged and left out of
// the meter, when it has its files, does not let the launcher set them up
// or is too old for every source.
std::vector<CatalogGame::Original> sources_for_status(Launcher& launcher, int game, const CatalogGame& row,
                                                      const orvex::GameStatus& status_now)
{
    if (status_now.files_state == 1 || status_now.files_state == 2) {
        refuse_originals(launcher, game, row.key, "it has its game files",
                         row.name + " has its game files already: nothing more to download");
        return {};
    }
    if (status_now.setup < 1) {
        refuse_originals(launcher, game, row.key, "its setup is not one the launcher drives",
                         row.name + " sets its game files up itself: GAME FILES on its page");
        return {};
    }
    std::vector<CatalogGame::Original> sources = upgrades::update::originals_for(row, status_now.version);
    if (sources.empty()) {
        refuse_originals(launcher, game, row.key, "its compact copies need a newer game than " + status_now.version,
                         row.name + " needs updating before its game files can be downloaded");
    }
    return sources;
}

// The job that fetches and sets up the files from these sources, with the
// meter's parts for them unless the running meter counts them already.
void start_originals_job(Launcher& launcher, int game, const CatalogGame& row,
                         std::vector<CatalogGame::Original> sources, const orvex::GameStatus& status_now)
{
    const auto i = static_cast<std::size_t>(game);
    const std::string& key = row.key;
    std::printf("kv3: launcher: original: %s: getting its original game files (%d sources: %d original, %d "
                "compact)%s\n",
                key.c_str(), static_cast<int>(sources.size()), static_cast<int>(row.original.size()),
                static_cast<int>(sources.size() - row.original.size()),
                launcher.actions.kept.originals_on_card ? ", on its card" : "");
    launcher.games[i].originals_problem.clear();
    Jobs& jobs = launcher.jobs;
    if (!jobs.meter() || !jobs.meter()->counted("original:" + key)) {
        std::vector<JobEnds::MeterItem> plan;
        launcher.job_ends.add_original_parts(game, plan);
        jobs.start_job_meter(row.name, std::move(plan));
    }

    Work& job = jobs.new_job(Launcher::job_original_files);
    jobs.set_job_game(game);
    jobs.set_install_done(std::make_shared<games::Done>());
    jobs.install_done()->game = upgrades::update::to_game(game);
    job.part = "original:" + key;
    job.setup_part = "setup:" + key;
    const bool shared = status_now.setup > 1;
    if (!shared) {
        std::printf("kv3: launcher: original: %s: --shared not asked: its setup (%d) does not serve it\n",
                    key.c_str(), status_now.setup);
    }
    std::fflush(stdout);
    OriginalsJob body;
    body.done = jobs.install_done();
    body.program = launcher.games[i].program;
    body.sources = std::move(sources);
    body.arguments = launcher.queries.program_arguments(game);
    body.folder = launcher.games[i].picked_folder;
    body.work = &job;
    body.search_seconds = static_cast<int>(own::setting(own::SettingId::game_setup_search_seconds));
    body.ask_shared = shared;
    job.start("GETTING THE ORIGINAL GAME FILES", std::move(body));
}

} // namespace

bool JobEnds::get_original(int game)
{
    if (!game_of_run(game) || launcher.games[static_cast<std::size_t>(game)].program.empty()) {
        return false;
    }
    const CatalogGame& row = upgrades::update::catalog_game(upgrades::update::to_game(game));
    if (row.original.empty() && row.compact.empty()) {
        return false;
    }
    // A new job in place of the running one would cancel it and lose its
    // result, with whatever it was to start next.
    if (launcher.job_refused("GET GAME FILES")) {
        return false;
    }
    if (!ask_status_again(launcher, game, row)) {
        return false;
    }
    const orvex::GameStatus& status_now = launcher.games[static_cast<std::size_t>(game)].status;
    std::vector<CatalogGame::Original> sources = sources_for_status(launcher, game, row, status_now);
    if (sources.empty()) {
        return false;
    }
    start_originals_job(launcher, game, row, std::move(sources), status_now);
    if (launcher.actions.kept.originals_on_card) {
        launcher.jobs.set_job_card(true);
    } else {
        launcher.view.screen = ScreenKind::work;
    }
    launcher.builder.build_screen();
    return true;
}

} // namespace sdlfe
