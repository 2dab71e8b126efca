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
#include "startup/settings.h"
#include "startup/write_folder.h"
#include "ui/pickers/picker_filters.h"
#include "upgrades/run_games.h"

namespace sdlfe {

namespace {

// The job of that kind started under its title, shown on the work screen.
void start_on_work_screen(Launcher& launcher, Launcher::JobKind kind, const std::string& title, Work::Job body)
{
    launcher.jobs.new_job(kind).start(title, std::move(body));
    launcher.screen = Launcher::ScreenKind::work;
    launcher.build_screen();
}

} // namespace

std::string Launcher::selected_usual_folder() const
{
    return selected_game == 1 ? expansion_usual_folder() : own::usual_folder("Korvath 3").string();
}

void Launcher::ask_move_data(const std::string& destination)
{
    const orvex::DataDestinationCheck check =
        orvex::check_data_destination(selected_write_folder(), destination, selected_usual_folder(), own::data_game());
    if (!check.problem.empty()) {
        status = check.problem;
        status_good = false;
        screen = ScreenKind::data;
        build_screen();
        return;
    }
    char sizes[96];
    std::snprintf(sizes, sizeof sizes, "%.2f GB, %.1f GB free there", static_cast<double>(check.data_bytes) / 1e9,
                  static_cast<double>(check.free_bytes) / 1e9);
    move_to = destination;
    confirm_text = "Move your data to " + destination + "?\n\n" + std::to_string(check.files) + " files, " + sizes +
                   ". The old copy stays until you choose.";
    confirm_kind = ConfirmKind::move_data;
    screen = ScreenKind::confirm;
    build_screen();
}

void Launcher::start_move()
{
    if (job_refused("MOVE")) {
        return;
    }
    old_data_folder = selected_write_folder();
    jobs.set_move_leftovers(std::make_shared<std::vector<std::string>>());
    start_on_work_screen(*this, job_move_data, "MOVING YOUR DATA",
                         MoveJob{old_data_folder, move_to, selected_usual_folder(), jobs.move_leftovers()});
}

void Launcher::remove_old_copy()
{
    if (job_refused("REMOVE THE OLD COPY")) {
        return;
    }
    start_on_work_screen(
        *this, job_remove_old_copy, "REMOVING THE OLD COPY",
        OldCopyRemovalJob{old_data_folder, selected_write_folder(), selected_usual_folder(), jobs.old_copy_files()});
}

void Launcher::kit_install()
{
    const int g = files_game;
    if (!game_of_run(g) || static_cast<std::size_t>(g) >= max_games || job_refused("INSTALL")) {
        return;
    }
    std::vector<std::string> words = {"--install", jobs.kit_found() ? jobs.kit_found()->where : std::string()};
    if (!main_place_folder.empty()) {
        words.push_back("--folder");
        words.push_back(main_place_folder);
    }
    const std::string title =
        "INSTALLING " + in_capitals(upgrades::update::catalog_game(upgrades::update::to_game(g)).name);
    start_on_work_screen(*this, job_kit_install, title,
                         KitInstallJob{games[static_cast<std::size_t>(g)].program, std::move(words),
                                       std::make_shared<orvex::SetupMessage>()});
}

void Launcher::search()
{
    const bool expansion = selected_game == 1;
    if (expansion) {
        options.qm_install = std::exchange(expansion_folder, std::string());
        find_expansion_install();
        if (!expansion_folder.empty() && !files_from_button) {
            const std::string folder = expansion_folder;
            use_expansion_copy(folder, "Found Quillmoor at " + folder + ".");
            return;
        }
        if (expansion_folder.empty() && !expansion_offered.empty()) {
            look_at(expansion_offered);
            return;
        }
    } else {
        find_kv3_install();
    }
    std::string candidate = expansion ? expansion_folder : std::string();
    if (!expansion && kv3_install.found) {
        if (kv3_install.offer) {
            look_at(kv3_install.folder);
            return;
        }
        if (!files_from_button) {
            use_install_copy(kv3_install.folder, kv3_install.version, kv3_install.found_text);
            return;
        }
        candidate = kv3_install.folder;
    }
    if (files_from_button && !candidate.empty()) {
        open_copies_when_asked();
        return;
    }
    if (selected_sets_up()) {
        std::vector<std::string> words = {"--search"};
        words = add_program_arguments(words, -1);
        const int seconds = static_cast<int>(own::setting(own::SettingId::game_setup_search_seconds));
        orvex::SetupMessage answer;
        const bool answered = games::kit_setup(games[expansion ? 1 : 0].program, words, seconds,
                                               [](const orvex::SetupMessage&) { return true; }, answer, {});
        if (answered && answer.ok && !answer.path.empty()) {
            look_at(answer.path);
            return;
        }
    }
    notice(std::string(expansion ? "Quillmoor was not" : "Not") +
           " found on this computer or in a disc drive. Pick it: a disc image, a download, or Korv3.exe.");
    screen = ScreenKind::find;
    build_screen();
    const PickerFilters table = find_filters();
    want_picker(id_game_files_picked, table.filters, table.count);
}

void Launcher::update_job()
{
    if (!chosen_update || job_refused("UPDATE")) {
        return;
    }
    Work& job = jobs.new_job(job_launcher_update);
    jobs.set_update_file(std::make_shared<std::string>());
    jobs.set_update_from_first_home(std::make_shared<bool>(false));
    // A row of UPDATE ALL may have started the meter with this part already.
    if (!jobs.meter() || !jobs.meter()->counted("launcher")) {
        jobs.start_job_meter("The Hexfall launcher", {{"launcher", "the launcher's update", checks.launcher_package_size()}});
    }
    job.part = "launcher";
    job.start("DOWNLOADING THE UPDATE",
              LauncherUpdateJob{chosen_update->release, jobs.update_file(), jobs.update_from_first_home(), &job});
    screen = update_all_state == 2 ? ScreenKind::main : ScreenKind::work;
    build_screen();
}

} // namespace sdlfe
