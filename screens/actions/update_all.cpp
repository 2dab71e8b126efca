// UPDATE ALL: the box's rows, the run that updates every ticked game one job
// after another and the launcher itself last, and each row's result. The
// run's jobs keep the main screen, so the box shows every row's progress.
#include "screens/launcher.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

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

} // namespace

void Launcher::open_update_all()
{
    update_all_rows.clear();
    for (const int game : updatable_games()) {
        UpdateAllRow row;
        row.game = game;
        row.name = upgrades::update::game_row(upgrades::update::to_game(game)).name;
        row.from = upgrades::update::version_of_tag(games.installed_version(game));
        row.to = upgrades::update::version_of_tag(games[static_cast<std::size_t>(game)].check.release.tag);
        row.running = game_running(game);
        row.ticked = !row.running;
        update_all_rows.push_back(row);
    }
    if (checks.launcher_update()) {
        UpdateAllRow row;
        row.game = -1;
        row.name = "Hexfall launcher";
        row.from = own_version();
        row.to = upgrades::update::strip_v(checks.launcher_update()->release.tag);
        update_all_rows.push_back(row);
    }
    if (update_all_rows.empty()) {
        // Nothing is known to be newer: ask, and let the answer open the box.
        if (!checks.updates_asked() && jobs.work() == nullptr) {
            script.open_update_box = true;
            check_for_updates();
        }
        return;
    }
    launcher_anyway = false;
    update_all_state = 1;
    update_all_current = -1;
    for (const UpdateAllRow& row : update_all_rows) {
        std::printf("kv3: launcher: update all: %s %s%s\n", row.name.c_str(), row.to.c_str(),
                    row.running ? " (running: can't be ticked)" : "");
    }
    std::fflush(stdout);
    build_screen();
}

void Launcher::start_update_all()
{
    if (update_all_state != 1 || jobs.work() != nullptr) {
        return;
    }
    std::vector<MeterItem> plan;
    for (UpdateAllRow& row : update_all_rows) {
        row.reason.clear();
        if (!row.ticked || row.running) {
            row.state = 6;
            continue;
        }
        row.state = 1;
        if (row.game < 0) {
            plan.push_back(MeterItem{"launcher", "the launcher", checks.launcher_package_size(), false});
        } else {
            plan.push_back(game_meter_item(row.game, row.name));
        }
    }
    if (plan.empty()) {
        build_screen();
        return;
    }
    update_all_state = 2;
    // The launcher's own update alone keeps the meter its job starts.
    if (plan.size() > 1 || plan.front().name != "launcher") {
        jobs.start_job_meter("Updates", std::move(plan));
    }
    update_all_next();
}

void Launcher::leave_row_out(const UpdateAllRow& row)
{
    const std::string part = meter_part(row);
    if (jobs.meter() && jobs.meter()->counted(part)) {
        jobs.meter()->leave_out(part, row.reason);
    }
}

void Launcher::log_row(const UpdateAllRow& row) const
{
    std::printf("kv3: launcher: update all: %s %s: %s\n", row.name.c_str(), row.to.c_str(),
                update_all_row_state(row).c_str());
    std::fflush(stdout);
}

void Launcher::start_row_job(const UpdateAllRow& row)
{
    if (update_all_starter) {
        update_all_starter(row);
    } else if (row.game < 0) {
        activate(id_update_go);
    } else {
        install_game_now(row.game);
    }
}

void Launcher::update_all_next()
{
    for (std::size_t r = 0; r < update_all_rows.size(); ++r) {
        UpdateAllRow& row = update_all_rows[r];
        if (row.state != 1) {
            continue;
        }
        if (row.game < 0) {
            // The launcher's update restarts it, so it comes after every
            // game and, after a failed one, waits for the player's word.
            const bool any_failed = std::any_of(update_all_rows.begin(), update_all_rows.end(),
                                                [](const UpdateAllRow& other) { return other.state == 5; });
            if ((any_failed && !launcher_anyway) || !checks.launcher_update()) {
                break;
            }
        } else if (game_running(row.game)) {
            row.state = 4;
            row.reason = "it's running";
        } else if (!game_of_run(row.game) || games[static_cast<std::size_t>(row.game)].check.state != 3) {
            row.state = 4;
            row.reason = "it's up to date already";
        }
        if (row.state == 4) {
            leave_row_out(row);
            log_row(row);
            continue;
        }
        row.state = 2;
        update_all_current = static_cast<int>(r);
        std::printf("kv3: launcher: update all: %s %s: at work\n", row.name.c_str(), row.to.c_str());
        std::fflush(stdout);
        if (row.game < 0) {
            chosen_update = checks.launcher_update();
            update_notes();
        }
        start_row_job(row);
        if (jobs.work() != nullptr) {
            build_screen();
            return;
        }
        UpdateAllRow& failed = update_all_rows[r];
        failed.state = 5;
        failed.reason = "it could not start";
        update_all_current = -1;
        leave_row_out(failed);
        log_row(failed);
    }
    update_all_state = 3;
    update_all_current = -1;
    std::string line;
    for (const UpdateAllRow& row : update_all_rows) {
        line += (line.empty() ? "" : "; ") + row.name + " " + row.to + ": " + update_all_row_state(row);
    }
    std::printf("kv3: launcher: update all: ended: %s\n", line.c_str());
    std::fflush(stdout);
    build_screen();
}

void Launcher::update_all_row_done(bool ok, bool canceled, const std::string& message)
{
    if (update_all_current < 0 || static_cast<std::size_t>(update_all_current) >= update_all_rows.size()) {
        return;
    }
    UpdateAllRow& row = update_all_rows[static_cast<std::size_t>(update_all_current)];
    update_all_current = -1;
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
    log_row(row);
    if (!ok) {
        leave_row_out(row);
    }
    if (canceled) {
        for (UpdateAllRow& waiting : update_all_rows) {
            if (waiting.state == 1) {
                waiting.state = 4;
                waiting.reason = "canceled";
            }
        }
    }
    update_all_next();
}

} // namespace sdlfe
