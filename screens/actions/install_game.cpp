// INSTALL and UPDATE of a catalog game: the needs and the place come first,
// then one job downloads the release the release check chose and puts it in
// place, into the folder the player chose when the copy may go there.
#include "screens/launcher.h"
#include "screens/log_line.h"

#include <cstdio>
#include <memory>

#include "games/games_folder.h"
#include "screens/jobs/job_bodies.h"
#include "upgrades/run_games.h"

namespace sdlfe {

void Launcher::install_or_update(int game)
{
    if (!game_of_run(game) || jobs.work() != nullptr || games[static_cast<std::size_t>(game)].check.state != 3) {
        return;
    }
    const auto i = static_cast<std::size_t>(game);
    if (!games[i].program.empty()) {
        install_game_now(game);
        return;
    }
    if (check_needs(game, false)) {
        return;
    }
    if (games[i].program.empty()) {
        ask_install_place(game);
    } else {
        install_game_now(game);
    }
}

void Launcher::install_game_now(int game)
{
    if (!game_of_run(game) || jobs.work() != nullptr || games[static_cast<std::size_t>(game)].check.state != 3) {
        return;
    }
    const auto i = static_cast<std::size_t>(game);
    const upgrades::update::CatalogGame& row = upgrades::update::catalog_game(upgrades::update::to_game(game));
    const std::string& key = row.key;
    if (running[i].process != nullptr) {
        games[i].update_when_closed = true;
        notice((running[i].name.empty() ? row.name : running[i].name) + " updates when it closes.");
        log_line("kv3: launcher: %s\n", status);
        build_screen();
        return;
    }
    const bool update = !games[i].program.empty();
    const bool self_update =
        update && games[i].install_kind == install_linked && checks.status_answered(i) && games[i].status.update > 0;
    jobs.set_linked_self_update(self_update);

    Work& job = jobs.new_job(job_install);
    jobs.set_install_done(std::make_shared<games::Done>());
    const upgrades::update::Release release = games[i].check.release;
    if (self_update) {
        jobs.set_count_kind({});
        jobs.set_count_from({});
        jobs.set_count_to({});
    } else {
        jobs.set_count_kind(update ? "update" : "install");
        jobs.set_count_from(update ? games.installed_version(game) : std::string());
        jobs.set_count_to(release.tag);
    }
    if (update) {
        // WHAT'S NEW then shows the notes from the version installed now on.
        std::string& seen = seen_version(key);
        const std::string installed = games.installed_version(game);
        if (seen.empty() && !installed.empty()) {
            seen = installed;
            write_seen();
        }
    }

    const std::string& recorded = games[i].family_folder;
    const std::string& chosen_folder = game == place_game ? picked_place : games[i].picked_folder;
    const std::string chosen = chosen_folder.empty() ? recorded : chosen_folder;
    std::string target = chosen;
    bool in_place = !chosen.empty();
    std::string older;
    if (games[i].record_found && !self_update) {
        const std::string here = games::copy_folder_of(games_folder_for(game), game);
        if (here != chosen) {
            std::string reason = "no game's folder";
            bool fits = false;
            if (!chosen.empty()) {
                fits = games::folder_fits(chosen, game, reason);
            }
            if (fits) {
                in_place = true;
                older = here;
                log_line("kv3: launcher: games: %s: the update goes into %s; the copy at %s then goes\n", key, chosen,
                         here);
            } else {
                log_line("kv3: launcher: games: %s: %s, so the update stays in %s\n", key, reason, here);
                target = games_folder_for(game);
                in_place = games::copy_folder_of(target, game) == target;
            }
        }
    }
    if (target.empty()) {
        target = games_folder;
        in_place = false;
    }
    jobs.set_job_game(game);
    games[i].update_started = true;
    const std::string title =
        in_capitals(std::string(update ? "UPDATING " : "DOWNLOADING ") + upgrades::update::game_row(game).name);

    const std::string part = "game:" + key;
    if (!jobs.meter() || !jobs.meter()->counted(part)) {
        std::vector<MeterItem> plan = {game_meter_item(game, update ? "the update" : "the game")};
        if (!update && !games[i].record_found) {
            // The original game files follow a first install.
            add_original_parts(game, plan);
        }
        jobs.start_job_meter(row.name, std::move(plan));
    }
    job.part = part;

    InstallJob body;
    body.done = jobs.install_done();
    body.game = upgrades::update::to_game(game);
    body.release = release;
    body.folder = target;
    body.work = &job;
    body.linked_updates_itself = self_update;
    body.own_folder = in_place;
    body.older_copy = older;
    if (self_update) {
        body.linked_program = games[i].program;
        body.arguments = program_arguments(game);
        body.wait_seconds = update_wait_seconds(text_or_null(options.script.update_wait));
        log_line("kv3: launcher: games: %s: the linked copy updates itself (its status serves --update)\n", key);
    }
    body.repoint = repoint(game);
    job.start(title, std::move(body));
    screen = update_all_state == 2 ? ScreenKind::main : ScreenKind::work;
    build_screen();
}

void Launcher::install_next_queued()
{
    while (!install_queue.empty() && jobs.work() == nullptr) {
        const int game = install_queue.front();
        install_queue.erase(install_queue.begin());
        install_game_now(game);
    }
}

void Launcher::ask_install_place(int game)
{
    if (!game_of_run(game)) {
        return;
    }
    const auto i = static_cast<std::size_t>(game);
    place_game = game;
    picked_place = games[i].picked_folder;
    // Without a chosen folder the game goes where the family keeps its games.
    games[i].default_place = games[i].family_folder.empty()
                            ? (games_folder.empty() ? std::string() : games_folder + "/" + upgrades::update::game_row(game).key)
                            : games[i].family_folder;
    games[i].place_note = games[i].family_note;
    confirm_kind = ConfirmKind::place;
    screen = ScreenKind::confirm;
    status.clear();
    build_screen();
    if (options.script.game_install) {
        const std::optional<std::string>& to = options.script.install_to;
        if (to && !to->empty()) {
            picked(id_place_picker, *to);
        }
        activate(id_download_here);
    }
}

} // namespace sdlfe
