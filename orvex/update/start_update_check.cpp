#include "orvex/update/start_update_check.h"

#include "orvex/update/update_line.h"

#include "orvex/files/folders/folder_lock.h"
#include "orvex/originals/game_records.h"
#include "orvex/update/check_update.h"
#include "orvex/update/copy_kind.h"
#include "orvex/update/apply/copy_place.h"
#include "orvex/update/download/download_helpers.h"
#include "orvex/update/notes/finished_update_report.h"
#include "orvex/update/apply/folder_copy_repair.h"
#include "orvex/update/settings/kit_settings.h"
#include "orvex/update/notes/update_choices.h"

#include <SDL3/SDL_filesystem.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>

namespace orvex::sdl {

namespace {

// Only a folder copy is repaired, at the place its kind gives. Any other
// copy's folder is not the game's: an AppImage in ~/Applications would
// otherwise put ~/Applications.new and ~/Applications.old up for repair.
// The repair itself takes only from siblings that bear an update's mark.
void repair_at_start(const UpdateSource& source, const std::string& user_folder)
{
    if (source.kind != CopyKind::folder) {
        return;
    }
    const std::string program_file = orvex::own_program_path();
    if (program_file.empty()) {
        return;
    }
    std::string program;
    const std::filesystem::path place = copy_place(source, static_cast<int>(source.kind), program_file, &program);
    if (place.empty()) {
        return;
    }
    // An update of the game in another process holds the work folder's lock
    // from its download to its apply, and its swap moves the carried
    // entries through the very siblings the repair takes them from: the
    // folder is left as it is then, for the next start. Without a work
    // folder no update can run, and the repair goes on.
    std::string why;
    orvex::FolderLock lock;
    if (const std::string work = update_work_folder(source.work_base, source, &why); !work.empty()) {
        lock = orvex::lock_folder(work, [] { return false; }, &why);
        if (!lock && why == "canceled") {
            print_update_line("another update or check of this game is running: " + place.string() +
                              " is left as it is until the next start");
            return;
        }
    }
    repair_folder_copy(place, program, source.carried, user_folder);
}

std::int64_t now(const UpdateSource& source)
{
    return source.clock ? source.clock() : static_cast<std::int64_t>(std::time(nullptr));
}

// The start-up thread's work; it holds its own reference to the state.
struct StartWork {
    std::shared_ptr<StartUpdateCheck::State> state;
    UpdateSource source;
    std::string user_folder;

    void operator()() const
    {
        StartUpdateCheck::State& s = *state;
        const std::function<bool()> keep_going = [held = state] { return !held->stop; };

        std::string finished;
        bool note_read = false;
        const std::string unfinished = report_finished_update(source, user_folder, keep_going, &finished, &note_read);
        {
            const std::lock_guard<std::mutex> lock(s.mutex);
            s.unfinished = unfinished;
            s.finished = finished;
        }

        bool choices_unreadable = false;
        orvex::UpdateChoices choices = orvex::read_update_choices(user_folder, &choices_unreadable);
        const std::int64_t time = now(source);
        bool due = false;
        if (!unfinished.empty()) {
            due = true;
        } else if (!started_by_launcher()) {
            due = choices.check_due(time);
        }
        if (!s.stop && !kit_test_run() && due) {
            // Before the check, so that a failed check waits for the next
            // due time as well.
            choices.last_check = time;
            if (choices_unreadable) {
                print_update_line("the update choices could not be read: they are left as they are");
            } else {
                orvex::write_update_choices(user_folder, choices);
            }
            std::string counts_address;
            orvex::UpdateCheck check = check_update(source, user_folder, &counts_address, keep_going);
            const std::lock_guard<std::mutex> lock(s.mutex);
            s.check = std::move(check);
            s.counts_address = std::move(counts_address);
        }

        if (!s.stop) {
            std::string counts_address;
            {
                const std::lock_guard<std::mutex> lock(s.mutex);
                counts_address = s.counts_address;
            }
            send_start_count(source, user_folder, counts_address, note_read, keep_going);
        }
        // Last: whoever sees it finds every result written.
        s.done = true;
    }
};

}  // namespace

StartUpdateCheck::StartUpdateCheck(UpdateSource source, std::string user_folder)
    : state_(std::make_shared<State>())
{
    if (const char* base = SDL_GetBasePath(); base != nullptr) {
        orvex::start_kit_settings(base, user_folder, {});
    }
    const orvex::KitSettings settings = orvex::kit_settings();
    if (!settings.catalogs.empty() && !source.allow_file) {
        source.catalogs = settings.catalogs;
    }
    repair_at_start(source, user_folder);
    if (source.repo.empty() || source.catalogs.empty() || source.keys.empty() || user_folder.empty()) {
        state_->done = true;
        return;
    }
    try {
        state_->thread = std::thread(StartWork{state_, std::move(source), std::move(user_folder)});
    } catch (const std::system_error&) {
        // No thread to be had: the game starts without the start-up work.
        state_->done = true;
    }
}

StartUpdateCheck::~StartUpdateCheck()
{
    state_->stop = true;
    if (state_->thread.joinable()) {
        state_->thread.join();
    }
}

bool StartUpdateCheck::running() const
{
    return !state_->done;
}

bool StartUpdateCheck::take(orvex::UpdateCheck& check, std::string& counts_address, std::string* unfinished,
                            std::string* finished)
{
    if (!state_->done) {
        return false;
    }
    const std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->taken) {
        return false;
    }
    state_->taken = true;
    check = state_->check;
    counts_address = state_->counts_address;
    if (unfinished != nullptr) {
        *unfinished = state_->unfinished;
    }
    if (finished != nullptr) {
        *finished = state_->finished;
    }
    return true;
}

}  // namespace orvex::sdl
