#ifndef NET_CATALOG_HOMES_H
#define NET_CATALOG_HOMES_H

#include "net/catalog_records.h"

#include <vector>

// The release homes of this run's games table, as the transfers see them.
//
// The games table is made in upgrades/, which builds after the transfers:
// the transfers cannot call it without a link cycle. So the table hands
// its homes over here each time a table becomes current, and the release
// asks read them here.
namespace sdlfe {

// Called by the games table with the homes of the table it just made
// current. Tables are never freed, so the list stays valid.
void set_catalog_homes(const std::vector<upgrades::update::Home>* homes);

// The homes last handed over, sorted by order; none before the first table.
// Any thread.
const std::vector<upgrades::update::Home>& catalog_homes();

}  // namespace sdlfe

#endif
