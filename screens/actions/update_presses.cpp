// The bottom row's CHECK FOR UPDATES or UPDATE ALL, the launcher's own update
// screen, and the presses of the UPDATE ALL box.
#include "screens/actions/actions.h"

#include "screens/launcher.h"
#include "screens/log_line.h"
#include "screens/view/screen_texts.h"

namespace sdlfe {

namespace {

// The names of the box's rows in that state, joined by ", "; done rows with
// the version they got.
std::string rows_in_state(const std::vector<Launcher::UpdateAllRow>& rows, int state, bool with_version)
{
    // Each match adds ", " only after the first name, so rows A and B in the state, with versions
    // 1.2 and 1.3, give "A 1.2, B 1.3"; with no match the result stays empty, which
    // close_update_all reads as none.
    std::string names;
    for (const Launcher::UpdateAllRow& row : rows) {
        if (row.state == state) {
            names += (names.empty() ? "" : ", ") + row.name + (with_version ? " " + row.to : std::string());
        }
    }
    return names;
}

void close_box(Launcher& launcher)
{
    // State 0 is the box closed, the only state in which bottom_row acts again.
    launcher.view.update_all.state = 0;
    launcher.view.update_all.rows.clear();
    launcher.builder.build_screen();
}

} // namespace

void Actions::bottom_row()
{
    // While a job is at work or the box is open in any state, the press does nothing.
    if (launcher.jobs.work() != nullptr || launcher.view.update_all.state != 0) {
        return;
    }
    // With something known to be newer the box opens; otherwise the press starts CHECK FOR
    // UPDATES, unless one is still asked.
    if (update_all_count(launcher) > 0) {
        open_update_all();
    } else if (!launcher.checks.updates_asked()) {
        launcher.check_steps.check_for_updates();
    }
}

void Actions::launcher_update_line()
{
    if (launcher.checks.launcher_update() && launcher.jobs.work() == nullptr) {
        kept.chosen_update = launcher.checks.launcher_update();
        open_launcher_update();
    }
}

void Actions::update_launcher()
{
    // Only after a run ended (state 3) with an update still known: launcher_anyway lets
    // update_all_next start the launcher's row even when a game's row failed.
    if (launcher.view.update_all.state != 3 || launcher.jobs.work() != nullptr || !launcher.checks.launcher_update()) {
        return;
    }
    kept.launcher_anyway = true;
    launcher.view.update_all.state = 2;
    // A meter still counting from the run is kept; without one the launcher's row gets its own.
    if (launcher.jobs.meter() == nullptr) {
        launcher.jobs.start_job_meter("The Hexfall launcher",
                                 {{"launcher", "the launcher's update", launcher.checks.launcher_package_size()}});
    }
    update_all_next();
}

void Actions::update_go()
{
    if (!launcher.job_refused("UPDATE")) {
        update_job();
    }
}

void Actions::update_back()
{
    launcher.view.status.clear();
    launcher.view.screen = Launcher::ScreenKind::main;
    launcher.builder.build_screen();
}

void Actions::box_close_button()
{
    // Outside a run the button closes the box; during one it only sets the cancel flag of the job
    // at work, and the box stays open.
    if (launcher.view.update_all.state != 2) {
        close_box(launcher);
    } else if (launcher.jobs.work() != nullptr) {
        // While updating, the box's close button cancels the job at work.
        launcher.jobs.work()->cancel = true;
    }
}

void Actions::close_update_all()
{
    // Done rows (state 3) are named with the version they got, failed rows (state 5) by name only;
    // rows left out appear in neither list.
    const std::string done = rows_in_state(launcher.view.update_all.rows, 3, true);
    const std::string failed = rows_in_state(launcher.view.update_all.rows, 5, false);
    std::string line = done.empty() ? "" : "Updated: " + done + ".";
    if (!failed.empty()) {
        line += (done.empty() ? "" : " ") + std::string("Not updated: ") + failed + ".";
    }
    launcher.view.status = line;
    // The line is good only when no row failed; an empty line is not logged.
    launcher.view.status_good = failed.empty();
    if (!launcher.view.status.empty()) {
        log_line("kv3: launcher: %s\n", launcher.view.status);
    }
    close_box(launcher);
}

void Actions::open_launcher_update()
{
    launcher.builder.update_notes();
    launcher.view.status.clear();
    launcher.view.screen = Launcher::ScreenKind::update;
    launcher.builder.build_screen();
    // A scripted run presses UPDATE as soon as the screen is built.
    if (launcher.options.script.update_go) {
        activate(Launcher::id_update_go);
    }
}

} // namespace sdlfe
