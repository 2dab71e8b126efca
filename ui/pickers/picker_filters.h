#ifndef UI_PICKERS_PICKER_FILTERS_H
#define UI_PICKERS_PICKER_FILTERS_H

#include <SDL3/SDL_dialog.h>

namespace sdlfe {

// The file pickers' type filters; constants that live for the whole run, as
// a dialog may read them after the call that opened it has returned.
struct PickerFilters {
    const SDL_DialogFileFilter* filters = nullptr;
    int count = 0;
};

// The player's own game files: downloads, disc and disk images, programs.
PickerFilters find_filters();
// A game's download to install from.
PickerFilters download_filters();
// The 1.2 patch.
PickerFilters patch_filters();
// A disc, a disc image or a download to add a game's files from.
PickerFilters disc_filters();

} // namespace sdlfe

#endif
