/*
 * Builds the table of SHA256SUMS texts that the kit's and the launcher's lookup tests share. The
 * texts use a 64-digit lower-case digest, its upper-case form and a second digest made only of
 * 'e'. Each row pairs a text with the digest that a lookup of a.zip should return, or an empty
 * string when no line should match. The rows cover the separator forms, line endings, bad digests
 * and names, and which of several lines wins.
 */
#include "tests/support/sums_rows.h"

namespace kv3test {

std::vector<SumsRow> sums_rows()
{
    // Sixty-four hex digits, the length of a SHA-256 digest written out.
    const std::string low = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    const std::string high = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";
    const std::string other = std::string(64, 'e');
    std::string with_g = low;
    // One character outside the hex digits makes the digest bad while keeping it 64 characters
    // long.
    with_g[40] = 'g';
    return {
        {"two blanks (text mode)", low + "  a.zip\n", low},
        {"a blank and '*' (binary mode)", low + " *a.zip\n", low},
        {"one blank", low + " a.zip\n", low},
        {"upper-case digits come back lower-cased", high + "  a.zip\n", low},
        {"CR LF", low + "  a.zip\r\n", low},
        {"CR on a last line without LF", low + " a.zip\r", low},
        {"a last line without LF", other + "  b.zip\n" + low + "  a.zip", low},
        {"byte 64 not a blank", low + "x a.zip\n", ""},
        {"byte 64 a tab", low + "\ta.zip\n", ""},
        {"a 'g' among the digits", with_g + "  a.zip\n", ""},
        {"63 digits", low.substr(1) + "   a.zip\n", ""},
        {"the name in other case", low + "  A.ZIP\n", ""},
        {"the name with a trailing blank", low + "  a.zip \n", ""},
        {"the name in a folder", low + "  dir/a.zip\n", ""},
        {"two marks: the second is part of the name", low + "  *a.zip\n", ""},
        {"the first of two matching lines", low + "  a.zip\n" + other + "  a.zip\n", low},
        {"a bad line before a good one", with_g + "  a.zip\n" + other + "  a.zip\n", other},
        {"66 bytes: only a mark after the blank", low + " *", ""},
        {"65 bytes: digits and a blank", low + " ", ""},
        {"no line for the name", other + "  b.zip\n", ""},
        {"an empty text", "", ""},
    };
}

} // namespace kv3test
