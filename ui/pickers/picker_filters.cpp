/*
 * Keeps the pickers' filter tables as constant arrays with static storage, so the pointers handed
 * out stay valid after a dialog call returns. Each accessor pairs a table with its row count.
 */
#include "ui/pickers/picker_filters.h"

#include <iterator>

namespace sdlfe {

namespace {

constexpr SDL_DialogFileFilter find_rows[] = {
    {"All files", "*"},
    {"Downloads (.zip .7z .rar)", "zip;7z;rar;tar;gz;tgz;xz"},
    {"Disc and disk images (.iso .cue .adf)", "iso;cue;bin;img;adf;ima;dsk"},
    {"Programs (.exe)", "exe"},
};

// One row that matches every file; its label names the expected kinds without restricting them.
constexpr SDL_DialogFileFilter download_rows[] = {
    {"A game's download (.zip, .dmg, .AppImage)", "*"},
};

constexpr SDL_DialogFileFilter patch_rows[] = {
    {"The 1.2 patch (.zip, .exe)", "zip;exe"},
    {"All files", "*"},
};

constexpr SDL_DialogFileFilter disc_rows[] = {
    {"All files", "*"},
    {"Downloads (.zip .7z .rar)", "zip;7z;rar;tar;gz;tgz;xz"},
    {"Disc images (.cue .iso)", "cue;iso;bin;img"},
};

// Takes the array by reference so that N is its real row count, for example 2 for patch_rows.
template <std::size_t N>
PickerFilters table(const SDL_DialogFileFilter (&rows)[N])
{
    return PickerFilters{rows, static_cast<int>(N)};
}

} // namespace

PickerFilters find_filters() { return table(find_rows); }
PickerFilters download_filters() { return table(download_rows); }
PickerFilters patch_filters() { return table(patch_rows); }
PickerFilters disc_filters() { return table(disc_rows); }

} // namespace sdlfe
