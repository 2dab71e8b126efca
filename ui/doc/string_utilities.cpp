// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/doc/string_utilities.h"

#include "ui/doc/markup_parser.h"

namespace doc::StringUtilities {

// Only the four characters that could end text or a double-quoted attribute are escaped; single
// quotes pass through, so encoded values belong in double quotes.
String EncodeRml(StringView text) {
  String out;
  // The input size is a lower bound, since escapes only ever lengthen the text.
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c; break;
    }
  }
  return out;
}

String DecodeRml(StringView text) { return DecodeEntities(text); }

}  // namespace doc::StringUtilities
