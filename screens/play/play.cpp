// PLAY of the main game and of its expansion: the checks that come before a
// start (the game's notes once, Vulkan while it is missing, the main game's
// movies once a run), then the start.
#include "screens/launcher.h"
#include "screens/log_line.h"
#include "screens/play/notes_hash.h"

#include "games/kv3_cfg.h"
#include "startup/vulkan_check.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace sdlfe {

namespace {

// Each note goes to standard output under its own prefix, and the flush puts the lines out at once
// instead of whenever the stdout buffer fills.
void log_notes(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        std::printf("kv3: launcher: note: %s\n", line.c_str());
    }
    std::fflush(stdout);
}

} // namespace

// The checks run in a fixed order, and each can end this PLAY early: the main game's once-shown
// notes, then Vulkan, then the movies offer, then the program check, and only then the start.
void PlayFlow::play()
{
    if (launcher.installs.kv3_install.found) {
        // A fresh status for slot 0 is asked only once per pass, and only when no status thread
        // for it is still joinable and no later ask is queued, so repeated presses do not stack
        // asks.
        if (!launcher.games[0].asked_this_pass && !launcher.checks.status_thread_joinable(0) &&
            launcher.checks.later_ask(0) == nullptr) {
            launcher.status_asks.kit_refresh(0);
        }
        if (launcher.queries.status_covers(0, launcher.installs.kv3_install.folder)) {
            const orvex::GameStatus& answer = launcher.games[0].status;
            // Clamping keeps the copy inside the notes. A notes_once of -2 gives no lines, and 7
            // with 5 notes gives all 5.
            const auto once = static_cast<std::ptrdiff_t>(
                std::clamp(answer.notes_once, 0, static_cast<int>(answer.notes.size())));
            const std::vector<std::string> lines(answer.notes.begin(), answer.notes.begin() + once);
            log_line("kv3: launcher: %s\n", found_game_at_text(launcher.installs.kv3_install.folder, false));
            log_notes(lines);
            // Set before show_notes_once, which reads it to name the game in its log line.
            launcher.view.notes_for_expansion = false;
            launcher.selected_game = 0;
            if (show_notes_once(lines, launcher.options.kv3_notes, "kv3_notes")) {
                return;
            }
        }
    }
    // A nonzero result is checked again on every PLAY. Once a check gives zero, later presses skip
    // the check.
    if (launcher.vulkan_result != 0) {
        launcher.vulkan_result = check_vulkan();
        if (launcher.vulkan_result != 0) {
            show_vulkan_problem();
            return;
        }
    }
    if (!movies_offered && launcher.status_asks.movies_pending()) {
        if (launcher.jobs.job_running()) {
            // The conversion is a job of its own; it is offered at the next
            // PLAY instead of holding this one up.
            log_line("kv3: launcher: movies: %s\n", "not converted now: a job runs");
        } else {
            // Set before the call because convert_movies may run the continuation at once. The
            // nested play() then skips this branch instead of offering again.
            movies_offered = true;
            convert_movies([this] { play(); });
            return;
        }
    }
    // Without a program the run ends, with the install folder as the exit text, instead of
    // starting anything.
    if (launcher.games[0].program.empty()) {
        launcher.run_exit.exit.kind = 1;
        launcher.run_exit.exit.text = launcher.installs.kv3_install.folder;
        launcher.run_exit.exit.window = nullptr;
        launcher.run_exit.quit = true;
        return;
    }
    launcher.view.screen = ScreenKind::main;
    launcher.builder.build_screen();
    if (launcher.running[0].process == nullptr) {
        start_game(false);
    }
}

// When expansion_lines fails, its message goes to the status line on the main screen and nothing
// starts.
void PlayFlow::play_expansion()
{
    own::Result verdict;
    const std::vector<std::string> lines = launcher.expansion_lines(&verdict);
    log_line("kv3: launcher: %s\n", verdict.message);
    log_notes(lines);
    if (!verdict.ok) {
        launcher.view.status = verdict.message;
        launcher.view.status_good = false;
        launcher.view.screen = ScreenKind::main;
        launcher.builder.build_screen();
        return;
    }
    launcher.selected_game = 1;
    launcher.view.notes_for_expansion = true;
    if (show_notes_once(lines, launcher.options.qm_notes, "qm_notes")) {
        return;
    }
    // Reached only when no notes page opened. When the page does open, the flag stays true so the
    // page belongs to the expansion.
    launcher.view.notes_for_expansion = false;
    start_game(true);
}

// Empty notes, or notes whose checksum is already kept, give false and let the caller go on. Any
// other notes store the new checksum in memory and in the config under `key`, then open the notes
// page with notes_then_play set.
bool PlayFlow::show_notes_once(const std::vector<std::string>& lines, std::string& kept, const std::string& key)
{
    const std::string hash = notes_hash(lines);
    if (lines.empty() || kept == hash) {
        return false;
    }
    // Kept before the page is read: leaving the page without OK does not
    // bring the same notes back.
    kept = hash;
    set_cfg_key(launcher.options.write_dir, key, hash);
    launcher.view.notes = lines;
    log_line("kv3: launcher: %s's notes shown\n", launcher.view.notes_for_expansion ? "Quillmoor" : "Korvath 3");
    launcher.view.notes_then_play = true;
    launcher.view.status.clear();
    launcher.view.screen = ScreenKind::notes;
    launcher.builder.build_screen();
    if (launcher.script.notes_accept || launcher.options.script.go) {
        // The scripted accept is one-shot, while options.script.go stays set and accepts every
        // notes page.
        launcher.script.notes_accept = false;
        launcher.actions.activate(Launcher::id_notes_ok);
    }
    return true;
}

void PlayFlow::show_vulkan_problem()
{
    launcher.view.confirm_text = vulkan_advice(launcher.vulkan_result);
    launcher.view.confirm_kind = ConfirmKind::vulkan;
    log_line("kv3: launcher: %s\n", launcher.view.confirm_text);
    launcher.view.screen = ScreenKind::confirm;
    launcher.builder.build_screen();
}

// The continuation is stored first. If the status covers the found install, play is above 0 and no
// job runs, a first-run job is started and the continuation stays stored. Otherwise it is taken
// out and run now, so PLAY goes on without conversion.
void PlayFlow::convert_movies(std::function<void()> then)
{
    launcher.jobs.set_after_movies(std::move(then));
    const bool can_convert =
        launcher.queries.status_covers(0, launcher.installs.kv3_install.found ? launcher.installs.kv3_install.folder
                                                                              : std::string()) &&
        launcher.games[0].status.play > 0 && !launcher.jobs.job_running();
    if (can_convert) {
        launcher.job_ends.served_work(Launcher::job_first_run, "CONVERTING THE MOVIES", {"--first-run", "movies"}, 0);
        return;
    }
    if (launcher.jobs.after_movies()) {
        const std::function<void()> go_on = launcher.jobs.take_after_movies();
        go_on();
    }
}

} // namespace sdlfe
