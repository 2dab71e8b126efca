/*
 * Narrows a game's catalog addresses to those the setup window may ask.
 */
#include "orvex/setup/screen/catalog_addresses.h"

#include "orvex/update/download/download_helpers.h"

namespace orvex::sdl {

std::vector<std::string> catalog_addresses_to_ask(const std::vector<std::string>& addresses, bool allow_file)
{
    if (!kit_test_run()) {
        return addresses;
    }
    std::vector<std::string> local;
    // In a test run without allow_file the list is empty, so nothing is asked.
    if (allow_file) {
        for (const std::string& address : addresses) {
            if (address.starts_with("file:///")) {
                local.push_back(address);
            }
        }
    }
    return local;
}

} // namespace orvex::sdl
