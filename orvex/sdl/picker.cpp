/*
 * Runs file and folder dialogs through a replaceable process-wide opener and collects each answer
 * in a block that is never freed. A caller takes a block from new_picker_answer and puts
 * picker_answered and the block into a PickerAsk as callback and user data. It then reads the
 * block under the block's mutex once answered is set.
 */
#include "orvex/sdl/picker.h"

#include <vector>

namespace orvex::sdl {

void picker_answered(void* userdata, const char* const* filelist, int)
{
    auto* answer = static_cast<PickerAnswer*>(userdata);
    // The lock pairs with the asker's reads, since the callback may run on another thread.
    const std::lock_guard<std::mutex> lock(answer->mutex);
    answer->answered = true;
    if (filelist != nullptr && filelist[0] != nullptr) {
        answer->path = filelist[0];
    } else {
        answer->cancelled = true;
    }
}

PickerAnswer* new_picker_answer()
{
    // Held here so the blocks stay reachable (and never look leaked).
    static std::mutex* pool_mutex = new std::mutex;
    static auto* pool = new std::vector<PickerAnswer*>;
    const std::lock_guard<std::mutex> lock(*pool_mutex);
    pool->push_back(new PickerAnswer);
    return pool->back();
}

PickerOpener& picker_opener()
{
    // Initialised on the first call only; a replacement stored through the returned reference
    // serves every later dialog.
    static PickerOpener opener = show_dialog;
    return opener;
}

Unattended& unattended()
{
    static Unattended question = [] { return false; };
    return question;
}

void show_dialog(const PickerAsk& ask)
{
    switch (ask.kind) {
    case 0:
        SDL_ShowOpenFileDialog(ask.callback, ask.userdata, ask.window, ask.filters, ask.filter_count,
                               ask.default_location, false);
        break;
    case 1:
        SDL_ShowOpenFolderDialog(ask.callback, ask.userdata, ask.window, ask.default_location, false);
        break;
    case 2:
        SDL_ShowSaveFileDialog(ask.callback, ask.userdata, ask.window, ask.filters, ask.filter_count,
                               ask.default_location);
        break;
    default:
        break;
    }
}

} // namespace orvex::sdl
