#ifndef TESTS_UI_DOC_FONT_TEST_FILES_H
#define TESTS_UI_DOC_FONT_TEST_FILES_H

#include <cstddef>
#include <span>

// Debian's DejaVu fonts, read once per test program.
namespace test_fonts {
std::span<const std::byte> sans();
std::span<const std::byte> sans_bold();
std::span<const std::byte> mono();
}  // namespace test_fonts

#endif
