#ifndef NET_HOMES_CATALOG_HOMES_H
#define NET_HOMES_CATALOG_HOMES_H

#include "net/homes/catalog_records.h"

#include <vector>

// The release homes of this run's games table, as the transfers see them.
//
// The games table is made in upgrades/, which builds after the transfers:
// the transfers cannot call it without a link cycle. So the table names its
// own homes look-up here when the program starts, and the release asks call
// it through this.
namespace sdlfe {

using CatalogHomesSource = const std::vector<upgrades::update::Home>& (*)();

// Called once by the games table, before main, with its homes look-up.
void set_catalog_homes_source(CatalogHomesSource source);

// The homes of the games table in use, sorted by order (the first look-up
// makes the built-in table when none is set yet); none in a program without
// the games table. Any thread.
const std::vector<upgrades::update::Home>& catalog_homes();

}  // namespace sdlfe

#endif
