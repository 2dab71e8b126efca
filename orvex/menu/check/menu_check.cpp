// CHECK MY FILES: starting, stopping and logging the files check, and its
// page. The check runs on a worker of its own; the game's thread only reads
// its progress under the check's lock and its results once it is done.
#include "orvex/menu/check/check_lines.h"
#include "orvex/menu/check/check_worker.h"
#include "orvex/menu/menu_impl.h"
#include "orvex/sdl/text/text_layout.h"
#include "orvex/sdl/thread_start.h"
#include "orvex/update/settings/kit_settings.h"

#include <string>

namespace orvex::sdl {

namespace {

constexpr int kCheckNow = 50;
constexpr int kCancelCheck = 51;

} // namespace

void GameMenu::Impl::start_check()
{
    // The older check, finished or not, is stopped and joined before the
    // new one takes its place.
    files_check.reset();
    files_check = std::make_unique<CheckState>();
    log("menu: checking the files");
    CheckState* state = files_check.get();
    std::string refused;
    if (!start_thread(state->thread, [state, job = check_job(hooks)] { run_check(*state, job); }, &refused)) {
        // No thread to be had: there is no check to show, only why.
        files_check.reset();
        log("menu: the check could not start: " + refused);
        status = "The check could not start.";
        status_is_error = true;
        dirty = true;
        return;
    }
    dirty = true;
    focus = kCancelCheck;
}

void GameMenu::Impl::cancel_check()
{
    log("menu: check cancelled");
    // Waits here for the worker to let go, after the piece of the file it
    // is reading.
    std::unique_ptr<CheckState> stopping = std::move(files_check);
    stopping.reset();
    dirty = true;
    focus = kCheckNow;
}

void GameMenu::Impl::log_check()
{
    if (!files_check || !files_check->done.load() || !files_check->thread.joinable()) {
        return;
    }
    files_check->thread.join();
    for (const CheckResult& result : files_check->results) {
        for (const std::string& line : check_log_lines(result)) {
            log(line);
        }
    }
    if (focus == kCancelCheck) {
        focus = kCheckNow;
    }
    dirty = true;
}

void GameMenu::Impl::check_page(float x, float y, float w)
{
    y += paragraph17(body_font,
                     "Checks the program and the game files against the record made when they were installed. Mods, "
                     "saves and anything added later are not looked at.",
                     colour_word(theme.text_dim), x, y, w)
         + 14;

    if (files_check && !files_check->done.load()) {
        std::string label;
        std::string current;
        int done = 0;
        int total = 0;
        {
            const std::lock_guard<std::mutex> hold(files_check->lock);
            label = files_check->label;
            current = files_check->current;
            done = files_check->count_done;
            total = files_check->count_total;
        }
        // Only a drawing pass shows the count: a layout pass between two
        // frames must not hide a count that was never drawn.
        if (drawing) {
            check_drawn = done;
        }
        y += paragraph17(body_font, check_progress_line(label, done, total), colour_word(theme.text_main), x, y, w)
             + 6;
        fill_rect({x, y, w, 8}, colour_word(theme.box));
        outline_rect({x, y, w, 8}, colour_word(theme.line));
        if (total != 0) {
            fill_rect({x + 1, y + 1, (w - 2) * static_cast<float>(done) / static_cast<float>(total), 6},
                      colour_word(theme.accent));
        }
        y += 16;
        if (drawing) {
            text_line(body_font, fit_text(body_font, current, 15, static_cast<int>(w), kPathHead), 15,
                      colour_word(theme.text_dim), x, y + 9);
        }
        y += 30;
        secondary_button(kCancelCheck, "CANCEL", x, y);
        return;
    }

    if (hooks.program_folder.empty() && hooks.files_folder.empty()) {
        paragraph17(body_font, "This game gives no files to check.", colour_word(theme.text_dim), x, y, w);
        return;
    }

    primary_button(kCheckNow, files_check ? "CHECK AGAIN" : "CHECK NOW", x, y);
    if (!files_check) {
        return;
    }
    y += 62;
    const int listed = orvex::kit_settings().check_listed;
    for (const CheckResult& result : files_check->results) {
        for (const CheckLine& line : check_result_lines(result, listed)) {
            const std::uint32_t line_colour = colour_word(line.problem ? theme.warning : theme.result);
            if (line.text.rfind("    ", 0) == 0) {
                y += paragraph16(body_font, line.text.substr(4), line_colour, x + 20, y, w - 20);
            } else {
                y += paragraph16(body_font, line.text, line_colour, x, y, w);
            }
            y += 2;
        }
        y += 8;
    }
    for (const std::string& advice : check_advice(files_check->results, hooks.game_name)) {
        y += paragraph16(body_font, advice, colour_word(theme.text_dim), x, y, w) + 4;
    }
}

} // namespace orvex::sdl
