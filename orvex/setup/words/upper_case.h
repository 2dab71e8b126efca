// Capitals for the setup window's header and job titles.
#ifndef ORVEX_SETUP_WORDS_UPPER_CASE_H
#define ORVEX_SETUP_WORDS_UPPER_CASE_H

#include "orvex/text/ascii_upper.h"

#include <string>

namespace orvex::sdl {

// The text with its ASCII letters in capitals and every other byte kept:
// toupper would be undefined for the negative chars of UTF-8 names, and a
// locale could change their bytes ("Quést" gives "QUéST").
inline std::string upper_case(const std::string& text)
{
    return orvex::ascii_upper(text);
}

} // namespace orvex::sdl

#endif
