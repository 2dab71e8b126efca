// INSTALL and UPDATE of a catalog game: the needs and the place come first,
// then one job downloads the release the release check chose and puts it in
// place, into the folder the player chose when the copy may go there.
#include "screens/launcher.h"
#include "screens/log_line.h"

#include <cstdio>
#include <memory>

#include "games/games_folder.h"
#include "screens/jobs/job_bodies.h"
#include "screens/view/text_forms.h"
#include "upgrades/run_games.h"

namespace sdlfe {

void Actions::install_or_update(int game)
{
    if (!game_of_run(game) || launcher.jobs.work() != nullptr ||
        launcher.games[static_cast<std::size_t>(game)].check.state != 3) {
        return;
    }
    const auto i = static_cast<std::size_t>(game);
    if (!launcher.games[i].program.empty()) {
        install_game_now(game);
        return;
    }
    if (check_needs(game, false)) {
        return;
    }
    if (launcher.games[i].program.empty()) {
        ask_install_place(game);
    } else {
        install_game_now(game);
    }
}

namespace {

// Where an install or update puts the game: the folder, whether it is the
// game's own folder (not the games folder), and the older copy that goes
// once the update is in place there.
struct InstallTarget {
    std::string folder;
    bool own_folder = false;
    std::string older;
};

// The game runs: its update waits until it has closed. False when it does
// not run.
bool wait_until_closed(Launcher& launcher, int game, const std::string& name)
{
    const auto i = static_cast<std::size_t>(game);
    const RunningGame& running = launcher.running[i];
    if (running.process == nullptr) {
        return false;
    }
    launcher.games[i].update_when_closed = true;
    launcher.notice((running.name.empty() ? name : running.name) + " updates when it closes.");
    log_line("kv3: launcher: %s\n", launcher.view.status);
    launcher.builder.build_screen();
    return true;
}

// The count the install's end sends; none for a linked copy updating itself.
void set_install_count(Launcher& launcher, int game, bool update, bool self_update, const std::string& tag)
{
    if (self_update) {
        launcher.jobs.set_count_kind({});
        launcher.jobs.set_count_from({});
        launcher.jobs.set_count_to({});
        return;
    }
    launcher.jobs.set_count_kind(update ? "update" : "install");
    launcher.jobs.set_count_from(update ? launcher.games.installed_version(game) : std::string());
    launcher.jobs.set_count_to(tag);
}

// WHAT'S NEW then shows the notes from the version installed now on.
void keep_seen_before_update(Launcher& launcher, int game, const std::string& key)
{
    std::string& seen = launcher.whats_new.seen_version(key);
    const std::string installed = launcher.games.installed_version(game);
    if (seen.empty() && !installed.empty()) {
        seen = installed;
        launcher.whats_new.write_seen();
    }
}

// The folder the player chose for the game, else the family's record; an
// update of a recorded copy goes there only when the folder fits the game,
// and the copy it replaces then goes.
InstallTarget install_target(const Launcher& launcher, int game, bool self_update, const std::string& key)
{
    const auto i = static_cast<std::size_t>(game);
    const std::string& recorded = launcher.games[i].family_folder;
    const std::string& chosen_folder =
        game == launcher.actions.kept.place_game ? launcher.actions.kept.picked_place : launcher.games[i].picked_folder;
    const std::string chosen = chosen_folder.empty() ? recorded : chosen_folder;
    InstallTarget target{chosen, !chosen.empty(), {}};
    if (launcher.games[i].record_found && !self_update) {
        const std::string here = games::copy_folder_of(launcher.queries.games_folder_for(game), game);
        if (here != chosen) {
            std::string reason = "no game's folder";
            bool fits = false;
            if (!chosen.empty()) {
                fits = games::folder_fits(chosen, game, reason);
            }
            if (fits) {
                target.own_folder = true;
                target.older = here;
                log_line("kv3: launcher: games: %s: the update goes into %s; the copy at %s then goes\n", key, chosen,
                         here);
            } else {
                log_line("kv3: launcher: games: %s: %s, so the update stays in %s\n", key, reason, here);
                target.folder = launcher.queries.games_folder_for(game);
                target.own_folder = games::copy_folder_of(target.folder, game) == target.folder;
            }
        }
    }
    if (target.folder.empty()) {
        target.folder = launcher.games_folder;
        target.own_folder = false;
    }
    return target;
}

// A meter for the install unless the running one (of UPDATE ALL or the
// needs' installs) counts it already.
void plan_install_meter(Launcher& launcher, int game, bool update, const std::string& part, const std::string& name)
{
    if (launcher.jobs.meter() && launcher.jobs.meter()->counted(part)) {
        return;
    }
    std::vector<JobEnds::MeterItem> plan = {
        launcher.job_ends.game_meter_item(game, update ? "the update" : "the game")};
    if (!update && !launcher.games[static_cast<std::size_t>(game)].record_found) {
        // The original game files follow a first install.
        launcher.job_ends.add_original_parts(game, plan);
    }
    launcher.jobs.start_job_meter(name, std::move(plan));
}

InstallJob install_body(const Launcher& launcher, int game, Work& job, const InstallTarget& target,
                        bool self_update, const std::string& key)
{
    InstallJob body;
    body.done = launcher.jobs.install_done();
    body.game = upgrades::update::to_game(game);
    body.release = launcher.games[static_cast<std::size_t>(game)].check.release;
    body.folder = target.folder;
    body.work = &job;
    body.linked_updates_itself = self_update;
    body.own_folder = target.own_folder;
    body.older_copy = target.older;
    if (self_update) {
        body.linked_program = launcher.games[static_cast<std::size_t>(game)].program;
        body.arguments = launcher.queries.program_arguments(game);
        body.wait_seconds = update_wait_seconds(text_or_null(launcher.options.script.update_wait));
        log_line("kv3: launcher: games: %s: the linked copy updates itself (its status serves --update)\n", key);
    }
    body.repoint = launcher.queries.repoint(game);
    return body;
}

} // namespace

void Actions::install_game_now(int game)
{
    if (!game_of_run(game) || launcher.jobs.work() != nullptr ||
        launcher.games[static_cast<std::size_t>(game)].check.state != 3) {
        return;
    }
    const auto i = static_cast<std::size_t>(game);
    const upgrades::update::CatalogGame& row = upgrades::update::catalog_game(upgrades::update::to_game(game));
    const std::string& key = row.key;
    if (wait_until_closed(launcher, game, row.name)) {
        return;
    }
    const bool update = !launcher.games[i].program.empty();
    const bool self_update = update && launcher.games[i].install_kind == Launcher::install_linked &&
                             launcher.checks.status_answered(i) && launcher.games[i].status.update > 0;
    launcher.jobs.set_linked_self_update(self_update);

    Work& job = launcher.jobs.new_job(Launcher::job_install);
    launcher.jobs.set_install_done(std::make_shared<games::Done>());
    set_install_count(launcher, game, update, self_update, launcher.games[i].check.release.tag);
    if (update) {
        keep_seen_before_update(launcher, game, key);
    }
    const InstallTarget target = install_target(launcher, game, self_update, key);
    launcher.jobs.set_job_game(game);
    launcher.games[i].update_started = true;
    const std::string title = in_capitals(std::string(update ? "UPDATING " : "DOWNLOADING ") +
                                                    upgrades::update::game_row(game).name);

    const std::string part = "game:" + key;
    plan_install_meter(launcher, game, update, part, row.name);
    job.part = part;
    job.start(title, install_body(launcher, game, job, target, self_update, key));
    launcher.view.screen =
        launcher.view.update_all.state == 2 ? Launcher::ScreenKind::main : Launcher::ScreenKind::work;
    launcher.builder.build_screen();
}

void Actions::install_next_queued()
{
    while (!kept.install_queue.empty() && launcher.jobs.work() == nullptr) {
        const int game = kept.install_queue.front();
        kept.install_queue.erase(kept.install_queue.begin());
        install_game_now(game);
    }
}

void Actions::ask_install_place(int game)
{
    if (!game_of_run(game)) {
        return;
    }
    const auto i = static_cast<std::size_t>(game);
    kept.place_game = game;
    kept.picked_place = launcher.games[i].picked_folder;
    // Without a chosen folder the game goes where the family keeps its games.
    launcher.games[i].default_place =
        launcher.games[i].family_folder.empty()
            ? (launcher.games_folder.empty() ? std::string()
                                             : launcher.games_folder + "/" + upgrades::update::game_row(game).key)
            : launcher.games[i].family_folder;
    launcher.games[i].place_note = launcher.games[i].family_note;
    launcher.view.confirm_kind = Launcher::ConfirmKind::place;
    launcher.view.screen = Launcher::ScreenKind::confirm;
    launcher.view.status.clear();
    launcher.builder.build_screen();
    if (launcher.options.script.game_install) {
        const std::optional<std::string>& to = launcher.options.script.install_to;
        if (to && !to->empty()) {
            picked(Launcher::id_place_picker, *to);
        }
        activate(Launcher::id_download_here);
    }
}

} // namespace sdlfe
