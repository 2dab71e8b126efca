#ifndef ORVEX_TEXT_JSON_H
#define ORVEX_TEXT_JSON_H

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orvex {

// One value of a JSON document, as the kit reads and writes it. Copies are
// deep; a value owns everything below it. There is no lookup by key: readers
// walk `members` in order, so a key written twice is kept twice.
struct JsonValue {
    // 0 null, 1 boolean, 2 number, 3 string, 4 array, 5 object.
    int kind = 0;
    // A string's decoded UTF-8 content; for null, booleans and numbers the
    // token exactly as written ("null", "true", "1e5", "True"); empty else.
    std::string text;
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;

    // Appends the value as compact JSON text (no white space). A boolean's or
    // number's text is written only when it is a bare token the reader takes
    // back (letters, digits, '+', '-', '.'); anything else is written as null,
    // so a text made from outside words cannot forge members.
    void write(std::string* out) const;
};

// A cursor over a document held by the caller, which keeps the text alive
// and unchanged while it is read.
//
// The reader takes more than strict JSON (bare tokens of any letters, any
// escaped letter, raw control bytes in strings) and refuses a comma before a
// closing bracket and nesting of more than 33 levels. It says only yes or no.
struct JsonReader {
    const std::string* text = nullptr;
    std::size_t pos = 0;

    // Skips white space and reads one value into `out` (a default value),
    // leaving `pos` just behind it; white space after it is not skipped.
    // `depth` is 0 for a document's outermost value; above 32 is refused.
    // On false `out` may be partly filled and `pos` is of no use.
    bool value(JsonValue* out, int depth);

    // Reads one value as value() does, with the same checks and the same
    // answer, but keeps nothing of it: a reader that wants a few members of
    // a large text passes the others over without building them.
    bool skip(int depth);

    // Reads the object that begins at `pos` (after white space) member by
    // member: for each, its key is read and `member` called with the key and
    // the depth of the value, which it must read (value() or skip()). Refused
    // where value() would refuse the object; false too when `member` is.
    bool object(int depth, const std::function<bool(const std::string& key, int depth)>& member);

    // The same for the array that begins at `pos`: `item` reads each
    // element at the depth it is given.
    bool array(int depth, const std::function<bool(int depth)>& item);

    // Reads the string whose opening quote stands at `pos` and appends its
    // decoded content to `out` (when not null); `pos` ends just behind the
    // closing quote.
    bool string(std::string* out);

    // Moves `pos` over space, tab, line feed, vertical tab, form feed and
    // carriage return.
    void skip_space();
};

// Reads a whole document: one value with nothing but white space after it.
// False when the text is not JSON; `out` is then of no use.
bool read_json_document(const std::string& text, JsonValue* out);

// A whole document whose value is an object; false for anything else.
bool read_json_object(const std::string& text, JsonValue* out);

// The first member of that name, or null (always for a value that is no
// object); a later namesake is never looked at.
const JsonValue* first_member(const JsonValue& object, const std::string& name);

// The text of a string value; empty for a null pointer or any other kind,
// so a member of the wrong kind reads as empty.
std::string json_text(const JsonValue* value);

}  // namespace orvex

#endif
