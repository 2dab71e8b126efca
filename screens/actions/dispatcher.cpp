// The one place every press ends: a button, a key, a gamepad, a scripted
// press or a press an action makes for itself arrives here as an action id,
// and the tables below name the handler that acts for it.
#include "screens/actions/actions.h"

#include "screens/launcher.h"
#include "ui/menu_sounds.h"
#include "upgrades/run_games.h"

#include <array>

namespace sdlfe {

namespace {

using enum Launcher::ActionId;

// The id lies in [base, base + count); its offset, else -1.
int offset_in(int id, int base, std::size_t count)
{
    if (id < base) {
        return -1;
    }
    const auto offset = static_cast<std::size_t>(id - base);
    return offset < count ? static_cast<int>(offset) : -1;
}

} // namespace

// The tables of the handlers; the order of the ranges does not matter, as no
// two overlap.
struct Actions::Tables {
    // A game's card, its files and its page, and the rows of the UPDATE ALL
    // box: pressed the same on every screen.
    static constexpr std::array<Range, 8> any_screen_ranges{{
        {id_get_base, &Actions::games_count, &Actions::get_game},
        {id_set_up_base, &Actions::games_count, &Actions::set_up_game},
        {id_game_files_base, &Actions::games_count, &Actions::game_files},
        {id_tick_base, &Actions::tick_rows_count, &Actions::tick_row},
        {id_install_base, &Actions::games_count, &Actions::install_or_update},
        {id_update_base, &Actions::games_count, &Actions::install_or_update},
        {id_play_catalog_base, &Actions::games_count, &Actions::play_catalog},
        {id_page_base, &Actions::games_count, &Actions::open_page},
    }};
    static constexpr std::array<Fixed, 1> any_screen{{
        {id_download_originals, &Actions::download_originals},
    }};
    // The game page answers only its own presses; an id of neither table does
    // nothing.
    static constexpr std::array<Fixed, 12> game_page{{
        {id_back, &Actions::page_back},
        {id_install_from_file, &Actions::install_from_file},
        {id_link_copy, &Actions::pick_copy_to_link},
        {id_unlink, &Actions::unlink_page_game},
        {id_open_uninstall, &Actions::open_uninstall},
        {id_open_uninstall_linked, &Actions::open_uninstall_linked},
        {id_change_files, &Actions::change_files},
        {id_page_settings, &Actions::page_settings},
        {id_page_whats_new, &Actions::page_whats_new},
        {id_uninstall, &Actions::uninstall},
        {id_uninstall_remove, &Actions::uninstall_remove},
        {id_close_panel, &Actions::close_panel},
    }};
    static constexpr std::array<Range, 1> other_screen_ranges{{
        {id_copy_row_base, &Actions::copy_rows_count, &Actions::use_copy},
    }};
    static constexpr std::array<Fixed, 36> other_screen{{
        {id_play_main, &Actions::play_main},
        {id_play_expansion, &Actions::play_expansion},
        {id_quit, &Actions::quit},
        {id_play_kv1, &Actions::play_kv1},
        {id_find_game, &Actions::find_game},
        {id_back, &Actions::back},
        {id_patch_picker, &Actions::patch_picker},
        {id_add_from_disc, &Actions::pick_disc},
        {id_install_found, &Actions::install_found_files},
        {id_cancel, &Actions::cancel},
        {id_notes_ok, &Actions::notes_ok},
        {id_pick_file_or_disc, &Actions::pick_file_or_disc},
        {id_pick_file, &Actions::pick_file},
        {id_copies_pick_file, &Actions::pick_file},
        {id_pick_folder, &Actions::pick_folder},
        {id_play_without_music, &Actions::play_without_music},
        {id_place_picker, &Actions::place_picker},
        {id_download_here, &Actions::download_here},
        {id_install_needs, &Actions::install_needs},
        {id_data_folder, &Actions::data_folder},
        {id_move_elsewhere, &Actions::move_elsewhere},
        {id_move_back, &Actions::move_back},
        {id_move, &Actions::start_move},
        {id_remove_old_copy, &Actions::remove_old_copy},
        {id_keep_old_copy, &Actions::keep_old_copy},
        {id_bottom_row, &Actions::bottom_row},
        {id_launcher_update_line, &Actions::launcher_update_line},
        {id_update_launcher, &Actions::update_launcher},
        {id_update_all, &Actions::start_update_all},
        {id_update_go, &Actions::update_go},
        {id_update_back, &Actions::update_back},
        {id_box_close_button, &Actions::box_close_button},
        {id_box_close, &Actions::close_update_all},
        {id_vulkan_try_again, &Actions::vulkan_try_again},
        {id_install_from_file, &Actions::install_from_file},
        {id_add_anyway, &Actions::add_anyway},
    }};
};

Actions::Actions(Launcher& owner)
    : launcher(owner)
{
}

void Actions::activate(int id)
{
    const auto n = upgrades::update::game_count();
    const bool silent = offset_in(id, id_install_base, n) >= 0 || offset_in(id, id_update_base, n) >= 0;
    if (!silent) {
        play_menu_sound(launcher.audio.sounds, 1);
        ++launcher.audio.select_sounds;
    }
    dispatch(id);
}

void Actions::dispatch(int id)
{
    if (run_range(Tables::any_screen_ranges.data(), Tables::any_screen_ranges.size(), id) ||
        run_fixed(Tables::any_screen.data(), Tables::any_screen.size(), id)) {
        return;
    }
    if (launcher.view.screen == Launcher::ScreenKind::game_page) {
        run_fixed(Tables::game_page.data(), Tables::game_page.size(), id);
        return;
    }
    if (run_range(Tables::other_screen_ranges.data(), Tables::other_screen_ranges.size(), id)) {
        return;
    }
    run_fixed(Tables::other_screen.data(), Tables::other_screen.size(), id);
}

bool Actions::run_fixed(const Fixed* table, std::size_t size, int id)
{
    for (std::size_t k = 0; k < size; ++k) {
        if (table[k].id == id) {
            (this->*table[k].handler)();
            return true;
        }
    }
    return false;
}

bool Actions::run_range(const Range* table, std::size_t size, int id)
{
    for (std::size_t k = 0; k < size; ++k) {
        const int offset = offset_in(id, table[k].base, (this->*table[k].count)());
        if (offset >= 0) {
            (this->*table[k].handler)(offset);
            return true;
        }
    }
    return false;
}

std::size_t Actions::games_count() const
{
    return upgrades::update::game_count();
}

std::size_t Actions::tick_rows_count() const
{
    // The rows can be ticked only while the box asks.
    return launcher.view.update_all.state == 1 ? launcher.view.update_all.rows.size() : 0;
}

std::size_t Actions::copy_rows_count() const
{
    const std::size_t rows = launcher.copies.size();
    return rows < Launcher::pressable_copies ? rows : Launcher::pressable_copies;
}

} // namespace sdlfe
