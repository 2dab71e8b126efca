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
#include "screens/games/copies.h"
#include "screens/games/counts.h"
#include "screens/games/found_installs.h"
#include "screens/games/game_finder.h"
#include "screens/games/game_queries.h"
#include "screens/games/status_asks.h"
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
    FrameFigures frames{.frame_limit = frame_limit_of(options.script)};
    GamepadPolling gamepads;

    // the launcher's own update: the lines of its update screen's notes
    std::vector<std::string> launcher_notes_lines;

    // per game: one record each, at the game's place in the run's games table
    GameTable games;
    // The games' whats-new files and seen.txt in the write folder.
    WhatsNewFiles whats_new{options.write_dir, games};

    // What the search for the games finds beside their records, and the
    // search itself (screens/games/found_installs.h, game_finder.h).
    FoundInstalls installs;
    GameFinder finder{*this};
    // The copies of the selected main game and the ask for them
    // (screens/games/copies.h).
    Copies copies;

    // the main game and its expansion
    int selected_game = 0;  // 0 the main game, 1 the expansion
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



    // KV3_LAUNCHER_GAME_INSTALL was acted on (once a run).
    bool game_install_done = false;

    // ---- small queries of the screens (game_queries.cpp) ----


    // ---- the run loop's own state and the actions it drives
    // (run_launcher.cpp, program_version.cpp) ----

    // The default games folder of this run (KV3_GAMES_DIR, else the data
    // home's), which the catalog store's place function looks in.
    std::string default_games;
    // The launcher's games folder: the default one after the move from its
    // older place.
    std::string games_folder;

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


    // ---- the jobs the actions start (dispatcher_jobs.cpp) ----

    // The data folder of the selected main game and its usual place.
    std::string selected_usual_folder() const;

};

// "Hexfall launcher 2.4.1"; "Hexfall launcher" without a version.
std::string launcher_title();

} // namespace sdlfe

#endif
