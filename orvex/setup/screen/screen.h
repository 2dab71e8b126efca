// The setup window's whole model: which of its six screens shows, the
// buttons of that screen with keyboard focus and pointer hover, the status
// line, the confirm and needs texts, the exchange with the file picker, the
// job slot, the catalog and needs asks, the window, and what the run hands
// back to the game.
//
// Only the window's thread touches a Screen, except the fields that say
// otherwise: the pick exchange (the picker's callback), the Work's own
// fields (its job thread), the asks' answers, reasons and done flags (their
// threads), and `stop` (read by the ask threads).
//
// The methods live in one file per concern: screen.cpp (the record, its
// log and its end), screen_window.cpp, screen_layout.cpp, screen_focus.cpp,
// screen_entries.cpp, screen_work.cpp, screen_take.cpp,
// screen_catalog_ask.cpp, screen_needs_ask.cpp, screen_next_need.cpp,
// screen_needs_found.cpp, screen_sound.cpp, screen_actions.cpp,
// screen_pick.cpp, screen_look.cpp, screen_download.cpp, screen_finish.cpp,
// screen_preview.cpp and the screen_draw*.cpp files.
#ifndef ORVEX_SETUP_SCREEN_SCREEN_H
#define ORVEX_SETUP_SCREEN_SCREEN_H

#include "orvex/finder/found.h"
#include "orvex/originals/original_sources.h"
#include "orvex/sdl/text/font.h"
#include "orvex/sdl/picker.h"
#include "orvex/sdl/theme/theme.h"
#include "orvex/setup/screen/screen_records.h"
#include "orvex/setup/setup_records.h"
#include "orvex/setup/window/setup_sound.h"
#include "orvex/setup/jobs/work.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SDL_AudioStream;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace orvex::sdl {

struct Screen {
    // The names are the screen names of the log.
    enum class State : std::int32_t {
        // The search result and the ways to get the files.
        files = 0,
        // The chosen copy and the install folder.
        confirm = 1,
        // A job's progress.
        work = 2,
        // Small window: waiting for the catalog's answer before a download.
        asking = 3,
        // Small window: whether to download other games' files.
        needs_ask = 4,
        // One row per needed game's files.
        needs = 5,
    };

    // In state `files`, with status good, outcome 1, no focus or hover and
    // every flag clear. `game` and `theme` must outlive the Screen.
    Screen(const Game& game, const Theme& theme, SetupOptions options);
    // Stops the asks, ends the job, joins every thread, removes the work
    // folders and the downloaded file, and frees the window's things.
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // --- the log (screen.cpp)

    // One line: `format` with its "%s" marks filled by `first`, then
    // `second`, to the options' log_hook, else `log_prefix`, the line and a
    // line feed to standard output, flushed.
    void log(const char* format, const std::string& first = {}, const std::string& second = {}) const;
    // Removes the downloaded originals file, if one is recorded, and logs
    // "original: <name> deleted".
    void remove_download();

    // --- the window (screen_window.cpp)

    // The window's size for the small-window flag: 600 × 270, or the
    // options' size raised to at least 640 × 360.
    void window_size(int* width, int* height) const;
    // Applies the small-window flag to an open window: its size, whether it
    // can be resized, centred, its logical size; logs "window small" or
    // "window full". Nothing without a window.
    void set_window();

    // --- screens and buttons (screen_layout.cpp, screen_entries.cpp)

    // Makes the buttons of the current state anew, logs the screen, resets
    // hover and focus. The full window lays `asking` out as, and turns it
    // into, `files`, and `needs_ask` as `needs`.
    void lay_out();
    void add_button(ButtonId id, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                    const std::string& label, ButtonStyle style, const std::string& detail = {}, bool enabled = true);
    // Back to the files screen, full window, with a status.
    void show_files(const std::string& status_text, bool good);
    // To the needs screen, full window, with a status (for an empty one and
    // needed games still missing: what is missing), then the next
    // ORVEX_SETUP_NEEDS needs-screen step.
    void show_needs(const std::string& status_text);
    // The next ORVEX_SETUP_NEEDS step, when it is of the wanted kind: a
    // needs-screen step, or a decision ("download", "later") for the small
    // question. Taken steps are logged "needs: step <step>"; a step of the
    // other kind stays for its own screen. Empty when none.
    std::string take_needs_step(bool screen_step);

    // --- keyboard and gamepad (screen_focus.cpp)

    // 1 next, -1 previous, 2 press, 3 back; anything else nothing.
    void focus(int step);
    // ORVEX_SETUP_NAV steps: "next", "prev", "press", "back" between commas,
    // each a focus step (anything else moves nothing), while the run is not
    // finished.
    void follow_nav(const std::string& steps);

    // --- the job (screen_work.cpp, screen_take.cpp)

    // Ends the Work in the slot (cancelled and joined), puts `next` there,
    // logs "work: <title>", starts `job` on its thread, shows the work
    // screen, then follows the ORVEX_SETUP_NAV_INSTALL steps once for the
    // first job that is not a look.
    void start_work(std::unique_ptr<Work> next, Job job);
    // Once the Work in the slot is done: takes its result, joins and
    // destroys it, and hands the result over by its kind, with the
    // take-over asked while it ran, which is then answered.
    void take_work();
    // The result of a finished job of `kind`.
    void take_result(JobKind kind, const InstallResult& taken, bool pick_other, std::uint64_t need_index);

    // --- the catalog ask (screen_catalog_ask.cpp)

    // Asks the Game's signed catalog for the originals' download sources on
    // a thread of its own, once per window.
    void ask_catalog();

    // --- another game's files (screen_needs_ask.cpp, screen_next_need.cpp,
    // screen_needs_found.cpp)

    // Asks the Game's signed catalog, on the needs ask thread, for the
    // download sources of the needs `asked` (indices into the Game's needs),
    // one after the other; the run loop takes the answers once needs_done is
    // set, and gets their files at once when `download_when_answered`.
    // Dropped while an ask runs. Without a catalog to ask (none named, or a
    // test run without local ones) or without a work folder it only words
    // each asked row's note.
    void ask_needs(const std::vector<std::uint64_t>& asked, bool download_when_answered);
    // Starts the need job of the first row of the download list that still
    // has no place, the rows before it taken off the list. Nothing while a
    // Work exists: the list waits, and taking that job goes on with it. An
    // emptied list looks for the needs again and ends the setup when every
    // row has a place, else shows the needs screen.
    void next_need();
    // Looks, for every row whose place is not an existing folder, for the
    // needed files: the Need's find_hook, then the family's candidate
    // places its check_hook accepts. A row found gets its place and loses
    // its note; one not found keeps a note ("not found on this computer"
    // when it had none).
    void look_for_needs();
    // Ends the setup with every needed game's files in place: the needs
    // places are the rows' places, outcome 0.
    void all_needs_found();

    // --- sound (screen_sound.cpp)

    // Plays one of the two sounds, cutting the one still playing; nothing
    // headless, in a test run, or once the audio could not start.
    void play_sound(const Sound& sound);

    // --- actions (screen_actions.cpp, screen_pick.cpp, screen_look.cpp,
    // screen_download.cpp)

    // What a button does, after its click sound; ids that fit nothing, rows
    // past the last and row buttons 4 to 7 do nothing more.
    void activate(ButtonId id);
    // Looks at `place` on the job thread into a new Found; `picked` is the
    // file the game's look_hook is asked about first, or empty.
    void look_at(const std::string& place, const std::string& picked);
    // A picker's answer for button `id`: 34 the install folder, another id
    // below 100 a copy of the game, a needs row's PICK A FOLDER or PICK A
    // FILE that row's files.
    void take_pick(std::int32_t id, const std::string& path);
    // Installs needs row `row`'s files from the picked `path` on the job
    // thread.
    void need_from(std::uint64_t row, const std::string& path);
    // Gets the originals: from another game's copy of a matching source
    // the first time one is there, else downloads the offered sources.
    void start_download();
    // The first half of start_download, once per window: true when another
    // game's copy of a matching source is being copied.
    bool start_shared_copy();
    // The confirm screen's texts for the Found and the install folder.
    void describe_install();
    // Asks the run loop to open the picker for button `id`, a file unless
    // the caller sets want_folder afterwards.
    void ask_pick(std::int32_t id);

    // --- the end of the game's own step (screen_finish.cpp)

    // The game's own files are in `place`: the needs follow, or the setup
    // ends.
    void finish_files(const std::string& place);
    // One row per Need, placed where the files are found; the needs screen
    // (or, while the catalog is asked, the small question), or the end when
    // every row is placed.
    void start_needs();

    // --- sample screens (screen_preview.cpp)

    // Logs "preview <name>" and fills the screen with the sample of that
    // name: "files" (full window), a name beginning with "needs" for a
    // game with needs ("needs" the needs screen, "needs-ask" the small
    // question, any other the first need's download), "asking", "copy" (a
    // copying job) or any other (a download job). The sample jobs run until
    // they are cancelled.
    void preview(const std::string& name);

    // --- drawing (screen_draw*.cpp)

    // One whole frame of the current state on the renderer, not presented:
    // the header, the side bar, the state's content, the buttons and the
    // picker note. Reads the model and changes none of it; the fonts take
    // the output's scale. The renderer's logical size is the window's.
    void draw();
    // The job's heading, subheading, bar, percentage and progress lines at
    // (x, y), `width` wide; without a job the words of the asks.
    void draw_progress(int x, int y, int width, bool compact);
    // The header bar from the window's left edge: its picture or fill, the
    // rule under it, the logo and the title (at most title_px, at least 14).
    void draw_header(int width, int height, int logo_size, int title_px);
    // A panel across the content column with its title.
    void draw_panel(int y, int height, const std::string& title);

    // state
    State state = State::files;
    // inputs
    const Game* game = nullptr;
    const Theme* theme = nullptr;
    SetupOptions options;
    // window: the window, its renderer, the theme's pictures (null when
    // missing) and the button picture's size in pixels
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* logo = nullptr;
    SDL_Texture* backdrop = nullptr;
    SDL_Texture* header = nullptr;
    SDL_Texture* button_art = nullptr;
    std::int32_t button_art_width = 0;
    std::int32_t button_art_height = 0;
    // fonts
    Font bold;
    Font medium;
    // buttons: valid until the next lay_out; -1 for no hover or focus
    std::vector<Button> buttons;
    std::int32_t hover_index = -1;
    std::int32_t focus_index = -1;
    // status: good false shows it as a problem
    std::string status;
    bool status_good = true;
    bool small_window = false;
    // search: the installed copy a search found (empty for none)
    std::string found_place;
    bool searched = false;
    // flow flags
    bool install_after_looking = false;
    bool looking_from_use_this = false;
    bool pick_other_request = false;
    bool shared_copy_tried = false;
    // job: the Work slot (empty when no job runs), and the Found the last
    // look filled, shared with its job
    std::unique_ptr<Work> work;
    std::shared_ptr<orvex::Found> found;
    // confirm texts
    std::string plate_label;
    std::string plate_detail;
    std::string source_words;
    std::string install_folder;
    std::string confirm_text;
    std::string where_text;
    bool plays_in_place = false;
    // pick exchange: shared with the picker's callback, then the window's
    // own: an answer is awaited, the picker still has to be opened, a
    // folder is wanted, and when it was opened (SDL ticks, nanoseconds)
    // The block outlives the Screen, so that a system dialog still open when
    // the run ends answers into memory that exists; its purpose is what the
    // answer is for: 10 a copy of the game, 34 the install folder, a needs
    // row's PICK A FOLDER or PICK A FILE id.
    PickerAnswer& pick = *new_picker_answer();
    bool pick_pending = false;
    bool pick_open_needed = false;
    bool want_folder = false;
    std::uint64_t pick_asked_at = 0;
    // automation and end: ORVEX_SETUP_GO, ORVEX_SETUP_PICK_OTHER; the run
    // loop ends; 0 when the game's files and the needed games' files are in
    // place, else 1
    bool go = false;
    bool pick_other = false;
    bool finished = false;
    std::int32_t outcome = 1;
    // result: they become the SetupResult's folder, error, need_folders and
    // launcher_started
    std::string result_place;
    std::string error_text;
    std::vector<std::string> needs_places;
    bool launcher_started = false;
    // sounds: the audio stream is made by the first sound that plays
    Sound click_sound;
    Sound hover_sound;
    SDL_AudioStream* audio_stream = nullptr;
    bool audio_tried = false;
    // automation texts: the ORVEX_SETUP_NAV_INSTALL steps (taken by the
    // first job that is not a look) and the ORVEX_SETUP_PREVIEW name
    std::string nav_install;
    std::string preview_name;
    // catalog ask: the thread writes the answer and the reason under the
    // mutex, then sets done; asking while its answer is not taken yet
    std::thread catalog_thread;
    std::mutex catalog_mutex;
    std::atomic<bool> catalog_done{false};
    // Set when the window ends; the ask threads stop when they see it.
    std::atomic<bool> stop{false};
    bool catalog_asked = false;
    bool catalog_asking = false;
    // ORVEX_SETUP_DOWNLOAD, ORVEX_SETUP_ALLOW_FILE
    bool download_automation = false;
    bool allow_file = false;
    bool download_when_answered = false;
    std::vector<orvex::OriginalSource> catalog_answer;
    // The answer as the run loop took it; what the screens offer.
    std::vector<orvex::OriginalSource> offered;
    std::string catalog_reason;
    // download: where the originals are downloaded, and the file the setup
    // downloaded (removed again when no longer needed)
    std::string originals_folder;
    std::string downloaded_file;
    // needs: one row per Need; the needs phase (the setup's own files are
    // in place); the needs ask with its thread, done flag and answers (one
    // per asked row); the rows still to download and how many the series
    // gets; where their downloads go; the ORVEX_SETUP_NEEDS steps
    std::vector<NeedRow> rows;
    bool needs_phase = false;
    std::thread needs_thread;
    std::atomic<bool> needs_done{false};
    bool needs_asking = false;
    bool needs_download_when_answered = false;
    std::vector<std::vector<orvex::OriginalSource>> needs_answers;
    std::vector<std::string> needs_reasons;
    std::vector<std::uint64_t> needs_asked_rows;
    std::vector<std::uint64_t> download_list;
    std::string needs_folder;
    std::vector<std::string> needs_steps;
    std::uint64_t download_count = 0;

private:
    // The start of both screen entries: no pick-other request, and the
    // window full again when it was small.
    void to_full_screen();
    // Cancels, joins and destroys the Work in the slot, logging what a job
    // that threw said when nobody took its result.
    void end_work();
};

} // namespace orvex::sdl

#endif
