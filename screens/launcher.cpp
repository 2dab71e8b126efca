/*
 * Makes and ends the Launcher and gives it a few display helpers. The constructor sets the UI
 * pulse and clears the closing flag once every member exists. The destructor opens the first-frame
 * gate, then gathers threads, callbacks and SDL handles into a LauncherEnd for end_launcher, and
 * only then ends the job. update_all_row_state turns a row's state and the job's meter into the
 * words of the UPDATE ALL screen.
 */
#include "screens/launcher.h"

#include "net/closing.h"
#include "screens/launcher_end.h"
#include "startup/version.h"
#include "upgrades/self_update/launcher_assets.h"
#include "upgrades/versions.h"

#include <SDL3/SDL_events.h>

#include <cstdlib>

namespace sdlfe {

namespace {

bool in_run(int game) { return game >= 0 && static_cast<std::size_t>(game) < max_games; }

} // namespace

long frame_limit_of(const ScriptedRun& script)
{
    // Text that strtol cannot read as a number gives 0, the same as no limit.
    return script.frames ? std::strtol(script.frames->c_str(), nullptr, 10) : 0;
}

// The members take their values in declaration order; the closing flag is
// cleared last, once everything a background ask may look at exists.
Launcher::Launcher(const LauncherOptions& launcher_options)
    : options(launcher_options)
{
    ui.hold_pulse_at(options.script.pulse_ms);
    set_closing(false);
}

Launcher::~Launcher()
{
    // The threads below are joined: none of them waits for a frame now.
    checks.first_frame_gate().open();
    LauncherEnd end;
    end.catalog_fetch = checks.catalog_fetch_thread();
    // These callbacks capture this; end_launcher runs them before the destructor returns, while
    // every member still exists.
    end.asks_unfinished = [this] { return status_asks.later_asks_pending(); };
    end.tries = checks.later_ask_looks();
    end.step_ms = checks.later_ask_look_ms();
    end.end_games_check = [this] { checks.end_games_check(); };
    end.end_self_check = [this] { checks.end_self_check(); };
    end.renderer = &renderer;
    end.window = &window;
    end.status_threads = checks.status_threads();
    end.count_threads = &counts.count_threads();
    end.sounds = &audio.sounds;
    end.remove_event_watch = [this] { SDL_RemoveEventWatch(&Launcher::on_window_event, this); };
    end.shutdown_ui = [this] { ui.shutdown(); };
    end_launcher(end);
    // The job goes with the members, after everything above.
    jobs.end_job();
}

std::string Launcher::update_all_row_state(const UpdateAllRow& row) const
{
    // Only an index inside the run's table is looked up in running, so a negative row is never
    // counted as running.
    const bool game_running = in_run(row.game) && running[static_cast<std::size_t>(row.game)].process != nullptr;
    switch (row.state) {
    case 0:
        if (game_running) {
            return "running: close it to update";
        }
        // A negative game is the launcher's own row.
        return row.game < 0 ? "last: it restarts" : "";
    case 1:
        // A waiting row says it restarts when the whole UPDATE ALL state is 3.
        return view.update_all.state == 3 ? "not yet: it restarts" : "waiting";
    case 2: {
        if (jobs.work() == nullptr) {
            return "starting";
        }
        // The job's meter_mode picks the words: 3 is setting up, any mode other than 1 has no byte
        // count, and 1 shows a download.
        const int mode = jobs.work()->meter_mode.load();
        if (mode == 3) {
            return "setting up";
        }
        if (mode != 1) {
            return "checking and installing";
        }
        std::uint64_t size = 0;
        if (row.game < 0) {
            // The launcher's own row takes its package size from the checks, and a game row takes
            // it from the queries; a size of 0 gives no percent.
            size = checks.launcher_package_size();
        } else if (in_run(row.game)) {
            size = queries.package_size(row.game);
        }
        if (size == 0) {
            return "downloading";
        }
        // For example, 450 of 1000 bytes gives 45. The percent is held at 99, so a row never shows
        // 100% before it turns done.
        std::uint64_t percent = jobs.work()->bytes.load() * 100 / size;
        return "downloading " + std::to_string(percent > 99 ? 99 : percent) + "%";
    }
    case 3:
        return "done";
    case 4:
        return "skipped: " + row.reason;
    case 5:
        return "failed: " + row.reason;
    case 6:
        return game_running ? "skipped: it's running" : "left for now";
    default:
        return "";
    }
}

std::string Launcher::expansion_line() const
{
    std::string line = "Using Quillmoor at " + installs.expansion_folder;
    // Both flags give one joined sentence, and either flag alone gives its own sentence.
    if (play_options.expansion_no_music && play_options.expansion_low_sounds) {
        line += ". No music, low-quality sounds.";
    } else if (play_options.expansion_no_music) {
        line += ". No music.";
    } else if (play_options.expansion_low_sounds) {
        line += ". Low-quality sounds.";
    }
    return line;
}

std::string launcher_title()
{
    const std::string version = upgrades::update::strip_v(launcher_version_text);
    // With no version text left after strip_v, the title has no trailing space.
    return version.empty() ? "Hexfall launcher" : "Hexfall launcher " + version;
}

} // namespace sdlfe
