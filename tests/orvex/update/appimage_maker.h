// AppImages for the update tests: a built program marked as one.
#ifndef TESTS_ORVEX_UPDATE_APPIMAGE_MAKER_H
#define TESTS_ORVEX_UPDATE_APPIMAGE_MAKER_H

#include "tests/support/file_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace test_support {

// A copy of the built `program` at `file`, mode 0644, whose ELF
// identification bytes 8 to 10 say "AI" and the AppImage `type`.
inline void write_appimage(const std::filesystem::path& file, const std::filesystem::path& program, char type = 2)
{
    std::string bytes = kv3test::read_file(program);
    ASSERT_GT(bytes.size(), 11u);
    bytes.replace(8, 3, std::string{'A', 'I', type});
    kv3test::write_file(file, bytes);
    std::filesystem::permissions(file, std::filesystem::perms(0644));
}

} // namespace test_support

#endif
