#ifndef ORVEX_CODE_PAGE_H
#define ORVEX_CODE_PAGE_H

#include <string>

namespace orvex {

// A note about the system's code page when file names may not all have a
// text form. Paths are bytes here, so it is always empty.
std::string code_page_note();

} // namespace orvex

#endif
