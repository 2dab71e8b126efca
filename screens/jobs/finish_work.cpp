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
    // For example, "Done." with words {"a", "b"} gives "Done. a b".
    std::string text = result.message;
    for (const std::string& word : result.words) {
        text += " " + word;
    }
    return text;
}

// The last part of a path, or the path itself when it ends in a slash.
std::string plate_of(const std::string& path)
{
    // A path ending in a slash has an empty filename, so the whole path is shown instead.
    const std::string name = std::filesystem::path(path).filename().string();
    return name.empty() ? path : name;
}

// A job that did not do its work: its words on the screen the player can act
// from, as news when it was cancelled.
void show_stopped(Launcher& launcher, const own::Result& result, Launcher::ScreenKind where)
{
    // status_good follows canceled, so a cancel reads as news and any other stop as an error.
    launcher.view.status = result.message;
    launcher.view.status_good = result.canceled;
    launcher.view.screen = where;
    launcher.builder.build_screen();
}

// The finished job's result applied by its kind; the kinds with more to do
// have their own ends.
void finish_by_kind(Launcher& launcher, const own::Result& result, int kind, bool served)
{
    // Kinds not listed here fall to finish_by_program, which treats the result as an install of
    // found files.
    switch (kind) {
    case Launcher::job_look:
        launcher.job_ends.finish_look(result, served);
        break;
    case Launcher::job_add_from_disc:
        launcher.job_ends.finish_disc(result, served);
        break;
    case Launcher::job_first_run:
        // The continuation is taken out before it is called, so it runs once. Without one, the
        // first run's end changes nothing on the screen.
        if (launcher.jobs.after_movies()) {
            const std::function<void()> then = launcher.jobs.take_after_movies();
            then();
        }
        break;
    case Launcher::job_move_data:
        launcher.job_ends.finish_move(result);
        break;
    case Launcher::job_remove_old_copy:
        launcher.view.status = result.message;
        launcher.view.status_good = result.ok;
        // files_from_button is reset whether or not the removal worked.
        launcher.actions.kept.files_from_button = false;
        launcher.view.screen = Launcher::ScreenKind::main;
        launcher.builder.build_screen();
        break;
    case Launcher::job_launcher_update:
        launcher.job_ends.finish_launcher_update(result);
        break;
    case Launcher::job_install:
        launcher.job_ends.finish_install(result);
        break;
    case Launcher::job_file_check:
        launcher.job_ends.finish_file_check();
        break;
    case Launcher::job_uninstall:
        launcher.job_ends.finish_uninstall(result);
        break;
    case Launcher::job_kit_look:
        launcher.job_ends.finish_kit_look(result);
        break;
    case Launcher::job_kit_install:
        // A setup that worked goes straight on to play; a failed one goes back to the find screen
        // with its words.
        if (result.ok) {
            launcher.play_flow.play_after_setup(result.message);
        } else {
            show_stopped(launcher, result, Launcher::ScreenKind::find);
        }
        break;
    case Launcher::job_original_files:
        launcher.job_ends.finish_originals(result);
        break;
    default:
        launcher.job_ends.finish_by_program(result, kind);
        break;
    }
}

} // namespace

void JobEnds::finish_work()
{
    // With no job running this returns at once, so take_finished is only reached for a job.
    if (!launcher.jobs.job_running()) {
        return;
    }
    const Jobs::Finished finished = launcher.jobs.take_finished();
    // Served work may have changed what the game's status says.
    if (finished.served && game_of_run(finished.served_game) &&
        static_cast<std::size_t>(finished.served_game) < max_games) {
        // Clearing the flag makes refresh_when_needed ask again instead of keeping the status read
        // in this pass. The checks above keep the index inside the games table.
        launcher.games[static_cast<std::size_t>(finished.served_game)].asked_this_pass = false;
    }
    const own::Result& result = finished.result;
    // The detail follows after " | " only when there is one. The flush puts the line out before a
    // possible quit, which finish_launcher_update can set.
    std::printf("kv3: launcher: %s%s%s\n", result.message.c_str(), result.detail.empty() ? "" : " | ",
                result.detail.c_str());
    std::fflush(stdout);
    finish_by_kind(launcher, result, finished.kind, finished.served);
}

void JobEnds::show_status(const std::string& text, ScreenKind then)
{
    launcher.view.status = text;
    launcher.view.screen = then;
    launcher.builder.build_screen();
}

void JobEnds::show_found(const std::string& path, const std::string& message, int games_of, bool may_pick_other)
{
    launcher.view.found_name = plate_of(path);
    launcher.view.pick_other_text = "Click to pick other files";
    std::printf("kv3: launcher: found plate: %s (%s)\n", launcher.view.found_name.c_str(), message.c_str());
    std::fflush(stdout);
    launcher.view.found_description = message;
    // Only a game of this run inside the table lends its earlier picked folder; any other value
    // leaves the place empty.
    launcher.main_place_folder = game_of_run(games_of) && static_cast<std::size_t>(games_of) < max_games
                                     ? launcher.games[static_cast<std::size_t>(games_of)].picked_folder
                                     : std::string();
    launcher.builder.found_texts();
    launcher.view.confirm_kind = ConfirmKind::found;
    // A scripted files_to goes through the place picker's handler, as if the player had picked
    // that folder, before the confirm screen is set.
    if (const std::optional<std::string>& files_to = launcher.options.script.files_to; files_to && !files_to->empty()) {
        launcher.actions.picked(Launcher::id_place_picker, *files_to);
    }
    launcher.view.screen = ScreenKind::confirm;
    // Script choices are taken in order: pick_other first, and only where may_pick_other allows
    // it, then found_accept. Each is cleared once used. The accept path activates without building
    // the screen.
    if (may_pick_other && launcher.script.pick_other) {
        // Once: the next found confirm waits for the player.
        launcher.script.pick_other = false;
        launcher.builder.build_screen();
        launcher.actions.activate(Launcher::id_pick_file_or_disc);
    } else if (launcher.script.found_accept) {
        launcher.script.found_accept = false;
        launcher.actions.activate(Launcher::id_install_found);
    } else {
        launcher.builder.build_screen();
    }
}

void JobEnds::finish_look(const own::Result& result, bool served)
{
    // A look that was not served ends like any job run by a program.
    if (!served) {
        finish_by_program(result, Launcher::job_look);
        return;
    }
    if (!result.ok) {
        show_stopped(launcher, result, ScreenKind::find);
        return;
    }
    // Only the expansion (1) is told apart; any other selected game counts as the main game 0.
    const int g = launcher.selected_game == 1 ? 1 : 0;
    const orvex::SetupMessage answer =
        launcher.jobs.served_answer() ? *launcher.jobs.served_answer() : orvex::SetupMessage{};
    // The files are already where they belong, so that copy is used directly and no found confirm
    // is shown. The refresh comes before files_data is read, because the main game's version comes
    // from it; an empty version shows as "unknown".
    if (answer.in_place) {
        launcher.status_asks.refresh_when_needed(g);
        if (launcher.selected_game == 1) {
            launcher.actions.use_expansion_copy(answer.where, found_at_text("", answer.where, true));
        } else {
            const std::string& data = launcher.games[0].status.files_data;
            const std::string version = data.empty() ? "unknown" : data;
            launcher.actions.use_install_copy(answer.where, version, found_at_text(version, answer.where, false));
        }
        return;
    }
    // The answer's path is preferred; when it is empty, the place the job found is shown.
    show_found(answer.path.empty() ? launcher.jobs.found_where() : answer.path, result.message, g, true);
}

void JobEnds::finish_by_program(const own::Result& result, int kind)
{
    launcher.view.status = with_words(result);
    launcher.view.status_good = result.ok;
    // For the expansion, a found install either takes the result's place or goes back to find.
    // kv3.cfg and the main game's search are not touched.
    if (launcher.selected_game == 1 && kind == Launcher::job_install_found) {
        if (result.ok) {
            launcher.actions.use_expansion_copy(result.place, launcher.view.status);
        } else {
            launcher.view.screen = ScreenKind::find;
            launcher.builder.build_screen();
        }
        return;
    }
    // An ok result with a place is written to kv3.cfg and to the options before find_kv3_install,
    // so the search sees the new place.
    if (result.ok && !result.place.empty()) {
        set_cfg_install(launcher.options.write_dir, result.place);
        launcher.options.install = result.place;
    }
    launcher.finder.find_kv3_install();
    if (kind == Launcher::job_install_found && result.ok && launcher.installs.kv3_install.found) {
        launcher.actions.use_install_copy(launcher.installs.kv3_install.folder, launcher.installs.kv3_install.version,
                                          launcher.view.status);
        return;
    }
    // The main screen comes only when the install is found and the job was ok; otherwise find.
    launcher.view.screen = launcher.installs.kv3_install.found && result.ok ? ScreenKind::main : ScreenKind::find;
    launcher.builder.build_screen();
}

void JobEnds::finish_disc(const own::Result& result, bool served)
{
    launcher.view.status = with_words(result);
    // A canceled disc add still counts as good news.
    launcher.view.status_good = result.ok || result.canceled;
    const bool expansion = launcher.selected_game == 1;
    launcher.finder.check_kv3_contents();
    if (expansion) {
        launcher.finder.check_expansion_contents();
        // confirm_from 4 has its notes rebuilt from the fresh expansion check.
        if (launcher.view.confirm_from == 4) {
            launcher.view.notes = launcher.expansion_lines();
        }
    }
    // The screen to return to: confirm_from 1 goes back to find, and any other value goes to the
    // notes.
    ScreenKind then = launcher.view.confirm_from == 1 ? ScreenKind::find : ScreenKind::notes;
    // Only served work refreshes the game's status, which says whether the
    // music came.
    const bool still_lacks = expansion ? launcher.play_options.expansion_no_music : launcher.play_options.kv3_no_music;
    // The player is asked only if music was missing before and the add was not canceled. An
    // unserved job gets no status refresh, so it always asks; a served one asks only while the
    // status still lacks music. For example, served with kv3_no_music false means no ask.
    const bool ask = launcher.jobs.lacked_music_before() && !result.canceled && (!served || still_lacks);
    if (ask) {
        launcher.view.confirm_text = launcher.view.status + " The game plays fine without its music.";
        log_line("kv3: launcher: no music added: %s\n", launcher.view.status);
        launcher.view.status.clear();
        launcher.view.confirm_kind = ConfirmKind::no_music;
        // The expansion and unserved work show the confirm now. The served main game goes on to
        // the movie check, with the confirm as the screen to end on.
        if (expansion || !served) {
            launcher.view.screen = ScreenKind::confirm;
            launcher.builder.build_screen();
            launcher.navigate_words(text_or_null(launcher.options.script.nav_dialog));
            return;
        }
        then = ScreenKind::confirm;
    } else if (expansion || !served) {
        launcher.view.screen = then;
        launcher.builder.build_screen();
        return;
    }
    const std::vector<std::string>& pending = launcher.games[0].status.first_run_pending;
    const bool movies_wait = std::find(pending.begin(), pending.end(), "movies") != pending.end();
    // The served main game converts its movies first when its status lists "movies" as pending and
    // movies_pending agrees. The status text and the next screen are captured by value and shown
    // once the conversion ends.
    if (movies_wait && result.ok && launcher.status_asks.movies_pending()) {
        const std::string text = launcher.view.status;
        launcher.play_flow.convert_movies([this, text, then] { show_status(text, then); });
        return;
    }
    launcher.view.screen = then;
    launcher.builder.build_screen();
    // Scripted dialog navigation applies only when the screen ends on a confirm.
    if (then == ScreenKind::confirm) {
        launcher.navigate_words(text_or_null(launcher.options.script.nav_dialog));
    }
}

void JobEnds::finish_move(const own::Result& result)
{
    // A failed move returns to the data screen with its words.
    if (!result.ok) {
        show_stopped(launcher, result, ScreenKind::data);
        return;
    }
    // The leftover list becomes the old copy's files for a later removal; with none, the list is
    // empty.
    launcher.jobs.set_old_copy_files(launcher.jobs.move_leftovers() ? *launcher.jobs.move_leftovers()
                                                                    : std::vector<std::string>{});
    const std::string from = launcher.actions.kept.old_data_folder;
    const std::string to = launcher.actions.kept.move_to;
    // The expansion's install folder and its qm_install key change only when moved_path gives a
    // different path. Its write folder always becomes the destination.
    if (launcher.selected_game == 1) {
        const std::string moved = orvex::moved_path(launcher.installs.expansion_folder, from, to);
        if (moved != launcher.installs.expansion_folder) {
            launcher.options.qm_install = moved;
            launcher.installs.expansion_folder = moved;
            set_cfg_key(launcher.options.write_dir, "qm_install", moved);
        }
        launcher.options.qm_write_dir = to;
        launcher.finder.check_expansion_contents();
    } else {
        // Each main-game path that may lie inside the moved folder is passed through moved_path.
        if (launcher.installs.kv3_install.found) {
            launcher.installs.kv3_install.folder = orvex::moved_path(launcher.installs.kv3_install.folder, from, to);
        }
        launcher.options.install = orvex::moved_path(launcher.options.install, from, to);
        launcher.installs.kv1_game_folder = orvex::moved_path(launcher.installs.kv1_game_folder, from, to);
        launcher.options.write_dir = to;
        // The one list every started main game gets: a second list would
        // start it on the old folder, which REMOVE THE OLD COPY deletes next.
        std::vector<std::string>& arguments = launcher.options.launch_args;
        bool named = false;
        // Every "--write-dir" followed by a value gets the new folder; the i + 1 bound keeps a
        // trailing flag from being read past the end. For example, ["--write-dir", "/old"] becomes
        // ["--write-dir", to]; with no flag, both words are appended.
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
        launcher.finder.check_kv3_contents();
    }
    launcher.view.confirm_text =
        result.message + "\n\nThe old copy is still in " + from + ".\nRemove it? Log files stay there.";
    launcher.view.confirm_kind = ConfirmKind::old_copy;
    launcher.view.screen = ScreenKind::confirm;
    launcher.builder.build_screen();
    // A scripted move_old of "remove" removes the old copy; any other value keeps it.
    if (const std::optional<std::string>& old = launcher.options.script.move_old) {
        launcher.actions.activate(*old == "remove" ? Launcher::id_remove_old_copy : Launcher::id_keep_old_copy);
    }
}

void JobEnds::finish_launcher_update(const own::Result& result)
{
    log_line("kv3: launcher: update: %s\n", result.message);
    // The update is recorded only when it worked and a chosen update exists. A missing first-home
    // answer counts as false.
    if (result.ok && launcher.actions.kept.chosen_update) {
        const bool first_home = launcher.jobs.update_from_first_home() && *launcher.jobs.update_from_first_home();
        write_launcher_updated(launcher.options.write_dir, launcher_version_text,
                               upgrades::update::strip_v(launcher.actions.kept.chosen_update->release.tag), first_home);
    }
    launcher.view.status = result.message;
    launcher.view.status_good = result.ok || result.canceled;
    const bool row_at_work = std::any_of(launcher.view.update_all.rows.begin(), launcher.view.update_all.rows.end(),
                                         [](const UpdateAllRow& row) { return row.state == 2; });
    // A row at work (state 2) in a running UPDATE ALL gets the result; otherwise the update screen
    // is shown.
    if (launcher.view.update_all.state == 2 && row_at_work) {
        launcher.actions.update_all_row_done(result.ok, result.canceled, result.message);
    } else {
        launcher.view.screen = ScreenKind::update;
        launcher.builder.build_screen();
    }
    // Setting KV3_UPDATE_NO_RESTART stops here, after the install, without quitting.
    if (!result.ok || std::getenv("KV3_UPDATE_NO_RESTART") != nullptr) {
        return;
    }
    const std::string program = launcher.jobs.update_file() ? *launcher.jobs.update_file() : std::string();
    // With no updated program the launcher just quits. When it cannot start one, it stays open and
    // asks the player to start it.
    if (program.empty()) {
        launcher.run_exit.quit = true;
    } else if (start_detached(program, {})) {
        launcher.run_exit.quit = true;
    } else {
        launcher.view.status = "Installed. Start the Hexfall launcher again.";
    }
}

void JobEnds::finish_file_check()
{
    // A missing check counts as state 1, which leads to the confirm.
    const games::FileCheck check =
        launcher.jobs.file_check() ? *launcher.jobs.file_check() : games::FileCheck{1, {}, {}};
    // State 0 installs at once, state 2 shows why on the main screen, and any other state asks the
    // player to confirm.
    if (check.state == 0) {
        launcher.actions.install_file_go();
    } else if (check.state == 2) {
        launcher.view.status = check.words;
        launcher.view.status_good = false;
        launcher.view.screen = ScreenKind::main;
        launcher.builder.build_screen();
    } else {
        launcher.view.confirm_kind = ConfirmKind::from_someone;
        launcher.view.screen = ScreenKind::confirm;
        launcher.view.status.clear();
        launcher.view.confirm_text = check.words + " Install it anyway? Only install a file from someone you trust.";
        launcher.builder.build_screen();
        if (launcher.options.script.install_anyway) {
            launcher.actions.activate(Launcher::id_add_anyway);
        }
    }
}

void JobEnds::finish_uninstall(const own::Result& result)
{
    // The game comes from the game page, not from the selected game.
    const int g = launcher.view.page.game;
    if (game_of_run(g)) {
        // Install keys are cleared only when files were removed and the job was ok. The expansion
        // also clears the install key in its own write folder's kv3.cfg.
        if (launcher.jobs.uninstall_with_files() && result.ok) {
            if (g == 0) {
                set_cfg_key(launcher.options.write_dir, "install", "");
            } else if (g == 1) {
                set_cfg_key(launcher.options.write_dir, "qm_install", "");
                set_cfg_key(launcher.queries.expansion_write_folder(), "install", "");
            }
        }
        if (launcher.view.page.knows_removal && result.ok) {
            set_cfg_key(launcher.options.write_dir,
                        std::string("link_") + upgrades::update::game_row(upgrades::update::to_game(g)).key, "");
        }
        // The game is looked for again so its record follows the disk.
        launcher.finder.find_game(g, true);
    }
    launcher.view.status = result.message;
    launcher.view.page.uninstall = false;
    launcher.view.screen = ScreenKind::game_page;
    launcher.view.status_good = result.ok;
    launcher.builder.build_screen();
}

void JobEnds::finish_kit_look(const own::Result& result)
{
    const orvex::SetupMessage answer = launcher.jobs.kit_found() ? *launcher.jobs.kit_found() : orvex::SetupMessage{};
    // Files found in place go straight on to play. Files found elsewhere go to the found confirm,
    // with no offer to pick others.
    if (result.ok && answer.in_place) {
        launcher.play_flow.play_after_setup(result.message);
        return;
    }
    if (result.ok) {
        show_found(answer.path, result.message, launcher.actions.kept.files_game, false);
        return;
    }
    // A failure with words, or with a place found, goes back to find.
    if (!result.message.empty() || !launcher.jobs.found_where().empty()) {
        show_stopped(launcher, result, ScreenKind::find);
        return;
    }
    // When nothing was found and there are no words, the player is guided to pick the files: the
    // status counts as good and the file picker opens with the find filters.
    launcher.view.status = "Not found on this computer. Pick it: " + launcher.view.find_pick_words + ".";
    launcher.view.status_good = true;
    launcher.view.screen = ScreenKind::find;
    launcher.builder.build_screen();
    const PickerFilters table = find_filters();
    launcher.want_picker(Launcher::id_game_files_picked, table.filters, table.count);
}

} // namespace sdlfe
