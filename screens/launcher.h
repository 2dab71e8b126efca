#ifndef SCREENS_LAUNCHER_H
#define SCREENS_LAUNCHER_H

#include "games/done.h"
#include "games/programs/game_messages.h"
#include "games/programs/game_status.h"
#include "games/removal/how_to_remove.h"
#include "games/programs/program_files.h"
#include "upgrades/catalog/catalog_store.h"
#include "net/job_meter.h"
#include "net/homes/release_records.h"
#include "startup/launcher_options.h"
#include "screens/actions/actions.h"
#include "screens/checks/background_checks.h"
#include "screens/games/copies.h"
#include "screens/games/counts.h"
#include "screens/games/found_installs.h"
#include "screens/games/game_finder.h"
#include "screens/games/game_queries.h"
#include "screens/games/status_asks.h"
#include "screens/games/game_table.h"
#include "screens/jobs/jobs.h"
#include "screens/play/running_games.h"
#include "screens/script/script_flags.h"
#include "screens/view/screen_model_builder.h"
#include "screens/view/screen_state.h"
#include "screens/view/text_forms.h"
#include "ui/run/gamepad_polling.h"
#include "ui/launcher_ui.h"
#include "ui/text/notes_layout.h"
#include "ui/text/text.h"
#include "ui/menu_sounds.h"
#include "ui/pickers/pickers.h"
#include "ui/model/ui_model.h"
#include "upgrades/releases/game_verdict.h"
#include "upgrades/install_marker.h"
#include "upgrades/platform.h"
#include "upgrades/run_games.h"
#include "upgrades/self_update/verdict.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Process;
union SDL_Event;

namespace sdlfe {

// The notes pages (a game's WHAT'S NEW, the launcher's update) show at most
// this many lines, however many releases lie between two versions: as many
// as one release body may hold.
constexpr std::size_t most_notes_lines = 1000;

// A scripted run's frame limit (KV3_LAUNCHER_FRAMES) as a base-10 number; 0
// (no limit) when it is not given.
long frame_limit_of(const ScriptedRun& script);

// All state of one launcher run. The screens, actions and jobs fill it on the
// main thread; the screen model reads it. Members are grouped by role.
class Launcher {
public:
    using ScreenKind = sdlfe::ScreenKind;
    using ConfirmKind = sdlfe::ConfirmKind;
    using Button = sdlfe::Button;
    using UpdateAllRow = sdlfe::UpdateAllRow;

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
    // The copies screen presses at most this many rows.
    static constexpr int pressable_copies = 4;

    // What a background job is (Work::kind); finishing a job applies its
    // result by it. 0 is a record that no starter has given a kind yet.
    enum JobKind : int {
        job_none = 0,
        job_look = 1,              // the main game's or expansion's program looks at a picked place
        job_install_found = 2,     // ... installs found files
        job_add_from_disc = 3,     // ... adds the game's files from the player's disc
        job_first_run = 4,         // a program converts its movies before the first run
        job_move_data = 5,         // the player's data folder moves
        job_remove_old_copy = 6,   // the data folder's old copy goes
        job_launcher_update = 7,   // the launcher's own update
        job_install = 8,           // a game from a release or a picked file
        job_file_check = 9,        // a picked release file against its SHA256SUMS
        job_uninstall = 10,
        job_kit_look = 11,         // a catalog game's program looks at a picked place
        job_kit_install = 12,      // ... installs found files
        job_original_files = 13,   // a game's original files
    };

    // What a game counts as installed by (games/game_record.h).
    using InstallKind = sdlfe::InstallKind;
    using enum sdlfe::InstallKind;

    // The block a picker's dialog answers into (ui/pickers/pickers.h): never freed,
    // so a dialog that answers after the launcher is gone writes into
    // memory that still exists.
    using PickerAnswer = sdlfe::PickerAnswer;

    explicit Launcher(const LauncherOptions& options);
    ~Launcher();
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // The screen model of the current state; changes nothing here. Main
    // thread only.
    UiModel model() const;
    // The notes page's layout for the notes, the status line and whether the
    // selected game lacks what a disc could add.
    NotesLayout notes_layout() const;

    std::string update_all_row_state(const UpdateAllRow& row) const;
    std::string expansion_line() const;

    // The questions of the games' places, write folders, program arguments
    // and statuses (screens/games/game_queries.h).
    GameQueries queries{*this};

    LauncherOptions options;

    // window
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    LauncherUi ui;

    // text: the title and body families, measured by the UI once it exists
    Text title_text{&ui, false};
    Text body_text{&ui, true};

    // what the current screen is and shows
    ScreenState view;

    // frames
    std::uint64_t frames_drawn = 0;
    bool paced_by_vsync = false;
    // The window shows the last frame presented: no window event since
    // could have lost or resized it.
    bool frame_on_screen = false;
    GamepadPolling gamepads;
    double draw_sum = 0;
    double present_sum = 0;
    long frame_limit = frame_limit_of(options.script);

    // the launcher's own update: the lines of its update screen's notes
    std::vector<std::string> launcher_notes_lines;

    // per game: one record each, at the game's place in the run's games table
    GameTable games;
    // Judges the game's kept release check again by its installed version
    // (installed or updated since); a check that could not run stays.
    void judge_check_again(int game);

    // What the search for the games finds beside their records, and the
    // search itself (screens/games/found_installs.h, game_finder.h).
    FoundInstalls installs;
    GameFinder finder{*this};
    // The copies of the selected main game and the ask for them
    // (screens/games/copies.h).
    Copies copies;

    // the games whose find screen and needs question are current
    int files_game = -1;
    int needs_game = -1;

    // the main game and its expansion
    int selected_game = 0;  // 0 the main game, 1 the expansion
    bool expansion_no_music = false;
    bool expansion_low_sounds = false;
    bool kv3_no_music = false;
    bool kv3_no_movies = false;

    // the place question's game and the place picked, and where the found
    // files go
    int place_game = -1;
    std::string picked_place;
    std::string found_folder;

    // --- catalog store (begin) ---
    // The store the start-up load used; it goes after the running games and
    // the job, before the UI.
    CatalogStore catalog_store;
    // --- catalog store (end) ---

    // The background checks, the catalog fetch and the status asks, with
    // their threads; the end of a run joins them.
    BackgroundChecks checks;
    // The asks of the games' statuses and what their answers change
    // (screens/games/status_asks.h).
    StatusAsks status_asks{*this};

    // running games
    RunningGames running{options};

    // catalog
    // No player is at this run: --hidden, or --launcher-shot with a file.
    bool check_run = false;

    // the counts still to send; their threads wait at the gate
    PendingCounts counts{checks.first_frame_gate(), check_run};

    // the background job, its meter and what its end reads
    Jobs jobs{options};

    // picker: the one request at a time with its answer block; only the
    // picker calls further down copy its flags into the screen state.
    Picker picker;

    // exit
    int exit_kind = 0;
    std::string exit_text;
    SDL_Window* exit_window = nullptr;
    bool quit = false;

    // sounds: opened at the first screen build while allowed, closed at the end
    MenuSounds sounds;
    bool sounds_allowed = false;
    bool sounds_opened = false;

    // scripted runs: what the hooks carry from one pass to the next
    ScriptFlags script{options.script.pick_other};


private:
    // The game page's notes that the screen model keeps between frames.
    mutable PageNotes page_notes_made;

public:
    // Hands this frame's model to the UI and lays it out; clears `dirty`.
    void refresh();
    // Saves the current screen, 854 by 480, as a BMP picture.
    void screenshot(const std::string& path);
    // The event watch of the window run: redraws during a live resize.
    static bool on_window_event(void* launcher, SDL_Event* event);

    // Builds the current screen's buttons, focus and panels anew from the
    // launcher's state.
    void build_screen();
    // The games and checks that the run loop drives; presses and picks go
    // to `actions`.
    void navigate(int direction);
    void finish_work();
    void job_tick();
    void watch_games();
    // Starts Korvath 1 in its slot, unless it runs already; a failed start
    // is said in the status line.
    void start_kv1();
    // Records a game started from its card in its slot and says it runs.
    void note_started(int slot, SDL_Process* process, const std::string& name);
    void show_vulkan_problem();
    void remember_notes();
    void start_games_check();
    void start_self_check();
    void take_games_check();
    void open_game_page(int game);
    // A file picker for `purpose` with these filters (null for none); the
    // run loop shows its notice frame and then opens it.
    void want_picker(int purpose, const SDL_DialogFileFilter* filters, int filter_count);
    // The same for a folder picker.
    void want_folder_picker(int purpose);
    // Opens the picker asked for; right after the notice frame.
    void open_picker();
    // The picker's answer once it is in; the request is then over.
    std::optional<PickerTaken> take_picker_answer();
    // The window lost the focus while a picker is wanted: the dialog took it.
    void picker_focus_lost();
    // The found confirm's text and found_folder, where the game files go;
    // logs that folder.
    void found_texts();
    // The expansion's notes for the screen; the result, when given, gets
    // whether its files are ready, the sentence to show and the folder.
    std::vector<std::string> expansion_lines(own::Result* result = nullptr);
    // The note with the first mention of the folder cut to 440 pixels.
    std::string with_short_folder(const std::string& note, const std::string& folder) const;
    void check_for_updates();
    void open_kit_files(int game, bool ask);
    void kit_look(const std::string& path);
    // The rows the UPDATE ALL box would hold.
    int update_all_count() const;
    // One focus step (1 next, -1 previous, 2 press, 3 back) and a scripted
    // comma list of such steps; null does nothing.
    void navigate_words(const char* words);

    // the result of the Vulkan check at start
    int vulkan_result = 0;
    // Where the found files go when set (a picked place, or the game's own
    // games folder); found_texts adds "install" to it.
    std::string main_place_folder;
    // the start time, SDL_GetTicksNS right after construction
    std::uint64_t start_ns = 0;

    // ---- the find, confirm, work, notes, data, update and copies screens
    // (other_screens.cpp) and the game page (game_page.cpp) ----

    // The two lines of the game page's GAME FILES panel.
    struct FilesLines {
        bool shown = false;  // false: the page has no GAME FILES panel
        std::string first;
        std::string second;
    };
    void build_find_screen();
    void build_confirm_screen();
    void build_notes_screen();
    void build_data_screen();
    void build_copies_screen();
    // The game page's GAME FILES lines of the game.
    FilesLines game_files_lines(int game) const;
    // The panel of the launcher's own install, and of the linked copy with
    // its state words ("linked", "linked, not in use").
    void add_own_panel(const std::string& title);
    void add_linked_panel(const std::string& title, const std::string& state);

    // The games the needs question installs, and whether the question came
    // from a press on a game's card.
    std::vector<int> needs;
    bool needs_from_press = false;

    // ---- screen building: buttons, plates, panel builders and the frame
    // that every screen kind shares (screen_build.cpp, buttons.cpp) ----

    // CHANGE FOLDER, the go button (the default focus) and BACK, in "go".
    void add_go_pair(int id, const std::string& label);
    // The game page's SETTINGS and WHAT'S NEW tabs.
    void add_tabs();
    // A "flat" button of the last game-page panel.
    void add_row_button(int id, const std::string& label, const std::string& name);
    // The screen of each kind; build_screen calls the one of the current kind.
    void build_main_screen();
    void build_game_page();
    void build_other_screen();
    // ---- job meter plans (meter_plans.cpp) ----

    // One part of a job meter's plan.
    using MeterItem = JobMeter::Item;
    // Appends the parts of fetching and setting up the game's original
    // files, from the first source its catalog row names; none without one.
    void add_original_parts(int game, std::vector<MeterItem>& plan) const;
    // The plan of installing the game with the games it still needs.
    std::vector<MeterItem> needs_plan(int game) const;
    // The part of the game's download, by its release check's package.
    MeterItem game_meter_item(int game, const std::string& note) const;

    // No checked game's release list could be asked.
    bool offline = false;
    // The notice shown while offline with no game's program known.
    std::string no_internet_notice;
    // Why nothing can be downloaded this run, in the player's words, when
    // this user's private temporary folder is refused; empty when it is not.
    std::string download_block;
    // The whats-new files were read into game_notes (once a run).
    bool whats_new_loaded = false;
    // KV3_LAUNCHER_GAME_INSTALL was acted on (once a run).
    bool game_install_done = false;
    // seen.txt: per game key, the version whose notes were last offered;
    // read once a run, at the first seen_version.
    std::map<std::string, std::string> seen_versions;
    bool seen_loaded = false;
    // seen.txt could not be read (other than missing): it is not rewritten.
    bool seen_unreadable = false;

    // ---- small queries of the screens (game_queries.cpp) ----

    // The find screen was opened through GAME FILES.
    bool files_from_button = false;

    // ---- screen texts (screen_texts.cpp; those of plain values are in
    // text_forms.h) ----

    // "A", "A and B", "A, B and C" of the games' names.
    std::string game_names_text(const std::vector<int>& games) const;
    // What kv1 still needs found ("needs ... in GAME FILES"), empty for nothing.
    std::string kv1_needs_text() const;
    // The words of the game's release check; may hold one newline.
    std::string release_text(int game) const;
    // The games whose newer release the launcher can install, in run order.
    std::vector<int> updatable_games() const;

    // ---- game cards (game_cards.cpp) ----

    // What one game's panel on the main screen shows.
    struct Card {
        std::vector<std::string> lines;
        std::vector<int> keeps;     // one per line
        int id = 0;                 // the main button's action
        std::string label = "PLAY";
        std::string title;          // the catalog game's button text
        bool enabled = true;
        bool dim = false;           // the panel is off
        int game = -1;              // the game when it has an installed program
        std::string missing;        // "Missing: ..." of files_card
    };
    // What a game lacks before it can be played, and the button that gets it.
    struct FilesCard {
        int id = 0;  // 0: nothing is missing
        std::string label;
        std::string missing;
    };
    void fill_main_card(Card& card, int game);
    void fill_expansion_card(Card& card, int game);
    int take_files_card(Card& card, int game);
    void fill_original_card(Card& card, int game, bool found, const std::string& folder, const std::string& version);
    void fill_kv1_card(Card& card, int game);
    void fill_installed_card(Card& card, int game);
    void fill_download_card(Card& card, int game);
    void apply_files_card(Card& card, int game);
    void add_update_line(Card& card, int game);
    FilesCard files_card(int game) const;
    // One card per game of this run, in run order; logs the entry lines once.
    std::vector<Card> fill_cards();
    // The main screen's panel of one game at position p, with its buttons.
    void add_game_panel(const upgrades::update::CatalogGame& entry, const Card& card, int game, int p,
                        const std::string& last_section);

    // The first main screen's entry lines, and the later kv1 ones, were logged.
    bool entries_logged = false;
    bool kv1_entries_logged = false;

    // ---- the run loop's own state and the actions it drives
    // (run_launcher.cpp, program_version.cpp) ----

    // The default games folder of this run (KV3_GAMES_DIR, else the data
    // home's), which the catalog store's place function looks in.
    std::string default_games;
    // The launcher's games folder: the default one after the move from its
    // older place.
    std::string games_folder;
    // A game whose install waits until the release check has judged every
    // game it needs (-1 for none), and whether it then asks about them.
    struct NeedsWaiting {
        int game = -1;
        bool ask = false;
    };
    NeedsWaiting needs_waiting;
    // Starts the job that fetches the game's original files; true when it
    // started.
    bool get_original(int game);

    // ---- the presses and what they share (screens/actions/) ----

    // Why a job-starting press is refused while a job exists; logs "what"
    // as the job that was not started.
    bool job_refused(const char* what) const;
    // What each press does (screens/actions/); `activate` hands presses to
    // it.
    Actions actions{*this};
    void notice(const std::string& text);
    void problem(const std::string& text);

    // The select sounds played; a run reads it in its tests and logs.
    std::uint64_t select_sounds = 0;
    // The needs question installs only the needed games, not the asking one.
    bool needs_only = false;
    // The games to install one after another.
    std::vector<int> install_queue;
    // UPDATE LAUNCHER was pressed after UPDATE ALL ended.
    bool launcher_anyway = false;
    // The launcher update the update screen shows and UPDATE downloads.
    std::shared_ptr<upgrades::update::Verdict> chosen_update;
    // Where the move question moves the data folder, and the folder a move
    // left behind.
    std::string move_to;
    std::string old_data_folder;
    // The original files' fetch was started from a card.
    bool originals_on_card = false;

    // The actions that presses, picks and finished jobs lead to.
    void start_catalog_game(int game, bool after_files);
    void play();
    void play_expansion();
    void start_game(bool expansion);
    void check_program(int game, int press);
    void install_found();
    void update_notes();

    // ---- the job's progress (job_tick.cpp), its end (finish_work.cpp)
    // and the jobs the actions start (dispatcher_jobs.cpp) ----

    // job_tick at this SDL tick count (milliseconds).
    void job_tick_at(std::uint64_t ticks);
    // The data folder of the selected main game and its usual place.
    std::string selected_usual_folder() const;
    // The status line and screen that the movie job shows once it ended.
    void show_status(const std::string& text, ScreenKind then);
    // The kinds' own ends; the common steps came first.
    void finish_look(const own::Result& result, bool served);
    void finish_by_program(const own::Result& result, int kind);
    void finish_disc(const own::Result& result, bool served);
    void finish_move(const own::Result& result);
    void finish_launcher_update(const own::Result& result);
    void finish_file_check();
    void finish_uninstall(const own::Result& result);
    void finish_kit_look(const own::Result& result);
    // The found confirm for the found path p; after a kit look too.
    void show_found(const std::string& path, const std::string& message, int games_of, bool may_pick_other);
    void play_after_setup(const std::string& message);
    void convert_movies(std::function<void()> then);

    // ---- the background checks (background_checks.cpp) and the
    // whats-new files (whats_new.cpp) ----

    // After CHECK FOR UPDATES, once every check is back: the summary line.
    void updates_summary();
    // Keeps no_internet_notice true to the offline state.
    void no_internet_text();
    // Once a run, at start: when the private temporary folder that every
    // download and ask goes through is refused, sets download_block and
    // says so in the status line and the log.
    void check_download_folder();
    // The write folder's "whats-new" folder.
    std::string whats_new_folder() const;
    // Keeps the game's notes and writes its whats-new file; an empty list or
    // the notes already kept change nothing.
    void write_whats_new(int game, const std::vector<upgrades::update::Note>& notes);
    // The version whose notes were last offered for the key (inserted empty
    // when none); reads seen.txt at the first call of a run.
    std::string& seen_version(const std::string& key);
    // Writes seen_versions to seen.txt.
    void write_seen();

    // ---- setup work served by a game's program (served_work.cpp), PLAY
    // (play.cpp) and starting a game's program (start_game.cpp) ----

    // Runs "--setup" with the words on the main game's program, or on the
    // selected main game's for `game` -1, as a job of that kind; refused
    // while a job exists.
    void served_work(int kind, const std::string& title, std::vector<std::string> words, int game);
    // The notes shown once: their checksum is kept, and a checksum that
    // changed opens the notes page before the PLAY goes on. True when it
    // opened the page.
    bool show_notes_once(const std::vector<std::string>& lines, std::string& kept, const std::string& key);
    // The HEXFALL_UPDATE_AVAILABLE value for a start of the game: the tag
    // of the newer release its check chose, for a copy the launcher
    // installed and may update; else empty.
    std::string update_for_start(int game) const;
    // The movie conversion was offered in this run.
    bool movies_offered = false;
    // PLAY goes on once the find screen's game has its files set up.
    bool play_after_files = false;

    // ---- watching started games (watch_games.cpp) ----

    // watch_games at this SDL_GetTicksNS value (tests drive the clock).
    void watch_games_at(std::uint64_t now_ns);
    // One slot whose process ended with this exit code: frees it and says
    // how the game ended.
    void game_ended(int slot, int code, std::uint64_t now_ns);
    // Offers the files of a game that failed at its start.
    void offer_game_files(int slot, const std::string& name, bool catalog, double seconds, const std::string& text);
    // ---- the ends of a game's install and of getting its original files
    // (finish_install.cpp, get_original.cpp), and what the install's
    // actions (screens/actions/) leave for them ----

    // The ends of the install and the original files' jobs.
    void finish_install(const own::Result& result);
    void finish_originals(const own::Result& result);
    // The bytes behind the needs question's "Up to".
    std::uint64_t needs_bytes = 0;
    // ---- the UPDATE ALL run that the actions drive (update_all.cpp) ----

    // Starts the job of a row instead of install_game_now (or UPDATE for
    // the launcher's row) when set: tests put a stand-in here.
    std::function<void(const UpdateAllRow& row)> update_all_starter;

    // ---- installing from a picked file (install_from_file.cpp) ----

    // The package picked to install from a file.
    std::string picked_file;
};

// "Hexfall launcher 2.4.1"; "Hexfall launcher" without a version.
std::string launcher_title();

} // namespace sdlfe

#endif
