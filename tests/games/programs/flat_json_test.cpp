/*
 * Exercises orvex::FlatJson, which flattens a JSON text into two maps keyed by dotted paths:
 * values for scalars and lists for strings found inside arrays. It also checks json_quote and
 * json_list, which write JSON back. Each reading starts at the first '{' with an empty path and
 * depth 0, and then the error, values and lists are copied out. The cases pin down path naming,
 * duplicate members, error texts with byte offsets, escape decoding and the nesting limit.
 */
#include "games/programs/flat_json.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Values = std::map<std::string, std::string>;
using Lists = std::map<std::string, std::vector<std::string>>;

// Reads a whole text the way the message readers drive the reader.
struct Reading {
    bool ok = false;
    std::string error;
    Values values;
    Lists lists;
};

// Gives each case plain maps to compare, plus the parse result and the first error text.
Reading read(const std::string& text)
{
    orvex::FlatJson json(text, text.find('{'));
    Reading out;
    out.ok = json.parse_value("", 0);
    out.error = json.error;
    out.values = json.values;
    out.lists = json.lists;
    return out;
}

TEST(FlatJson, SamplesFlattenIntoPaths)
{
    struct Case {
        const char* name;
        std::string text;
        Values values;
        Lists lists;
    };
    // A string in an array goes to lists under the array's own path. Any other scalar in the array
    // goes to values under that path plus "[]", and an object or array inside it extends the "[]"
    // path. A repeated scalar keeps its last value and a repeated list appends. An empty member
    // name adds no path segment, and bare words are stored unchecked, so tru passes.
    const std::vector<Case> cases = {
        {"empty object", "{}", {}, {}},
        {"empty object with a space", "{ }", {}, {}},
        {"nested object and list",
         R"({"a": {"b": "x", "c": [1, "y", {"d": true}, ["z"]]}})",
         {{"a.b", "x"}, {"a.c[]", "1"}, {"a.c[].d", "true"}},
         {{"a.c", {"y"}}, {"a.c[]", {"z"}}}},
        {"a list met twice collects", R"({"a": ["x"], "a": ["y"]})", {}, {{"a", {"x", "y"}}}},
        {"a scalar met twice keeps the last", R"({"a": "x", "a": "z"})", {{"a", "z"}}, {}},
        {"an empty list exists", R"({"a": []})", {}, {{"a", {}}}},
        {"bare words as written", R"({"n": -1.5e3, "t": true, "z": null, "w": tru})",
         {{"n", "-1.5e3"}, {"t", "true"}, {"z", "null"}, {"w", "tru"}}, {}},
        {"a dotted name is the same path", R"({"files.where": "w", "files": {"data": "d"}})",
         {{"files.where", "w"}, {"files.data", "d"}}, {}},
        {"a member with an empty name", R"({"": {"x": "1"}})", {{"x", "1"}}, {}},
        {"one path in both maps", R"({"a": "s", "a": ["l"]})", {{"a", "s"}}, {{"a", {"l"}}}},
        {"white space of six kinds", "{\t\"a\"\v:\f\"b\"\r\n}", {{"a", "b"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading got = read(c.text);
        EXPECT_TRUE(got.ok) << got.error;
        EXPECT_EQ(got.values, c.values);
        EXPECT_EQ(got.lists, c.lists);
    }
}

TEST(FlatJson, ErrorsNameWhatAndWhere)
{
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    // Offsets are zero-based byte positions where reading stopped. In {"n": 1,} the '}' at 8
    // stands where a member name was due, and in {"a": the text ends at 5, where a value was due.
    const std::vector<Case> cases = {
        {"comma before the brace", R"({"n": 1,})", "a string expected at 8"},
        {"no colon", R"({"n" 1})", "':' expected at 5"},
        {"unended string", R"({"a": "x)", "an unended string at 8"},
        {"list items without a comma", R"({"a": [1 2]})", "',' or ']' expected at 9"},
        {"no value", R"({"a": })", "a value expected at 6"},
        {"the text ends where a value begins", R"({"a":)", "a value expected at 5"},
        {"members without a comma", R"({"a": 1 "b": 2})", "',' or '}' expected at 8"},
        {"the text ends after a member", R"({"a": 1)", "',' or '}' expected at 7"},
        {"a name that is no string", R"({a: 1})", "a string expected at 1"},
        {"short \\u", R"({"a": "\u12"})", "a broken \\u at 12"},
        {"\\u at the end of the text", R"({"a": "\u12)", "a broken \\u at 11"},
        {"a bad second half", R"({"a": "\ud83d\uzz00"})", "a broken \\u at 16"},
        {"backslash at the end", "{\"a\": \"\\", "a broken escape at 8"},
        {"only the first error counts", R"({"a": [1 2], "b" 3})", "',' or ']' expected at 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading got = read(c.text);
        EXPECT_FALSE(got.ok);
        EXPECT_EQ(got.error, c.error);
    }
}

TEST(FlatJson, EscapesAndSurrogates)
{
    struct Case {
        const char* name;
        std::string escape;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"two-byte code point", R"(\u00e9)", "\xC3\xA9"},
        {"surrogate pair", R"(\ud83d\ude00)", "\xF0\x9F\x98\x80"},
        {"a high surrogate alone", R"(\uD83D)", "\xED\xA0\xBD"},
        {"a high surrogate before other text", R"(\ud83dxyzabc)", "\xED\xA0\xBDxyzabc"},
        {"a low surrogate alone", R"(\ude00)", "\xED\xB8\x80"},
        {"a second half out of range is taken as written", R"(\ud800\u0041)",
         "\xE2\x91\x81"},
        {"escaped zero", R"(\u0000)", std::string(1, '\0')},
        {"one-byte code point", R"(\u0041)", "A"},
        {"three-byte code point", R"(\u20ac)", "\xE2\x82\xAC"},
        {"unknown escape gives the byte", R"(\x\q\/\\\")", "xq/\\\""},
        {"the short escapes", R"(\b\f\n\r\t)", "\b\f\n\r\t"},
        {"raw control bytes and high bytes stay", "\x01\n\xFF", "\x01\n\xFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading got = read("{\"a\": \"" + c.escape + "\"}");
        ASSERT_TRUE(got.ok) << got.error;
        EXPECT_EQ(got.values.at("a"), c.bytes);
    }
}

// Wraps `objects` levels of "k" members inside one outer object and closes all objects + 1 braces.
// With objects = 2 and empty innermost, it gives {"k": {"k": {}}}.
std::string nested(int objects, const std::string& innermost)
{
    std::string text = "{";
    for (int i = 0; i < objects; ++i) {
        text += "\"k\": {";
    }
    text += innermost;
    text += std::string(static_cast<std::size_t>(objects) + 1, '}');
    return text;
}

TEST(FlatJson, DepthSixteenReadsSeventeenDoesNot)
{
    EXPECT_TRUE(read(nested(16, "")).ok);
    // The refused value was to begin just past the colon of its member.
    const std::string too_deep = nested(16, R"("x": 1)");
    const Reading got = read(too_deep);
    EXPECT_FALSE(got.ok);
    // The outer object is depth 0, so the sixteenth inner object is still read, but the value 1
    // inside it would be depth 17. Its offset is the byte just past the colon, that is, where "x":
    // starts plus 4.
    EXPECT_EQ(got.error, "too deep at " + std::to_string(too_deep.find("\"x\":") + 4));

    // At depth 16 a list may hold strings but nothing else.
    EXPECT_TRUE(read(nested(15, R"("l": ["s", "t"])")).ok);
    const std::string list_item = nested(15, R"("l": [ 1])");
    // A list at depth 16 may still hold strings, but a number item is refused at its own offset,
    // after the blank that follows '['.
    EXPECT_EQ(read(list_item).error, "too deep at " + std::to_string(list_item.find("1]")));

    // A text far deeper than any answer stops at the limit, not the stack.
    EXPECT_EQ(read(std::string(100000, '[').insert(0, "{\"a\": ")).error, "too deep at 22");
}

// text() answers only from values and list() only from lists, and each gives empty for an absent
// path. So a list path read as text is empty, and so is a scalar path read as a list.
TEST(FlatJson, LookupsOfAbsentPaths)
{
    const std::string text = R"({"a": "x", "l": ["y"]})";
    orvex::FlatJson json(text);
    ASSERT_TRUE(json.parse_value("", 0));
    EXPECT_EQ(json.text("a"), "x");
    EXPECT_EQ(json.text("b"), "");
    EXPECT_EQ(json.text("l"), "");
    EXPECT_EQ(json.list("l"), std::vector<std::string>{"y"});
    EXPECT_TRUE(json.list("a").empty());
}

TEST(JsonText, QuoteAndList)
{
    struct Case {
        const char* name;
        std::string text;
        std::string quoted;
    };
    const std::vector<Case> cases = {
        {"tab, control byte and quote", "\t\x01\"", R"("\t\u0001\"")"},
        {"line ends and backslash", "a\nb\rc\\", R"("a\nb\rc\\")"},
        {"other control bytes", std::string("\0\x1f\b\f", 4), R"("\u0000\u001f\u0008\u000c")"},
        {"DEL and high bytes unchanged", "\x7f\xC3\xA9/", "\"\x7f\xC3\xA9/\""},
        {"empty", "", "\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orvex::json_quote(c.text), c.quoted);
        // What is written reads back as the same bytes.
        const Reading back = read("{\"v\": " + c.quoted + "}");
        ASSERT_TRUE(back.ok) << back.error;
        EXPECT_EQ(back.values.at("v"), c.text);
    }
    // json_list quotes each item and joins the items with ", " inside brackets, and no items give
    // [].
    EXPECT_EQ(orvex::json_list({}), "[]");
    EXPECT_EQ(orvex::json_list({"a", "b"}), R"(["a", "b"])");
    EXPECT_EQ(orvex::json_list({"x\"y"}), R"(["x\"y"])");
}

} // namespace
