// The end of an install or update and of a fetch of a game's original
// files, on the main thread once the job was joined: the launcher's record
// of the game follows what is on the disk now, the count goes out, and the
// next job of the run (the new game's original files, the next game of the
// install queue or UPDATE ALL's next row) starts.
#include "screens/launcher.h"
#include "screens/log_line.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "games/games_folder.h"
#include "games/kv3_cfg.h"
#include "games/install/older_copy.h"
#include "upgrades/catalog/catalog_cache.h"
#include "upgrades/run_games.h"
#include "upgrades/versions.h"

namespace sdlfe {

namespace {

// Sends the count of an install or update that ended well: a refused or
// canceled one changed no version. The count is then forgotten; its kind
// is handed back for the count of an install from a file.
std::string send_install_count(Launcher& launcher, const own::Result& result, const games::Done* done)
{
    Jobs& jobs = launcher.jobs;
    if (result.ok && done != nullptr && done->game == jobs.job_game() && !jobs.count_to().empty() &&
        (jobs.count_kind() == "update" || jobs.count_kind() == "install")) {
        launcher.counts.count_update(jobs.count_kind(), upgrades::update::game_row(done->game).key,
                              upgrades::update::version_of_tag(jobs.count_from()),
                              upgrades::update::version_of_tag(jobs.count_to()),
                              done->from_first_home ? "github" : "mirror", "launcher");
    }
    const std::string kept_kind = jobs.count_kind();
    jobs.set_count_kind({});
    jobs.set_count_from({});
    jobs.set_count_to({});
    return kept_kind;
}

// The games folder the player picked for the game goes into kv3.cfg when
// this install was the one it was picked for; an install from a file
// forgets an earlier pick.
void keep_picked_folder(Launcher& launcher, int g, const std::string& key)
{
    const auto i = static_cast<std::size_t>(g);
    if (g == launcher.actions.kept.place_game && g == launcher.jobs.job_game()) {
        launcher.games[i].picked_folder = launcher.actions.kept.picked_place;
        set_cfg_key(launcher.options.write_dir, "games_" + key, launcher.actions.kept.picked_place);
    } else if (launcher.jobs.job_game() == -1 && !launcher.games[i].picked_folder.empty()) {
        launcher.games[i].picked_folder.clear();
        set_cfg_key(launcher.options.write_dir, "games_" + key, "");
    }
    launcher.actions.kept.place_game = -1;
}

// Reads the install record the job left in the game's folder; a copy
// right in the launcher's games folder takes over from its older copy.
// Hands back the program the record names.
std::string read_new_record(Launcher& launcher, int g, const std::string& key, const games::Done& done)
{
    const auto i = static_cast<std::size_t>(g);
    const std::string folder = launcher.queries.games_folder_for(g);
    std::string program;
    launcher.games[i].record_found = games::read_install_record(folder, g, &launcher.games[i].record, &program);
    if (!launcher.games[i].record_found) {
        return program;
    }
    keep_catalog_entry(launcher.catalog_store, key);
    if (!done.handover.message.empty()) {
        log_line("kv3: launcher: games: %s: %s\n", key, done.handover.message);
    }
    if (games::copy_folder_of(folder, g) == folder) {
        games::record_family_folder(folder, launcher.options.hidden);
        const std::string older = games::copy_folder_of(launcher.games_folder, g);
        if (launcher.jobs.job_game() == -1 && launcher.games[i].picked_folder.empty() &&
            older != launcher.games_folder) {
            const games::HandOver handover = games::take_over_older_copy(folder, g, older, launcher.queries.repoint(g));
            log_line("kv3: launcher: games: %s: %s\n", key, handover.message);
        }
    }
    return program;
}

// The recorded program becomes the game's, unless a program beside the
// launcher was given for it; its status, version and release check follow.
void use_new_program(Launcher& launcher, int g, const std::string& program)
{
    const auto i = static_cast<std::size_t>(g);
    if (launcher.games[i].program_given) {
        launcher.view.status += " This package's own copy beside the launcher is still the one PLAY starts.";
        return;
    }
    if (!launcher.games[i].record_found) {
        return;
    }
    launcher.games[i].program = program;
    launcher.games[i].install_kind = Launcher::install_record;
    if (g == 2) {
        launcher.installs.kv1_program_known = !program.empty();
        if (launcher.installs.kv1_program_known) {
            log_line("kv3: launcher: Korvath 1 at %s\n", program);
            launcher.status_asks.kit_refresh(2);
        }
    }
    if (g <= 2) {
        launcher.installs.program_versions[i] = launcher.games.program_version(g);
    }
    if (g == 1) {
        launcher.finder.find_expansion_install();
        launcher.finder.check_expansion_contents();
    } else if (g >= 3) {
        launcher.status_asks.kit_refresh(g);
    }
    upgrades::update::GameVerdict& check = launcher.games[i].check;
    if (check.state == 3 && upgrades::update::compare_tags(check.release.tag, launcher.games[i].record.tag) <= 0) {
        check.state = 4;
    }
}

// The launcher's record of an installed game follows what is on the disk
// now. True when the game's original files are fetched next: that job then
// goes on with the run.
bool take_installed_game(Launcher& launcher, const games::Done& done, const std::string& kept_kind)
{
    const int g = done.game;
    const auto i = static_cast<std::size_t>(g);
    const std::string key = upgrades::update::game_row(g).key;
    const bool fetch_after = !launcher.games[i].record_found && g == launcher.jobs.job_game();
    launcher.games[i].original_tried = false;
    launcher.games[i].originals_problem.clear();
    keep_picked_folder(launcher, g, key);
    const std::string program = read_new_record(launcher, g, key, done);
    use_new_program(launcher, g, program);
    log_line("kv3: launcher: games: %s now %s at %s\n", key, launcher.games[i].record.tag, program);
    if (kept_kind == "file") {
        launcher.counts.count_update("install", key, "",
                                     upgrades::update::version_of_tag(launcher.games.installed_version(g)), "none",
                                     "launcher");
    }
    return fetch_after && launcher.job_ends.get_original(g);
}

} // namespace

void JobEnds::finish_install(const own::Result& result)
{
    launcher.view.status = result.message;
    launcher.view.status_good = result.ok || result.canceled;
    launcher.view.screen = ScreenKind::main;
    if (result.ok) {
        launcher.checks.start_catalog_fetch("an install or update", launcher.catalog_store, launcher.check_run);
    }
    const std::shared_ptr<games::Done> done = launcher.jobs.install_done();
    const std::string kept_kind = send_install_count(launcher, result, done.get());
    if (launcher.jobs.linked_self_update()) {
        launcher.jobs.set_linked_self_update(false);
        if (done) {
            launcher.finder.find_game(done->game, true);
        }
    } else if (result.ok && done && game_of_run(done->game)) {
        if (take_installed_game(launcher, *done, kept_kind)) {
            return;
        }
    }
    launcher.builder.build_screen();
    const bool row_at_work = std::any_of(launcher.view.update_all.rows.begin(), launcher.view.update_all.rows.end(),
                                         [](const UpdateAllRow& row) { return row.state == 2; });
    if (launcher.view.update_all.state == 2 && row_at_work) {
        launcher.actions.update_all_row_done(result.ok, result.canceled, result.message);
        return;
    }
    if (!result.ok) {
        launcher.actions.kept.install_queue.clear();
    }
    launcher.actions.install_next_queued();
}

void JobEnds::finish_originals(const own::Result& result)
{
    const int g =
        launcher.jobs.install_done() ? static_cast<int>(launcher.jobs.install_done()->game) : launcher.jobs.job_game();
    const std::string where = launcher.jobs.install_done() ? launcher.jobs.install_done()->files : std::string();
    if (!game_of_run(g)) {
        launcher.builder.build_screen();
        launcher.actions.install_next_queued();
        return;
    }
    const auto i = static_cast<std::size_t>(g);
    const std::string name = upgrades::update::catalog_game(upgrades::update::to_game(g)).name;
    const std::string key = upgrades::update::game_row(g).key;
    launcher.games[i].asked_this_pass = false;
    launcher.view.screen = ScreenKind::main;
    launcher.actions.kept.originals_on_card = false;
    launcher.jobs.set_job_card(false);
    if (result.ok) {
        log_line("kv3: launcher: original: %s: set up at %s\n", key, where);
        launcher.view.status = result.message.empty() ? name + "'s original game files are in." : result.message;
        launcher.view.status_good = true;
        if (g == 1 && !where.empty()) {
            launcher.actions.use_expansion_copy(where, launcher.view.status);
            launcher.actions.install_next_queued();
            return;
        }
        if (g == 0 && !where.empty()) {
            set_cfg_install(launcher.options.write_dir, where);
            launcher.options.install = where;
            launcher.finder.find_kv3_install();
            if (launcher.installs.kv3_install.found) {
                launcher.actions.use_install_copy(launcher.installs.kv3_install.folder,
                                                  launcher.installs.kv3_install.version, launcher.view.status);
                launcher.actions.install_next_queued();
                return;
            }
        }
        launcher.status_asks.kit_refresh(g);
    } else {
        if (result.canceled) {
            launcher.actions.kept.install_queue.clear();
        }
        std::string reason = result.message;
        while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) {
            reason.pop_back();
        }
        launcher.games[i].originals_problem = result.canceled ? "Getting the game files was canceled" : reason;
        log_line("kv3: launcher: original: %s: not set up: %s\n", key, result.message);
        if (!reason.empty()) {
            reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
        }
        launcher.view.status = name + " is installed. " +
                               (result.canceled ? std::string("Getting its original game files was canceled")
                                                : "Its original game files could not be fetched: " + reason) +
                               ". GET GAME FILES on its card tries again, or finds your own copy.";
        launcher.view.status_good = result.canceled;
        log_line("kv3: launcher: %s\n", launcher.view.status);
    }
    launcher.builder.build_screen();
    launcher.actions.install_next_queued();
}

} // namespace sdlfe
