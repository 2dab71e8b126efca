#ifndef TESTS_SUPPORT_ZIP_MAKER_H
#define TESTS_SUPPORT_ZIP_MAKER_H

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kv3test {

// Writes a zip at `out` with Python's zipfile: one entry per (name, bytes)
// in order, a name ending in '/' being a folder. False (and the test fails)
// when it could not be made.
bool make_zip(const std::filesystem::path& out, const std::vector<std::pair<std::string, std::string>>& entries);

} // namespace kv3test

#endif
