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
#include "screens/actions/action_ids.h"
#include "screens/actions/actions.h"
#include "screens/checks/background_checks.h"
#include "screens/checks/check_steps.h"
#include "screens/games/counts.h"
#include "screens/games/game_table.h"
#include "screens/jobs/job_ends.h"
#include "screens/jobs/job_kind.h"
#include "screens/jobs/jobs.h"
#include "screens/play/play_flow.h"
#include "screens/play/running_games.h"
#include "screens/script/script_flags.h"
#include "screens/view/screen_builder.h"
#include "screens/view/screen_model_builder.h"
#include "screens/view/screen_state.h"
#include "screens/view/screen_texts.h"
#include "screens/view/whats_new_files.h"
#include "screens/view/text_forms.h"
#include "screens/frame_figures.h"
#include "screens/launcher_sounds.h"
#include "screens/play/play_options.h"
#include "screens/run_exit.h"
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

    using ActionId = sdlfe::ActionId;
    using enum sdlfe::ActionId;
    // The copies screen presses at most this many rows.
    static constexpr int pressable_copies = 4;

    using JobKind = sdlfe::JobKind;
    using enum sdlfe::JobKind;

    // The main game's original install as the launcher found it.
    struct OriginalInstall {
        bool found = false;
        std::string folder;
        std::string version;     // its files' data version, "unknown" or empty
        std::string found_text;  // "Found ... at ...." for the screens
        bool offer = false;      // the launcher offers to copy it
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

    // The game the current screen is about, or -1.
    int screen_game() const;
    std::string update_all_row_state(const UpdateAllRow& row) const;
    std::string expansion_line() const;
    std::string games_folder_for(int game) const;
    std::string unlinked_install(int game) const;

    // ---- write folders and program arguments (write_folders.cpp) ----

    // The expansion's write folder: KV3_QM_WRITE_DIR, else worked out from
    // its usual folder once and kept; empty while none can be named.
    std::string expansion_write_folder() const;
    // The write folder of the main game the setup screens work on.
    std::string selected_write_folder() const;
    // Where the game keeps its player data and its program record; empty
    // for none.
    std::string game_write_folder(int game) const;
    // The program of kv3, qm or kv1 may be asked: it carries our version
    // stamp, or it is the linked AppImage whose version is known. Other
    // games are always asked.
    bool may_ask_status(int game) const;
    // The main game's or the expansion's status answered for a program
    // that sets its files up, and names this folder (any folder when empty).
    bool status_covers(int game, const std::string& folder) const;
    // The expansion's write folder once worked out; KV3_QM_WRITE_DIR (in
    // the options) goes first.
    mutable std::string expansion_write_kept;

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
    FrameFigures frames{.frame_limit = frame_limit_of(options.script)};
    GamepadPolling gamepads;

    // the launcher's own update: the lines of its update screen's notes
    std::vector<std::string> launcher_notes_lines;

    // per game: one record each, at the game's place in the run's games table
    GameTable games;
    // The games' whats-new files and seen.txt in the write folder.
    WhatsNewFiles whats_new{options.write_dir, games};

    // the main game and its expansion
    int selected_game = 0;  // 0 the main game, 1 the expansion
    std::string expansion_folder;
    // A folder the expansion's search found and did not set up.
    std::string expansion_offered;
    OriginalInstall kv3_install;
    PlayOptions play_options;

    // where the found files go
    std::string found_folder;

    // --- catalog store (begin) ---
    // The store the start-up load used; it goes after the running games and
    // the job, before the UI.
    CatalogStore catalog_store;
    // --- catalog store (end) ---

    // The background checks, the catalog fetch and the status asks, with
    // their threads; the end of a run joins them.
    BackgroundChecks checks;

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
    RunExit run_exit;

    // sounds: opened at the first screen build while allowed, closed at the end
    LauncherSounds audio;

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

    // Lays out the current screen in `view` (builder.build_screen()); it
    // keeps the main screen's cards.
    ScreenBuilder builder{*this};
    // The games and checks that the run loop drives; presses and picks go
    // to `actions`.
    void navigate(int direction);
    void find_games();
    void find_kv3_install();
    void find_expansion_install();
    void check_expansion_contents();
    void check_kv3_contents();
    // Takes the later asks that answered: at start (act false) only their
    // answers, in every pass also the press or the setup they wait for.
    void take_later_asks(bool act);
    // True while a detached status ask or copies ask has not finished.
    bool later_asks_pending() const;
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
    // The expansion's notes for the screen; the result, when given, gets
    // whether its files are ready, the sentence to show and the folder.
    std::vector<std::string> expansion_lines(own::Result* result = nullptr);
    // The note with the first mention of the folder cut to 440 pixels.
    std::string with_short_folder(const std::string& note, const std::string& folder) const;
    // The copies list anew: asked of the selected main game's program when
    // it serves setup and play (copies_served), else empty.
    void find_copies();
    bool copies_served() const;
    // Asks the selected main game's program "--copies" on this thread (at
    // most copies_seconds) and lists each copy as it comes; a failed ask
    // keeps what it listed and logs why.
    void find_copies_served();
    static constexpr int copies_seconds = 60;
    // The copies screen for a press: the same ask as find_copies, on a
    // thread of its own while the window goes on drawing and answering;
    // the screen opens once its answer is in (take_copies_ask), when the
    // player is still on the screen that asked. A press while it runs
    // waits for the same answer.
    void open_copies_when_asked();
    // Every pass: takes a finished copies ask.
    void take_copies_ask();
    // Rewrites, for one move (from, to), the paths inside `from` in the
    // config files of a game; reports nothing.
    using Repoint = std::function<void(const std::string& from, const std::string& to)>;
    // The game's repoint function: the write folder's kv3.cfg and, for the
    // expansion, that of its write folder when known. It holds the paths, so
    // it may run on the job thread.
    Repoint repoint(int game) const;
    // One focus step (1 next, -1 previous, 2 press, 3 back) and a scripted
    // comma list of such steps; null does nothing.
    void navigate_words(const char* words);

    // the result of the Vulkan check at start
    int vulkan_result = 0;
    // Where the found files go when set (a picked place, or the game's own
    // games folder); found_texts adds "install" to it.
    std::string main_place_folder;

    // ---- the copies of the selected main game (copies.cpp) and the needs
    // question ----

    // One copy of the selected main game that its program reports.
    struct CopyEntry {
        std::string path;
        std::string version;  // "unknown" when the program gave none
        bool in_use = false;  // the copy the game uses
        std::vector<std::string> missing;
    };

    // The copies of the selected main game (the copies screen shows four).
    std::vector<CopyEntry> copies;
    // A copies ask on a detached thread, shared with it as LaterAsk is;
    // `done` is written last.
    struct CopiesAsk {
        std::atomic<bool> done{false};
        int game = 0;
        std::vector<CopyEntry> copies;
    };
    std::shared_ptr<CopiesAsk> copies_ask;
    // The screen the copies ask was made from: its answer opens the copies
    // screen only while that one is still shown.
    ScreenKind copies_asked_from = ScreenKind::main;


    // The game has a started process in its slot.
    bool game_running(int game) const;

    // KV3_LAUNCHER_GAME_INSTALL was acted on (once a run).
    bool game_install_done = false;

    // ---- what discovery (find_games.cpp) finds beside the games' records
    // (checks.status_answered says that a game's status holds an answer;
    // kv3_install and expansion_folder are the found original installs) ----

    // The version stamps of the programs of kv3, qm and kv1.
    std::array<std::string, 3> program_versions{};
    // The expansion's found version ("unknown" when its files say none).
    std::string expansion_version;
    // kv1 has a program, and the folder of the 1989 game's files it uses.
    bool kv1_program_known = false;
    std::string kv1_game_folder;
    // Fills the program and program_given of the six fixed games from the
    // program paths given at start.
    void take_given_programs();

    // ---- small queries of the screens (game_queries.cpp) ----

    // The catalog lists original-file sources that fit the installed version.
    bool has_original_sources(int game) const;
    // The game's card item can be used.
    bool item_available(int game) const;
    // The game the find screen fetches files for, or -1.
    int find_screen_game() const;
    // The selected main game's program serves setup asks.
    bool selected_sets_up() const;
    // The folder of the game's original files as known, or empty.
    std::string game_files_folder(int game) const;
    // "--with" and KITKEY=FOLDER for each game this one needs whose files
    // are known, in the order of its needs.
    std::vector<std::string> with_arguments(int game) const;
    // What every call of the game's program gets after its own options:
    // "--write-dir" and the game's write folder for the main game and the
    // expansion (nothing without a folder), with_arguments for the others,
    // nothing for a negative index.
    std::vector<std::string> program_arguments(int game) const;
    // The list with program_arguments of the game appended; -1 is the
    // selected main game.
    std::vector<std::string>& add_program_arguments(std::vector<std::string>& list, int game) const;
    // The game's status holds an answer.
    bool status_read(int game) const;

    // ---- the run loop's own state and the actions it drives
    // (run_launcher.cpp, program_version.cpp) ----

    // The default games folder of this run (KV3_GAMES_DIR, else the data
    // home's), which the catalog store's place function looks in.
    std::string default_games;
    // The launcher's games folder: the default one after the move from its
    // older place.
    std::string games_folder;
    // Logs the game's status: "ready", "incomplete" or "missing", or why it
    // did not answer.
    void log_status(int game) const;
    // Asks the game's status again on a detached thread; false when the game
    // has no program. A press to go on with and the offer of its setup are
    // kept, also when an ask is pending already.
    bool ask_later(int game, int press = 0, bool offer = false);
    // Asks the game's status now, or on its status thread in the start-up
    // batch; nothing while a later ask is pending.
    void kit_refresh(int game);
    // kit_refresh unless the status was read in this pass, a later ask is
    // pending or the last ask failed.
    void refresh_when_needed(int game);
    // The folder of the 1989 game's files that kv1 is started with, by its
    // status.
    std::string kv1_folder_by_status() const;
    // The main game still has its movies to convert before its first run.
    bool movies_pending();
    // Finds that game's copy, sets its install kind and program, logs it
    // and asks its status again; `again` after a change in this run.
    void find_game(int game, bool again);
    // Steps of find_game: the launcher's copy right in the game's folder
    // takes over from its older copy; the linked copy from kv3.cfg or the
    // family's records; what a change in this run updates beside.
    void hand_over_older_copy(int game, const std::string& copy, const std::string& chosen);
    void find_linked_copy(int game);
    void after_game_found(int game);

    // ---- the presses and what they share (screens/actions/) ----

    // Why a job-starting press is refused while a job exists; logs "what"
    // as the job that was not started.
    bool job_refused(const char* what) const;
    // What each press does (screens/actions/); `activate` hands presses to
    // it.
    Actions actions{*this};
    // A job's progress and its end, by its kind (screens/jobs/).
    JobEnds job_ends{*this};
    // PLAY, starting a game's program and watching it (screens/play/).
    PlayFlow play_flow{*this};
    // What the launcher does with the background checks (screens/checks/).
    CheckSteps check_steps{*this};
    void notice(const std::string& text);
    void problem(const std::string& text);

    // The game's copy in use is gone from the disk: looks for it again and
    // says so in the status line. False when nothing changed.
    bool look_again_if_gone(int game);

    // ---- the jobs the actions start (dispatcher_jobs.cpp) ----

    // The data folder of the selected main game and its usual place.
    std::string selected_usual_folder() const;

};

// "Hexfall launcher 2.4.1"; "Hexfall launcher" without a version.
std::string launcher_title();

} // namespace sdlfe

#endif
