/*
 * Reads the three test fonts from the system font folder, each once on first use into a
 * function-local static, and hands them out as spans that stay valid for the rest of the program.
 */
#include "ui/doc/font_test_files.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace test_fonts {

namespace {
std::vector<std::byte> read(const std::string& name) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/" + name, std::ios::binary);
  // A file that cannot be opened gives an empty range, so the result is an empty vector and no
  // exception is thrown.
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> out(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = static_cast<std::byte>(bytes[i]);
  return out;
}
}  // namespace

std::span<const std::byte> sans() {
  static const std::vector<std::byte> bytes = read("DejaVuSans.ttf");
  return bytes;
}
std::span<const std::byte> sans_bold() {
  static const std::vector<std::byte> bytes = read("DejaVuSans-Bold.ttf");
  return bytes;
}
std::span<const std::byte> mono() {
  static const std::vector<std::byte> bytes = read("DejaVuSansMono.ttf");
  return bytes;
}

}  // namespace test_fonts
