#ifndef TESTS_SUPPORT_HEX_TEXT_H
#define TESTS_SUPPORT_HEX_TEXT_H

#include <cstddef>
#include <string>

namespace kv3test {

// The bytes as lower-case hexadecimal, two digits each.
std::string to_hex(const unsigned char* bytes, std::size_t size);

} // namespace kv3test

#endif
