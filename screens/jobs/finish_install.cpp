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

void Launcher::finish_install(const own::Result& result)
{
    status = result.message;
    status_good = result.ok || result.canceled;
    screen = ScreenKind::main;
    if (result.ok) {
        start_catalog_fetch("an install or update");
    }
    const std::shared_ptr<games::Done> done = install_done;
    // Only a job that ended well is counted: a refused or canceled one
    // changed no version.
    if (result.ok && done && done->game == job_game && !count_to.empty() &&
        (count_kind == "update" || count_kind == "install")) {
        count_update(count_kind, upgrades::update::game_row(done->game).key, upgrades::update::version_of_tag(count_from),
                     upgrades::update::version_of_tag(count_to), done->from_first_home ? "github" : "mirror",
                     "launcher");
    }
    const std::string kept_kind = count_kind;
    count_kind.clear();
    count_from.clear();
    count_to.clear();

    if (linked_self_update) {
        linked_self_update = false;
        if (done) {
            find_game(done->game, true);
        }
    } else if (result.ok && done && game_of_run(done->game)) {
        const int g = done->game;
        const auto i = static_cast<std::size_t>(g);
        const std::string key = upgrades::update::game_row(g).key;
        const bool fetch_after = !records_found[i] && g == job_game;
        original_tried[i] = false;
        originals_problems[i].clear();
        if (g == place_game && g == job_game) {
            picked_folders[i] = picked_place;
            set_cfg_key(options.write_dir, "games_" + key, picked_place);
        } else if (job_game == -1 && !picked_folders[i].empty()) {
            picked_folders[i].clear();
            set_cfg_key(options.write_dir, "games_" + key, "");
        }
        place_game = -1;

        const std::string folder = games_folder_for(g);
        std::string program;
        records_found[i] = games::read_install_record(folder, g, &records[i], &program);
        if (records_found[i]) {
            keep_catalog_entry(catalog_store, key);
            if (!done->handover.message.empty()) {
                log_line("kv3: launcher: games: %s: %s\n", key, done->handover.message);
            }
            if (games::copy_folder_of(folder, g) == folder) {
                games::record_family_folder(folder, options.hidden);
                const std::string older = games::copy_folder_of(games_folder, g);
                if (job_game == -1 && picked_folders[i].empty() && older != games_folder) {
                    const games::HandOver handover = games::take_over_older_copy(folder, g, older, repoint(g));
                    log_line("kv3: launcher: games: %s: %s\n", key, handover.message);
                }
            }
        }
        if (programs_given[i]) {
            status += " This package's own copy beside the launcher is still the one PLAY starts.";
        } else if (records_found[i]) {
            programs[i] = program;
            install_kinds[i] = install_record;
            if (g == 2) {
                kv1_program_known = !program.empty();
                if (kv1_program_known) {
                    log_line("kv3: launcher: Korvath 1 at %s\n", program);
                    kit_refresh(2);
                }
            }
            if (g <= 2) {
                program_versions[i] = program_version(g);
            }
            if (g == 1) {
                find_expansion_install();
                check_expansion_contents();
            } else if (g >= 3) {
                kit_refresh(g);
            }
            upgrades::update::GameVerdict& check = game_checks[i];
            if (check.state == 3 && upgrades::update::compare_tags(check.release.tag, records[i].tag) <= 0) {
                check.state = 4;
            }
        }
        log_line("kv3: launcher: games: %s now %s at %s\n", key, records[i].tag, program);
        if (kept_kind == "file") {
            count_update("install", key, "", upgrades::update::version_of_tag(installed_version(g)), "none",
                         "launcher");
        }
        if (fetch_after && get_original(g)) {
            return;
        }
    }
    build_screen();
    const bool row_at_work = std::any_of(update_all_rows.begin(), update_all_rows.end(),
                                         [](const UpdateAllRow& row) { return row.state == 2; });
    if (update_all_state == 2 && row_at_work) {
        actions.update_all_row_done(result.ok, result.canceled, result.message);
        return;
    }
    if (!result.ok) {
        install_queue.clear();
    }
    actions.install_next_queued();
}

void Launcher::finish_originals(const own::Result& result)
{
    const int g = install_done ? static_cast<int>(install_done->game) : job_game;
    const std::string where = install_done ? install_done->files : std::string();
    if (!game_of_run(g)) {
        build_screen();
        actions.install_next_queued();
        return;
    }
    const auto i = static_cast<std::size_t>(g);
    const std::string name = upgrades::update::catalog_game(upgrades::update::to_game(g)).name;
    const std::string key = upgrades::update::game_row(g).key;
    asked_this_pass[i] = false;
    screen = ScreenKind::main;
    originals_on_card = false;
    job_card = false;
    if (result.ok) {
        log_line("kv3: launcher: original: %s: set up at %s\n", key, where);
        status = result.message.empty() ? name + "'s original game files are in." : result.message;
        status_good = true;
        if (g == 1 && !where.empty()) {
            actions.use_expansion_copy(where, status);
            actions.install_next_queued();
            return;
        }
        if (g == 0 && !where.empty()) {
            set_cfg_install(options.write_dir, where);
            options.install = where;
            find_kv3_install();
            if (kv3_install.found) {
                actions.use_install_copy(kv3_install.folder, kv3_install.version, status);
                actions.install_next_queued();
                return;
            }
        }
        kit_refresh(g);
    } else {
        if (result.canceled) {
            install_queue.clear();
        }
        std::string reason = result.message;
        while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) {
            reason.pop_back();
        }
        originals_problems[i] = result.canceled ? "Getting the game files was canceled" : reason;
        log_line("kv3: launcher: original: %s: not set up: %s\n", key, result.message);
        if (!reason.empty()) {
            reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
        }
        status = name + " is installed. " +
                 (result.canceled ? std::string("Getting its original game files was canceled")
                                  : "Its original game files could not be fetched: " + reason) +
                 ". GET GAME FILES on its card tries again, or finds your own copy.";
        status_good = result.canceled;
        log_line("kv3: launcher: %s\n", status);
    }
    build_screen();
    actions.install_next_queued();
}

} // namespace sdlfe
