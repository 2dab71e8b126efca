#include "startup/json_reader.h"

#include "orvex/checks/hex.h"
#include "orvex/text/utf8.h"

#include <array>
#include <iterator>
#include <utility>

namespace upgrades::update {

namespace {

// A value at this depth is refused, so at most 65 containers nest.
constexpr int too_deep = 65;

enum ByteClass : std::uint8_t { space_byte = 1, number_byte = 2, string_stop = 4 };

// White space is what isspace() accepts in the POSIX locale; a number runs
// over digits and "+-.eE"; a string's plain run stops at '"' and '\\'.
constexpr std::array<std::uint8_t, 256> make_classes()
{
    std::array<std::uint8_t, 256> classes{};
    for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) {
        classes[c] |= space_byte;
    }
    for (unsigned char c = '0'; c <= '9'; ++c) {
        classes[c] |= number_byte;
    }
    for (unsigned char c : {'+', '-', '.', 'e', 'E'}) {
        classes[c] |= number_byte;
    }
    classes[static_cast<unsigned char>('"')] |= string_stop;
    classes[static_cast<unsigned char>('\\')] |= string_stop;
    return classes;
}

constexpr std::array<std::uint8_t, 256> byte_classes = make_classes();

bool has_class(char c, ByteClass wanted)
{
    return (byte_classes[static_cast<unsigned char>(c)] & wanted) != 0;
}

bool starts_with_word(std::string_view text, std::size_t pos, std::string_view word)
{
    return text.size() - pos >= word.size() && text.compare(pos, word.size(), word) == 0;
}

}  // namespace

const JsonValue* JsonValue::member(std::string_view key) const
{
    for (const JsonMember& m : members) {
        if (m.key == key) {
            return &m.value;
        }
    }
    return nullptr;
}

bool JsonReader::fail(const char* message)
{
    if (error.empty()) {
        error = message;
        error += " at byte ";
        error += std::to_string(pos);
    }
    return false;
}

void JsonReader::skip_space()
{
    while (pos < text.size() && has_class(text[pos], space_byte)) {
        ++pos;
    }
}

bool JsonReader::read_value(JsonValue& value, int depth)
{
    // Before the white space, so the offset is where this value's read began.
    if (depth >= too_deep) {
        return fail("nested too deep");
    }
    skip_space();
    if (pos >= text.size()) {
        return fail("ends early");
    }
    const char c = text[pos];
    switch (c) {
    case '{':
        return read_object(value, depth);
    case '[':
        return read_array(value, depth);
    case '"':
        value.kind = JsonValue::string;
        return read_string(value.text);
    default:
        break;
    }
    if (starts_with_word(text, pos, "true")) {
        value.kind = JsonValue::boolean;
        value.flag = true;
        pos += 4;
        return true;
    }
    if (starts_with_word(text, pos, "false")) {
        value.kind = JsonValue::boolean;
        value.flag = false;
        pos += 5;
        return true;
    }
    if (starts_with_word(text, pos, "null")) {
        value.kind = JsonValue::null;
        pos += 4;
        return true;
    }
    if ((c >= '0' && c <= '9') || c == '-') {
        const std::size_t start = pos;
        while (pos < text.size() && has_class(text[pos], number_byte)) {
            ++pos;
        }
        value.kind = JsonValue::number;
        value.text.assign(text.data() + start, pos - start);
        return true;
    }
    return fail("not JSON");
}

bool JsonReader::read_array(JsonValue& value, int depth)
{
    value.kind = JsonValue::array;
    ++pos;
    skip_space();
    if (pos < text.size() && text[pos] == ']') {
        ++pos;
        return true;
    }
    if (item_scratch.empty()) {
        item_scratch.resize(too_deep);  // never resized again: references stay valid
    }
    std::vector<JsonValue>& items = item_scratch[static_cast<std::size_t>(depth)];
    bool ok = false;
    for (;;) {
        if (!read_value(items.emplace_back(), depth + 1)) {
            break;
        }
        skip_space();
        if (pos < text.size() && text[pos] == ',') {
            ++pos;
        } else if (pos < text.size() && text[pos] == ']') {
            ++pos;
            ok = true;
            break;
        } else {
            fail("',' or ']' expected");
            break;
        }
    }
    // Also after a fault, so the value holds what was read.
    value.items.assign(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    items.clear();
    return ok;
}

bool JsonReader::read_object(JsonValue& value, int depth)
{
    value.kind = JsonValue::object;
    ++pos;
    skip_space();
    if (pos < text.size() && text[pos] == '}') {
        ++pos;
        return true;
    }
    if (member_scratch.empty()) {
        member_scratch.resize(too_deep);  // never resized again: references stay valid
    }
    std::vector<JsonMember>& members = member_scratch[static_cast<std::size_t>(depth)];
    bool ok = false;
    for (;;) {
        skip_space();
        if (pos >= text.size() || text[pos] != '"') {
            fail("a key expected");
            break;
        }
        JsonMember& member = members.emplace_back();
        if (!read_string(member.key)) {
            fail("a key expected");  // the key's own message stays
            break;
        }
        skip_space();
        if (pos >= text.size() || text[pos] != ':') {
            fail("':' expected");
            break;
        }
        ++pos;
        if (!read_value(member.value, depth + 1)) {
            break;
        }
        skip_space();
        if (pos < text.size() && text[pos] == ',') {
            ++pos;
        } else if (pos < text.size() && text[pos] == '}') {
            ++pos;
            ok = true;
            break;
        } else {
            fail("',' or '}' expected");
            break;
        }
    }
    value.members.assign(std::make_move_iterator(members.begin()), std::make_move_iterator(members.end()));
    members.clear();
    return ok;
}

bool JsonReader::read_hex4(std::uint32_t& unit)
{
    if (text.size() - pos < 4) {
        return fail("a short \\u");
    }
    unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = orvex::hex_value(text[pos++]);
        if (digit < 0) {
            return fail("a bad \\u");
        }
        unit = unit << 4 | static_cast<std::uint32_t>(digit);
    }
    return true;
}

bool JsonReader::read_string(std::string& out)
{
    ++pos;
    out.clear();
    for (;;) {
        // Copy the plain run up to the next quote or backslash in one go.
        const std::size_t start = pos;
        while (pos < text.size() && !has_class(text[pos], string_stop)) {
            ++pos;
        }
        out.append(text.data() + start, pos - start);
        if (pos >= text.size()) {
            return fail("a string not closed");
        }
        if (text[pos++] == '"') {
            return true;
        }
        if (pos >= text.size()) {
            return fail("a string not closed");
        }
        const char escape = text[pos++];
        switch (escape) {
        case 'b':
            out.push_back('\b');
            break;
        case 'f':
            out.push_back('\f');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'u': {
            std::uint32_t unit = 0;
            if (!read_hex4(unit)) {
                return false;
            }
            const bool high = unit >= 0xD800 && unit <= 0xDBFF;
            if (high && text.size() - pos >= 2 && text[pos] == '\\' && text[pos + 1] == 'u') {
                pos += 2;
                std::uint32_t low = 0;
                if (!read_hex4(low)) {
                    return false;
                }
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    orvex::append_utf8(out, 0x10000 + (unit - 0xD800) * 0x400 + (low - 0xDC00));
                } else {
                    // Not a pair: keep both escapes, each as its own code point.
                    orvex::append_utf8(out, unit);
                    orvex::append_utf8(out, low);
                }
            } else {
                orvex::append_utf8(out, unit);
            }
            break;
        }
        default:
            out.push_back(escape);
            break;
        }
    }
}

bool read_json(std::string_view text, JsonValue& value, std::string& error)
{
    JsonReader reader;
    reader.text = text;
    bool ok = reader.read_value(value, 0);
    if (ok) {
        reader.skip_space();
        if (reader.pos != text.size()) {
            ok = reader.fail("text after the value");
        }
    }
    error = std::move(reader.error);
    return ok;
}

}  // namespace upgrades::update
