#include "orvex/setup/screen/screen.h"

#include "orvex/setup/jobs/need_job.h"

#include <memory>
#include <utility>

namespace orvex::sdl {

namespace {

// Starts row `row`'s need job, the row already taken off the download list.
void start_need_job(Screen& screen, std::uint64_t row)
{
    const Need& need = screen.game->needs[row];
    const std::uint64_t count = screen.download_count;
    const std::uint64_t left = screen.download_list.size();
    // The first job of three counts 1 of 3.
    const std::uint64_t number = left < count ? count - left : 1;

    auto next = std::make_unique<Work>();
    next->kind = JobKind::need_install;
    next->need_index = row;
    next->title = need_job_title(need);
    next->subtitle = need_job_subtitle(screen.rows[row].sources, number, count);

    NeedJobCopy copy;
    copy.need = need;
    copy.sources = screen.rows[row].sources;
    copy.work_folder = screen.needs_folder;
    copy.allow_file = screen.allow_file;
    copy.all_users_family = screen.options.all_users_family;
    copy.folder_key = screen.game->folder_key;
    screen.start_work(std::move(next), [copy = std::move(copy)](const ProgressCallback& progress) {
        return run_need_job(copy, progress);
    });
}

} // namespace

void Screen::next_need()
{
    // A job taken meanwhile (a row's own pick) would be cancelled by a new
    // one and its result lost: the list waits, and taking that job goes on
    // with it.
    if (work) {
        return;
    }
    while (!download_list.empty()) {
        const std::uint64_t row = download_list.front();
        download_list.erase(download_list.begin());
        if (row < rows.size() && row < game->needs.size() && rows[row].place.empty()) {
            start_need_job(*this, row);
            return;
        }
    }
    look_for_needs();
    if (every_row_placed(rows)) {
        all_needs_found();
    } else {
        show_needs({});
    }
}

} // namespace orvex::sdl
