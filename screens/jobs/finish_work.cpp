// A finished job leaves the launcher here, on the main thread: its result is
// taken, its thread joined and its record freed, and then the result is
// applied by the job's kind.
#include "screens/launcher.h"
#include "screens/log_line.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "games/kv3_cfg.h"
#include "net/process/child_process.h"
#include "orvex/data/data_paths.h"
#include "startup/version.h"
#include "ui/pickers/picker_filters.h"
#include "upgrades/self_update/launcher_records.h"
#include "upgrades/run_games.h"
#include "upgrades/versions.h"

namespace sdlfe {

namespace {

// The message with the job's further words, each after a space.
std::string with_words(const own::Result& result)
{
    std::string text = result.message;
    for (const std::string& word : result.words) {
        text += " " + word;
    }
    return text;
}

// The last part of a path, or the path itself when it ends in a slash.
std::string plate_of(const std::string& path)
{
    const std::string name = std::filesystem::path(path).filename().string();
    return name.empty() ? path : name;
}

// A job that did not do its work: its words on the screen the player can act
// from, as news when it was cancelled.
void show_stopped(Launcher& launcher, const own::Result& result, Launcher::ScreenKind where)
{
    launcher.view.status = result.message;
    launcher.view.status_good = result.canceled;
    launcher.view.screen = where;
    launcher.build_screen();
}

// The finished job's result applied by its kind; the kinds with more to do
// have their own ends.
void finish_by_kind(Launcher& launcher, const own::Result& result, int kind, bool served)
{
    switch (kind) {
    case Launcher::job_look:
        launcher.finish_look(result, served);
        break;
    case Launcher::job_add_from_disc:
        launcher.finish_disc(result, served);
        break;
    case Launcher::job_first_run:
        if (launcher.jobs.after_movies()) {
            const std::function<void()> then = launcher.jobs.take_after_movies();
            then();
        }
        break;
    case Launcher::job_move_data:
        launcher.finish_move(result);
        break;
    case Launcher::job_remove_old_copy:
        launcher.view.status = result.message;
        launcher.view.status_good = result.ok;
        launcher.files_from_button = false;
        launcher.view.screen = Launcher::ScreenKind::main;
        launcher.build_screen();
        break;
    case Launcher::job_launcher_update:
        launcher.finish_launcher_update(result);
        break;
    case Launcher::job_install:
        launcher.finish_install(result);
        break;
    case Launcher::job_file_check:
        launcher.finish_file_check();
        break;
    case Launcher::job_uninstall:
        launcher.finish_uninstall(result);
        break;
    case Launcher::job_kit_look:
        launcher.finish_kit_look(result);
        break;
    case Launcher::job_kit_install:
        if (result.ok) {
            launcher.play_after_setup(result.message);
        } else {
            show_stopped(launcher, result, Launcher::ScreenKind::find);
        }
        break;
    case Launcher::job_original_files:
        launcher.finish_originals(result);
        break;
    default:
        launcher.finish_by_program(result, kind);
        break;
    }
}

} // namespace

void Launcher::finish_work()
{
    if (!jobs.job_running()) {
        return;
    }
    const Jobs::Finished finished = jobs.take_finished();
    // Served work may have changed what the game's status says.
    if (finished.served && game_of_run(finished.served_game) &&
        static_cast<std::size_t>(finished.served_game) < max_games) {
        games[static_cast<std::size_t>(finished.served_game)].asked_this_pass = false;
    }
    const own::Result& result = finished.result;
    std::printf("kv3: launcher: %s%s%s\n", result.message.c_str(), result.detail.empty() ? "" : " | ",
                result.detail.c_str());
    std::fflush(stdout);
    finish_by_kind(*this, result, finished.kind, finished.served);
}

void Launcher::show_status(const std::string& text, ScreenKind then)
{
    view.status = text;
    view.screen = then;
    build_screen();
}

void Launcher::show_found(const std::string& path, const std::string& message, int games_of, bool may_pick_other)
{
    view.found_name = plate_of(path);
    view.pick_other_text = "Click to pick other files";
    std::printf("kv3: launcher: found plate: %s (%s)\n", view.found_name.c_str(), message.c_str());
    std::fflush(stdout);
    view.found_description = message;
    main_place_folder = game_of_run(games_of) && static_cast<std::size_t>(games_of) < max_games
                            ? games[static_cast<std::size_t>(games_of)].picked_folder
                            : std::string();
    found_texts();
    view.confirm_kind = ConfirmKind::found;
    if (const std::optional<std::string>& files_to = options.script.files_to; files_to && !files_to->empty()) {
        actions.picked(id_place_picker, *files_to);
    }
    view.screen = ScreenKind::confirm;
    if (may_pick_other && script.pick_other) {
        // Once: the next found confirm waits for the player.
        script.pick_other = false;
        build_screen();
        actions.activate(id_pick_file_or_disc);
    } else if (script.found_accept) {
        script.found_accept = false;
        actions.activate(id_install_found);
    } else {
        build_screen();
    }
}

void Launcher::finish_look(const own::Result& result, bool served)
{
    if (!served) {
        finish_by_program(result, job_look);
        return;
    }
    if (!result.ok) {
        show_stopped(*this, result, ScreenKind::find);
        return;
    }
    const int g = selected_game == 1 ? 1 : 0;
    const orvex::SetupMessage answer = jobs.served_answer() ? *jobs.served_answer() : orvex::SetupMessage{};
    if (answer.in_place) {
        status_asks.refresh_when_needed(g);
        if (selected_game == 1) {
            actions.use_expansion_copy(answer.where, found_at_text("", answer.where, true));
        } else {
            const std::string& data = games[0].status.files_data;
            const std::string version = data.empty() ? "unknown" : data;
            actions.use_install_copy(answer.where, version, found_at_text(version, answer.where, false));
        }
        return;
    }
    show_found(answer.path.empty() ? jobs.found_where() : answer.path, result.message, g, true);
}

void Launcher::finish_by_program(const own::Result& result, int kind)
{
    view.status = with_words(result);
    view.status_good = result.ok;
    if (selected_game == 1 && kind == job_install_found) {
        if (result.ok) {
            actions.use_expansion_copy(result.place, view.status);
        } else {
            view.screen = ScreenKind::find;
            build_screen();
        }
        return;
    }
    if (result.ok && !result.place.empty()) {
        set_cfg_install(options.write_dir, result.place);
        options.install = result.place;
    }
    finder.find_kv3_install();
    if (kind == job_install_found && result.ok && installs.kv3_install.found) {
        actions.use_install_copy(installs.kv3_install.folder, installs.kv3_install.version, view.status);
        return;
    }
    view.screen = installs.kv3_install.found && result.ok ? ScreenKind::main : ScreenKind::find;
    build_screen();
}

void Launcher::finish_disc(const own::Result& result, bool served)
{
    view.status = with_words(result);
    view.status_good = result.ok || result.canceled;
    const bool expansion = selected_game == 1;
    finder.check_kv3_contents();
    if (expansion) {
        finder.check_expansion_contents();
        if (view.confirm_from == 4) {
            view.notes = expansion_lines();
        }
    }
    ScreenKind then = view.confirm_from == 1 ? ScreenKind::find : ScreenKind::notes;
    // Only served work refreshes the game's status, which says whether the
    // music came.
    const bool still_lacks = expansion ? expansion_no_music : kv3_no_music;
    const bool ask = jobs.lacked_music_before() && !result.canceled && (!served || still_lacks);
    if (ask) {
        view.confirm_text = view.status + " The game plays fine without its music.";
        log_line("kv3: launcher: no music added: %s\n", view.status);
        view.status.clear();
        view.confirm_kind = ConfirmKind::no_music;
        if (expansion || !served) {
            view.screen = ScreenKind::confirm;
            build_screen();
            navigate_words(text_or_null(options.script.nav_dialog));
            return;
        }
        then = ScreenKind::confirm;
    } else if (expansion || !served) {
        view.screen = then;
        build_screen();
        return;
    }
    const std::vector<std::string>& pending = games[0].status.first_run_pending;
    const bool movies_wait = std::find(pending.begin(), pending.end(), "movies") != pending.end();
    if (movies_wait && result.ok && status_asks.movies_pending()) {
        const std::string text = view.status;
        convert_movies([this, text, then] { show_status(text, then); });
        return;
    }
    view.screen = then;
    build_screen();
    if (then == ScreenKind::confirm) {
        navigate_words(text_or_null(options.script.nav_dialog));
    }
}

void Launcher::finish_move(const own::Result& result)
{
    if (!result.ok) {
        show_stopped(*this, result, ScreenKind::data);
        return;
    }
    jobs.set_old_copy_files(jobs.move_leftovers() ? *jobs.move_leftovers() : std::vector<std::string>{});
    const std::string from = old_data_folder;
    const std::string to = move_to;
    if (selected_game == 1) {
        const std::string moved = orvex::moved_path(installs.expansion_folder, from, to);
        if (moved != installs.expansion_folder) {
            options.qm_install = moved;
            installs.expansion_folder = moved;
            set_cfg_key(options.write_dir, "qm_install", moved);
        }
        options.qm_write_dir = to;
        finder.check_expansion_contents();
    } else {
        if (installs.kv3_install.found) {
            installs.kv3_install.folder = orvex::moved_path(installs.kv3_install.folder, from, to);
        }
        options.install = orvex::moved_path(options.install, from, to);
        installs.kv1_game_folder = orvex::moved_path(installs.kv1_game_folder, from, to);
        options.write_dir = to;
        // The one list every started main game gets: a second list would
        // start it on the old folder, which REMOVE THE OLD COPY deletes next.
        std::vector<std::string>& arguments = options.launch_args;
        bool named = false;
        for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
            if (arguments[i] == "--write-dir") {
                arguments[i + 1] = to;
                named = true;
            }
        }
        if (!named) {
            arguments.push_back("--write-dir");
            arguments.push_back(to);
        }
        finder.check_kv3_contents();
    }
    view.confirm_text = result.message + "\n\nThe old copy is still in " + from + ".\nRemove it? Log files stay there.";
    view.confirm_kind = ConfirmKind::old_copy;
    view.screen = ScreenKind::confirm;
    build_screen();
    if (const std::optional<std::string>& old = options.script.move_old) {
        actions.activate(*old == "remove" ? id_remove_old_copy : id_keep_old_copy);
    }
}

void Launcher::finish_launcher_update(const own::Result& result)
{
    log_line("kv3: launcher: update: %s\n", result.message);
    if (result.ok && chosen_update) {
        const bool first_home = jobs.update_from_first_home() && *jobs.update_from_first_home();
        write_launcher_updated(options.write_dir, launcher_version_text,
                               upgrades::update::strip_v(chosen_update->release.tag), first_home);
    }
    view.status = result.message;
    view.status_good = result.ok || result.canceled;
    const bool row_at_work = std::any_of(view.update_all.rows.begin(), view.update_all.rows.end(),
                                         [](const UpdateAllRow& row) { return row.state == 2; });
    if (view.update_all.state == 2 && row_at_work) {
        actions.update_all_row_done(result.ok, result.canceled, result.message);
    } else {
        view.screen = ScreenKind::update;
        build_screen();
    }
    if (!result.ok || std::getenv("KV3_UPDATE_NO_RESTART") != nullptr) {
        return;
    }
    const std::string program = jobs.update_file() ? *jobs.update_file() : std::string();
    if (program.empty()) {
        quit = true;
    } else if (start_detached(program, {})) {
        quit = true;
    } else {
        view.status = "Installed. Start the Hexfall launcher again.";
    }
}

void Launcher::finish_file_check()
{
    const games::FileCheck check = jobs.file_check() ? *jobs.file_check() : games::FileCheck{1, {}, {}};
    if (check.state == 0) {
        actions.install_file_go();
    } else if (check.state == 2) {
        view.status = check.words;
        view.status_good = false;
        view.screen = ScreenKind::main;
        build_screen();
    } else {
        view.confirm_kind = ConfirmKind::from_someone;
        view.screen = ScreenKind::confirm;
        view.status.clear();
        view.confirm_text = check.words + " Install it anyway? Only install a file from someone you trust.";
        build_screen();
        if (options.script.install_anyway) {
            actions.activate(id_add_anyway);
        }
    }
}

void Launcher::finish_uninstall(const own::Result& result)
{
    const int g = view.page.game;
    if (game_of_run(g)) {
        if (jobs.uninstall_with_files() && result.ok) {
            if (g == 0) {
                set_cfg_key(options.write_dir, "install", "");
            } else if (g == 1) {
                set_cfg_key(options.write_dir, "qm_install", "");
                set_cfg_key(queries.expansion_write_folder(), "install", "");
            }
        }
        if (view.page.knows_removal && result.ok) {
            set_cfg_key(options.write_dir, std::string("link_") + upgrades::update::game_row(upgrades::update::to_game(g)).key, "");
        }
        finder.find_game(g, true);
    }
    view.status = result.message;
    view.page.uninstall = false;
    view.screen = ScreenKind::game_page;
    view.status_good = result.ok;
    build_screen();
}

void Launcher::finish_kit_look(const own::Result& result)
{
    const orvex::SetupMessage answer = jobs.kit_found() ? *jobs.kit_found() : orvex::SetupMessage{};
    if (result.ok && answer.in_place) {
        play_after_setup(result.message);
        return;
    }
    if (result.ok) {
        show_found(answer.path, result.message, files_game, false);
        return;
    }
    if (!result.message.empty() || !jobs.found_where().empty()) {
        show_stopped(*this, result, ScreenKind::find);
        return;
    }
    view.status = "Not found on this computer. Pick it: " + view.find_pick_words + ".";
    view.status_good = true;
    view.screen = ScreenKind::find;
    build_screen();
    const PickerFilters table = find_filters();
    want_picker(id_game_files_picked, table.filters, table.count);
}

} // namespace sdlfe
