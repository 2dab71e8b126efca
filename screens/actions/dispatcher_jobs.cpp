// The work the dispatcher does itself: the move question, moving the data
// folder, removing its old copy, a catalog game's install of found files,
// and the launcher's own update.
#include "screens/launcher.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "games/kv3_cfg.h"
#include "games/programs/program_asks.h"
#include "games/write_folders.h"
#include "orvex/data/data_move.h"
#include "screens/jobs/job_bodies.h"
#include "screens/view/text_forms.h"
#include "startup/settings.h"
#include "startup/write_folder.h"
#include "ui/pickers/picker_filters.h"
#include "upgrades/run_games.h"

namespace sdlfe {

namespace {

// The job of that kind started under its title, shown on the work screen.
void start_on_work_screen(Launcher& launcher, Launcher::JobKind kind, const std::string& title, Work::Job body)
{
    // The screen kind is set and the screen rebuilt only after the job has started, so the work
    // screen is built with the new job already in place.
    launcher.jobs.new_job(kind).start(title, std::move(body));
    launcher.view.screen = Launcher::ScreenKind::work;
    launcher.builder.build_screen();
}

} // namespace

void Actions::ask_move_data(const std::string& destination)
{
    // The check is given the selected write folder as the source, the destination, the usual
    // folder and the data game; a non-empty problem means the move cannot go ahead.
    const orvex::DataDestinationCheck check = orvex::check_data_destination(
        launcher.queries.selected_write_folder(), destination, launcher.selected_usual_folder(), own::data_game());
    // On a problem, nothing is kept for a move: kept.move_to keeps its earlier value, and the
    // player stays on the data screen with the problem shown as a bad status.
    if (!check.problem.empty()) {
        launcher.view.status = check.problem;
        launcher.view.status_good = false;
        launcher.view.screen = Launcher::ScreenKind::data;
        launcher.builder.build_screen();
        return;
    }
    // The sizes use decimal gigabytes (1e9 bytes). For example, 2,500,000,000 data bytes and
    // 40,000,000,000 free bytes give "2.50 GB, 40.0 GB free there"; snprintf cuts the text at 96
    // bytes rather than writing past the buffer.
    char sizes[96];
    std::snprintf(sizes, sizeof sizes, "%.2f GB, %.1f GB free there", static_cast<double>(check.data_bytes) / 1e9,
                  static_cast<double>(check.free_bytes) / 1e9);
    // The destination is kept only once the check passes, because start_move reads kept.move_to
    // when the player confirms.
    kept.move_to = destination;
    launcher.view.confirm_text = "Move your data to " + destination + "?\n\n" + std::to_string(check.files) +
                                 " files, " + sizes + ". The old copy stays until you choose.";
    // This confirm kind makes BACK from the question return to the data screen.
    launcher.view.confirm_kind = Launcher::ConfirmKind::move_data;
    launcher.view.screen = Launcher::ScreenKind::confirm;
    launcher.builder.build_screen();
}

void Actions::start_move()
{
    if (launcher.job_refused("MOVE")) {
        return;
    }
    // The source folder is recorded before the job starts. remove_old_copy later passes it
    // alongside the write folder that is selected at that time, so the old copy can still be named
    // if the selection differs by then.
    kept.old_data_folder = launcher.queries.selected_write_folder();
    // Each move gets a fresh, empty leftovers list. The job receives the same shared pointer
    // through move_leftovers(), so the job and the launcher read one list.
    launcher.jobs.set_move_leftovers(std::make_shared<std::vector<std::string>>());
    start_on_work_screen(launcher, Launcher::job_move_data, "MOVING YOUR DATA",
                         MoveJob{kept.old_data_folder, kept.move_to,
                                 launcher.selected_usual_folder(), launcher.jobs.move_leftovers()});
}

void Actions::remove_old_copy()
{
    if (launcher.job_refused("REMOVE THE OLD COPY")) {
        return;
    }
    // The removal is given the recorded old folder, the currently selected write folder, the usual
    // folder and the shared list of old-copy files.
    start_on_work_screen(launcher, Launcher::job_remove_old_copy, "REMOVING THE OLD COPY",
                         OldCopyRemovalJob{kept.old_data_folder,
                                           launcher.queries.selected_write_folder(), launcher.selected_usual_folder(),
                                           launcher.jobs.old_copy_files()});
}

void Actions::kit_install()
{
    // The index is checked with game_of_run and against max_games before it indexes launcher.games
    // below.
    const int g = kept.files_game;
    if (!game_of_run(g) || static_cast<std::size_t>(g) >= max_games || launcher.job_refused("INSTALL")) {
        return;
    }
    // When no kit was found, the second word is an empty string, so "--install" is still followed
    // by exactly one place argument.
    std::vector<std::string> words = {"--install",
                                      launcher.jobs.kit_found() ? launcher.jobs.kit_found()->where : std::string()};
    // "--folder" is added only when a main place folder is set.
    if (!launcher.main_place_folder.empty()) {
        words.push_back("--folder");
        words.push_back(launcher.main_place_folder);
    }
    const std::string title =
        "INSTALLING " + in_capitals(upgrades::update::catalog_game(upgrades::update::to_game(g)).name);
    // Each install gets a fresh shared SetupMessage to receive the program's answer.
    start_on_work_screen(launcher, Launcher::job_kit_install, title,
                         KitInstallJob{launcher.games[static_cast<std::size_t>(g)].program, std::move(words),
                                       std::make_shared<orvex::SetupMessage>()});
}

void Actions::search()
{
    // selected_game 1 is the expansion; every other value searches for the main game.
    const bool expansion = launcher.selected_game == 1;
    if (expansion) {
        // std::exchange moves the current expansion folder into qm_install and empties it. Any
        // expansion folder present afterwards was therefore found by find_expansion_install.
        launcher.options.qm_install = std::exchange(launcher.installs.expansion_folder, std::string());
        launcher.finder.find_expansion_install();
        // A found copy is used at once unless the search came from the GAME FILES button. In that
        // case it falls through to the copies screen below.
        if (!launcher.installs.expansion_folder.empty() && !kept.files_from_button) {
            const std::string folder = launcher.installs.expansion_folder;
            use_expansion_copy(folder, "Found Quillmoor at " + folder + ".");
            return;
        }
        // If nothing was found but a place was offered, that place is looked at instead.
        if (launcher.installs.expansion_folder.empty() && !launcher.installs.expansion_offered.empty()) {
            look_at(launcher.installs.expansion_offered);
            return;
        }
    } else {
        launcher.finder.find_kv3_install();
    }
    // candidate stays empty unless a copy is known; only a known copy leads to the copies screen
    // below.
    std::string candidate = expansion ? launcher.installs.expansion_folder : std::string();
    // For the main game: an offered install is looked at, a found one is used directly, and only a
    // button press keeps it as the candidate.
    if (!expansion && launcher.installs.kv3_install.found) {
        if (launcher.installs.kv3_install.offer) {
            look_at(launcher.installs.kv3_install.folder);
            return;
        }
        if (!kept.files_from_button) {
            use_install_copy(launcher.installs.kv3_install.folder, launcher.installs.kv3_install.version,
                             launcher.installs.kv3_install.found_text);
            return;
        }
        candidate = launcher.installs.kv3_install.folder;
    }
    if (kept.files_from_button && !candidate.empty()) {
        launcher.finder.open_copies_when_asked();
        return;
    }
    // As a last try, the game's own program searches with "--search" for the number of seconds set
    // in the settings. The callback given returns true for every message.
    if (launcher.queries.selected_sets_up()) {
        std::vector<std::string> words = {"--search"};
        words = launcher.queries.add_program_arguments(words, -1);
        const int seconds = static_cast<int>(own::setting(own::SettingId::game_setup_search_seconds));
        orvex::SetupMessage answer;
        const bool answered = games::kit_setup(launcher.games[expansion ? 1 : 0].program, words, seconds,
                                               [](const orvex::SetupMessage&) { return true; }, answer, {});
        // Only a successful answer that carries a path is looked at; anything else ends at the
        // file picker.
        if (answered && answer.ok && !answer.path.empty()) {
            look_at(answer.path);
            return;
        }
    }
    launcher.notice(std::string(expansion ? "Quillmoor was not" : "Not") +
           " found on this computer or in a disc drive. Pick it: a disc image, a download, or Korv3.exe.");
    launcher.view.screen = Launcher::ScreenKind::find;
    launcher.builder.build_screen();
    const PickerFilters table = find_filters();
    launcher.want_picker(Launcher::id_game_files_picked, table.filters, table.count);
}

void Actions::update_job()
{
    // Nothing happens without a chosen update, or when job_refused turns the press down.
    if (!kept.chosen_update || launcher.job_refused("UPDATE")) {
        return;
    }
    Work& job = launcher.jobs.new_job(Launcher::job_launcher_update);
    // A fresh update file name and a false first-home flag are made for each run and shared with
    // the job.
    launcher.jobs.set_update_file(std::make_shared<std::string>());
    launcher.jobs.set_update_from_first_home(std::make_shared<bool>(false));
    // A row of UPDATE ALL may have started the meter with this part already.
    if (!launcher.jobs.meter() || !launcher.jobs.meter()->counted("launcher")) {
        // The meter is started with a single "launcher" part, sized by the launcher package.
        launcher.jobs.start_job_meter("The Hexfall launcher",
                                 {{"launcher", "the launcher's update", launcher.checks.launcher_package_size()}});
    }
    // The part uses the same "launcher" key the meter was checked and started with.
    job.part = "launcher";
    job.start("DOWNLOADING THE UPDATE",
              LauncherUpdateJob{kept.chosen_update->release, launcher.jobs.update_file(),
                                launcher.jobs.update_from_first_home(), &job});
    // This is the same screen choice install_game_now makes: state 2 of update_all keeps the main
    // screen, while every other state shows the work screen.
    launcher.view.screen =
        launcher.view.update_all.state == 2 ? Launcher::ScreenKind::main : Launcher::ScreenKind::work;
    launcher.builder.build_screen();
}

} // namespace sdlfe
