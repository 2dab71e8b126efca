#ifndef UPGRADES_UPDATE_CLEANUP_H
#define UPGRADES_UPDATE_CLEANUP_H

namespace sdlfe {

// Removes what an earlier self-update left behind. Self-update is not built
// yet, so there is nothing to remove; failures would never stop start-up.
void clean_after_update();

} // namespace sdlfe

#endif
