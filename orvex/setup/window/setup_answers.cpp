/*
 * Collects, on the window's thread, the results that the picker and the two background asks leave
 * in the Screen, and moves the screen on from them. Each take_ function returns at once until its
 * answer is ready. Readiness is the pick block's answered flag, read under its mutex, or the
 * catalog_done and needs_done atomics. Once an ask is ready, its worker thread is joined and its
 * results are copied into the Screen. take_answers runs them in a fixed order on each pass, with
 * the finished job taken between the picker and the catalog.
 */
#include "orvex/setup/window/run_loop.h"

#include "orvex/update/originals/original_work_folder.h"

#include <SDL3/SDL_timer.h>

#include <cstddef>
#include <mutex>
#include <string>

namespace orvex::sdl {

void take_pick_answer(Screen& screen)
{
    // While the picker still has to be opened, the block holds nothing for this ask, so it is not
    // read.
    if (!screen.pick_pending || screen.pick_open_needed) {
        return;
    }
    std::int32_t id = 0;
    bool answered = false;
    bool cancelled = false;
    std::string path;
    {
        // The fields are copied under the lock and used after it is released.
        const std::lock_guard<std::mutex> lock(screen.pick.mutex);
        id = screen.pick.purpose;
        answered = screen.pick.answered;
        cancelled = screen.pick.cancelled;
        path = screen.pick.path;
    }
    if (!answered) {
        return;
    }
    screen.pick_pending = false;
    // Both ticks are nanoseconds. For example, 2,500,000,000 ns divided by 1,000,000 logs 2500 ms.
    const std::uint64_t waited_ms = (SDL_GetTicksNS() - screen.pick_asked_at) / 1000000;
    screen.log("the picker answered (%s) %s ms after it was asked for", cancelled ? "cancelled" : "a pick",
               std::to_string(waited_ms));
    // A cancelled pick changes nothing except for change_folder, which clears the status and lays
    // the screen out again.
    if (!cancelled) {
        screen.take_pick(id, path);
    } else if (id == static_cast<std::int32_t>(ButtonId::change_folder)) {
        screen.status.clear();
        screen.lay_out();
    }
}

void take_catalog_answer(Screen& screen)
{
    if (!screen.catalog_asking || !screen.catalog_done.load()) {
        return;
    }
    // Cleared first, so each catalog answer is taken only once.
    screen.catalog_asking = false;
    // An ask that found no work folder is done without a thread.
    if (screen.catalog_thread.joinable()) {
        screen.catalog_thread.join();
    }
    {
        const std::lock_guard<std::mutex> lock(screen.catalog_mutex);
        // The answer is copied under catalog_mutex, so `offered` is used afterwards without the
        // lock.
        screen.offered = screen.catalog_answer;
        if (screen.offered.empty()) {
            screen.log("original: none offered: %s", screen.catalog_reason);
        }
    }
    // The request is consumed whether or not a download follows, so a later answer cannot start
    // one.
    const bool download_now = screen.download_when_answered;
    screen.download_when_answered = false;
    if (screen.offered.empty()) {
        // With nothing offered, the originals folder prepared for the ask is removed and
        // forgotten.
        remove_stale_original_folders(screen.originals_folder);
        screen.originals_folder.clear();
        // Only a screen still in the asking state turns to the files screen with this message. A
        // files screen is only laid out again, and any other state is left as it is.
        if (download_now && screen.state == Screen::State::asking) {
            screen.show_files("No copy of " + screen.game->name +
                                  " was found on this computer, and none can be downloaded now.",
                              true);
        } else if (screen.state == Screen::State::files) {
            screen.lay_out();
        }
        return;
    }
    screen.log("original: %s sources offered", std::to_string(screen.offered.size()));
    if (download_now && screen.state == Screen::State::asking) {
        screen.start_download();
        return;
    }
    if (screen.state != Screen::State::files) {
        return;
    }
    screen.lay_out();
    // download_automation acts once: it is cleared before the press, and only when no job is
    // running.
    if (screen.download_automation && screen.state == Screen::State::files && !screen.work) {
        screen.download_automation = false;
        screen.activate(ButtonId::download_originals);
    }
}

void take_needs_answer(Screen& screen)
{
    if (!screen.needs_asking || !screen.needs_done.load()) {
        return;
    }
    // The answer may start a row's download, and a picker open for another
    // row would then answer by cancelling it for its own job: the answer
    // waits until the pick is taken, and its download then waits for that
    // job (next_need).
    if (screen.pick_pending) {
        return;
    }
    screen.needs_asking = false;
    if (screen.needs_thread.joinable()) {
        screen.needs_thread.join();
    }
    screen.download_list.clear();
    const Game& game = *screen.game;
    // needs_asked_rows[i] pairs with needs_answers[i] and needs_reasons[i] by position. A row
    // outside either rows or game.needs is skipped.
    for (std::size_t i = 0; i < screen.needs_asked_rows.size(); ++i) {
        const std::uint64_t row = screen.needs_asked_rows[i];
        if (row >= screen.rows.size() || row >= game.needs.size()) {
            continue;
        }
        NeedRow& the_row = screen.rows[row];
        // A stopped ask leaves the later answers out.
        the_row.sources = i < screen.needs_answers.size() ? screen.needs_answers[i] : decltype(the_row.sources){};
        // Rows with sources and no place yet are queued in asked order; rows without sources get
        // the reason as their note instead.
        if (the_row.sources.empty()) {
            const std::string reason = i < screen.needs_reasons.size() ? screen.needs_reasons[i] : std::string();
            the_row.note = "not found on this computer, and it can't be downloaded now (" + reason + ")";
        } else if (the_row.place.empty()) {
            screen.download_list.push_back(row);
        }
        screen.log("needs: %s", game.needs[row].need_name + ": " + std::to_string(the_row.sources.size()) +
                                    " sources offered");
    }
    // When a download was requested before the answer came, the queue size becomes download_count
    // and next_need starts the first row. An empty queue shows the needs screen with nothing to
    // do.
    if (screen.needs_download_when_answered) {
        screen.status.clear();
        screen.download_count = screen.download_list.size();
        if (screen.download_list.empty()) {
            screen.show_needs({});
        } else {
            screen.next_need();
        }
        return;
    }
    // On the needs ask screen the queue is dropped and take_needs_step may pick a step. "download"
    // or "later" presses the matching button; any other step leaves the choice to the player.
    if (screen.state == Screen::State::needs_ask) {
        if (screen.download_list.empty()) {
            screen.show_needs({});
            return;
        }
        screen.download_list.clear();
        screen.lay_out();
        const std::string step = screen.take_needs_step(false);
        if (step == "download") {
            screen.activate(ButtonId::needs_download);
        } else if (step == "later") {
            screen.activate(ButtonId::needs_not_now);
        }
        return;
    }
    // In any other state the queue is dropped and the screen is laid out again with the new
    // sources.
    screen.download_list.clear();
    screen.lay_out();
}

void take_answers(Screen& screen)
{
    take_pick_answer(screen);
    if (screen.work && screen.work->done.load()) {
        screen.take_work();
    }
    take_catalog_answer(screen);
    take_needs_answer(screen);
}

} // namespace orvex::sdl
