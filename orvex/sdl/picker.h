#ifndef ORVEX_SDL_PICKER_H
#define ORVEX_SDL_PICKER_H

#include <SDL3/SDL_dialog.h>

#include <functional>
#include <mutex>
#include <string>

struct SDL_Window;

namespace orvex::sdl {

// One file or folder dialog request. It only borrows what it points to: the
// filters must outlive the dialog, default_location only the opener's call.
struct PickerAsk {
    // 0 open a file, 1 open a folder, 2 save a file.
    int kind = 0;
    // Called once with the answer, possibly on another thread.
    SDL_DialogFileCallback callback = nullptr;
    void* userdata = nullptr;
    SDL_Window* window = nullptr;
    const SDL_DialogFileFilter* filters = nullptr;
    int filter_count = 0;
    // Null lets the dialog choose where it starts.
    const char* default_location = nullptr;
};

// What a dialog's callback writes. The block is the callback's user data and
// is never freed: a desktop dialog may answer after its asker is gone (a
// launcher screen, a setup window whose run ended), and its answer must then
// land in memory that still exists. Blocks are not reused, so a late answer
// never reaches a later asker.
struct PickerAnswer {
    std::mutex mutex;
    // What the answer is for, as the asker numbers it.
    int purpose = 0;
    std::string path;
    bool answered = false;
    bool cancelled = false;
};

// The dialog callback for a PickerAnswer as user data; any thread. Takes the
// first path of the list; an empty list or a failed dialog (null) counts as
// cancelled.
void picker_answered(void* userdata, const char* const* filelist, int filter);

// A fresh answer block that lives until the process ends.
PickerAnswer* new_picker_answer();

using PickerOpener = std::function<void(const PickerAsk&)>;
using Unattended = std::function<bool()>;

// The process-wide dialog opener; a program or a test may replace it. The
// default shows SDL's dialog of the request's kind.
PickerOpener& picker_opener();

// The process-wide "no player sits at the computer" question; when it answers
// true no dialog may open. The default answers false.
Unattended& unattended();

// What the default opener does: SDL's dialog of the request's kind, one
// file or folder at most; an unknown kind opens nothing.
void show_dialog(const PickerAsk& ask);

} // namespace orvex::sdl

#endif
