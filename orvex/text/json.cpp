/*
 * Reads and writes JSON held in JsonValue, whose kind is 0 for null, 1 for true and false, 2 for
 * any other bare token, 3 for a string, 4 for an array and 5 for an object. JsonReader walks the
 * text by position: value builds a whole tree, or with no output checks a value and passes over
 * it, while object and array hand each key or element to a callback that must consume it.
 * opens_empty and after_element hold the bracket and comma rules all three share, and every
 * nesting step carries a depth refused past kMaxDepth. write turns a tree back into compact text.
 */
#include "orvex/text/json.h"

#include "orvex/checks/hex.h"
#include "orvex/text/utf8.h"

#include <cstdint>

namespace orvex {

namespace {

// Deep enough for any document the kit reads, shallow enough that reading
// and writing a hostile one cannot exhaust the stack.
constexpr int kMaxDepth = 32;

// isspace in the default locale, which the program never changes.
bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The bytes that numbers, true, false and null are made of; a bare value is any run of them, and
// its form is not checked further, so what a kind 2 text means is left to its reader.
bool is_token_byte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
}

// Lets write send out a kind 1 or 2 text only when it holds nothing but token bytes; anything
// else, an empty text included, goes out as null so it cannot break the document's syntax.
bool is_bare_token(const std::string& text)
{
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (!is_token_byte(c)) {
            return false;
        }
    }
    return true;
}

constexpr std::uint32_t kReplacement = 0xFFFD;

// The four hexadecimal digits at `at`, or -1 when fewer are left or one is
// not a digit.
long four_hex(const std::string& text, std::size_t at)
{
    // The size is tested first so that size() - 4 cannot wrap around for a short text; `at` equal
    // to size() - 4 is the last place four digits still fit.
    if (text.size() < 4 || at > text.size() - 4) {
        return -1;
    }
    long unit = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const int digit = hex_value(text[at + i]);
        if (digit < 0) {
            return -1;
        }
        // Example: "00e9" gives ((0*16+0)*16+14)*16+9 = 233.
        unit = unit * 16 + digit;
    }
    return unit;
}

void write_string(const std::string& content, std::string* out)
{
    out->push_back('"');
    for (const char c : content) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out->push_back('\\');
            out->push_back(c);
        } else if (byte < 0x20) {
            out->append("\\u00");
            out->push_back(lower_hex_digit(byte >> 4));
            out->push_back(lower_hex_digit(byte & 0x0F));
        } else {
            out->push_back(c);
        }
    }
    out->push_back('"');
}

// Steps past an opening bracket or brace; true, past the closing one too,
// when nothing but white space stands between them.
bool opens_empty(JsonReader* reader, char close)
{
    // The caller has already seen the opening byte at `pos`; stepping past it first is what lets
    // the white space behind it be skipped.
    ++reader->pos;
    reader->skip_space();
    if (reader->pos < reader->text->size() && (*reader->text)[reader->pos] == close) {
        ++reader->pos;
        return true;
    }
    return false;
}

// What after_element found: another element follows, the container closed, or the text is
// malformed.
constexpr int kMore = 0;
constexpr int kClosed = 1;
constexpr int kBroken = 2;

// After an element: a comma means another one follows (so a closing byte
// right after a comma is refused), the closing byte ends the container.
int after_element(JsonReader* reader, char close)
{
    reader->skip_space();
    if (reader->pos >= reader->text->size()) {
        return kBroken;
    }
    // The byte is consumed whatever it is; on kBroken the position no longer matters, since every
    // caller then fails.
    const char next = (*reader->text)[reader->pos++];
    if (next == close) {
        return kClosed;
    }
    return next == ',' ? kMore : kBroken;
}

}  // namespace

// Kind 0 and any unknown kind write null; members go out in their stored order, duplicate keys
// included.
void JsonValue::write(std::string* out) const
{
    switch (kind) {
    case 1:
    case 2:
        out->append(is_bare_token(text) ? text : std::string("null"));
        return;
    case 3:
        write_string(text, out);
        return;
    case 4: {
        out->push_back('[');
        bool first = true;
        for (const JsonValue& item : items) {
            if (!first) {
                out->push_back(',');
            }
            first = false;
            item.write(out);
        }
        out->push_back(']');
        return;
    }
    case 5: {
        out->push_back('{');
        bool first = true;
        for (const auto& [key, member] : members) {
            if (!first) {
                out->push_back(',');
            }
            first = false;
            write_string(key, out);
            out->push_back(':');
            member.write(out);
        }
        out->push_back('}');
        return;
    }
    default:
        out->append("null");
        return;
    }
}

void JsonReader::skip_space()
{
    while (pos < text->size() && is_space((*text)[pos])) {
        ++pos;
    }
}

// An escape other than b, f, n, r, t and u keeps the escaped byte itself, so \/ gives / and \"
// gives ", and an unknown one such as \q gives q.
bool JsonReader::string(std::string* out)
{
    const std::string& t = *text;
    // Without `out` the string is read and checked the same way, and kept
    // nowhere.
    const auto keep = [out](char c) {
        if (out != nullptr) {
            out->push_back(c);
        }
    };
    const auto keep_unit = [out](std::uint32_t unit) {
        if (out != nullptr) {
            append_utf8(*out, unit);
        }
    };
    if (pos >= t.size() || t[pos] != '"') {
        return false;
    }
    ++pos;
    while (pos < t.size()) {
        const char c = t[pos++];
        if (c == '"') {
            return true;
        }
        if (c != '\\') {
            keep(c);
            continue;
        }
        if (pos >= t.size()) {
            return false;
        }
        const char escaped = t[pos++];
        switch (escaped) {
        case 'b':
            keep('\b');
            continue;
        case 'f':
            keep('\f');
            continue;
        case 'n':
            keep('\n');
            continue;
        case 'r':
            keep('\r');
            continue;
        case 't':
            keep('\t');
            continue;
        case 'u':
            break;
        default:
            keep(escaped);
            continue;
        }
        const long unit = four_hex(t, pos);
        if (unit < 0) {
            return false;
        }
        pos += 4;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // Joined only with a low surrogate escaped right behind it; a
            // lone high half stands as U+FFFD and what follows reads alone.
            const bool escape_follows = pos + 1 < t.size() && t[pos] == '\\' && t[pos + 1] == 'u';
            const long low = escape_follows ? four_hex(t, pos + 2) : -1;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                pos += 6;
                keep_unit(0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) +
                                      (static_cast<std::uint32_t>(low) - 0xDC00));
            } else {
                keep_unit(kReplacement);
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            // A low half with no high half before it stands as U+FFFD.
            keep_unit(kReplacement);
        } else {
            keep_unit(static_cast<std::uint32_t>(unit));
        }
    }
    // The text ended before the closing quote.
    return false;
}

bool JsonReader::value(JsonValue* out, int depth)
{
    // Depth grows by one for each nesting level and the top is 0, so at most 33 levels are read
    // and the recursion stays bounded.
    if (depth > kMaxDepth) {
        return false;
    }
    skip_space();
    const std::string& t = *text;
    if (pos >= t.size()) {
        return false;
    }
    // Without `out` every step below is taken all the same, so a value
    // passed over is refused exactly where a value read would be.
    const bool keeping = out != nullptr;
    const char first = t[pos];
    // The kind is set before the contents are read, so after a failed read `out` may hold part of
    // a value.
    if (first == '{') {
        if (keeping) {
            out->kind = 5;
        }
        if (opens_empty(this, '}')) {
            return true;
        }
        while (true) {
            skip_space();
            std::string key;
            // Keys go through the same string reader as values, escapes and surrogate handling
            // included.
            if (!string(keeping ? &key : nullptr)) {
                return false;
            }
            skip_space();
            if (pos >= t.size() || t[pos] != ':') {
                return false;
            }
            ++pos;
            JsonValue member;
            if (!value(keeping ? &member : nullptr, depth + 1)) {
                return false;
            }
            if (keeping) {
                out->members.emplace_back(std::move(key), std::move(member));
            }
            const int next = after_element(this, '}');
            if (next != kMore) {
                return next == kClosed;
            }
        }
    }
    if (first == '[') {
        if (keeping) {
            out->kind = 4;
        }
        if (opens_empty(this, ']')) {
            return true;
        }
        while (true) {
            JsonValue item;
            if (!value(keeping ? &item : nullptr, depth + 1)) {
                return false;
            }
            if (keeping) {
                out->items.push_back(std::move(item));
            }
            const int next = after_element(this, ']');
            if (next != kMore) {
                return next == kClosed;
            }
        }
    }
    if (first == '"') {
        if (keeping) {
            out->kind = 3;
        }
        return string(keeping ? &out->text : nullptr);
    }
    // Anything else is a bare token, the longest run of token bytes; a run of none, as with a
    // stray '}' or ':', is refused.
    const std::size_t start = pos;
    while (pos < t.size() && is_token_byte(t[pos])) {
        ++pos;
    }
    if (pos == start) {
        return false;
    }
    if (!keeping) {
        return true;
    }
    out->text.assign(t, start, pos - start);
    // Only the exact texts true, false and null get kinds of their own; "True" or "nul" become
    // kind 2.
    if (out->text == "true" || out->text == "false") {
        out->kind = 1;
    } else if (out->text == "null") {
        out->kind = 0;
    } else {
        out->kind = 2;
    }
    return true;
}

bool JsonReader::skip(int depth)
{
    return value(nullptr, depth);
}

// Keeps no tree: the callback gets each key with `pos` just past the colon and must consume the
// member's value, through value, skip, object or array, before after_element looks for a comma or
// the brace; a false from it fails the whole read.
bool JsonReader::object(int depth, const std::function<bool(const std::string& key, int depth)>& member)
{
    skip_space();
    // Depth is checked here as well as in value, so nesting built from object and array calls
    // alone is bounded too.
    if (depth > kMaxDepth || pos >= text->size() || (*text)[pos] != '{') {
        return false;
    }
    if (opens_empty(this, '}')) {
        return true;
    }
    std::string key;
    while (true) {
        skip_space();
        key.clear();
        if (!string(&key)) {
            return false;
        }
        skip_space();
        if (pos >= text->size() || (*text)[pos] != ':') {
            return false;
        }
        ++pos;
        if (!member(key, depth + 1)) {
            return false;
        }
        const int next = after_element(this, '}');
        if (next != kMore) {
            return next == kClosed;
        }
    }
}

// Like object for arrays; the callback starts where white space may still stand before the
// element, which value, object and array each skip themselves.
bool JsonReader::array(int depth, const std::function<bool(int depth)>& item)
{
    skip_space();
    if (depth > kMaxDepth || pos >= text->size() || (*text)[pos] != '[') {
        return false;
    }
    if (opens_empty(this, ']')) {
        return true;
    }
    while (true) {
        if (!item(depth + 1)) {
            return false;
        }
        const int next = after_element(this, ']');
        if (next != kMore) {
            return next == kClosed;
        }
    }
}

bool read_json_document(const std::string& text, JsonValue* out)
{
    JsonReader reader{&text, 0};
    if (!reader.value(out, 0)) {
        return false;
    }
    // White space may follow the value; any other byte after it fails the whole document.
    reader.skip_space();
    return reader.pos == text.size();
}

// A valid document that is not an object, such as [1], gives false although `out` has been filled.
bool read_json_object(const std::string& text, JsonValue* out)
{
    return read_json_document(text, out) && out->kind == 5;
}

// With duplicate keys the first in document order is the one found.
const JsonValue* first_member(const JsonValue& object, const std::string& name)
{
    for (const auto& [key, member] : object.members) {
        if (key == name) {
            return &member;
        }
    }
    return nullptr;
}

// A missing member and one that is not a string both give "", so an absent key and a number look
// alike here.
std::string json_text(const JsonValue* value)
{
    if (value == nullptr || value->kind != 3) {
        return {};
    }
    return value->text;
}

}  // namespace orvex
