// The found confirm's question and the folder the game files go into.
#include "screens/view/screen_builder.h"

#include "screens/launcher.h"

#include "games/kv3_cfg.h"

#include <cstdio>

namespace sdlfe {

void ScreenBuilder::found_texts()
{
    launcher.view.confirm_text =
        launcher.view.found_description + " Your own files are only read, and may be deleted afterwards.";
    if (launcher.actions.kept.files_game < 0 || !launcher.main_place_folder.empty()) {
        const std::string folder =
            !launcher.main_place_folder.empty() ? launcher.main_place_folder : launcher.queries.selected_write_folder();
        // Without a folder the files have nowhere to go: "/install" alone
        // would be the root of the file system.
        launcher.found_folder = folder.empty() ? std::string() : join_path(folder, "install");
    } else if (launcher.jobs.kit_found() != nullptr) {
        launcher.found_folder = launcher.jobs.kit_found()->into;
    } else {
        launcher.found_folder.clear();
    }
    std::printf("kv3: launcher: game files into %s\n", launcher.found_folder.c_str());
}

} // namespace sdlfe
