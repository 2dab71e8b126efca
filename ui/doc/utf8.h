#ifndef UI_DOC_UTF8_H
#define UI_DOC_UTF8_H

#include <cstddef>
#include <string_view>

namespace doc {

inline constexpr char32_t replacement_character = 0xFFFD;

// Reads the code point that starts at text[pos] and moves pos past it.
// A malformed sequence (bad lead byte, missing continuation, overlong form,
// surrogate, value above U+10FFFF) gives U+FFFD and moves past the longest
// valid-looking prefix, at least one byte, so decoding never stalls and
// never reads past the end. Requires pos < text.size().
char32_t next_code_point(std::string_view text, std::size_t& pos);

}  // namespace doc

#endif
