// What a press does: the tables from an action id, or a game-indexed range of
// ids, to its handler, and the handlers that act for the press.
#ifndef SCREENS_ACTIONS_ACTIONS_H
#define SCREENS_ACTIONS_ACTIONS_H

#include <cstddef>

namespace sdlfe {

class Launcher;

// Every press ends here: a button, a key, a gamepad, a scripted press or a
// press an action makes for itself. The handlers reach the launcher's parts
// through the launcher that owns this coordinator; main thread only.
class Actions {
public:
    explicit Actions(Launcher& launcher);
    Actions(const Actions&) = delete;
    Actions& operator=(const Actions&) = delete;

    // The press's select sound (not for INSTALL or UPDATE of a card, whose
    // job makes its own), then its work.
    void activate(int id);
    // The press's own work, without a sound.
    void dispatch(int id);

private:
    // A handler of one fixed id, and of one id range with the offset in it.
    using Handler = void (Actions::*)();
    using RangeHandler = void (Actions::*)(int offset);
    using RangeCount = std::size_t (Actions::*)() const;
    struct Fixed {
        int id;
        Handler handler;
    };
    struct Range {
        int base;
        RangeCount count;  // how many ids from the base are pressable now
        RangeHandler handler;
    };
    struct Tables;

    // The handler of the id in the table; false when the table has none.
    bool run_fixed(const Fixed* table, std::size_t size, int id);
    bool run_range(const Range* table, std::size_t size, int id);

    // How many ids the ranges hold now.
    std::size_t games_count() const;
    std::size_t tick_rows_count() const;
    std::size_t copy_rows_count() const;

    // The game-indexed ranges, on any screen (dispatch_ranges.cpp).
    void get_game(int game);
    void set_up_game(int game);
    void game_files(int game);
    void install_or_update(int game);
    void play_catalog(int game);
    void open_page(int game);
    void tick_row(int row);
    void download_originals();

    // The game page's presses (page_presses.cpp).
    void page_back();
    void link_copy();
    void unlink_page_game();
    void open_uninstall();
    void open_uninstall_linked();
    void change_files();
    void page_settings();
    void page_whats_new();
    void uninstall();
    void uninstall_remove();
    void close_panel();

    // PLAY and its answers (play_presses.cpp).
    void play_main();
    void play_expansion();
    void play_kv1();
    void kv1r_too_old();
    void quit();
    void notes_ok();
    void play_without_music();
    void vulkan_try_again();

    // Finding a game's files, the copies screen's rows and the pickers that
    // pick them (find_presses.cpp).
    void use_copy(int row);
    void find_game();
    void back();
    void back_from_confirm();
    void patch_picker();
    void add_from_disc();
    void install_found();
    void cancel();
    void pick_file_or_disc();
    void pick_file();
    void pick_folder();
    void install_from_file();
    void add_anyway();

    // The place and needs questions before an install (install_presses.cpp).
    void place_picker();
    void download_here();
    void install_needs();

    // The data folder's move (data_presses.cpp).
    void data_folder();
    void move_elsewhere();
    void move_back();
    void move();
    void remove_old_copy();
    void keep_old_copy();

    // The bottom row, the launcher's update and the UPDATE ALL box
    // (update_presses.cpp).
    void bottom_row();
    void launcher_update_line();
    void update_launcher();
    void update_all();
    void update_go();
    void update_back();
    void box_close_button();
    void close_update_all();

    Launcher& launcher;
};

} // namespace sdlfe

#endif
