#ifndef SCREENS_LAUNCHER_H
#define SCREENS_LAUNCHER_H

#include "upgrades/catalog/catalog_store.h"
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
#include "screens/view/whats_new_files.h"
#include "screens/frame_figures.h"
#include "screens/launcher_sounds.h"
#include "screens/play/play_options.h"
#include "screens/run_exit.h"
#include "ui/run/gamepad_polling.h"
#include "ui/launcher_ui.h"
#include "ui/text/notes_layout.h"
#include "ui/text/text.h"
#include "ui/pickers/pickers.h"
#include "ui/model/ui_model.h"

#include <cstdint>
#include <optional>
#include <string>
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

// One launcher run: it owns the parts (screens/README.md says which part
// owns what), hands each what it needs, runs a frame and ends the run. The
// coordinators hold it and reach the parts through it; the screen model reads
// it as a const view. Main thread only.
class Launcher {
public:
    using ScreenKind = sdlfe::ScreenKind;
    using ConfirmKind = sdlfe::ConfirmKind;
    using Button = sdlfe::Button;
    using UpdateAllRow = sdlfe::UpdateAllRow;
    using ActionId = sdlfe::ActionId;
    using enum sdlfe::ActionId;
    using JobKind = sdlfe::JobKind;
    using enum sdlfe::JobKind;
    // What a game counts as installed by (games/game_record.h).
    using InstallKind = sdlfe::InstallKind;
    using enum sdlfe::InstallKind;
    // The block a picker's dialog answers into (ui/pickers/pickers.h): never
    // freed, so a dialog that answers after the launcher is gone writes into
    // memory that still exists.
    using PickerAnswer = sdlfe::PickerAnswer;

    // The copies screen presses at most this many rows.
    static constexpr int pressable_copies = 4;

    explicit Launcher(const LauncherOptions& options);
    ~Launcher();
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // ---- the frame ----

    // The screen model of the current state; changes nothing here.
    UiModel model() const;
    // The notes page's layout for the notes, the status line and whether the
    // selected game lacks what a disc could add.
    NotesLayout notes_layout() const;
    // Hands this frame's model to the UI and lays it out; clears `dirty`.
    void refresh();
    // Saves the current screen, 854 by 480, as a BMP picture.
    void screenshot(const std::string& path);
    // The event watch of the window run: redraws during a live resize.
    static bool on_window_event(void* launcher, SDL_Event* event);
    // One focus step (1 next, -1 previous, 2 press, 3 back), and a scripted
    // comma list of such steps (null does nothing); presses go to `actions`.
    void navigate(int direction);
    void navigate_words(const char* words);

    // ---- the picker: one request at a time ----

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

    // ---- what several parts say and ask ----

    void notice(const std::string& text);
    void problem(const std::string& text);
    // Why a job-starting press is refused while a job exists; logs "what"
    // as the job that was not started.
    bool job_refused(const char* what) const;
    // The data folder of the selected main game and its usual place.
    std::string selected_usual_folder() const;
    // The state words of an UPDATE ALL row, and the expansion's card line.
    std::string update_all_row_state(const UpdateAllRow& row) const;
    std::string expansion_line() const;
    // The expansion's notes for the screen; the result, when given, gets
    // whether its files are ready, the sentence to show and the folder.
    std::vector<std::string> expansion_lines(own::Result* result = nullptr);
    // The note with the first mention of the folder cut to 440 pixels.
    std::string with_short_folder(const std::string& note, const std::string& folder) const;

    // ---- the parts, in the order they are made (and ended in reverse) ----

    // The questions of the games' places, write folders, program arguments
    // and statuses (screens/games/game_queries.h).
    GameQueries queries{*this};

    LauncherOptions options;

    // the window, the UI and its two text families (title and body)
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    LauncherUi ui;
    Text title_text{&ui, false};
    Text body_text{&ui, true};

    // what the current screen is and shows
    ScreenState view;
    FrameFigures frames{.frame_limit = frame_limit_of(options.script)};
    GamepadPolling gamepads;

    // the launcher's own update: the lines of its update screen's notes
    std::vector<std::string> launcher_notes_lines;

    // per game: one record each, at the game's place in the run's games table
    GameTable games;
    // The games' whats-new files and seen.txt in the write folder.
    WhatsNewFiles whats_new{options.write_dir, games};
    // What the search for the games finds beside their records, the search
    // itself, and the selected main game's copies with the ask for them.
    FoundInstalls installs;
    GameFinder finder{*this};
    Copies copies;

    // the main game (0) or its expansion (1), and the player's play options
    int selected_game = 0;
    PlayOptions play_options;

    // Where the found files go.
    std::string found_folder;

    // The store the start-up load used; it goes after the running games and
    // the job, before the UI.
    CatalogStore catalog_store;

    // The background checks, the catalog fetch and the status asks, with
    // their threads; the end of a run joins them. What the status asks'
    // answers change (screens/games/status_asks.h).
    BackgroundChecks checks;
    StatusAsks status_asks{*this};

    RunningGames running{options};

    // No player is at this run: --hidden, or --launcher-shot with a file.
    bool check_run = false;

    // the counts still to send; their threads wait at the gate
    PendingCounts counts{checks.first_frame_gate(), check_run};

    // the background job, its meter and what its end reads
    Jobs jobs{options};

    // picker: the one request at a time with its answer block; only the
    // picker calls further down copy its flags into the screen state.
    Picker picker;

    RunExit run_exit;
    // sounds: opened at the first screen build while allowed, closed at the end
    LauncherSounds audio;
    // scripted runs: what the hooks carry from one pass to the next
    ScriptFlags script{options.script.pick_other};

private:
    // The game page's notes that the screen model keeps between frames.
    mutable PageNotes page_notes_made;

public:
    // Lays out the current screen in `view`; it keeps the main screen's cards.
    ScreenBuilder builder{*this};

    // the result of the Vulkan check at start
    int vulkan_result = 0;
    // Where the found files go when set (a picked place, or the game's own
    // games folder); found_texts adds "install" to it.
    std::string main_place_folder;

    // The default games folder of this run (KV3_GAMES_DIR, else the data
    // home's), which the catalog store's place function looks in; the
    // launcher's games folder, the default one after the move from its older
    // place.
    std::string default_games;
    std::string games_folder;

    // The coordinators: what each press does (`activate` hands presses to
    // it), a job's progress and its end by its kind, PLAY with the watching
    // of started games, and what the launcher does with the checks.
    Actions actions{*this};
    JobEnds job_ends{*this};
    PlayFlow play_flow{*this};
    CheckSteps check_steps{*this};
};

// "Hexfall launcher 2.4.1"; "Hexfall launcher" without a version.
std::string launcher_title();

} // namespace sdlfe

#endif
