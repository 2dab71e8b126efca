// The kit's update and count events on standard output, one line each.
#ifndef ORVEX_UPDATE_UPDATE_LINE_H
#define ORVEX_UPDATE_UPDATE_LINE_H

#include <string>

namespace orvex {

// Prints "orvex: update: " and `text` as one line and flushes it: the
// process may end soon after. A CR or LF in the text (a file name may hold
// one) becomes a blank, so no name can forge a line of its own.
void print_update_line(const std::string& text);

// The same for a count's event: "orvex: count: " and `text`.
void print_count_line(const std::string& text);

}  // namespace orvex

#endif
