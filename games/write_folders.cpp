/*
 * Works out the expansion's usual data folder and tells an AppImage program by its extension.
 */
#include "games/write_folders.h"

#include "games/programs/program_files.h"
#include "startup/write_folder.h"

#include <cstdlib>
#include <filesystem>

namespace sdlfe {

std::string expansion_usual_folder()
{
    // While this variable is set, the folder is derived on every call: the parent of the main
    // game's usual folder, with the expansion's folder name appended.
    if (std::getenv("KV3_USUAL_FOLDER") != nullptr) {
        const std::filesystem::path main_folder = own::usual_folder("Korvath 3");
        if (main_folder.empty()) {
            return {};
        }
        return (main_folder.parent_path() / "Quillmoor").string();
    }
    // Worked out on the first call and kept for the rest of the run.
    static const std::string folder = own::usual_folder("Quillmoor").string();
    return folder;
}

bool is_appimage(const std::string& program)
{
    // Only the last extension counts: "a.AppImage" gives true, while "a.appimage.zip" gives false.
    return games::lower_case(std::filesystem::path(program).extension().string()) == ".appimage";
}

} // namespace sdlfe
