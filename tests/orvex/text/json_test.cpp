/*
 * Tests the kit's JSON reader and writer against one table of texts that must read or be refused,
 * then writes each read value and reads it back. Further tests check where the reader stops after
 * a value or string, the nesting limit inside objects, and the writer putting null in place of a
 * boolean or number whose text is not one bare token. They also check deep copies, json_text, and
 * a sweep of every prefix and single-byte change of a sample catalog through the reader and the
 * catalog functions.
 */
#include "orvex/text/json.h"
#include "orvex/originals/original_sources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using orvex::JsonReader;
using orvex::JsonValue;

// Equal means same kind and text, then the same items and members in the same order, compared in
// depth; member order and duplicate keys count.
bool same(const JsonValue& a, const JsonValue& b)
{
    if (a.kind != b.kind || a.text != b.text || a.items.size() != b.items.size() ||
        a.members.size() != b.members.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.items.size(); ++i) {
        if (!same(a.items[i], b.items[i])) {
            return false;
        }
    }
    for (std::size_t i = 0; i < a.members.size(); ++i) {
        if (a.members[i].first != b.members[i].first || !same(a.members[i].second, b.members[i].second)) {
            return false;
        }
    }
    return true;
}

std::string written(const JsonValue& value)
{
    std::string out;
    value.write(&out);
    return out;
}

// Opens and closes the same count of arrays: nested(3) is "[[[]]]".
std::string nested(int levels)
{
    return std::string(static_cast<std::size_t>(levels), '[') + std::string(static_cast<std::size_t>(levels), ']');
}

// As the table uses kinds: 0 null, 1 true or false, 2 any other bare token (numbers and words such
// as "tru" alike), 3 string, 4 array, 5 object.
struct ReadCase {
    std::string text;
    bool json = false;       // the whole document reads
    int kind = 0;            // of the outermost value
    std::string value_text;  // its `text`
    std::string writes;      // what `write` gives back
};

// Only the text matters for a refused case; the other fields are never checked.
ReadCase refused(const std::string& text)
{
    return {text, false, 0, "", ""};
}

// Empty or blank text, a leading byte-order mark, trailing or leading commas, missing separators,
// unquoted keys and unclosed brackets are refused. A bare token is kept as kind 2 with its text
// even when it is not a JSON number, but anything after it ("1 2", "1,") refuses the document. \v
// and \f count as space. Thirty-three nested arrays read and thirty-four are refused.
const std::vector<ReadCase>& read_cases()
{
    static const std::vector<ReadCase> cases = {
        refused(""),
        refused(" \t\r\n"),
        refused("\xEF\xBB\xBF{}"),
        {"[]", true, 4, "", "[]"},
        {"[ \n\t ]", true, 4, "", "[]"},
        {"{\r\n}", true, 5, "", "{}"},
        refused("[1,]"),
        refused("[,1]"),
        refused("{\"a\":1,}"),
        refused("{,}"),
        refused("[1 2]"),
        refused("{\"a\" 1}"),
        refused("{a:1}"),
        refused("{\"a\":}"),
        refused("[1"),
        refused("{\"a\":1"),
        refused("]"),
        refused(","),
        {nested(33), true, 4, "", nested(33)},
        refused(nested(34)),
        refused("1 2"),
        {"\v[\f1\v,\ftrue ]\f", true, 4, "", "[1,true]"},
        {"true", true, 1, "true", "true"},
        {"false", true, 1, "false", "false"},
        {"null", true, 0, "null", "null"},
        {"True", true, 2, "True", "True"},
        {"NULL", true, 2, "NULL", "NULL"},
        {"tru", true, 2, "tru", "tru"},
        {"1x", true, 2, "1x", "1x"},
        {"-0", true, 2, "-0", "-0"},
        {"1e5", true, 2, "1e5", "1e5"},
        {"+3", true, 2, "+3", "+3"},
        {"0x1F", true, 2, "0x1F", "0x1F"},
        {"1.2.3", true, 2, "1.2.3", "1.2.3"},
        {"1e+5x", true, 2, "1e+5x", "1e+5x"},
        refused("1,"),
        refused("#"),
        {"\"\\u00e9\"", true, 3, "\xC3\xA9", "\"\xC3\xA9\""},
        {"\"\\u20AC\"", true, 3, "\xE2\x82\xAC", "\"\xE2\x82\xAC\""},
        {"\"\\uD83D\\uDE00\"", true, 3, "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
        {"\"\\ud83d\"", true, 3, "\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},
        {"\"\\ud83dx\"", true, 3, "\xEF\xBF\xBDx", "\"\xEF\xBF\xBDx\""},
        {"\"\\ud83d\\u0041\"", true, 3, "\xEF\xBF\xBD" "A", "\"\xEF\xBF\xBD" "A\""},
        {"\"\\ud83d\\ud83d\\ude00\"", true, 3, "\xEF\xBF\xBD\xF0\x9F\x98\x80", "\"\xEF\xBF\xBD\xF0\x9F\x98\x80\""},
        {"\"\\ude00\"", true, 3, "\xEF\xBF\xBD", "\"\xEF\xBF\xBD\""},
        refused("\"\\ud83d\\u00zz\""),
        refused("\"\\ud83d\\"),
        refused("\"\\u12"),
        refused("\"\\u12\""),
        refused("\"\\u"),
        refused("\"\\"),
        refused("\"abc"),
        {"\"\\u0000\"", true, 3, std::string(1, '\0'), "\"\\u0000\""},
        {"\"a\tb\nc\x1f\"", true, 3, "a\tb\nc\x1f", "\"a\\u0009b\\u000ac\\u001f\""},
        {"\"\\q\\/\\\"\\\\\\b\\f\\n\\r\\t\"", true, 3, "q/\"\\\b\f\n\r\t",
         "\"q/\\\"\\\\\\u0008\\u000c\\u000a\\u000d\\u0009\""},
        {"\"\x7f\xff\"", true, 3, "\x7f\xff", "\"\x7f\xff\""},
        {"{\"k\":1,\"k\":[2]}", true, 5, "", "{\"k\":1,\"k\":[2]}"},
        {" { \"a\" : { \"b\" : [ null , \"c\" ] } } ", true, 5, "", "{\"a\":{\"b\":[null,\"c\"]}}"},
    };
    return cases;
}

// For a refused text only the result is checked; what the value holds then is not.
TEST(KitJsonReader, ReadsOrRefusesEachText)
{
    for (const ReadCase& c : read_cases()) {
        SCOPED_TRACE("text: " + c.text);
        JsonValue value;
        EXPECT_EQ(orvex::read_json_document(c.text, &value), c.json);
        if (!c.json) {
            continue;
        }
        EXPECT_EQ(value.kind, c.kind);
        EXPECT_EQ(value.text, c.value_text);
        EXPECT_EQ(written(value), c.writes);
    }
}

// The written form need not match the input, only read back equal: "\q" is written as a bare q and
// reads back the same.
TEST(KitJsonReader, WrittenTextReadsBackToAnEqualValue)
{
    for (const ReadCase& c : read_cases()) {
        if (!c.json) {
            continue;
        }
        SCOPED_TRACE("text: " + c.text);
        JsonValue first;
        ASSERT_TRUE(orvex::read_json_document(c.text, &first));
        JsonValue again;
        ASSERT_TRUE(orvex::read_json_document(written(first), &again));
        EXPECT_TRUE(same(first, again)) << written(again);
    }
}

// " 12 34": value leaves pos at 3, on the space right after "12", and skip_space moves it to 4,
// onto the "3".
TEST(KitJsonReader, ValueStopsRightBehindItsValue)
{
    const std::string text = " 12 34";
    JsonReader reader{&text, 0};
    JsonValue value;
    ASSERT_TRUE(reader.value(&value, 0));
    EXPECT_EQ(value.text, "12");
    EXPECT_EQ(reader.pos, 3u);
    reader.skip_space();
    EXPECT_EQ(reader.pos, 4u);

    // A string appends to what the caller holds and leaves no leftovers.
    const std::string quoted = "\"b\\n\" tail";
    JsonReader strings{&quoted, 0};
    std::string out = "a";
    ASSERT_TRUE(strings.string(&out));
    EXPECT_EQ(out, "ab\n");
    // pos 5 is one past the closing quote of "b\n", on the space before "tail".
    EXPECT_EQ(strings.pos, 5u);

    // No quote at the position: refused without moving.
    JsonReader bare{&text, 1};
    // Position 1 of " 12 34" holds '1', not a quote.
    EXPECT_FALSE(bare.string(&out));
    EXPECT_EQ(bare.pos, 1u);
}

TEST(KitJsonReader, NestingDeeperThanTheLimitIsRefusedInObjectsToo)
{
    const auto objects = [](int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i) {
            text += "{\"a\":";
        }
        text += "1";
        text += std::string(static_cast<std::size_t>(levels), '}');
        return text;
    };
    JsonValue value;
    // 32 objects put the number at depth 32, the deepest allowed.
    EXPECT_TRUE(orvex::read_json_document(objects(32), &value));
    JsonValue deeper;
    // Thirty-three objects put the number at depth 33, one past the limit; this matches the
    // arrays, where 33 levels read and 34 do not.
    EXPECT_FALSE(orvex::read_json_document(objects(33), &deeper));
}

TEST(KitJsonWriter, WritesOnlyBareTokensForBooleansAndNumbers)
{
    struct Case {
        int kind;
        std::string text;
        std::string writes;
    };
    // A bare token containing a comma, brace, space or non-ASCII byte, or none at all, is written
    // as null, as are kind 0 with any text and the unknown kind 7; written raw, "1,\"x\":2" would
    // have added a second member.
    const Case cases[] = {
        {2, "12", "12"},
        {2, "-1.5e+3", "-1.5e+3"},
        {1, "true", "true"},
        {2, "1,\"x\":2", "null"},
        {1, "true}", "null"},
        {2, "", "null"},
        {2, "1 2", "null"},
        {2, "\xC3\xA9", "null"},
        {0, "junk", "null"},
        {7, "x", "null"},
    };
    for (const Case& c : cases) {
        JsonValue object;
        object.kind = 5;
        JsonValue member;
        member.kind = c.kind;
        member.text = c.text;
        object.members.emplace_back("a", member);
        const std::string text = written(object);
        EXPECT_EQ(text, "{\"a\":" + c.writes + "}") << "text: " << c.text;
        // Whatever the value held, the document still has its one member.
        JsonValue back;
        ASSERT_TRUE(orvex::read_json_document(text, &back)) << text;
        EXPECT_EQ(back.members.size(), 1u);
    }
}

TEST(KitJsonWriter, EscapesKeysAndCopiesAreDeep)
{
    JsonValue object;
    object.kind = 5;
    JsonValue list;
    list.kind = 4;
    JsonValue text;
    text.kind = 3;
    text.text = "line\nend";
    list.items.push_back(text);
    object.members.emplace_back("k\"\\\x01", list);

    // Changing the copy's nested text leaves the original's written form as it was, so items and
    // members are copied in depth.
    JsonValue copy = object;
    copy.members[0].second.items[0].text = "changed";
    EXPECT_EQ(written(object), "{\"k\\\"\\\\\\u0001\":[\"line\\u000aend\"]}");
    EXPECT_EQ(written(copy), "{\"k\\\"\\\\\\u0001\":[\"changed\"]}");
}

// A null pointer and a non-string give ""; the number 42 gives nothing, and only the string "42"
// gives its text.
TEST(KitJsonText, GivesOnlyAStringsText)
{
    EXPECT_EQ(orvex::json_text(nullptr), "");
    JsonValue number;
    ASSERT_TRUE(orvex::read_json_document("42", &number));
    EXPECT_EQ(orvex::json_text(&number), "");
    JsonValue string;
    ASSERT_TRUE(orvex::read_json_document("\"42\"", &string));
    EXPECT_EQ(orvex::json_text(&string), "42");
}

// A catalog shaped as the kit reads them, used to shake the reader.
const char* const kSampleCatalog = R"({
  "revision": 12,
  "games": [
    {"key": "kv1", "name": "Korvath \u00e9 \ud83d\ude00", "report": "https://report.example.org/kv1",
     "original": [
       {"url": "https://files.example.org/disc1.zip", "size": 1234,
        "sha256": "0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789abcdef",
        "name": "Disc 1 (v1.0).zip", "note": "first \"disc\"\t"}
     ],
     "compact": [
       {"url": "https://files.example.org/c.7z", "size": 007, "game_min": "1.2",
        "sha256": "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", "name": "c.7z"}
     ]},
    {"key": "osr", "flags": [true, false, null, -1.5e3, [], {}]}
  ]
}
)";

// Each reading asserts only what must hold for any text: the reader's position stays within the
// text; a read document writes back to text that reads; a refused catalog leaves no sources and
// gives a message. The report lookup's result is not checked.
void read_every_way(const std::string& text)
{
    JsonValue value;
    JsonReader reader{&text, 0};
    reader.value(&value, 0);
    ASSERT_LE(reader.pos, text.size());
    reader.skip_space();
    ASSERT_LE(reader.pos, text.size());
    JsonValue document;
    if (orvex::read_json_document(text, &document)) {
        std::string out;
        document.write(&out);
        JsonValue back;
        ASSERT_TRUE(orvex::read_json_document(out, &back)) << out;
    }
    std::vector<orvex::OriginalSource> sources;
    std::string message;
    if (!orvex::read_catalog_originals(text, "kv1", false, &sources, &message, "v1.3")) {
        ASSERT_TRUE(sources.empty());
        ASSERT_FALSE(message.empty());
    }
    orvex::catalog_report_of(text, "kv1");
}

// In the sanitizer build a read past the text or a bad free shows here.
TEST(KitJsonReader, EveryPrefixAndByteChangeOfACatalogReadsSafely)
{
    const std::string sample = kSampleCatalog;
    JsonValue whole;
    ASSERT_TRUE(orvex::read_json_document(sample, &whole));
    // Every length from 0 to the whole text, both ends included.
    for (std::size_t length = 0; length <= sample.size(); ++length) {
        // A copy of its own, so the bytes behind the prefix are not there.
        const std::string prefix(sample.data(), length);
        read_every_way(prefix);
    }
    // A fixed seed gives the same byte changes each run, so a failure repeats. Each position is
    // changed once, on its own, and may be given the byte it already held.
    std::mt19937 random(20240611u);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t at = 0; at < sample.size(); ++at) {
        std::string changed = sample;
        changed[at] = static_cast<char>(byte(random));
        read_every_way(changed);
    }
}

}  // namespace
