// What a game built on the kit tells the setup window about itself, and
// the options of one run of the window. A job's progress and result
// (Progress, InstallResult) come with it from orvex/update/job_records.h,
// where the kit's downloads share them.
#ifndef ORVEX_SDL_SETUP_RECORDS_H
#define ORVEX_SDL_SETUP_RECORDS_H

#include "orvex/originals/installed_copy_places.h"
#include "orvex/originals/shared_original.h"
#include "orvex/update/job_records.h"

#include <string>
#include <vector>

namespace orvex::sdl {

struct Game {
    // The game's key, as a found copy's verdict names it.
    std::string key;
    // Where the kit's own search for an installed copy looks.
    InstalledCopyPlaces places;
    // The original sources the kit knows file by file.
    std::vector<SourceFiles> sources;
};

struct SetupOptions {
    // The game program's folder; SDL's base path when empty.
    std::string program_folder;
};

} // namespace orvex::sdl

#endif
