/*
 * Tests the JSON reader. read_json parses a whole text into a JsonValue tree and reports the first
 * fault as a message ending in its byte offset. JsonReader exposes the steps this is built from
 * (read_value, skip_value, skip_space, read_string_part and fail), which share the text, the
 * current pos and the error. skip_value must accept and refuse exactly what read_value does and
 * stop at the same byte. Nesting is capped so that 65 levels read and a 66th is refused, numbers
 * are kept as unchecked text, and lists are sized exactly.
 */
#include "startup/json_reader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using upgrades::update::JsonMember;
using upgrades::update::JsonReader;
using upgrades::update::JsonValue;
using upgrades::update::read_json;

namespace {

// Builds depth opening brackets, the inner text, then depth closing brackets: nested_arrays(2,
// "1") is "[[1]]".
std::string nested_arrays(int depth, const std::string& inner = "")
{
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

struct FaultCase {
    std::string text;
    std::string error;
};

// Names each case by at most the first 80 bytes of its text, so the 1000-bracket case stays
// readable in gtest's output.
void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << testing::PrintToString(c.text.substr(0, 80));
}

class JsonReaderFault : public testing::TestWithParam<FaultCase> {};

// Offsets count bytes from the text's start; for "   " the early end is reported at byte 3, one
// past the last space.
TEST_P(JsonReaderFault, ReportsFirstFaultWithOffset)
{
    JsonValue value;
    std::string error;
    EXPECT_FALSE(read_json(GetParam().text, value, error));
    EXPECT_EQ(error, GetParam().error);
}

// Passing a value over checks it as reading it does.
TEST_P(JsonReaderFault, PassingOverReportsTheSameFault)
{
    JsonReader reader;
    reader.text = GetParam().text;
    // skip_value starts at depth 0, as read_json does, and the trailing-text check read_json makes
    // is then repeated by hand.
    bool ok = reader.skip_value(0);
    if (ok) {
        reader.skip_space();
        if (reader.pos != reader.text.size()) {
            // fail records the message with the current pos and returns false.
            ok = reader.fail("text after the value");
        }
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(reader.error, GetParam().error);
}

// The outermost value is at depth 0, so 65 arrays fill depths 0 to 64, and any value at depth 65
// is refused, an array or a number alike; with 65 leading brackets that value starts at byte 65.
// In the object case '{' sits at byte 64 and ':' at 68, so the refusal lands on the space at 69
// rather than on the '1' at 70. In "[1,2" the text ends at byte 4 where ',' or ']' is due, and
// "nul" is refused at byte 0, where the word began.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonReaderFault,
    testing::Values(
        FaultCase{"", "ends early at byte 0"},
        FaultCase{"   ", "ends early at byte 3"},
        FaultCase{"[1,2", "',' or ']' expected at byte 4"},
        FaultCase{"[1,]", "not JSON at byte 3"},
        FaultCase{"[1 2]", "',' or ']' expected at byte 3"},
        FaultCase{"[", "ends early at byte 1"},
        FaultCase{"[1,", "ends early at byte 3"},
        FaultCase{"{\"a\" 1}", "':' expected at byte 5"},
        FaultCase{"{\"a\"", "':' expected at byte 4"},
        FaultCase{"{,}", "a key expected at byte 1"},
        FaultCase{"{\"a\":1,", "a key expected at byte 7"},
        FaultCase{"{\"a\":1,}", "a key expected at byte 7"},
        FaultCase{"{a:1}", "a key expected at byte 1"},
        FaultCase{"{\"a\":1 \"b\":2}", "',' or '}' expected at byte 7"},
        FaultCase{"{\"a\":1", "',' or '}' expected at byte 6"},
        FaultCase{"{\"a\":}", "not JSON at byte 5"},
        FaultCase{"{}x", "text after the value at byte 2"},
        FaultCase{"{} \n x", "text after the value at byte 5"},
        FaultCase{"truex", "text after the value at byte 4"},
        FaultCase{"nul", "not JSON at byte 0"},
        FaultCase{"\"abc", "a string not closed at byte 4"},
        FaultCase{"\"abc\\", "a string not closed at byte 5"},
        FaultCase{"{\"key", "a string not closed at byte 5"},
        FaultCase{"\"\\u12\"", "a short \\u at byte 3"},
        FaultCase{"[\"\\u12\"]", "a bad \\u at byte 7"},
        FaultCase{"\"\\u12G4\"", "a bad \\u at byte 6"},
        FaultCase{"\"\\ud83d\\u12\"", "a short \\u at byte 9"},
        FaultCase{"\"\\ud83d\\uzzzz\"", "a bad \\u at byte 10"},
        FaultCase{"+1", "not JSON at byte 0"},
        FaultCase{".5", "not JSON at byte 0"},
        FaultCase{"@", "not JSON at byte 0"},
        FaultCase{nested_arrays(66), "nested too deep at byte 65"},
        FaultCase{nested_arrays(65, "1"), "nested too deep at byte 65"},
        // An array's first item is refused at its first byte, after the space.
        FaultCase{std::string(65, '[') + " \t1", "nested too deep at byte 67"},
        // The value after a colon is refused where its read began, before its
        // white space; the same for an item after a comma.
        FaultCase{nested_arrays(64, "{\"k\": 1}"), "nested too deep at byte 69"},
        FaultCase{nested_arrays(64, "[1, 2]"), "nested too deep at byte 65"},
        FaultCase{std::string(1000, '['), "nested too deep at byte 65"}));

// 65 nested empty arrays is the deepest text accepted; the loop walks down 64 levels, each holding
// exactly one array, to the empty innermost one.
TEST(JsonReader, ReadsNestingUpToTheLimit)
{
    JsonValue value;
    std::string error;
    ASSERT_TRUE(read_json(nested_arrays(65), value, error)) << error;
    const JsonValue* v = &value;
    for (int depth = 1; depth < 65; ++depth) {
        ASSERT_EQ(v->kind, JsonValue::array);
        ASSERT_EQ(v->items.size(), 1u);
        v = &v->items[0];
    }
    EXPECT_EQ(v->kind, JsonValue::array);
    EXPECT_TRUE(v->items.empty());

    // value = JsonValue{} resets the tree before reuse; 64 arrays around a number put the number
    // at depth 64, the deepest a value may sit.
    EXPECT_TRUE(read_json(nested_arrays(64, "1"), value = JsonValue{}, error)) << error;
}

TEST(JsonReader, ReadsEveryKind)
{
    JsonValue value;
    std::string error;
    // Vertical tab and form feed before the object and a tab after it are taken as white space,
    // along with space, CR and LF.
    const std::string text =
        "\v\f{ \"n\" : null, \"t\": true, \"f\": false, \"num\": -12.5e+3,\r\n"
        "  \"s\": \"hi\", \"a\": [1, \"x\", [], {}], \"o\": {\"k\": 1, \"k\": 2} }\t";
    ASSERT_TRUE(read_json(text, value, error)) << error;
    ASSERT_EQ(value.kind, JsonValue::object);
    ASSERT_EQ(value.members.size(), 7u);
    EXPECT_EQ(value.member("n")->kind, JsonValue::null);
    EXPECT_EQ(value.member("t")->kind, JsonValue::boolean);
    EXPECT_TRUE(value.member("t")->flag);
    EXPECT_FALSE(value.member("f")->flag);
    EXPECT_EQ(value.member("num")->kind, JsonValue::number);
    EXPECT_EQ(value.member("num")->text, "-12.5e+3");
    EXPECT_EQ(value.member("s")->text, "hi");
    const JsonValue& array = *value.member("a");
    ASSERT_EQ(array.items.size(), 4u);
    EXPECT_EQ(array.items[0].text, "1");
    EXPECT_EQ(array.items[1].kind, JsonValue::string);
    EXPECT_EQ(array.items[2].kind, JsonValue::array);
    EXPECT_EQ(array.items[3].kind, JsonValue::object);
    const JsonValue& dup = *value.member("o");
    // Duplicate keys are both kept as members in text order, so they are checked by index here.
    ASSERT_EQ(dup.members.size(), 2u);
    EXPECT_EQ(dup.members[0].key, "k");
    EXPECT_EQ(dup.members[0].value.text, "1");
    EXPECT_EQ(dup.members[1].key, "k");
    EXPECT_EQ(dup.members[1].value.text, "2");
    // member() gives nullptr for an absent key.
    EXPECT_EQ(value.member("absent"), nullptr);
}

struct TextCase {
    std::string json;
    int kind;
    std::string text;
};

void PrintTo(const TextCase& c, std::ostream* out)
{
    *out << testing::PrintToString(c.json);
}

class JsonReaderText : public testing::TestWithParam<TextCase> {};

TEST_P(JsonReaderText, DecodesTheText)
{
    JsonValue value;
    std::string error;
    ASSERT_TRUE(read_json(GetParam().json, value, error)) << error;
    EXPECT_EQ(value.kind, GetParam().kind);
    EXPECT_EQ(value.text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonReaderText,
    testing::Values(
        // Unknown escapes stand for the escaped byte.
        TextCase{R"("\q\/\"\\")", JsonValue::string, "q/\"\\"},
        TextCase{R"("\b\f\n\r\t")", JsonValue::string, "\b\f\n\r\t"},
        TextCase{R"("\u00e9")", JsonValue::string, "\xC3\xA9"},
        TextCase{R"("\u0041\u07FF\uFFFF")", JsonValue::string, "A\xDF\xBF\xEF\xBF\xBF"},
        TextCase{R"("\ud83d\ude00")", JsonValue::string, "\xF0\x9F\x98\x80"},
        TextCase{R"("\uDBFF\uDFFF")", JsonValue::string, "\xF4\x8F\xBF\xBF"},
        // Lone surrogates are kept in the three-byte form.
        TextCase{R"("\ud83dx")", JsonValue::string, "\xED\xA0\xBDx"},
        TextCase{R"("\ude00")", JsonValue::string, "\xED\xB8\x80"},
        TextCase{R"("\ud83d")", JsonValue::string, "\xED\xA0\xBD"},
        // A high surrogate followed by an escape that is no low one: both kept.
        TextCase{R"("\ud83d\u0041")", JsonValue::string, "\xED\xA0\xBD" "A"},
        TextCase{R"("\ud83d\ud83d\ude00")", JsonValue::string, "\xED\xA0\xBD\xED\xA0\xBD\xED\xB8\x80"},
        TextCase{std::string("\"a\\u0000b\"", 10), JsonValue::string, std::string("a\0b", 3)},
        // Bytes are taken as they are, control and high bytes included.
        TextCase{"\"\x01\xff\t\"", JsonValue::string, "\x01\xff\t"},
        // Numbers stay text and are not checked.
        TextCase{"1e999", JsonValue::number, "1e999"},
        TextCase{"-", JsonValue::number, "-"},
        TextCase{"1.2.3", JsonValue::number, "1.2.3"},
        TextCase{"--5", JsonValue::number, "--5"},
        TextCase{"007", JsonValue::number, "007"},
        TextCase{" 1-2 ", JsonValue::number, "1-2"}));

TEST_P(JsonReaderText, PassingOverReadsToTheSameByte)
{
    JsonReader reader;
    reader.text = GetParam().json;
    JsonValue value;
    // read_value marks where the value ended, and skip_value from byte 0 must stop at that same
    // byte.
    ASSERT_TRUE(reader.read_value(value, 0));
    const std::size_t end = reader.pos;
    reader.pos = 0;
    ASSERT_TRUE(reader.skip_value(0)) << reader.error;
    EXPECT_EQ(reader.pos, end);
}

TEST(JsonReader, PartOfAStringIsKeptAndTheRestChecked)
{
    struct Case {
        std::string json;
        std::size_t most;
        std::string kept;
        bool cut;
        std::size_t end;  // where the read stopped
    };
    const std::string escapes = R"("a\nb\u00e9c" x)";
    // Each row gives the text, the most bytes to keep, the bytes kept, the expected cut flag and
    // the pos afterwards. The read runs past the closing quote whatever is kept. A limit of 6 on
    // "abcdef" keeps it all with no cut, while 5 keeps five bytes and sets cut. The limit counts
    // bytes, so 4 on the escaped text keeps the first of the escape's two bytes.
    const Case cases[] = {
        {R"("abcdef" x)", 100, "abcdef", false, 8},
        {R"("abcdef" x)", 6, "abcdef", false, 8},
        {R"("abcdef" x)", 5, "abcde", true, 8},
        {R"("abcdef" x)", 0, "", true, 8},
        {R"("" x)", 0, "", false, 2},
        {escapes, 3, "a\nb", true, 13},
        {escapes, 4, "a\nb\xC3", true, 13},
        {escapes, 6, "a\nb\xC3\xA9" "c", false, 13},
    };
    for (const Case& c : cases) {
        JsonReader reader;
        reader.text = c.json;
        std::string kept = "old";
        // kept and cut start as values the call must overwrite, "old" and the opposite of the
        // expected flag, so a call that left them alone would fail.
        bool cut = !c.cut;
        ASSERT_TRUE(reader.read_string_part(&kept, c.most, &cut)) << c.json;
        EXPECT_EQ(kept, c.kept) << c.json << " at most " << c.most;
        EXPECT_EQ(cut, c.cut) << c.json << " at most " << c.most;
        EXPECT_EQ(reader.pos, c.end) << c.json;
    }
    // Nothing kept, but still checked.
    JsonReader reader;
    reader.text = R"("ab\u12G4")";
    // With nullptr for kept and no cut argument, the string is still read through and the bad
    // escape is found.
    EXPECT_FALSE(reader.read_string_part(nullptr, 10));
    EXPECT_EQ(reader.error, "a bad \\u at byte 8");
}

// Every list is made at its size at once: its capacity is its size, also
// when strings hold brackets, commas and escaped quotes.
bool exact_lists(const JsonValue& value)
{
    // Capacity equal to size at every level shows each list was allocated once at its final size;
    // the recursion checks items and member values alike.
    if (value.items.capacity() != value.items.size() || value.members.capacity() != value.members.size()) {
        return false;
    }
    for (const JsonValue& item : value.items) {
        if (!exact_lists(item)) {
            return false;
        }
    }
    for (const JsonMember& member : value.members) {
        if (!exact_lists(member.value)) {
            return false;
        }
    }
    return true;
}

TEST(JsonReader, ListsAreMadeAtTheirSize)
{
    // A 5000-item list "[0,0,...,0]" checks exact sizing at a large count.
    std::string many = "[";
    for (int i = 0; i < 5000; ++i) {
        many += i ? ",0" : "0";
    }
    many += "]";
    for (const std::string& text :
         {std::string("[0, 1, 2]"), std::string("[[], {}, [[1], [2, 3]], {\"a\": [1, 2], \"b\": {}}]"),
          std::string(R"({"k[": "a,b]", "q": "\",[{", "e": "\\", "n": [1, "\\\"]", 2]})"),
          std::string(" \n[ 1 ,\t2 ] "), many, nested_arrays(64, "1, 2")}) {
        JsonValue value;
        std::string error;
        ASSERT_TRUE(read_json(text, value, error)) << error;
        EXPECT_TRUE(exact_lists(value)) << text.substr(0, 80);
    }
    // A reader started inside a text counts from where it starts.
    const std::string text = "[9, 9, 9] [1, [2, 3]]";
    JsonReader reader;
    reader.text = text;
    // pos 10 is the start of the second array, past "[9, 9, 9] ", so two items must be counted,
    // none of them from the first array.
    reader.pos = 10;
    JsonValue value;
    ASSERT_TRUE(reader.read_value(value, 0)) << reader.error;
    ASSERT_EQ(value.items.size(), 2u);
    EXPECT_TRUE(exact_lists(value));
}

TEST(JsonReader, KeepsTheFirstFault)
{
    JsonReader reader;
    reader.text = "abc";
    reader.pos = 1;
    // fail keeps the first message and its offset; a later fail still returns false but changes
    // nothing, so the error names the earliest fault.
    EXPECT_FALSE(reader.fail("first"));
    reader.pos = 2;
    EXPECT_FALSE(reader.fail("second"));
    EXPECT_EQ(reader.error, "first at byte 1");
}

TEST(JsonReader, LeavesTheWordsTrailingByteToTheCaller)
{
    JsonReader reader;
    reader.text = "nullx";
    JsonValue value;
    ASSERT_TRUE(reader.read_value(value, 0));
    EXPECT_EQ(value.kind, JsonValue::null);
    // read_value stops after "null" at byte 4 with no error; refusing the trailing 'x' is the
    // caller's job, which read_json does as "text after the value".
    EXPECT_EQ(reader.pos, 4u);
    EXPECT_TRUE(reader.error.empty());
}

}  // namespace

namespace {

// Readers are made the way consumers make them and reused for nothing else.
TEST(JsonReader, StartsFromTextAndOffset)
{
    const std::string text = R"({"a": [1, {"b": "c"}], "d": [[], [2]]} )";
    // Built by brace initialisation from an empty string, the text and a start offset of 0.
    JsonReader reader{"", text, 0};
    JsonValue value;
    ASSERT_TRUE(reader.read_value(value, 0)) << reader.error;
    // skip_space then reaches the text's end, so the single trailing space is all that follows the
    // object.
    reader.skip_space();
    EXPECT_EQ(reader.pos, text.size());
    ASSERT_EQ(value.members.size(), 2u);
    EXPECT_EQ(value.members[0].value.items[1].member("b")->text, "c");
    ASSERT_EQ(value.members[1].value.items.size(), 2u);
    EXPECT_TRUE(value.members[1].value.items[0].items.empty());
    EXPECT_EQ(value.members[1].value.items[1].items[0].text, "2");
}

// A failed read leaves what it got, so a consumer may still look at it.
TEST(JsonReader, FailedReadKeepsWhatWasRead)
{
    JsonValue value;
    std::string error;
    // The '@' at byte 13 fails the third item, yet member "a" is kept with three items, the third
    // added before its read failed.
    EXPECT_FALSE(read_json(R"({"a": [1, 2, @]})", value, error));
    EXPECT_EQ(error, "not JSON at byte 13");
    ASSERT_EQ(value.members.size(), 1u);
    EXPECT_EQ(value.members[0].key, "a");
    ASSERT_EQ(value.members[0].value.items.size(), 3u);
    EXPECT_EQ(value.members[0].value.items[1].text, "2");
}

}  // namespace
