#ifndef STARTUP_JSON_READER_H
#define STARTUP_JSON_READER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The launcher's own JSON reader: one forward pass over a text held in memory,
// building a tree in which numbers stay the text they were written with.
//
// It is JSON with a few liberties: true/false/null are matched as prefixes,
// a number is any run of digits and "+-.eE" that starts with a digit or '-',
// an unknown escape stands for the escaped byte, string bytes are not checked
// as UTF-8, duplicate keys are kept, and containers nest at most 65 deep.
namespace upgrades::update {

struct JsonMember;

struct JsonValue {
    enum Kind : std::int32_t { null = 0, boolean = 1, number = 2, string = 3, array = 4, object = 5 };

    std::int32_t kind = null;
    bool flag = false;                // a boolean's value
    std::string text;                 // a string's decoded bytes, or a number's text as written
    std::vector<JsonValue> items;     // an array's elements, in text order
    std::vector<JsonMember> members;  // an object's members, in text order, duplicates kept

    // The first member named `key`, or null when there is none or this is not
    // an object.
    const JsonValue* member(std::string_view key) const;
};

struct JsonMember {
    std::string key;
    JsonValue value;
};

// The state of one read. Make one per text, with an empty error and pos 0:
//   JsonReader reader;
//   reader.text = text;
// then read_value(value, 0), skip_space(), and refuse anything left over.
// read_json() below does exactly that.
struct JsonReader {
    std::string error;      // "<reason> at byte <offset>" of the first fault
    std::string_view text;  // not owned; must outlive the reader
    std::size_t pos = 0;    // offset of the next unread byte

    // Records "<message> at byte <pos>" unless an error is already recorded.
    // Always returns false.
    bool fail(const char* message);

    void skip_space();
    bool read_value(JsonValue& value, int depth);
    bool read_object(JsonValue& value, int depth);
    bool read_array(JsonValue& value, int depth);
    bool read_string(std::string& out);
    bool read_hex4(std::uint32_t& unit);

    // Reads a value as read_value does, with the same checks and the same
    // faults at the same offsets, but keeps nothing of it: a reader that
    // wants only some members of a large text passes the others over.
    bool skip_value(int depth);

    // Reads a string as read_string does, but keeps at most `most` bytes of
    // it in `out` (none when `out` is null); the rest is read and checked,
    // not kept. `cut` (when not null) tells whether bytes were left out.
    bool read_string_part(std::string* out, std::size_t most, bool* cut = nullptr);

    // Working space of the read, not for callers; public only so that a
    // reader can still be made as {"", text, 0}. Before its first container
    // the reader counts the elements of every container from there on, in
    // the order they open (one quick pass over the bytes), and gives each
    // container a list of that size at once: one allocation of its exact
    // size, no regrowth, and never a second copy of a list while it is read.
    // The counts are only sizes to reserve: a text that is no JSON reads as
    // it would without them.
    std::vector<std::uint32_t> sizes = {};
    std::size_t next_size = 0;
    bool sizes_counted = false;

private:
    // The reads above with a null value pass the value over instead.
    bool value_or_skip(JsonValue* value, int depth);
    bool array_or_skip(JsonValue* value, int depth);
    bool object_or_skip(JsonValue* value, int depth);
    void count_sizes();
    std::size_t size_of_next();
};

// Reads `text` as one whole JSON value followed only by white space. On false,
// `error` holds the reader's message (for example "not JSON at byte 3") and
// `value` holds whatever was read before the fault.
bool read_json(std::string_view text, JsonValue& value, std::string& error);

}  // namespace upgrades::update

#endif
