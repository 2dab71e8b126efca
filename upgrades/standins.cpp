/*
 * Refuses every update: both arguments are ignored and ok stays false, so nothing changes.
 */
#include "upgrades/standins.h"

namespace sdlfe {

UpdateApplied apply_update(const std::string&, const std::string&)
{
    UpdateApplied applied;
    applied.message = "The update was downloaded but not installed: installing it is not part of this build yet.";
    return applied;
}

} // namespace sdlfe
