/*
 * Turns a press of any setup-window button into its effect on the Screen. Screen::activate
 * switches on the ButtonId and either acts inline or hands off to a helper in the anonymous
 * namespace. Ids at or past row_base are split into a needs row and a button within that row. The
 * helpers only change Screen fields and call its other methods, such as lay_out, show_files,
 * start_work, ask_pick and next_need. After a status or state change, lay_out has to run to
 * rebuild the buttons. Longer actions such as looking or installing run as Work jobs through
 * start_work.
 */
#include "orvex/setup/screen/screen.h"

#include "orvex/originals/game_folder_mark.h"
#include "orvex/setup/jobs/install.h"
#include "orvex/setup/look/installed_copy_search.h"
#include "orvex/setup/words/source_line.h"
#include "orvex/setup/words/source_words.h"
#include "orvex/setup/words/upper_case.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace orvex::sdl {

namespace {

// The words that name what the player may pick, in a sentence of their own.
std::string pick_sentence(const Screen& screen, const std::string& start)
{
    // For example, a start of "Pick it: " gives "Pick it: " followed by detail::pick_text's words
    // and a full stop.
    return start + detail::pick_text(*screen.game) + ".";
}

// Starts the install job from the Found of the last look. A failed folder claim stays on the
// confirm screen and only sets a bad status, while a game without a copy hook falls back to the
// files screen.
void install_now(Screen& screen)
{
    const Game& game = *screen.game;
    // INSTALL installs what a look found; without one there is nothing to
    // hand the game's copy hook.
    if (!screen.found) {
        return;
    }
    // An empty install_folder means no folder was chosen, so the claim is skipped and the job
    // receives the empty folder.
    if (!screen.install_folder.empty()) {
        std::string reason;
        if (!orvex::claim_game_folder(screen.install_folder, game.folder_key, reason)) {
            screen.status = "Nothing was copied: " + reason + ".";
            screen.status_good = false;
            screen.log("%s", screen.status);
            screen.lay_out();
            return;
        }
    }
    if (!game.copy_files_hook) {
        const std::string refused = "Nothing was copied: this game cannot install from here.";
        screen.log("%s", refused);
        screen.show_files(refused, false);
        return;
    }
    // A non-empty downloaded_file means the copy came from a download, so the subtitle names the
    // offered source instead of the found place, and the job is told so.
    const bool downloaded = !screen.downloaded_file.empty();
    auto next = std::make_unique<Work>();
    next->kind = JobKind::install;
    next->title = "INSTALLING " + upper_case(game.name);
    next->subtitle = downloaded ? source_line(screen) : "From " + screen.found->where;
    // The lambda copies the Game, the chosen folder and the options, and shares the Found pointer,
    // so later changes to those Screen fields do not reach the running job.
    screen.start_work(std::move(next), [game, chosen = screen.install_folder, options = screen.options,
                                        found = screen.found, downloaded](const ProgressCallback& progress) {
        return detail::install(game, *found, chosen, options, progress, downloaded);
    });
}

// found_place is left empty when no copy turns up; searched only records that a search ran.
void search(Screen& screen)
{
    screen.found_place = detail::find_installed_copy(*screen.game, screen.options.program_folder);
    screen.searched = true;
}

// What LEAVE (labelled QUIT, PLAY or BACK) does depends on the state. On confirm it returns to the
// files screen, dropping the download, the chosen folder and the status. On files it goes on with
// the copy in use or finishes, and on needs it finishes. Any other state ignores it.
void leave(Screen& screen)
{
    if (screen.state == Screen::State::confirm) {
        screen.remove_download();
        screen.install_folder.clear();
        screen.status.clear();
        screen.state = Screen::State::files;
        screen.lay_out();
    } else if (screen.state == Screen::State::files) {
        // This is the same test lay_out uses to label the button PLAY, so finish_files goes on
        // with that copy and may open the needs screen.
        if (screen.options.may_play && !screen.options.in_use.empty()) {
            screen.finish_files(screen.options.in_use);
        } else {
            screen.finished = true;
        }
    } else if (screen.state == Screen::State::needs) {
        screen.finished = true;
    }
}

// A running job is only told to stop through its atomic flag and ends by itself. With no job, a
// cancel while asking drops the wish to download when the catalog answers and opens the files
// screen.
void cancel(Screen& screen)
{
    if (screen.work) {
        screen.work->cancel.exchange(true);
    } else if (screen.state == Screen::State::asking) {
        screen.download_when_answered = false;
        screen.show_files("No copy of " + screen.game->name + " was found on this computer.", true);
    }
}

void from_launcher(Screen& screen)
{
    const Game& game = *screen.game;
    if (game.start_launcher_hook && game.start_launcher_hook()) {
        screen.log("needs: the launcher started");
        screen.launcher_started = true;
        // Outcome 1 marks a started launcher; finish_files sets 0 instead. A hook that is missing
        // or returns false leaves the needs screen with a bad status.
        screen.outcome = 1;
        screen.finished = true;
        return;
    }
    screen.status = "The launcher could not be started.";
    screen.status_good = false;
    screen.lay_out();
}

void needs_download(Screen& screen)
{
    // Queues, by index, every row with no place but some sources, and marks each tried so its
    // button reads RETRY afterwards. Rows without sources are left out, so the count can be zero
    // before next_need runs.
    screen.download_list.clear();
    for (std::size_t i = 0; i < screen.rows.size(); ++i) {
        NeedRow& row = screen.rows[i];
        if (row.place.empty() && !row.sources.empty()) {
            screen.download_list.push_back(i);
            row.tried = true;
        }
    }
    screen.download_count = screen.download_list.size();
    screen.log("needs: downloading %s", std::to_string(screen.download_count));
    screen.next_need();
}

void needs_not_now(Screen& screen)
{
    // Only missing rows get the note. The empty status passed to show_needs lets it write its own
    // "Still missing" line.
    for (NeedRow& row : screen.rows) {
        if (row.place.empty()) {
            row.tried = true;
            row.note = "not downloaded (NOT NOW)";
        }
    }
    screen.log("needs: not now");
    screen.show_needs({});
}

std::string every_need_found_words(const Screen& screen)
{
    // Empty unless every row has a place, so show_needs then builds its "Still missing" status
    // instead.
    return every_row_placed(screen.rows) ? "Everything is found: PLAY to go on." : std::string();
}

// Needs row `row`'s button `k`.
void row_action(Screen& screen, std::uint64_t row, std::int64_t k, std::int32_t id)
{
    // The row number comes from a button id, so a row past the end does nothing. Button 0
    // downloads a row that has sources or asks the catalog for one that has none; 1 searches
    // again; 2 and 3 pick a folder or a file under the button's own id.
    if (row >= screen.rows.size()) {
        return;
    }
    NeedRow& the_row = screen.rows[row];
    if (k == 0) {
        the_row.tried = true;
        if (the_row.sources.empty()) {
            // Passing true asks for the row to be downloaded once the catalog answers.
            // needs_asking stays false when ask_needs asked nothing, and then the status is
            // cleared.
            screen.ask_needs({row}, true);
            screen.status = screen.needs_asking ? "Asking the game's catalog..." : "";
            screen.status_good = true;
            screen.lay_out();
        } else {
            screen.download_list = {row};
            screen.download_count = 1;
            screen.next_need();
        }
    } else if (k == 1) {
        the_row.note.clear();
        screen.look_for_needs();
        screen.show_needs(every_need_found_words(screen));
    } else if (k == 2) {
        screen.ask_pick(id);
        screen.want_folder = true;
    } else if (k == 3) {
        screen.ask_pick(id);
    }
}

} // namespace

// Every press plays the click first. Named buttons return from their case; only the default case
// falls through to the row-button decoding below.
void Screen::activate(ButtonId id)
{
    play_sound(click_sound);
    const auto number = static_cast<std::int32_t>(id);
    switch (id) {
    case ButtonId::find_start:
        search(*this);
        // A copy found by the search is looked at at once; otherwise the files screen opens with a
        // pick request under find_start's own id.
        if (!found_place.empty()) {
            look_at(found_place, {});
            return;
        }
        status = pick_sentence(*this, "Not found on this computer. Pick it: ");
        status_good = true;
        state = State::files;
        lay_out();
        ask_pick(number);
        return;
    case ButtonId::download_originals:
        start_download();
        return;
    case ButtonId::leave:
        leave(*this);
        return;
    case ButtonId::use_this:
        // Both flags are set before look_at starts the job; show_files clears
        // install_after_looking again.
        install_after_looking = true;
        looking_from_use_this = true;
        look_at(found_place, {});
        return;
    case ButtonId::pick_file:
    case ButtonId::pick_folder:
        status = pick_sentence(*this, "Pick it: ");
        status_good = true;
        // Both pick buttons ask under find_start's id rather than their own; only want_folder
        // tells them apart.
        ask_pick(static_cast<std::int32_t>(ButtonId::find_start));
        want_folder = id == ButtonId::pick_folder;
        lay_out();
        return;
    case ButtonId::search_again:
        search(*this);
        log("search: %s", found_place.empty() ? std::string("none") : found_place);
        status = found_place.empty() ? "No copy of " + game->name + " was found on this computer."
                                     : "A copy was found on this computer. USE THIS to use it.";
        status_good = true;
        lay_out();
        return;
    case ButtonId::pick_own:
        // During a job, pick_other_request records that the cancel came from this button;
        // to_full_screen clears it again.
        if (work) {
            pick_other_request = true;
            work->cancel.exchange(true);
        } else {
            download_when_answered = false;
            show_files(pick_sentence(*this, "Pick your own copy: "), true);
        }
        return;
    case ButtonId::install_now:
        install_now(*this);
        return;
    case ButtonId::cancel:
        cancel(*this);
        return;
    case ButtonId::source_plate:
        remove_download();
        status = pick_sentence(*this, "Pick the copy to use: ");
        status_good = true;
        state = State::files;
        lay_out();
        ask_pick(static_cast<std::int32_t>(ButtonId::find_start));
        return;
    case ButtonId::change_folder:
        status = "Pick where the game goes. A folder that holds other files gets a folder of the game's own inside "
                 "it.";
        status_good = true;
        ask_pick(number);
        want_folder = true;
        return;
    case ButtonId::needs_download:
        needs_download(*this);
        return;
    case ButtonId::needs_not_now:
        needs_not_now(*this);
        return;
    case ButtonId::needs_play:
        // lay_out shows PLAY disabled until every row has a place, and this check covers presses
        // that skip the enabled test, such as a scripted needs step.
        if (every_row_placed(rows)) {
            all_needs_found();
        }
        return;
    case ButtonId::from_launcher:
        from_launcher(*this);
        return;
    default:
        break;
    }
    // Row buttons take eight ids per row from row_base. For example, row_base + 19 gives offset
    // 19, row 19 / 8 = 2 and button 19 % 8 = 3, a file pick on the third row.
    const std::int32_t base = static_cast<std::int32_t>(ButtonId::row_base);
    if (number >= base) {
        const std::int64_t offset = static_cast<std::int64_t>(number) - base;
        row_action(*this, static_cast<std::uint64_t>(offset / 8), offset % 8, number);
    }
}

} // namespace orvex::sdl
