/*
 * Hands the current table's homes list to any thread through one atomic pointer.
 */
#include "net/catalog_homes.h"

#include <atomic>

namespace sdlfe {

namespace {

std::atomic<const std::vector<upgrades::update::Home>*> current_homes{nullptr};

}  // namespace

void set_catalog_homes(const std::vector<upgrades::update::Home>* homes)
{
    // The release store pairs with the acquire load below, so a reader that sees the pointer also
    // sees the list.
    current_homes.store(homes, std::memory_order_release);
}

const std::vector<upgrades::update::Home>& catalog_homes()
{
    // Returned before any table is handed over.
    static const std::vector<upgrades::update::Home> none;
    const std::vector<upgrades::update::Home>* homes = current_homes.load(std::memory_order_acquire);
    return homes != nullptr ? *homes : none;
}

}  // namespace sdlfe
