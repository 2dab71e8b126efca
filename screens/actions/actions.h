// What a press does: the tables from an action id, or a game-indexed range of
// ids, to its handler, and the handlers that act for the press.
#ifndef SCREENS_ACTIONS_ACTIONS_H
#define SCREENS_ACTIONS_ACTIONS_H

#include "screens/actions/press_state.h"

#include <cstddef>
#include <string>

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
    // A picker's answer: the path picked for the press that asked for the
    // picker (its purpose).
    void picked(int purpose, const std::string& path);

    // The actions that presses, picks, scripted runs and finished jobs lead
    // to (game_files.cpp, dispatcher_jobs.cpp).
    void open_game_files(int game);
    void look_at(const std::string& path);
    void add_from_disc(const std::string& path);
    // The game's program does not set up its files here: asks its status
    // first, then offers its update or says so.
    void not_served_here(int game, int press);
    void search();
    void kit_install();
    void start_move();
    void remove_old_copy();
    void update_job();
    void ask_move_data(const std::string& usual);
    // Installs the picked package once its check has passed
    // (install_from_file.cpp).
    void install_file_go();

    // Installing and updating a game (install_game.cpp, game_needs.cpp).
    // Starts the game's install or update, or first asks for its needs or
    // a place.
    void install_or_update(int game);
    // Asks whether to install the games it needs that are missing, with
    // it or (only) alone. True when the question is shown, or waits for the
    // release check of a need: the caller then goes no further.
    bool check_needs(int game, bool only);
    // The place question before the game's first install: its games_
    // folder, or where it goes by default.
    void ask_install_place(int game);
    // Starts the job that installs or updates the game, or lets its update
    // wait until the running game has closed.
    void install_game_now(int game);
    // Starts the next game of the install queue that can start.
    void install_next_queued();

    // The steps that follow a finished look or install
    // (use_install_copy.cpp).
    void use_install_copy(const std::string& folder, const std::string& version, const std::string& text);
    void use_expansion_copy(const std::string& folder, const std::string& text);

    // UPDATE ALL (update_all.cpp): the box's rows; the run, which starts
    // over the ticked rows, starts the next waiting row's job or ends, and
    // books a finished job on the row at work.
    void open_update_all();
    void start_update_all();
    void update_all_next();
    void update_all_row_done(bool ok, bool canceled, const std::string& message);
    // The launcher update screen (update_presses.cpp).
    void open_launcher_update();
    // Removes the game page's game (its linked copy when that panel is open)
    // in a job; with_files also removes the original game files its copy was
    // made from. Refused while the game runs (uninstall_go.cpp).
    void uninstall_go(bool with_files);

    // What the presses keep for those that follow them.
    PressState kept;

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
    void play_catalog(int game);
    void open_page(int game);
    void tick_row(int row);
    void download_originals();

    // The game page's presses (page_presses.cpp).
    void page_back();
    void pick_copy_to_link();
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
    void pick_disc();
    void install_found_files();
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
    void keep_old_copy();

    // The bottom row, the launcher's update and the UPDATE ALL box
    // (update_presses.cpp).
    void bottom_row();
    void launcher_update_line();
    void update_launcher();
    void update_go();
    void update_back();
    void box_close_button();
    void close_update_all();

    // The earlier copy in that write folder ("install", marked by
    // kv3-install.txt) is removed when the previous folder was it and the
    // new folder is neither it nor inside or around it; logs with `line`.
    void drop_earlier_copy(const std::string& write_folder, const std::string& previous,
                           const std::string& folder, const char* line);

    // The picked place of a game: the place question's, else where the
    // found copy's game files go (picker_answers.cpp).
    void pick_place(const std::string& path);
    // Links the game page's game to the copy picked, or treats the pick as
    // the original game for a catalog game that sets up its files.
    void link_copy(const std::string& path);
    // Checks the picked package against the SHA256SUMS beside it in a job;
    // refused while a job exists (install_from_file.cpp).
    void check_picked_release(const std::string& path);

    Launcher& launcher;
};

} // namespace sdlfe

#endif
