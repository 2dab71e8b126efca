#include "screens/catalog_store.h"

namespace sdlfe {

void CatalogStore::load_at_start(bool quiet_load)
{
    // No catalog is read from the cache yet: nothing is published, and the
    // first look-up in the games table makes the built-in one.
    quiet = quiet_load;
}

} // namespace sdlfe
