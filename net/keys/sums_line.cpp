/*
 * Passes the lookup straight through to orvex::sha256_in_sums.
 */
#include "net/keys/sums_line.h"

#include "orvex/checks/sums_format.h"

namespace upgrades::update {

std::string sums_line(const std::string& text, const std::string& file_name)
{
    return orvex::sha256_in_sums(text, file_name);
}

} // namespace upgrades::update
