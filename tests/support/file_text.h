#ifndef TESTS_SUPPORT_FILE_TEXT_H
#define TESTS_SUPPORT_FILE_TEXT_H

#include <filesystem>
#include <string>

namespace kv3test {

// The whole file as bytes; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// Replaces the file with `text`, making the folders on the way.
void write_file(const std::filesystem::path& path, const std::string& text);

// Whether anything stands at `path`: a link counts, whatever it points to.
bool present(const std::filesystem::path& path);

} // namespace kv3test

#endif
