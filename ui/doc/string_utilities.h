// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef UI_DOC_STRING_UTILITIES_H
#define UI_DOC_STRING_UTILITIES_H

#include "ui/doc/types.h"

namespace doc::StringUtilities {

// Makes text safe inside markup and quoted attribute values: " & < > become
// &quot; &amp; &lt; &gt;. Everything else is unchanged.
String EncodeRml(StringView text);
// The inverse of EncodeRml, also reading &apos; &nbsp; &#N; and &#xN;.
String DecodeRml(StringView text);

}  // namespace doc::StringUtilities

#endif
