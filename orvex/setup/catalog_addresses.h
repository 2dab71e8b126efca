// Which of a game's catalog addresses the setup window may ask.
#ifndef ORVEX_SETUP_CATALOG_ADDRESSES_H
#define ORVEX_SETUP_CATALOG_ADDRESSES_H

#include <string>
#include <vector>

namespace orvex::sdl {

// `addresses` as they are; in a test run (kit_test_run) only those that
// begin with "file:///", and those only when `allow_file` is set: a test
// run asks no network.
std::vector<std::string> catalog_addresses_to_ask(const std::vector<std::string>& addresses, bool allow_file);

} // namespace orvex::sdl

#endif
