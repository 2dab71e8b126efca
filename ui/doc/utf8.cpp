/*
 * Decodes one UTF-8 code point per call. The lead byte sets how many continuation bytes follow and
 * the payload bits it gives. Each continuation byte is then checked against a range, which is
 * narrower only for the first of them. Any sequence that breaks these rules gives U+FFFD.
 */
#include "ui/doc/utf8.h"

namespace doc {

char32_t next_code_point(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  int extra = 0;
  char32_t value = 0;
  // The second byte's range also rules out overlong forms, surrogates and
  // values above U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    value = lead & 0x0F;
    // E0 needs A0..BF next, so three-byte forms of values below U+0800 are refused; ED allows only
    // up to 9F, which keeps out the surrogates D800..DFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    ++pos;
    return replacement_character;
  }
  std::size_t i = pos + 1;
  for (int n = 0; n < extra; ++n, ++i) {
    if (i >= text.size()) {
      pos = i;
      return replacement_character;
    }
    const unsigned char c = byte(i);
    const unsigned char lo = n == 0 ? low : 0x80;
    const unsigned char hi = n == 0 ? high : 0xBF;
    if (c < lo || c > hi) {
      // pos stops on the offending byte rather than past it, so that byte is read again as a
      // possible lead on the next call.
      pos = i;
      return replacement_character;
    }
    value = (value << 6) | (c & 0x3F);
  }
  pos = i;
  return value;
}

}  // namespace doc
