// The found confirm's question and the folder the game files go into.
#include "screens/launcher.h"

#include "games/kv3_cfg.h"

#include <cstdio>

namespace sdlfe {

void Launcher::found_texts()
{
    view.confirm_text = view.found_description + " Your own files are only read, and may be deleted afterwards.";
    if (files_game < 0 || !main_place_folder.empty()) {
        const std::string folder = !main_place_folder.empty() ? main_place_folder : queries.selected_write_folder();
        // Without a folder the files have nowhere to go: "/install" alone
        // would be the root of the file system.
        found_folder = folder.empty() ? std::string() : join_path(folder, "install");
    } else if (jobs.kit_found() != nullptr) {
        found_folder = jobs.kit_found()->into;
    } else {
        found_folder.clear();
    }
    std::printf("kv3: launcher: game files into %s\n", found_folder.c_str());
}

} // namespace sdlfe
