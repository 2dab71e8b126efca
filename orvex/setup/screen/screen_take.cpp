/*
 * Turns a finished job's result into the setup window's next step. take_result chooses a handler
 * by job kind. A need install fills in its row and goes on to the next need. A shared copy
 * finishes, or else falls back to a download or the files screen. A download is looked at as a
 * picked file. An install finishes or shows its failure. A look fills in the confirm plate, then
 * either installs at once or moves to the confirm screen. If the player took over during the job,
 * a successful download or look goes back to the files screen instead. A successful shared copy,
 * install or need install is kept.
 */
#include "orvex/setup/screen/screen.h"

#include "orvex/setup/jobs/install.h"
#include "orvex/setup/words/source_words.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace orvex::sdl {

namespace {

// This is shown on the needs screen when the player took over during a need's job.
constexpr const char* kNeedsTakeOver = "Pick them yourself: a folder holding them, a disc, an image or a download.";

// For log lines: a detail of "x" gives " (x)", and an empty detail gives nothing.
std::string detail_suffix(const InstallResult& taken)
{
    return taken.detail.empty() ? std::string() : " (" + taken.detail + ")";
}

// Two paths name one folder; a path that cannot be compared names none.
bool same_folder(const std::string& a, const std::string& b)
{
    // With an error code, equivalent does not throw; a missing path gives false.
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

// Records a need job's outcome on its row. Without a stop or take-over, the queue goes on;
// otherwise the needs screen comes back after a fresh search.
void take_need_install(Screen& screen, const InstallResult& taken, bool pick_other, std::uint64_t row)
{
    if (row >= screen.rows.size() || row >= screen.game->needs.size()) {
        return;
    }
    NeedRow& the_row = screen.rows[row];
    const std::string& name = screen.game->needs[row].need_name;
    if (taken.ok) {
        the_row.place = taken.folder;
        the_row.note.clear();
        screen.log("needs: %s installed at %s", name, taken.folder + detail_suffix(taken));
    } else {
        // A failure sets only the note; any place the row already had stays.
        the_row.note = taken.message;
        screen.log("needs: %s not installed: %s", name, taken.message + detail_suffix(taken));
    }
    if (!taken.stopped && !pick_other) {
        screen.next_need();
        return;
    }
    // The remaining queued downloads are dropped, so the player chooses again from the needs
    // screen.
    screen.download_list.clear();
    screen.look_for_needs();
    screen.show_needs(pick_other ? std::string(kNeedsTakeOver) : taken.message);
}

void take_shared_copy(Screen& screen, const InstallResult& taken, bool pick_other, const std::string& pick_own)
{
    if (taken.ok) {
        screen.log("original: %s", taken.message);
        screen.finish_files(taken.folder);
    } else if (taken.stopped || pick_other) {
        screen.show_files(pick_other ? pick_own : taken.message, true);
    } else {
        if (!taken.message.empty()) {
            screen.log("original: shared copy not used: %s", taken.message);
        }
        screen.start_download();
    }
}

void take_download(Screen& screen, const InstallResult& taken, bool pick_other, const std::string& pick_own)
{
    if (taken.ok && !pick_other) {
        screen.downloaded_file = taken.folder;
        if (!taken.detail.empty()) {
            screen.log("original: %s", taken.detail);
        }
        screen.log("original: downloaded %s", taken.message);
        // find_start lies below row_base and is not change_folder, so take_pick hands the file to
        // place_for_pick and a look.
        screen.take_pick(static_cast<std::int32_t>(ButtonId::find_start), screen.downloaded_file);
        return;
    }
    // The logged reason prefers the take-over, then the detail, then the message.
    const std::string reason = pick_other              ? std::string("the player's own copy instead")
                               : !taken.detail.empty() ? taken.detail
                                                       : taken.message;
    screen.log("original: not downloaded: %s", reason);
    if (taken.ok) {
        // It arrived whole just as the player took over: it is not wanted.
        screen.downloaded_file = taken.folder;
        screen.remove_download();
    }
    if (pick_other) {
        screen.show_files(pick_own, true);
    } else if (taken.stopped) {
        screen.show_files(taken.message, true);
    } else {
        // Only a real download failure is shown as a problem; stops and take-overs go to the files
        // screen as news.
        screen.show_files("The game files could not be downloaded: " + taken.message + ". Use your own copy instead.",
                          false);
    }
}

// A failed install or look: the player's own pick, a stop as news, else the
// failure as a problem.
void show_failure(Screen& screen, const InstallResult& taken, bool pick_other, const std::string& pick_own)
{
    if (pick_other) {
        screen.show_files(pick_own, true);
    } else {
        screen.show_files(taken.message, taken.stopped);
    }
}

void take_install(Screen& screen, const InstallResult& taken, bool pick_other, const std::string& pick_own)
{
    // remove_download runs first on every install result, whether it succeeded or not.
    screen.remove_download();
    if (taken.ok) {
        // An install that reports no folder falls back to the folder derived from the chosen
        // install folder and the options' files folder.
        screen.finish_files(taken.folder.empty()
                                ? detail::install_folder(screen.install_folder, screen.options.files_folder)
                                : taken.folder);
        return;
    }
    show_failure(screen, taken, pick_other, pick_own);
}

// Whether a look that found a copy installs it at once rather than asking.
bool installs_at_once(Screen& screen)
{
    // A just-downloaded file always installs without asking.
    if (!screen.downloaded_file.empty()) {
        return true;
    }
    if (!screen.install_after_looking) {
        return false;
    }
    const Game& game = *screen.game;
    // Without the game's hook, a Found with an empty version asks first; one with version "1.2"
    // installs at once.
    const bool asks = game.ask_first_hook ? game.ask_first_hook(*screen.found) : screen.found->version.empty();
    if (asks) {
        screen.log("found: it asks first");
    }
    return !asks;
}

void to_confirm(Screen& screen)
{
    if (screen.small_window) {
        screen.small_window = false;
        screen.set_window();
    }
    screen.state = Screen::State::confirm;
    // When ORVEX_SETUP_FILES_TO is set and non-empty, it picks the install folder as if CHANGE
    // FOLDER had been used.
    const char* files_to = std::getenv("ORVEX_SETUP_FILES_TO");
    if (files_to != nullptr && files_to[0] != '\0') {
        screen.take_pick(static_cast<std::int32_t>(ButtonId::change_folder), files_to);
    }
    // A pending take-over opens the plate's pick, or else a pending go presses INSTALL NOW; each
    // flag is cleared as it is used.
    if (screen.pick_other) {
        screen.pick_other = false;
        screen.lay_out();
        screen.activate(ButtonId::source_plate);
    } else if (screen.go) {
        screen.go = false;
        screen.lay_out();
        screen.activate(ButtonId::install_now);
    } else {
        screen.lay_out();
    }
}

void take_look(Screen& screen, const InstallResult& taken, bool pick_other, const std::string& pick_own)
{
    // The flag is read and cleared first, so on every path out it applies to this look only.
    const bool from_use_this = screen.looking_from_use_this;
    screen.looking_from_use_this = false;
    if (!taken.ok) {
        screen.remove_download();
        // A failed look started from USE THIS forgets the found place, unless the player stopped
        // it.
        if (from_use_this && !taken.stopped) {
            screen.found_place.clear();
        }
        show_failure(screen, taken, pick_other, pick_own);
        return;
    }
    if (pick_other) {
        screen.remove_download();
        screen.show_files(pick_own, true);
        return;
    }
    const orvex::Found& found = *screen.found;
    const SetupOptions& options = screen.options;
    // A directly found copy that is the folder already in use is reported with in_use_words rather
    // than installed again.
    if (found.direct && !options.in_use_words.empty() && !options.in_use.empty() &&
        same_folder(options.in_use, found.where)) {
        screen.show_files(options.in_use_words, true);
        return;
    }
    // A direct find of kind 1 that is files_folder itself is finished in place, without
    // confirming.
    if (found.kind == 1 && found.direct && !options.files_folder.empty() &&
        same_folder(options.files_folder, found.where)) {
        screen.finish_files(found.where);
        return;
    }
    screen.source_words = detail::installed_copy_text(*screen.game, found);
    screen.plate_label = std::filesystem::path(found.where).filename().string();
    // A path ending in a separator, such as "C:/Games/", has an empty filename, so the whole path
    // labels the plate.
    if (screen.plate_label.empty()) {
        screen.plate_label = found.where;
    }
    screen.plate_detail = "Click to pick other files";
    screen.log("found plate: %s (%s)", screen.plate_label, screen.source_words);
    screen.describe_install();
    screen.status.clear();
    const bool install = installs_at_once(screen);
    // The flag is cleared once read, so a later look asks first unless it is set again.
    screen.install_after_looking = false;
    if (install) {
        screen.activate(ButtonId::install_now);
    } else {
        to_confirm(screen);
    }
}

} // namespace

void Screen::take_result(JobKind kind, const InstallResult& taken, bool pick_other_asked, std::uint64_t need_index)
{
    // Need installs are sent on before pick_own is built; only the other kinds use that text.
    if (kind == JobKind::need_install) {
        take_need_install(*this, taken, pick_other_asked, need_index);
        return;
    }
    const std::string pick_own = "Pick your own copy: " + detail::pick_text(*game) + ".";
    if (kind == JobKind::shared_copy) {
        take_shared_copy(*this, taken, pick_other_asked, pick_own);
        return;
    }
    if (kind == JobKind::download) {
        take_download(*this, taken, pick_other_asked, pick_own);
        return;
    }
    // Installs and looks log their message here; shared copies and downloads log their own.
    if (!taken.message.empty()) {
        log("%s", taken.message);
    }
    if (kind == JobKind::install) {
        // Words on the records of the files, which the install keeps ok.
        if (!taken.detail.empty()) {
            log("%s", taken.detail);
        }
        take_install(*this, taken, pick_other_asked, pick_own);
    } else if (found) {
        take_look(*this, taken, pick_other_asked, pick_own);
    } else {
        // Only look_at starts a look, with a Found for it to fill; a look
        // without one found nothing to show.
        InstallResult nothing = taken;
        // Forcing a failure sends a look without a Found down the failure path.
        nothing.ok = false;
        take_look(*this, nothing, pick_other_asked, pick_own);
    }
}

} // namespace orvex::sdl
