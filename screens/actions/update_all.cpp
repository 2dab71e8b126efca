// UPDATE ALL: the box's rows, the run that updates every ticked game one job
// after another and the launcher itself last, and each row's result. The
// run's jobs keep the main screen, so the box shows every row's progress.
#include "screens/actions/actions.h"

#include "screens/launcher.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "screens/view/screen_texts.h"
#include "startup/version.h"
#include "upgrades/run_games.h"
#include "upgrades/versions.h"

namespace sdlfe {

namespace {

// A job's message as a row's reason: without its closing full stop (and
// spaces), and lower-cased at the start so that it reads after "failed: ".
std::string reason_of(const std::string& message)
{
    std::string reason = message;
    while (!reason.empty() && (reason.back() == ' ' || reason.back() == '.')) {
        reason.pop_back();
    }
    if (!reason.empty()) {
        reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    }
    return reason;
}

// The row's part of the run's meter.
std::string meter_part(const Launcher::UpdateAllRow& row)
{
    if (row.game < 0) {
        return "launcher";
    }
    return "game:" + upgrades::update::catalog_game(upgrades::update::to_game(row.game)).key;
}

// This launcher's version as a row shows it: without its "v" and without
// what follows a "-" (a build's own suffix).
std::string own_version()
{
    const std::string version = upgrades::update::strip_v(launcher_version_text);
    return version.substr(0, version.find('-'));
}

// The row's part stops counting in the run's meter, with its reason.
void leave_row_out(Launcher& launcher, const Launcher::UpdateAllRow& row)
{
    const std::string part = meter_part(row);
    if (launcher.jobs.meter() && launcher.jobs.meter()->counted(part)) {
        launcher.jobs.meter()->leave_out(part, row.reason);
    }
}

void log_row(const Launcher& launcher, const Launcher::UpdateAllRow& row)
{
    std::printf("kv3: launcher: update all: %s %s: %s\n", row.name.c_str(), row.to.c_str(),
                launcher.update_all_row_state(row).c_str());
    std::fflush(stdout);
}

// The row's job: the game's install, or UPDATE for the launcher's row, or
// the tests' stand-in.
void start_row_job(Launcher& launcher, const Launcher::UpdateAllRow& row)
{
    if (launcher.actions.kept.update_all_starter) {
        launcher.actions.kept.update_all_starter(row);
    } else if (row.game < 0) {
        launcher.actions.activate(Launcher::id_update_go);
    } else {
        launcher.actions.install_game_now(row.game);
    }
}

} // namespace

void Actions::open_update_all()
{
    launcher.view.update_all.rows.clear();
    for (const int game : updatable_games(launcher)) {
        Launcher::UpdateAllRow row;
        row.game = game;
        row.name = upgrades::update::game_row(upgrades::update::to_game(game)).name;
        row.from = upgrades::update::version_of_tag(launcher.games.installed_version(game));
        row.to = upgrades::update::version_of_tag(launcher.games[static_cast<std::size_t>(game)].check.release.tag);
        row.running = launcher.queries.game_running(game);
        row.ticked = !row.running;
        launcher.view.update_all.rows.push_back(row);
    }
    if (launcher.checks.launcher_update()) {
        Launcher::UpdateAllRow row;
        row.game = -1;
        row.name = "Hexfall launcher";
        row.from = own_version();
        row.to = upgrades::update::strip_v(launcher.checks.launcher_update()->release.tag);
        launcher.view.update_all.rows.push_back(row);
    }
    if (launcher.view.update_all.rows.empty()) {
        // Nothing is known to be newer: ask, and let the answer open the box.
        if (!launcher.checks.updates_asked() && launcher.jobs.work() == nullptr) {
            launcher.script.open_update_box = true;
            launcher.check_steps.check_for_updates();
        }
        return;
    }
    kept.launcher_anyway = false;
    launcher.view.update_all.state = 1;
    launcher.view.update_all.current = -1;
    for (const Launcher::UpdateAllRow& row : launcher.view.update_all.rows) {
        std::printf("kv3: launcher: update all: %s %s%s\n", row.name.c_str(), row.to.c_str(),
                    row.running ? " (running: can't be ticked)" : "");
    }
    std::fflush(stdout);
    launcher.builder.build_screen();
}

void Actions::start_update_all()
{
    if (launcher.view.update_all.state != 1 || launcher.jobs.work() != nullptr) {
        return;
    }
    std::vector<JobEnds::MeterItem> plan;
    for (Launcher::UpdateAllRow& row : launcher.view.update_all.rows) {
        row.reason.clear();
        if (!row.ticked || row.running) {
            row.state = 6;
            continue;
        }
        row.state = 1;
        if (row.game < 0) {
            plan.push_back(
                JobEnds::MeterItem{"launcher", "the launcher", launcher.checks.launcher_package_size(), false});
        } else {
            plan.push_back(launcher.job_ends.game_meter_item(row.game, row.name));
        }
    }
    if (plan.empty()) {
        launcher.builder.build_screen();
        return;
    }
    launcher.view.update_all.state = 2;
    // The launcher's own update alone keeps the meter its job starts.
    if (plan.size() > 1 || plan.front().name != "launcher") {
        launcher.jobs.start_job_meter("Updates", std::move(plan));
    }
    update_all_next();
}

void Actions::update_all_next()
{
    for (std::size_t r = 0; r < launcher.view.update_all.rows.size(); ++r) {
        Launcher::UpdateAllRow& row = launcher.view.update_all.rows[r];
        if (row.state != 1) {
            continue;
        }
        if (row.game < 0) {
            // The launcher's update restarts it, so it comes after every
            // game and, after a failed one, waits for the player's word.
            const bool any_failed =
                std::any_of(launcher.view.update_all.rows.begin(), launcher.view.update_all.rows.end(),
                            [](const Launcher::UpdateAllRow& other) { return other.state == 5; });
            if ((any_failed && !kept.launcher_anyway) || !launcher.checks.launcher_update()) {
                break;
            }
        } else if (launcher.queries.game_running(row.game)) {
            row.state = 4;
            row.reason = "it's running";
        } else if (!game_of_run(row.game) ||
                   launcher.games[static_cast<std::size_t>(row.game)].check.state != 3) {
            row.state = 4;
            row.reason = "it's up to date already";
        }
        if (row.state == 4) {
            leave_row_out(launcher, row);
            log_row(launcher, row);
            continue;
        }
        row.state = 2;
        launcher.view.update_all.current = static_cast<int>(r);
        std::printf("kv3: launcher: update all: %s %s: at work\n", row.name.c_str(), row.to.c_str());
        std::fflush(stdout);
        if (row.game < 0) {
            kept.chosen_update = launcher.checks.launcher_update();
            launcher.builder.update_notes();
        }
        start_row_job(launcher, row);
        if (launcher.jobs.work() != nullptr) {
            launcher.builder.build_screen();
            return;
        }
        Launcher::UpdateAllRow& failed = launcher.view.update_all.rows[r];
        failed.state = 5;
        failed.reason = "it could not start";
        launcher.view.update_all.current = -1;
        leave_row_out(launcher, failed);
        log_row(launcher, failed);
    }
    launcher.view.update_all.state = 3;
    launcher.view.update_all.current = -1;
    std::string line;
    for (const Launcher::UpdateAllRow& row : launcher.view.update_all.rows) {
        line += (line.empty() ? "" : "; ") + row.name + " " + row.to + ": " + launcher.update_all_row_state(row);
    }
    std::printf("kv3: launcher: update all: ended: %s\n", line.c_str());
    std::fflush(stdout);
    launcher.builder.build_screen();
}

void Actions::update_all_row_done(bool ok, bool canceled, const std::string& message)
{
    if (launcher.view.update_all.current < 0 ||
        static_cast<std::size_t>(launcher.view.update_all.current) >= launcher.view.update_all.rows.size()) {
        return;
    }
    Launcher::UpdateAllRow& row =
        launcher.view.update_all.rows[static_cast<std::size_t>(launcher.view.update_all.current)];
    launcher.view.update_all.current = -1;
    if (ok) {
        row.state = 3;
        row.reason.clear();
    } else if (canceled) {
        row.state = 4;
        row.reason = "canceled";
    } else {
        row.state = 5;
        row.reason = reason_of(message);
        if (row.reason.empty()) {
            row.reason = "it did not finish";
        }
    }
    log_row(launcher, row);
    if (!ok) {
        leave_row_out(launcher, row);
    }
    if (canceled) {
        for (Launcher::UpdateAllRow& waiting : launcher.view.update_all.rows) {
            if (waiting.state == 1) {
                waiting.state = 4;
                waiting.reason = "canceled";
            }
        }
    }
    update_all_next();
}

} // namespace sdlfe
