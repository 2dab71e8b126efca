/*
 * A single-pass JSON reader that records every scalar and every list of strings under a dotted
 * path, without building a tree. parse_value sends objects, lists, strings and bare words to their
 * readers, and each reader moves the shared `pos` forward. Any failure goes through fail, which
 * keeps only the first message, and the false it returns passes straight up through every caller.
 * Quoting helpers write strings and string lists back out in the same syntax.
 */
#include "games/programs/flat_json.h"

#include <cstdio>

#include "orvex/checks/hex.h"
#include "orvex/text/utf8.h"

namespace orvex {

namespace {

// Deeper than this is refused before anything is read.
constexpr int refused_depth = 17;

bool ascii_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool ascii_digit(char c)
{
    return c >= '0' && c <= '9';
}

// A bare word is any run of these bytes, such as true, null or -1.5e+3. It is not checked as a
// JSON literal, so "tru" or "1-2" is also taken as written.
bool bare_word_byte(char c)
{
    return ascii_letter(c) || ascii_digit(c) || c == '+' || c == '-' || c == '.';
}

} // namespace

bool json_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void FlatJson::skip_space()
{
    while (!at_end() && json_space(input[pos])) {
        ++pos;
    }
}

bool FlatJson::fail(const char* message)
{
    // A later failure on the way back up the recursion leaves the first message and its offset as
    // they were.
    if (error.empty()) {
        error = std::string(message) + " at " + std::to_string(pos);
    }
    return false;
}

// Returns a copy, so a caller can keep the text after the FlatJson is gone.
std::string FlatJson::text(const std::string& path) const
{
    auto found = values.find(path);
    return found == values.end() ? std::string() : found->second;
}

std::vector<std::string> FlatJson::list(const std::string& path) const
{
    auto found = lists.find(path);
    return found == lists.end() ? std::vector<std::string>() : found->second;
}

bool FlatJson::parse_value(const std::string& path, int depth)
{
    // The check comes first, so a value at depth 17 fails before any byte of it is read and the
    // recursion never goes deeper.
    if (depth >= refused_depth) {
        return fail("too deep");
    }
    skip_space();
    if (at_end()) {
        return fail("a value expected");
    }
    const char c = input[pos];
    if (c == '{') {
        return parse_object(path, depth);
    }
    if (c == '[') {
        return parse_list(path, depth);
    }
    if (c == '"') {
        std::string value;
        if (!parse_string(value)) {
            return false;
        }
        values[path] = std::move(value);
        return true;
    }
    // Whatever else stands here is read as a bare word. A byte that cannot start one, such as '}',
    // leaves `pos` where it is and fails.
    const std::uint64_t start = pos;
    while (!at_end() && bare_word_byte(input[pos])) {
        ++pos;
    }
    if (pos == start) {
        return fail("a value expected");
    }
    // Assignment replaces any earlier text at the same path, which is why the last duplicate wins.
    values[path] = std::string(input.substr(start, pos - start));
    return true;
}

bool FlatJson::parse_object(const std::string& path, int depth)
{
    // Only parse_value calls this, after seeing '{', so the byte skipped here is always that
    // brace.
    ++pos;
    skip_space();
    if (!at_end() && input[pos] == '}') {
        ++pos;
        return true;
    }
    for (;;) {
        skip_space();
        std::string name;
        if (!parse_string(name)) {
            return false;
        }
        skip_space();
        if (at_end() || input[pos] != ':') {
            return fail("':' expected");
        }
        ++pos;
        // Example: inside the object at "files", the member "state" lands at "files.state". At the
        // top, with an empty path, it lands at plain "state".
        const std::string member = path.empty() ? name : path + "." + name;
        if (!parse_value(member, depth + 1)) {
            return false;
        }
        skip_space();
        // After a comma the loop expects another name. A trailing comma as in {"a": 1,} therefore
        // fails with "a string expected".
        if (!at_end() && input[pos] == ',') {
            ++pos;
            continue;
        }
        if (!at_end() && input[pos] == '}') {
            ++pos;
            return true;
        }
        return fail("',' or '}' expected");
    }
}

bool FlatJson::parse_list(const std::string& path, int depth)
{
    ++pos;
    // The entry is created even for an empty list. std::map keeps this reference valid while
    // nested items add other paths to `lists`.
    std::vector<std::string>& items = lists[path];
    skip_space();
    if (!at_end() && input[pos] == ']') {
        ++pos;
        return true;
    }
    const std::string item_path = path + "[]";
    for (;;) {
        skip_space();
        if (!at_end() && input[pos] == '"') {
            std::string item;
            if (!parse_string(item)) {
                return false;
            }
            items.push_back(std::move(item));
        } else if (!parse_value(item_path, depth + 1)) {
            return false;
        }
        skip_space();
        if (!at_end() && input[pos] == ',') {
            ++pos;
            continue;
        }
        if (!at_end() && input[pos] == ']') {
            ++pos;
            return true;
        }
        return fail("',' or ']' expected");
    }
}

bool FlatJson::parse_string(std::string& out)
{
    if (at_end() || input[pos] != '"') {
        return fail("a string expected");
    }
    ++pos;
    for (;;) {
        if (at_end()) {
            return fail("an unended string");
        }
        // Every byte other than the quote and the backslash is kept as it is, raw control bytes
        // and line ends included.
        const char c = input[pos++];
        if (c == '"') {
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (!parse_escape(out)) {
            return false;
        }
    }
}

bool FlatJson::hex4(unsigned& value)
{
    // When fewer than four bytes remain, `pos` is moved to the end first, so the message names the
    // end of the input.
    if (input.size() - pos < 4) {
        pos = input.size();
        return fail("a broken \\u");
    }
    value = 0;
    for (int i = 0; i < 4; ++i) {
        // Each digit advances `pos` before it is checked, so a bad digit is reported just past
        // itself.
        const int digit = orvex::hex_value(input[pos++]);
        if (digit < 0) {
            return fail("a broken \\u");
        }
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return true;
}

bool FlatJson::parse_escape(std::string& out)
{
    if (at_end()) {
        return fail("a broken escape");
    }
    const char c = input[pos++];
    switch (c) {
    case 'b':
        out += '\b';
        return true;
    case 'f':
        out += '\f';
        return true;
    case 'n':
        out += '\n';
        return true;
    case 'r':
        out += '\r';
        return true;
    case 't':
        out += '\t';
        return true;
    case 'u':
        break;
    default:
        out += c;
        return true;
    }
    unsigned first = 0;
    if (!hex4(first)) {
        return false;
    }
    unsigned long code = first;
    const bool high = first >= 0xD800 && first <= 0xDBFF;
    if (high && input.size() - pos >= 6 && input[pos] == '\\' && input[pos + 1] == 'u') {
        pos += 2;
        unsigned second = 0;
        if (!hex4(second)) {
            return false;
        }
        // The second half is taken as written, in range or not; the sum
        // stays positive and below 2^21, which four UTF-8 bytes can carry.
        code = 65536UL + (first - 0xD800UL) * 1024UL + second - 0xDC00UL;
    }
    append_utf8(out, static_cast<std::uint32_t>(code));
    return true;
}

std::string json_quote(std::string_view text)
{
    std::string out;
    // Two bytes for the quotes is the least the result needs. Escapes grow it past this as they
    // are appended.
    out.reserve(text.size() + 2);
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

std::string json_list(const std::vector<std::string>& items)
{
    // Items are separated by ", ", the same as Line in the message code, so lists and objects
    // share one layout.
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            out += ", ";
        }
        out += json_quote(items[i]);
    }
    out += "]";
    return out;
}

} // namespace orvex
