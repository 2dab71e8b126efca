// The action ids of the launcher's buttons: what each press does, as the
// dispatcher's tables look it up.
#ifndef SCREENS_ACTIONS_ACTION_IDS_H
#define SCREENS_ACTIONS_ACTION_IDS_H

namespace sdlfe {

// What a press does: the fixed ids, and the base of each game-indexed
// range (base + the game's index, a copies row, or an UPDATE ALL row).
// Picker purposes reuse the id of the press that asked for the picker.
enum ActionId : int {
    id_play_main = 1,
    id_play_expansion = 2,
    id_quit = 3,
    id_play_kv1 = 4,
    id_find_game = 10,
    id_game_files_picked = 11,  // only a picker's purpose: the game's files
    id_back = 12,
    id_patch_picker = 13,
    id_add_from_disc = 20,
    id_install_found = 30,
    id_cancel = 31,
    id_notes_ok = 32,
    id_pick_file_or_disc = 33,
    id_pick_file = 34,
    id_pick_folder = 35,
    id_play_without_music = 36,
    id_place_picker = 37,
    id_download_here = 38,
    id_install_needs = 39,
    id_data_folder = 40,
    id_move_elsewhere = 41,
    id_move_back = 42,
    id_move = 43,
    id_remove_old_copy = 44,
    id_keep_old_copy = 45,
    id_bottom_row = 49,
    id_launcher_update_line = 50,
    id_update_launcher = 78,
    id_update_all = 79,
    id_update_go = 80,
    id_update_back = 81,
    id_box_close_button = 82,
    id_box_close = 83,
    id_vulkan_try_again = 90,
    id_install_base = 110,
    id_update_base = 120,
    id_install_from_file = 130,
    id_add_anyway = 131,
    id_play_catalog_base = 150,
    id_copy_row_base = 160,
    id_copies_pick_file = 168,
    id_page_base = 170,
    id_link_copy = 180,
    id_unlink = 181,
    id_open_uninstall = 182,
    id_change_files = 183,
    id_open_uninstall_linked = 185,
    id_page_settings = 200,
    id_page_whats_new = 201,
    id_get_base = 210,
    id_set_up_base = 220,
    id_game_files_base = 230,
    id_download_originals = 240,
    id_uninstall = 241,
    id_uninstall_remove = 242,
    id_close_panel = 243,
    id_tick_base = 250,
};

} // namespace sdlfe

#endif
