// For the file finder and its tests only: how the walk tests the names it
// meets. It lower-cases a name first and then compares bytes, so that only
// ASCII letters fold, whatever locale a thread uses.
#ifndef ORVEX_FINDER_PRIVATE_WALK_NAMES_H
#define ORVEX_FINDER_PRIVATE_WALK_NAMES_H

#include "orvex/text/ascii_lower.h"

#include <string>
#include <string_view>
#include <utility>

namespace orvex {

// Whether the last bytes of `text` are `suffix`, byte for byte; case
// counts. An empty suffix is at the end of every text.
// Example: ("a.iso", ".iso") true; ("iso", ".iso") false.
inline bool ends_with(std::string_view text, std::string_view suffix)
{
    return text.ends_with(suffix);
}

// The text with A to Z made small; every other byte (those of UTF-8
// sequences too) stays. Example: "DISC1.ISO" gives "disc1.iso".
inline std::string lower_copy(std::string text)
{
    return ascii_lower(std::move(text));
}

} // namespace orvex

#endif
