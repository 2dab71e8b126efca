/*
 * Script settings in the launcher's options.script drive the run through the hooks here.
 * run_start_hooks runs once and presses what the script asked for, then decides whether the run
 * quits now or waits. run_pass_hooks, run_update_all_hooks and run_end_test run on each pass, and
 * marks in launcher.script keep each scripted press to once a run. Every press goes through
 * launcher.actions, the same way a player's would, and a log line on stdout reports it. The run
 * ends through run_exit.quit, and end_when_idle holds that quit back until no picker, job, running
 * game or later status ask is left.
 */
#include "screens/script/script_hooks.h"

#include "screens/launcher.h"
#include "screens/view/screen_texts.h"
#include "upgrades/run_games.h"

#include <cstdio>
#include <filesystem>

namespace sdlfe {

namespace {

// Launcher::picked purpose: the folder the data folder moves to.
constexpr int pick_data_folder = Launcher::id_move_elsewhere;

// Indexes into launcher.games and the actions' game arguments: 1 is the expansion and 2 is the KV1
// game; files_ready is compared with a status's files_state.
constexpr int expansion_game = 1;
constexpr int kv1_game = 2;
constexpr int files_ready = 1;

// The error_code overload turns a path that cannot be checked into false instead of an exception.
bool path_exists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// The flush puts each line on stdout at once, in order with the printf lines of other files.
void log_line(const std::string& line)
{
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

// An open folder picker, or its notice, means the run is still waiting for a pick.
bool picker_pending(const Launcher& launcher) { return launcher.view.picker_open || launcher.view.picker_notice; }

std::string script_name(const Launcher::Button& button)
{
    return button.name.empty() ? button.label : button.name;
}

// An index outside the catalog gives an empty key, so it never equals a script's untick key.
std::string game_key(int game)
{
    if (game < 0 || static_cast<std::size_t>(game) >= upgrades::update::game_count()) {
        return {};
    }
    return upgrades::update::catalog_game(upgrades::update::to_game(game)).key;
}

// Presses KV1's PLAY. With a pick, it may also accept the found confirm and look at the pick as a
// kit. It then either quits the run or leaves it to end once idle.
void press_kv1(Launcher& launcher, const std::optional<std::string>& pick)
{
    const bool answered = launcher.checks.status_answered(kv1_game);
    const orvex::GameStatus& status = launcher.games[kv1_game].status;
    // For example, a copy with files_state 1 and an empty note is playable as it is, so
    // found_accept stays false. The same copy carrying the not-set-up note is accepted.
    if (pick && answered && status.setup > 0 &&
        !(status.files_state == files_ready && status.note != "found by the search, not set up yet")) {
        // A set-up copy that cannot be played as it is (files not ready, or
        // only found by the search) is accepted without a player.
        launcher.script.found_accept = true;
    }
    launcher.actions.activate(Launcher::id_play_kv1);
    if (pick && launcher.view.screen == Launcher::ScreenKind::find && launcher.actions.kept.files_game == kv1_game) {
        launcher.job_ends.kit_look(*pick);
    }
    // The run goes on only while there is something to wait for.
    if (picker_pending(launcher) || launcher.jobs.work() != nullptr || launcher.status_asks.later_asks_pending()) {
        launcher.script.end_when_idle = true;
        launcher.run_exit.quit = false;
    } else {
        launcher.run_exit.quit = true;
        launcher.script.end_when_idle = false;
    }
}

// Three cases. With a known expansion folder, it presses PLAY and quits only when no expansion
// process started. With only an offered expansion and the go option, it presses PLAY and leaves
// play_expansion_when_ready for the actions. Otherwise it quits.
void play_expansion_on_start(Launcher& launcher)
{
    if (!launcher.installs.expansion_folder.empty()) {
        launcher.script.notes_accept = true;
        launcher.actions.activate(Launcher::id_play_expansion);
        launcher.script.play_pressed = true;
        launcher.run_exit.quit = launcher.running[expansion_game].process == nullptr;
    } else if (!launcher.installs.expansion_offered.empty() && launcher.options.script.go) {
        launcher.script.play_expansion_when_ready = true;
        launcher.script.play_pressed = true;
        launcher.actions.activate(Launcher::id_play_expansion);
    } else {
        launcher.run_exit.quit = true;
    }
}

void pick_and_play(Launcher& launcher)
{
    const std::optional<std::string>& pick = launcher.options.script.pick;
    bool expansion_pressed = false;
    // The early expansion press happens before the pick is looked at. expansion_pressed then keeps
    // play_expansion_on_start from pressing a second time.
    if (launcher.options.launcher_qm && !launcher.options.qm_program.empty() &&
        launcher.installs.expansion_folder.empty() && pick) {
        launcher.script.play_expansion_when_ready = true;
        launcher.actions.activate(Launcher::id_play_expansion);
        launcher.script.play_pressed = true;
        expansion_pressed = true;
    }
    // The pick is only looked at on the find screen or with no KV3 install found. no_play leaves
    // the game accepted but not played.
    if (pick && (launcher.view.screen == Launcher::ScreenKind::find || !launcher.installs.kv3_install.found)) {
        launcher.script.found_accept = true;
        launcher.script.notes_accept = true;
        if (!launcher.options.script.no_play) {
            launcher.script.play_expansion_when_ready = true;
        }
        launcher.actions.look_at(*pick);
    }
    if (launcher.options.launcher_kv1) {
        press_kv1(launcher, pick);
    }
    if (launcher.options.launcher_qm && !expansion_pressed) {
        play_expansion_on_start(launcher);
    }
}

} // namespace

// Wrapping both sides in commas matches only whole words. The list "checks,running" becomes
// ",checks,running,", which holds ",running," but not ",run,".
bool list_has_word(const char* list, std::string_view word)
{
    if (list == nullptr) {
        return false;
    }
    const std::string words = "," + std::string(list) + ",";
    return words.find("," + std::string(word) + ",") != std::string::npos;
}

// Order: PLAY for the main game, navigation, the files page, a data move, an add from disc, then
// the pick and the KV1 and expansion presses.
void run_start_hooks(Launcher& launcher)
{
    if (launcher.options.launcher_play) {
        launcher.script.notes_accept = true;
        launcher.actions.activate(Launcher::id_play_main);
    }
    const ScriptedRun& script = launcher.options.script;
    // With nav_late set, the same nav words wait for nav_late_hook instead.
    if (!script.nav_late) {
        launcher.navigate_words(text_or_null(script.nav));
    }
    // Only "qm" and "kv1" open a files page; any other value opens none.
    if (script.files == "qm") {
        launcher.actions.open_game_files(expansion_game);
    } else if (script.files == "kv1") {
        launcher.actions.open_game_files(kv1_game);
    }
    // The move folder is handed over as if picked in the picker. When that leads to the move
    // confirm, MOVE is pressed too.
    if (script.move_to) {
        launcher.script.from_hook = true;
        launcher.actions.picked(pick_data_folder, *script.move_to);
        if (launcher.view.screen == Launcher::ScreenKind::confirm &&
            launcher.view.confirm_kind == Launcher::ConfirmKind::move_data) {
            launcher.actions.activate(Launcher::id_move);
        }
    }
    if (script.add) {
        launcher.actions.add_from_disc(*script.add);
    }
    pick_and_play(launcher);
}

void run_update_all_hooks(Launcher& launcher)
{
    // Nothing is pressed while the launcher's own check runs.
    if (launcher.checks.self_check() != nullptr) {
        return;
    }
    const ScriptedRun& script = launcher.options.script;
    const bool all = script.update_all;
    const bool go = script.update_go && launcher.checks.launcher_update();
    // UPDATE ALL is pressed once a run, and only with the box at state 0 and at least one update
    // counted.
    if ((all || go) && launcher.view.update_all.state == 0 && update_all_count(launcher) > 0 &&
        !launcher.script.update_all_pressed) {
        // With update_when, each pass waits until that path exists.
        if (!script.update_when || path_exists(*script.update_when)) {
            launcher.script.update_all_pressed = true;
            log_line("kv3: launcher: pressed UPDATE ALL (" + std::to_string(update_all_count(launcher)) + ")\n");
            launcher.actions.open_update_all();
            // Rows with game below 0 keep their tick. Without update_all, every game row is
            // unticked. With update_untick, only the row whose catalog key matches is unticked.
            for (Launcher::UpdateAllRow& row : launcher.view.update_all.rows) {
                if (row.game < 0) {
                    continue;
                }
                if (!all || (script.update_untick && game_key(row.game) == *script.update_untick)) {
                    row.ticked = false;
                }
            }
            // The screen is rebuilt so the box shows the changed ticks before its button is
            // pressed.
            launcher.builder.build_screen();
            log_line("kv3: launcher: pressed UPDATE ALL (the box's)\n");
            launcher.actions.activate(Launcher::id_update_all);
        }
    }
    // UPDATE LAUNCHER is pressed once, when the box state is 3 and the button is on screen and
    // enabled.
    if (script.update_launcher && launcher.view.update_all.state == 3 &&
        !launcher.script.update_launcher_pressed) {
        for (const Launcher::Button& button : launcher.view.buttons) {
            if (button.id == Launcher::id_update_launcher && button.enabled) {
                launcher.script.update_launcher_pressed = true;
                log_line("kv3: launcher: pressed UPDATE LAUNCHER\n");
                launcher.actions.activate(Launcher::id_update_launcher);
                break;
            }
        }
    }
}

namespace {

// Presses, once and only on the main screen, the enabled button whose name (or label, when it has
// no name) equals the script's press text, and waits for press_when's path when one is given.
void press_hook(Launcher& launcher)
{
    const ScriptedRun& script = launcher.options.script;
    if (!script.press || launcher.script.script_pressed || launcher.view.screen != Launcher::ScreenKind::main) {
        return;
    }
    const std::string& name = *script.press;
    int found = -1;
    // Each later match overwrites found, so the last matching button in screen order is pressed.
    for (std::size_t i = 0; i < launcher.view.buttons.size(); ++i) {
        if (launcher.view.buttons[i].enabled && script_name(launcher.view.buttons[i]) == name) {
            found = static_cast<int>(i);
        }
    }
    if (found < 0) {
        return;
    }
    if (script.press_when && !path_exists(*script.press_when)) {
        return;
    }
    launcher.script.script_pressed = true;
    // While the automatic fetch of original files is running, the log line also carries the card's
    // progress text.
    if (launcher.script.fetched_without_press && launcher.jobs.work() != nullptr) {
        log_line("kv3: launcher: pressed " + name + " (its card: " + launcher.jobs.work_progress_text() + ")\n");
    } else {
        log_line("kv3: launcher: pressed " + name + "\n");
    }
    launcher.actions.activate(launcher.view.buttons[static_cast<std::size_t>(found)].id);
}

// Waits until both the games check and the self check have ended. A nav_late starting with "/" is
// a path that must exist first. The hook then navigates with the nav words, once.
void nav_late_hook(Launcher& launcher)
{
    const ScriptedRun& script = launcher.options.script;
    if (!script.nav_late || launcher.checks.games_check() != nullptr || launcher.checks.self_check() != nullptr ||
        launcher.script.nav_late_done) {
        return;
    }
    std::fflush(stdout);
    const std::string& late = *script.nav_late;
    if (late.starts_with('/') && !path_exists(late)) {
        return;
    }
    launcher.script.nav_late_done = true;
    launcher.navigate_words(text_or_null(script.nav));
}

} // namespace

// press_hook runs before nav_late_hook, so a press and a late navigation on the same pass happen
// in that order.
void run_pass_hooks(Launcher& launcher)
{
    press_hook(launcher);
    nav_late_hook(launcher);
    // The install-from-file button is pressed once, on the main screen with no job running.
    if (launcher.options.script.install_file && !launcher.script.install_file_done &&
        launcher.view.screen == Launcher::ScreenKind::main && launcher.jobs.work() == nullptr) {
        launcher.script.install_file_done = true;
        launcher.actions.activate(Launcher::id_install_from_file);
    }
    // A run that start hooks left waiting ends here once no picker, job, running game or later ask
    // remains.
    if (launcher.script.end_when_idle && !picker_pending(launcher) && launcher.jobs.work() == nullptr &&
        !launcher.running.any() && !launcher.status_asks.later_asks_pending()) {
        launcher.run_exit.quit = true;
    }
}

// Ends the run after frame_limit frames unless a scripted install or update is still under way, or
// a frames_hold word still applies. For example, with limit 100 and frames_hold "checks", frame
// 100 passes on while a check or job runs, and the first pass after they end quits.
void run_end_test(Launcher& launcher)
{
    const ScriptedRun& script = launcher.options.script;
    const bool job = launcher.jobs.work() != nullptr;
    const bool meter = launcher.jobs.meter() != nullptr;
    bool hold = false;
    if (script.game_install) {
        // The run also waits for the install's count, which is sent as the job ends.
        hold = (!launcher.checks.games_check_taken() && launcher.checks.games_check() != nullptr) || job || meter ||
               launcher.counts.counts_sending() > 0;
    }
    if (!hold && script.install_file) {
        // From the press through the picker, the check and the install to its count.
        hold = !launcher.script.install_file_done || picker_pending(launcher) || job || meter ||
               launcher.counts.counts_sending() > 0;
    }
    if (!hold && script.update_all) {
        // The last update's count is sent as its job ends: the run waits for it too.
        hold = job || launcher.view.update_all.state == 2 ||
               (!launcher.script.update_all_pressed && update_all_count(launcher) > 0) ||
               launcher.counts.counts_sending() > 0;
    }
    // frames_hold may name "checks", "running" or both. Any other word holds nothing.
    const char* frames_hold = text_or_null(script.frames_hold);
    bool busy = false;
    if (list_has_word(frames_hold, "checks")) {
        busy = launcher.checks.self_check() != nullptr || launcher.checks.games_check() != nullptr || job || meter ||
               picker_pending(launcher);
    }
    if (list_has_word(frames_hold, "running")) {
        busy = busy || launcher.running.any();
    }
    // A frame_limit of 0 or less never ends the run here.
    if (launcher.frames.frame_limit > 0 &&
        launcher.frames.frames_drawn >= static_cast<std::uint64_t>(launcher.frames.frame_limit) &&
        !launcher.status_asks.later_asks_pending() && !hold && !busy) {
        launcher.run_exit.quit = true;
    }
}

// Only takes a picture when frame_shot names a path.
void save_frame_shot(Launcher& launcher)
{
    if (const std::optional<std::string>& path = launcher.options.script.frame_shot) {
        launcher.screenshot(*path);
    }
}

} // namespace sdlfe
