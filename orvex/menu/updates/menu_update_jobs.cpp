// The menu's update jobs on their one worker thread: CHECK NOW's check, and
// the update (download, checks, the new copy put in place); and taking a
// finished job's result on the game's thread, up to the restart.
#include "orvex/menu/menu_impl.h"
#include "orvex/text/saturating.h"
#include "orvex/text/version_text.h"
#include "orvex/update/apply_update.h"
#include "orvex/update/check_update.h"
#include "orvex/update/copy_kind.h"
#include "orvex/update/download_update.h"
#include "orvex/update/notes/update_log.h"
#include "orvex/update/update_run.h"

#include <SDL3/SDL_events.h>

#include <exception>
#include <filesystem>

namespace orvex::sdl {

namespace {

struct JobResult {
    GameMenu::Impl::Work kind = GameMenu::Impl::Work::none;
    orvex::UpdateCheck check;
    std::string counts;
    std::string why;
    bool updated = false;
    std::string backup;
    std::string message;
    std::string downloaded;
};

} // namespace

void GameMenu::Impl::update_log(const std::string& text, bool opens_attempt) const
{
    if (!hooks.data_folder.empty()) {
        orvex::append_update_log(hooks.data_folder, text, opens_attempt);
    }
}

void GameMenu::Impl::update_now(Work kind)
{
    if (work_kind != Work::none) {
        return;
    }
    if (work_thread.joinable()) {
        work_thread.join();
    }
    work_kind = kind;
    work_cancel.exchange(false);
    work_done.exchange(false);
    work_progress.exchange(0);
    dirty = true;
    work_progress_seen = -1;
    work_why.clear();
    work_backup.clear();
    work_message.clear();
    work_downloaded.clear();
    work_updated = false;

    if (kind == Work::check) {
        log("menu: CHECK NOW");
        work_thread = std::thread([this] { check_now_job(); });
        return;
    }
    const std::string version = orvex::version_in_tag(known_update.tag);
    const std::string copy = orvex::copy_kind_name(hooks.copy_kind);
    log("menu: UPDATE NOW: " + version + " (" + copy + ")");
    update_log("UPDATE NOW: " + version + " (" + copy + "), this copy " + this_version(), true);
    work_thread = std::thread([this, check = known_update, counts = counts_address]() mutable {
        update_job(std::move(check), std::move(counts));
    });
}

bool GameMenu::Impl::note_progress(double fraction)
{
    work_progress.exchange(static_cast<int>(1000 * orvex::fraction_0_to_1(fraction)));
    return !work_cancel.load();
}

void GameMenu::Impl::check_now_job()
{
    std::string counts;
    orvex::UpdateCheck result =
        check_update(hooks.update_source, hooks.data_folder, &counts, [this] { return !work_cancel.load(); });
    const std::lock_guard<std::mutex> hold(work_mutex);
    work_check = std::move(result);
    work_counts_address = std::move(counts);
    work_done.exchange(true);
}

void GameMenu::Impl::update_job(orvex::UpdateCheck check, std::string counts)
{
    const UpdateSource& source = hooks.update_source;
    std::string why;
    bool updated = false;
    std::string backup;
    std::string message;
    std::string downloaded;

    std::string package;
    bool github = false;
    bool cancelled = false;
    // Held until the apply is over: no other update or check of the game
    // touches the package or the game's folder meanwhile.
    UpdateRun run;
    const std::string folder = run.start(source, [this] { return !work_cancel.load(); }, &why, &cancelled);
    const auto progress = [this](const Progress& report) { return note_progress(report.fraction); };
    if (!folder.empty() && download_update(source, check, folder, progress, &package, &github, &why, &cancelled)) {
        why.clear();
        downloaded = std::filesystem::path(package).filename().string() + " from " + (github ? "github" : "the mirror");
        // The game's backup hook runs in here, on this thread: what it
        // throws must not end the game.
        try {
            const ApplyResult applied = apply_update(source, static_cast<int>(hooks.copy_kind), hooks.data_folder,
                                                     package, github, check.tag, counts);
            updated = applied.updated;
            backup = applied.backup;
            message = applied.message;
        } catch (const std::exception& e) {
            why = *e.what() != '\0' ? e.what() : "the update stopped on an error";
        } catch (...) {
            why = "the update stopped on an error";
        }
    } else if (!cancelled) {
        why = "The update could not be downloaded: " + why + ".";
    }

    const std::lock_guard<std::mutex> hold(work_mutex);
    work_updated = updated;
    work_backup = std::move(backup);
    work_message = std::move(message);
    work_why = std::move(why);
    work_downloaded = std::move(downloaded);
    work_done.exchange(true);
}

void GameMenu::Impl::take_work()
{
    // The results are copied out and the lock let go before anything is
    // done with them: closing the menu and the restart hook may draw a
    // frame, or end the menu with its mutex.
    JobResult r;
    {
        const std::lock_guard<std::mutex> hold(work_mutex);
        r.kind = work_kind;
        r.check = std::move(work_check);
        work_check = {};
        r.counts = work_counts_address;
        r.why = work_why;
        r.updated = work_updated;
        r.backup = work_backup;
        r.message = work_message;
        r.downloaded = work_downloaded;
    }
    dirty = true;
    work_kind = Work::none;

    if (r.kind == Work::check) {
        hold_update(std::move(r.check), std::move(r.counts));
        log("menu: checked: " + known_update.message);
        return;
    }
    if (r.kind != Work::update) {
        return;
    }
    if (!r.downloaded.empty()) {
        const std::string line =
            "downloaded " + r.downloaded + "; SHA256SUMS signed with the game's key, its checksum matches";
        log("menu: update: " + line);
        update_log(line, false);
    }
    if (r.updated) {
        const std::string copy = orvex::copy_kind_name(hooks.copy_kind);
        const bool windows_setup = hooks.copy_kind == orvex::CopyKind::windows_setup_user
                                   || hooks.copy_kind == orvex::CopyKind::windows_setup_machine;
        const std::string swap = windows_setup ? "the swap runs once the game has closed (" + copy + ")"
                                               : "swapped in (" + copy + "), restarting";
        const std::string done = "updated: " + r.message + (r.backup.empty() ? "" : " (backup: " + r.backup + ")");
        log("menu: update: " + swap);
        update_log(swap, false);
        log("menu: " + done);
        update_log(done, false);
        // Taken first: the game restarts even when resuming ended the menu,
        // and the hook, which may end the menu too, must not take its own
        // std::function with it while it runs.
        const std::function<void()> restart = hooks.restart_hook;
        close();
        if (restart) {
            restart();
        } else {
            SDL_Event quit{};
            quit.type = SDL_EVENT_QUIT;
            SDL_PushEvent(&quit);
        }
        return;
    }
    const std::string why = r.why.empty() ? r.message : r.why;
    log("menu: no update: " + why);
    update_log("no update: " + why, false);
    confirm_update = false;
    if (shown) {
        status = why;
        status_is_error = true;
        dirty = true;
    }
}

} // namespace orvex::sdl
