/*
 * Test file helpers that never throw. A read that fails gives empty text, writes are binary and
 * truncate the file, and presence is judged by the link itself.
 */
#include "tests/support/file_text.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace kv3test {

std::string read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::filesystem::path& path, const std::string& text)
{
    if (path.has_parent_path()) {
        std::error_code ec;
        // The error is left in ec. If the folder is still missing, the open below fails and
        // nothing is written.
        std::filesystem::create_directories(path.parent_path(), ec);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool present(const std::filesystem::path& path)
{
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as present. On error the
    // status is not_found, so the result is false.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

} // namespace kv3test
