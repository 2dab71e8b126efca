/*
 * Handles the answers to folder and file pickers. ask_pick records which button asked, clears the
 * shared pick record and raises the flags that open a picker. take_pick routes the answer by that
 * id. CHANGE FOLDER moves the install folder and redraws the window. Ids below row_base send the
 * picked place to a look. Needs-row ids either accept a readable folder where it is or start an
 * install job from the picked path through need_from.
 */
#include "orvex/setup/screen/screen.h"

#include "orvex/originals/chosen_folder.h"
#include "orvex/setup/jobs/need_hooks.h"
#include "orvex/setup/jobs/need_job.h"
#include "orvex/setup/look/place_for_pick.h"
#include "orvex/setup/words/upper_case.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace orvex::sdl {

void Screen::ask_pick(std::int32_t id)
{
    {
        // The fields are reset together under the record's mutex, so a reader holding the same
        // lock never sees a half-reset pick.
        const std::lock_guard<std::mutex> lock(pick.mutex);
        pick.purpose = id;
        pick.path.clear();
        pick.answered = false;
        pick.cancelled = false;
    }
    want_folder = false;
    pick_pending = true;
    pick_open_needed = true;
}

void Screen::take_pick(std::int32_t id, const std::string& path)
{
    const Game& the_game = *game;
    if (id == static_cast<std::int32_t>(ButtonId::change_folder)) {
        install_folder = orvex::game_folder_in(path, the_game.folder_key, the_game.folder_name);
        log("%s goes into %s", the_game.name, install_folder);
        describe_install();
        status.clear();
        lay_out();
        return;
    }
    const auto base = static_cast<std::int32_t>(ButtonId::row_base);
    // find_start also lands here: a finished download is handed in under that id and looked at
    // like a picked file.
    if (id < base) {
        std::string place;
        std::string picked;
        detail::place_for_pick(the_game, path, place, picked);
        look_at(place, picked);
        return;
    }
    // This reverses row_button; for example, id 117 gives row (117 - 100) / 8 = 2 and k 17 % 8 =
    // 1.
    const std::uint64_t row = static_cast<std::uint64_t>(id - base) / 8;
    const std::int32_t k = (id - base) % 8;
    if (row >= rows.size() || row >= the_game.needs.size()) {
        return;
    }
    const Need& need = the_game.needs[row];
    // Only PICK A FOLDER (k 2) can use a folder where it is, and only when the need has a check
    // hook that accepts it; every other pick installs from the path.
    if (k == 2 && need.check_hook && checks_out(need, path)) {
        rows[row].place = path;
        rows[row].note.clear();
        log("needs: %s picked at %s, read there", need.need_name, path);
        // The PLAY hint appears only when this pick placed the last missing row.
        show_needs(every_row_placed(rows) ? "Everything is found: PLAY to go on." : std::string());
        return;
    }
    need_from(row, path);
}

void Screen::need_from(std::uint64_t row, const std::string& path)
{
    if (row >= game->needs.size()) {
        return;
    }
    const Need& need = game->needs[row];
    auto next = std::make_unique<Work>();
    next->kind = JobKind::need_install;
    next->need_index = row;
    next->title = "INSTALLING " + upper_case(need.need_name) + "'S GAME FILES";
    next->subtitle = "From " + path;
    // A picked install replaces any queued downloads, so its job counts as 1 of 1.
    download_list.clear();
    download_count = 1;
    start_work(std::move(next), picked_place_job(need, options.all_users_family, game->folder_key, path));
}

} // namespace orvex::sdl
