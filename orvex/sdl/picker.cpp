#include "orvex/sdl/picker.h"

namespace orvex::sdl {

PickerOpener& picker_opener()
{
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
