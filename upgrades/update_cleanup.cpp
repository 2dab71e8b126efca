#include "upgrades/update_cleanup.h"

namespace sdlfe {

void clean_after_update()
{
}

} // namespace sdlfe
