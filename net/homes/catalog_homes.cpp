/*
 * Keeps the games table's homes look-up in an atomic pointer and calls it on each read, falling
 * back to an empty list when none was set.
 */
#include "net/homes/catalog_homes.h"

#include <atomic>

namespace sdlfe {

namespace {

std::atomic<CatalogHomesSource> homes_source{nullptr};

}  // namespace

void set_catalog_homes_source(CatalogHomesSource source)
{
    // The release store pairs with the acquire load in catalog_homes.
    homes_source.store(source, std::memory_order_release);
}

const std::vector<upgrades::update::Home>& catalog_homes()
{
    static const std::vector<upgrades::update::Home> none;
    const CatalogHomesSource source = homes_source.load(std::memory_order_acquire);
    return source != nullptr ? source() : none;
}

}  // namespace sdlfe
