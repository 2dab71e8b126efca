// Stand-in for the AppImage extractor's run, until the install of a game's
// release builds it: it refuses every AppImage.
#include "games/unpack_package.h"

#include "games/work_folders.h"

namespace sdlfe::games {

bool unpack_appimage(const std::string&, const std::filesystem::path&, const UnpackProgress&, std::string* error)
{
    set_error(error, "the AppImage could not be unpacked");
    return false;
}

} // namespace sdlfe::games
