/*
 * Parses JSON text into a JsonValue tree, recording the first error with its byte offset.
 * read_json drives a JsonReader over a string_view. value_or_skip dispatches on the first byte to
 * the object, array and string readers, which recurse with depth + 1. Each reader also has a skip
 * mode, with a null target, that checks the syntax without building anything. When the first
 * container is built, count_sizes scans ahead once to count every container's elements in opening
 * order, and each container read takes the next count to reserve its vector. Numbers are kept as
 * their raw text.
 */
#include "startup/json_reader.h"

#include "orvex/checks/hex.h"
#include "orvex/text/utf8.h"

#include <array>
#include <cstring>
#include <utility>

namespace upgrades::update {

namespace {

// A value at this depth is refused, so at most 65 containers nest.
constexpr int too_deep = 65;

// Bit flags, so one 256-entry table answers all three questions.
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
    // Callers only ask at pos < size, so the subtraction cannot wrap. Only a prefix is compared,
    // with no check of what follows.
    return text.size() - pos >= word.size() && text.compare(pos, word.size(), word) == 0;
}

}  // namespace

// A linear search: with duplicate keys, the first member wins.
const JsonValue* JsonValue::member(std::string_view key) const
{
    for (const JsonMember& m : members) {
        if (m.key == key) {
            return &m.value;
        }
    }
    return nullptr;
}

// Only the first message is kept, so readers failing in turn as the recursion unwinds do not
// overwrite it. It always returns false, so callers can return its result.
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

// Sizes are stored in the order the containers open, which is the order the read meets them, so
// next_size walks in step. For {"a":[1,2]}, the object counts 1 at its key's quote. The value
// after ':' counts nothing, because the key cleared element_next. The array counts 1 and 2, so
// sizes becomes {1, 2}.
void JsonReader::count_sizes()
{
    sizes_counted = true;
    // The containers open at the byte looked at, innermost last: where its
    // count is kept, and whether an element may start here (after its
    // opening bracket or a comma). An element is counted where it starts,
    // so commas with nothing between them count nothing.
    struct Open {
        std::size_t size;
        bool element_next;
    };
    std::vector<Open> open;
    for (std::size_t at = pos; at < text.size(); ++at) {
        const char c = text[at];
        if (has_class(c, space_byte)) {
            continue;
        }
        if (c == ']' || c == '}') {
            if (open.empty()) {
                return;  // the value ended: what follows is no part of it
            }
            open.pop_back();
            continue;
        }
        if (c == ',') {
            if (!open.empty()) {
                open.back().element_next = true;
            }
            continue;
        }
        if (!open.empty() && open.back().element_next) {
            open.back().element_next = false;
            ++sizes[open.back().size];
        }
        if (c == '[' || c == '{') {
            if (open.size() >= static_cast<std::size_t>(too_deep)) {
                return;  // the read refuses it before it gets here
            }
            open.push_back({sizes.size(), true});
            sizes.push_back(0);
        } else if (c == '"') {
            // To the closing quote: one that an odd run of backslashes
            // stands before is escaped.
            for (;;) {
                const void* quote = std::memchr(text.data() + at + 1, '"', text.size() - at - 1);
                if (quote == nullptr) {
                    return;  // never closed: the read fails there
                }
                at = static_cast<std::size_t>(static_cast<const char*>(quote) - text.data());
                std::size_t backslashes = 0;
                // One backslash before the quote, as in \", escapes it and the search goes on.
                // Two, as in \\", are an escaped backslash, and the quote closes the string.
                while (text[at - 1 - backslashes] == '\\') {
                    ++backslashes;
                }
                if (backslashes % 2 == 0) {
                    break;
                }
            }
        }
    }
}

std::size_t JsonReader::size_of_next()
{
    if (!sizes_counted) {
        count_sizes();
    }
    // Containers beyond those counted get 0, which only means nothing is reserved ahead.
    return next_size < sizes.size() ? sizes[next_size++] : 0;
}

bool JsonReader::read_value(JsonValue& value, int depth) { return value_or_skip(&value, depth); }

bool JsonReader::skip_value(int depth) { return value_or_skip(nullptr, depth); }

bool JsonReader::value_or_skip(JsonValue* value, int depth)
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
        return object_or_skip(value, depth);
    case '[':
        return array_or_skip(value, depth);
    case '"':
        if (value == nullptr) {
            // In skip mode the string is still scanned to its closing quote for syntax, but
            // nothing is stored.
            return read_string_part(nullptr, 0);
        }
        value->kind = JsonValue::string;
        return read_string(value->text);
    default:
        break;
    }
    JsonValue::Kind kind = JsonValue::null;
    bool flag = false;
    const std::size_t start = pos;
    // The word needs no delimiter here. Whatever follows is judged by the caller, so "truex" at
    // the top fails as text after the value.
    if (starts_with_word(text, pos, "true")) {
        kind = JsonValue::boolean;
        flag = true;
        pos += 4;
    } else if (starts_with_word(text, pos, "false")) {
        kind = JsonValue::boolean;
        pos += 5;
    } else if (starts_with_word(text, pos, "null")) {
        pos += 4;
    } else if ((c >= '0' && c <= '9') || c == '-') {
        kind = JsonValue::number;
        // The run is taken whole without checking JSON's number form. For example, both "-1.2e3"
        // and "1-2" become number text.
        while (pos < text.size() && has_class(text[pos], number_byte)) {
            ++pos;
        }
    } else {
        return fail("not JSON");
    }
    if (value != nullptr) {
        value->kind = kind;
        value->flag = flag;
        if (kind == JsonValue::number) {
            value->text.assign(text.data() + start, pos - start);
        }
    }
    return true;
}

bool JsonReader::read_array(JsonValue& value, int depth) { return array_or_skip(&value, depth); }

bool JsonReader::array_or_skip(JsonValue* value, int depth)
{
    // A container passed over before any was read needs no sizes.
    const std::size_t size = value != nullptr || sizes_counted ? size_of_next() : 0;
    if (value != nullptr) {
        value->kind = JsonValue::array;
    }
    // Steps over the '[' itself.
    ++pos;
    skip_space();
    if (pos < text.size() && text[pos] == ']') {
        ++pos;
        return true;
    }
    std::vector<JsonValue>* items = nullptr;
    if (value != nullptr) {
        items = &value->items;
        items->reserve(size);
    }
    bool ok = false;
    for (;;) {
        // The element is added before it is read, so it can be filled in place.
        if (!value_or_skip(items != nullptr ? &items->emplace_back() : nullptr, depth + 1)) {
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
    return ok;
}

bool JsonReader::read_object(JsonValue& value, int depth) { return object_or_skip(&value, depth); }

bool JsonReader::object_or_skip(JsonValue* value, int depth)
{
    const std::size_t size = value != nullptr || sizes_counted ? size_of_next() : 0;
    if (value != nullptr) {
        value->kind = JsonValue::object;
    }
    ++pos;
    skip_space();
    if (pos < text.size() && text[pos] == '}') {
        ++pos;
        return true;
    }
    std::vector<JsonMember>* members = nullptr;
    if (value != nullptr) {
        members = &value->members;
        members->reserve(size);
    }
    bool ok = false;
    for (;;) {
        skip_space();
        if (pos >= text.size() || text[pos] != '"') {
            fail("a key expected");
            break;
        }
        JsonMember* member = members != nullptr ? &members->emplace_back() : nullptr;
        // Keys are read with no length cap.
        if (!read_string_part(member != nullptr ? &member->key : nullptr, std::string::npos)) {
            fail("a key expected");  // the key's own message stays
            break;
        }
        skip_space();
        if (pos >= text.size() || text[pos] != ':') {
            fail("':' expected");
            break;
        }
        ++pos;
        if (!value_or_skip(member != nullptr ? &member->value : nullptr, depth + 1)) {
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
    return ok;
}

bool JsonReader::read_hex4(std::uint32_t& unit)
{
    // pos never passes the text's size, so this subtraction cannot wrap.
    if (text.size() - pos < 4) {
        return fail("a short \\u");
    }
    unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = orvex::hex_value(text[pos++]);
        if (digit < 0) {
            return fail("a bad \\u");
        }
        // For example, "00e9" builds 0x0, 0x0, 0xe, then 0xe9.
        unit = unit << 4 | static_cast<std::uint32_t>(digit);
    }
    return true;
}

bool JsonReader::read_string(std::string& out) { return read_string_part(&out, std::string::npos); }

bool JsonReader::read_string_part(std::string* out, std::size_t most, bool* cut)
{
    ++pos;
    if (out != nullptr) {
        out->clear();
    } else {
        // With no target, a cap of 0 makes keep store nothing, while the string is still walked to
        // its end.
        most = 0;
    }
    bool left_out = false;
    // Keeps what fits of `bytes`; the rest only counts as left out.
    const auto keep = [&](const char* bytes, std::size_t count) {
        // For example, with most 5, 3 bytes already kept and a piece of 4, 2 bytes are kept and
        // left_out is set.
        const std::size_t room = out != nullptr && out->size() < most ? most - out->size() : 0;
        if (count > room) {
            left_out = true;
            count = room;
        }
        if (count > 0) {
            out->append(bytes, count);
        }
    };
    const auto done = [&](bool ok) {
        if (cut != nullptr) {
            *cut = left_out;
        }
        return ok;
    };
    for (;;) {
        // Take the plain run up to the next quote or backslash in one go.
        const std::size_t start = pos;
        while (pos < text.size() && !has_class(text[pos], string_stop)) {
            ++pos;
        }
        keep(text.data() + start, pos - start);
        if (pos >= text.size()) {
            return done(fail("a string not closed"));
        }
        if (text[pos++] == '"') {
            return done(true);
        }
        if (pos >= text.size()) {
            return done(fail("a string not closed"));
        }
        const char escape = text[pos++];
        char plain = escape;
        switch (escape) {
        case 'b':
            plain = '\b';
            break;
        case 'f':
            plain = '\f';
            break;
        case 'n':
            plain = '\n';
            break;
        case 'r':
            plain = '\r';
            break;
        case 't':
            plain = '\t';
            break;
        case 'u': {
            std::uint32_t unit = 0;
            if (!read_hex4(unit)) {
                return done(false);
            }
            std::string bytes;
            const bool high = unit >= 0xD800 && unit <= 0xDBFF;
            if (high && text.size() - pos >= 2 && text[pos] == '\\' && text[pos + 1] == 'u') {
                pos += 2;
                std::uint32_t low = 0;
                if (!read_hex4(low)) {
                    return done(false);
                }
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    orvex::append_utf8(bytes, 0x10000 + (unit - 0xD800) * 0x400 + (low - 0xDC00));
                } else {
                    // Not a pair: keep both escapes, each as its own code point.
                    orvex::append_utf8(bytes, unit);
                    orvex::append_utf8(bytes, low);
                }
            } else {
                // Any other unit, including a lone surrogate, is handed to append_utf8 as its own
                // code point.
                orvex::append_utf8(bytes, unit);
            }
            keep(bytes.data(), bytes.size());
            continue;
        }
        default:
            break;
        }
        keep(&plain, 1);
    }
}

bool read_json(std::string_view text, JsonValue& value, std::string& error)
{
    JsonReader reader;
    reader.text = text;
    bool ok = reader.read_value(value, 0);
    if (ok) {
        reader.skip_space();
        // White space may follow the value; anything else fails.
        if (reader.pos != text.size()) {
            ok = reader.fail("text after the value");
        }
    }
    // On failure this holds the first message. For example, empty text gives "ends early at byte
    // 0".
    error = std::move(reader.error);
    return ok;
}

}  // namespace upgrades::update
