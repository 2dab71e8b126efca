#ifndef UPGRADES_CATALOG_BUILTIN_CATALOG_H
#define UPGRADES_CATALOG_BUILTIN_CATALOG_H

#include "net/homes/catalog_records.h"

#include <string>

namespace upgrades::update {

// The maker's account on the code hosts: the only owner a catalog game's
// repository may name.
std::string repo_owner();

// The catalog compiled into the program.
const char* builtin_catalog_json();

// The built-in catalog's text: the file that KV3_BUILTIN_CATALOG_FILE names
// when it reads whole and is not empty (for tests), else the compiled-in
// text. Made on first use, from any thread, and the same ever after.
const std::string& builtin_catalog_text();

// The built-in catalog, read strictly on first use and kept for the life of
// the process. A text that does not read is a fault of the program: it ends
// with "the built-in games catalog (games.json) cannot be read: <why>".
const Catalog& builtin_catalog();

} // namespace upgrades::update

#endif
