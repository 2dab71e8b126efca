#ifndef UI_PICKERS_PICKERS_H
#define UI_PICKERS_PICKERS_H

#include "orvex/sdl/picker.h"
#include "startup/scripted_run.h"
#include "ui/pickers/picker_filters.h"
#include "ui/pickers/picker_places.h"

#include <SDL3/SDL_dialog.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

struct SDL_Window;

namespace sdlfe {

namespace pickers_detail {

// Set during static initialisation, once the kit's "no player here"
// question answers with the launcher's hands-off flag.
extern const bool hooked;

} // namespace pickers_detail

// The kit's answer block serves the launcher's pickers too.
using PickerAnswer = orvex::sdl::PickerAnswer;

// An answer taken by the run loop.
struct PickerTaken {
    int purpose = 0;
    std::string path;
    bool cancelled = false;
};

// The launcher's one picker request at a time, from asking to the taken
// answer. Everything but the answer block is the main thread's.
class Picker {
public:
    Picker();

    // A file picker for that purpose with these filters (null for none).
    void want_file(int purpose, PickerFilters filters);
    // A folder picker for that purpose; the file filters stay as they were.
    void want_folder(int purpose);

    // Opens the picker asked for. `window` parents the dialog; `page_game`
    // is the open game page's game, or null; `screenshot` saves the current
    // frame as a BMP file. A scripted run may answer in place of the dialog
    // and picture the frame first.
    void open(SDL_Window* window, const pickers_detail::PlaceGame* page_game,
              const std::function<void(const std::string&)>& screenshot, const ScriptedRun& script);

    // The answer once it has come; the request is then over. Nothing while
    // no answer is in (the caller waits a little for events).
    std::optional<PickerTaken> take();

    // The window lost the input focus (the dialog took it).
    void focus_lost();

    bool wanted() const { return wanted_; }
    // The notice frame is still to be shown.
    bool notice() const { return notice_; }
    bool folder() const { return folder_; }

    // The block the dialog answers into.
    PickerAnswer& answer() { return *answer_; }

private:
    PickerAnswer* answer_ = nullptr;
    bool wanted_ = false;
    std::uint64_t asked_at_ = 0;
    bool focus_taken_ = false;
    bool notice_ = false;
    bool folder_ = false;
    bool per_game_ = false;
    const SDL_DialogFileFilter* filters_ = nullptr;
    int filter_count_ = 0;

    void reset_answer(int purpose);
    double ms_since_asked() const;
};

} // namespace sdlfe

#endif
