#ifndef STARTUP_START_CFG_H
#define STARTUP_START_CFG_H

#include "startup/launcher_options.h"

#include <string>

namespace sdlfe {

// Reads the keys of the main game's "kv3.cfg" that the launcher needs at
// start into the options: install=, kv1_game=, qm_install= (as paths),
// qm_notes= and kv3_notes= (as written). A key counts only at the start of a
// line; one trailing CR is cut; a later line wins. A missing file sets
// nothing. An empty folder means "kv3.cfg" in the current folder.
void read_start_cfg(const std::string& write_dir, LauncherOptions& options);

} // namespace sdlfe

#endif
