#ifndef GAMES_PROGRAMS_FLAT_JSON_H
#define GAMES_PROGRAMS_FLAT_JSON_H

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orvex {

// One reading of a JSON object into two flat maps keyed by dotted paths: no
// tree is built. A member N of an object at path P sits at "P.N" ("N" at the
// top); the string items of a list at P are appended to lists[P]; any other
// list item is read at "P[]". So {"a": {"b": "x", "c": [1, "y"]}} gives
// values a.b = x and a.c[] = 1, and lists a.c = {y}. Scalars keep their text
// as written ("12", "true", "null"); strings are unescaped. A scalar met
// twice keeps the last text, a list met twice collects both.
//
// Errors: the first one is kept in `error` as its message, " at " and the
// byte offset ("a value expected at 6"). Nesting deeper than 16 levels is
// refused ("too deep"), which also bounds the recursion.
//
// How a message reader drives it: skip white space, find "{", set `pos`
// there, call parse_value("", 0), then expect only white space after `pos`.
struct FlatJson {
    explicit FlatJson(std::string_view text, std::uint64_t start = 0) : input(text), pos(start) {}

    std::string_view input;
    std::uint64_t pos = 0;
    std::string error;
    std::map<std::string, std::string> values;
    std::map<std::string, std::vector<std::string>> lists;

    // Reads one value at `pos` under `path`; true with `pos` past it.
    bool parse_value(const std::string& path, int depth);
    // Reads one string literal at `pos` and appends its text to `out`.
    bool parse_string(std::string& out);
    // Keeps the first error; always false.
    bool fail(const char* message);
    // The scalar at `path`, empty when absent.
    std::string text(const std::string& path) const;
    // The string items of the list at `path`, empty when absent.
    std::vector<std::string> list(const std::string& path) const;

private:
    bool parse_object(const std::string& path, int depth);
    bool parse_list(const std::string& path, int depth);
    bool parse_escape(std::string& out);
    bool hex4(unsigned& value);
    void skip_space();
    bool at_end() const { return pos >= input.size(); }
};

// The six ASCII white-space bytes of the message format (space, tab, line
// feed, vertical tab, form feed, carriage return); no locale applies.
bool json_space(char c);

// A JSON string literal: '"' and '\' escaped, LF, CR and tab as \n, \r, \t,
// the other bytes below 0x20 as \u00XX; everything else, 0x7F and bytes above
// it included, unchanged. The result never holds a raw line end.
std::string json_quote(std::string_view text);

// ["a", "b"]; no items give [].
std::string json_list(const std::vector<std::string>& items);

} // namespace orvex

#endif
