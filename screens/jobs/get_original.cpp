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

} // namespace

bool Launcher::get_original(int game)
{
    if (!game_of_run(game) || programs[static_cast<std::size_t>(game)].empty()) {
        return false;
    }
    const auto i = static_cast<std::size_t>(game);
    const upgrades::update::CatalogGame& row = upgrades::update::catalog_game(upgrades::update::to_game(game));
    if (row.original.empty() && row.compact.empty()) {
        return false;
    }
    // A new job in place of the running one would cancel it and lose its
    // result, with whatever it was to start next.
    if (job_refused("GET GAME FILES")) {
        return false;
    }
    const std::string& key = row.key;
    const auto refuse = [&](const std::string& log_words, const std::string& note) {
        std::printf("kv3: launcher: original: %s: not fetched: %s\n", key.c_str(), log_words.c_str());
        std::fflush(stdout);
        leave_out_originals(game, note);
        return false;
    };
    if (!originals_on_card || !checks.status_answered(i)) {
        orvex::GameStatus answer;
        std::string reason;
        if (!games::ask_status(programs[i], answer, program_arguments(game), status_seconds, &reason)) {
            return refuse("its status did not answer (" + reason + ")",
                          row.name + " did not say whether it has its game files: GAME FILES on its page finds them");
        }
        statuses[i] = answer;
        checks.set_status_answered(i, true);
        asked_this_pass[i] = true;
        status_reasons[i].clear();
    }
    const orvex::GameStatus& status_now = statuses[i];
    if (status_now.files_state == 1 || status_now.files_state == 2) {
        return refuse("it has its game files", row.name + " has its game files already: nothing more to download");
    }
    if (status_now.setup < 1) {
        return refuse("its setup is not one the launcher drives",
                      row.name + " sets its game files up itself: GAME FILES on its page");
    }
    std::vector<upgrades::update::CatalogGame::Original> sources =
        upgrades::update::originals_for(row, status_now.version);
    if (sources.empty()) {
        return refuse("its compact copies need a newer game than " + status_now.version,
                      row.name + " needs updating before its game files can be downloaded");
    }
    std::printf("kv3: launcher: original: %s: getting its original game files (%d sources: %d original, %d "
                "compact)%s\n",
                key.c_str(), static_cast<int>(sources.size()), static_cast<int>(row.original.size()),
                static_cast<int>(sources.size() - row.original.size()), originals_on_card ? ", on its card" : "");
    originals_problems[i].clear();
    if (!meter || !meter->counted("original:" + key)) {
        std::vector<MeterItem> plan;
        add_original_parts(game, plan);
        start_job_meter(row.name, std::move(plan));
    }

    Work& job = new_job(job_original_files);
    job_game = game;
    install_done = std::make_shared<games::Done>();
    install_done->game = upgrades::update::to_game(game);
    job.part = "original:" + key;
    job.setup_part = "setup:" + key;
    const bool shared = status_now.setup > 1;
    if (!shared) {
        std::printf("kv3: launcher: original: %s: --shared not asked: its setup (%d) does not serve it\n", key.c_str(),
                    status_now.setup);
    }
    std::fflush(stdout);
    OriginalsJob body;
    body.done = install_done;
    body.program = programs[i];
    body.sources = std::move(sources);
    body.arguments = program_arguments(game);
    body.folder = picked_folders[i];
    body.work = &job;
    body.search_seconds = static_cast<int>(own::setting(own::SettingId::game_setup_search_seconds));
    body.ask_shared = shared;
    job.start("GETTING THE ORIGINAL GAME FILES", std::move(body));
    if (originals_on_card) {
        job_card = true;
    } else {
        screen = ScreenKind::work;
    }
    build_screen();
    return true;
}

} // namespace sdlfe
