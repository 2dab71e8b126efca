// Which of a game's catalog addresses the setup window may ask, and the
// words for an ask that got no thread.
#ifndef ORVEX_SETUP_SCREEN_CATALOG_ADDRESSES_H
#define ORVEX_SETUP_SCREEN_CATALOG_ADDRESSES_H

#include <string>
#include <vector>

namespace orvex::sdl {

// `addresses` as they are; in a test run (kit_test_run) only those that
// begin with "file:///", and those only when `allow_file` is set: a test
// run asks no network.
std::vector<std::string> catalog_addresses_to_ask(const std::vector<std::string>& addresses, bool allow_file);

// The start of the reason of a catalog ask (the originals' or the needs')
// whose thread could not start; the system's words follow.
inline constexpr const char* kAskCouldNotStart = "the catalog ask could not start: ";

} // namespace orvex::sdl

#endif
