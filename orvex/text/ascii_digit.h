#ifndef ORVEX_TEXT_ASCII_DIGIT_H
#define ORVEX_TEXT_ASCII_DIGIT_H

namespace orvex {

// True for '0' to '9' only: unlike std::isdigit, whatever the locale and for
// any byte, negative chars included.
inline bool is_ascii_digit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace orvex

#endif
