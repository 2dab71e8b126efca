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

void log_notes(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        std::printf("kv3: launcher: note: %s\n", line.c_str());
    }
    std::fflush(stdout);
}

} // namespace

void Launcher::play()
{
    if (installs.kv3_install.found) {
        if (!games[0].asked_this_pass && !checks.status_thread_joinable(0) && checks.later_ask(0) == nullptr) {
            status_asks.kit_refresh(0);
        }
        if (queries.status_covers(0, installs.kv3_install.folder)) {
            const orvex::GameStatus& answer = games[0].status;
            const auto once = static_cast<std::ptrdiff_t>(
                std::clamp(answer.notes_once, 0, static_cast<int>(answer.notes.size())));
            const std::vector<std::string> lines(answer.notes.begin(), answer.notes.begin() + once);
            log_line("kv3: launcher: %s\n", found_game_at_text(installs.kv3_install.folder, false));
            log_notes(lines);
            view.notes_for_expansion = false;
            selected_game = 0;
            if (show_notes_once(lines, options.kv3_notes, "kv3_notes")) {
                return;
            }
        }
    }
    if (vulkan_result != 0) {
        vulkan_result = check_vulkan();
        if (vulkan_result != 0) {
            show_vulkan_problem();
            return;
        }
    }
    if (!movies_offered && status_asks.movies_pending()) {
        if (jobs.job_running()) {
            // The conversion is a job of its own; it is offered at the next
            // PLAY instead of holding this one up.
            log_line("kv3: launcher: movies: %s\n", "not converted now: a job runs");
        } else {
            movies_offered = true;
            convert_movies([this] { play(); });
            return;
        }
    }
    if (games[0].program.empty()) {
        exit_kind = 1;
        exit_text = installs.kv3_install.folder;
        exit_window = nullptr;
        quit = true;
        return;
    }
    view.screen = ScreenKind::main;
    build_screen();
    if (running[0].process == nullptr) {
        start_game(false);
    }
}

void Launcher::play_expansion()
{
    own::Result verdict;
    const std::vector<std::string> lines = expansion_lines(&verdict);
    log_line("kv3: launcher: %s\n", verdict.message);
    log_notes(lines);
    if (!verdict.ok) {
        view.status = verdict.message;
        view.status_good = false;
        view.screen = ScreenKind::main;
        build_screen();
        return;
    }
    selected_game = 1;
    view.notes_for_expansion = true;
    if (show_notes_once(lines, options.qm_notes, "qm_notes")) {
        return;
    }
    view.notes_for_expansion = false;
    start_game(true);
}

bool Launcher::show_notes_once(const std::vector<std::string>& lines, std::string& kept, const std::string& key)
{
    const std::string hash = notes_hash(lines);
    if (lines.empty() || kept == hash) {
        return false;
    }
    // Kept before the page is read: leaving the page without OK does not
    // bring the same notes back.
    kept = hash;
    set_cfg_key(options.write_dir, key, hash);
    view.notes = lines;
    log_line("kv3: launcher: %s's notes shown\n", view.notes_for_expansion ? "Quillmoor" : "Korvath 3");
    view.notes_then_play = true;
    view.status.clear();
    view.screen = ScreenKind::notes;
    build_screen();
    if (script.notes_accept || options.script.go) {
        script.notes_accept = false;
        actions.activate(id_notes_ok);
    }
    return true;
}

void Launcher::show_vulkan_problem()
{
    view.confirm_text = vulkan_advice(vulkan_result);
    view.confirm_kind = ConfirmKind::vulkan;
    log_line("kv3: launcher: %s\n", view.confirm_text);
    view.screen = ScreenKind::confirm;
    build_screen();
}

void Launcher::convert_movies(std::function<void()> then)
{
    jobs.set_after_movies(std::move(then));
    const bool can_convert =
        queries.status_covers(0, installs.kv3_install.found ? installs.kv3_install.folder : std::string()) &&
        games[0].status.play > 0 && !jobs.job_running();
    if (can_convert) {
        served_work(job_first_run, "CONVERTING THE MOVIES", {"--first-run", "movies"}, 0);
        return;
    }
    if (jobs.after_movies()) {
        const std::function<void()> go_on = jobs.take_after_movies();
        go_on();
    }
}

} // namespace sdlfe
