/*
 * Tells whether a path lies strictly below a folder, after weakly_canonical resolves both through
 * the links in their existing parts.
 */
#include "orvex/files/paths/path_inside.h"

#include <filesystem>
#include <system_error>

namespace orvex {

bool is_inside(const std::string& folder, const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path outer = fs::weakly_canonical(folder, ec);
    if (ec) {
        return false;
    }
    const fs::path inner = fs::weakly_canonical(path, ec);
    if (ec) {
        return false;
    }
    const fs::path relative = inner.lexically_relative(outer);
    // The folder itself gives "." and does not count as inside.
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

} // namespace orvex
