/*
 * Checks apply_settings_json, which lays a JSON text over a base KitSettings and reports each
 * refused, clamped or unreadable member through a warn hook. It also checks read_settings_number
 * on one key of a parsed object, and is_settings_address. apply_text gathers both the resulting
 * settings and the warnings. Each Case names a base, the change expected from that base and the
 * exact warnings. run_cases compares the two settings through the fixture's as_json, so a failure
 * prints both in full.
 */
#include "orvex/update/settings/settings_json.h"

#include "tests/orvex/update/settings_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using orvex::KitSettings;
using settings_test::as_json;

// What one apply produced: the settings, and every warning in the order the hook received it.
struct Applied {
    KitSettings settings;
    std::vector<std::string> messages;
};

// The hook captures `applied` by reference, so each warning lands in the same object whose
// settings the call fills and that is then returned.
Applied apply_text(const KitSettings& base, const std::string& text)
{
    Applied applied;
    applied.settings = orvex::apply_settings_json(
        base, text, [&](const std::string& message) { applied.messages.push_back(message); });
    return applied;
}

// Each address goes through the fixture's JSON quoting, so addresses holding quotes, tabs or line
// feeds still make well-formed JSON; an empty vector gives {"catalogs":[]}.
std::string catalogs_json(const std::vector<std::string>& addresses)
{
    std::string text = "{\"catalogs\":[";
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        text += (i > 0 ? "," : "") + settings_test::quoted(addresses[i]);
    }
    return text + "]}";
}

// The one warning for any refused catalogs value, whatever made it fail: not a list, too long, or
// a bad element.
const std::string kRefuseList = "catalogs is not a list of up to 5 https:// addresses: the list kept";
// The one warning for any text that is not a single JSON object; no field changes then.
const std::string kNotObject = "not a JSON object: every value kept";

struct Case {
    std::string text;
    std::function<void(KitSettings&)> change;  // from the base to the result
    std::vector<std::string> messages;
    // Defaults to doing nothing, so most cases start from a default-built KitSettings.
    std::function<void(KitSettings&)> base = [](KitSettings&) {};
};

// Each case gets a fresh base, and the expected settings are a copy of it with `change` applied,
// so a case only states what differs; `<< c.text` tags any failure with its input.
void run_cases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        KitSettings base;
        c.base(base);
        KitSettings expected = base;
        c.change(expected);
        const Applied applied = apply_text(base, c.text);
        EXPECT_EQ(as_json(applied.settings), as_json(expected)) << c.text;
        EXPECT_EQ(applied.messages, c.messages) << c.text;
    }
}

// A change that does nothing: the case expects the settings to equal the base.
const auto kSame = [](KitSettings&) {};

// Below a bound the bound is used (hint_seconds 2 gives 3), and above it likewise (60.001 gives
// 60), each with a warning. Values right at a bound pass silently. A value that is not a finite
// number is kept, and the kept value goes into the warning.
TEST(ApplySettingsJson, NumbersAreTakenClampedOrKept)
{
    run_cases({
        {R"({"hint_seconds":2})", [](KitSettings& s) { s.hint_seconds = 3; },
         {"hint_seconds 2 is below 3: 3 used"}},
        {R"({"hint_seconds":3})", [](KitSettings& s) { s.hint_seconds = 3; }, {}},
        {R"({"hint_seconds":60})", [](KitSettings& s) { s.hint_seconds = 60; }, {}},
        {R"({"hint_seconds":60.001})", [](KitSettings& s) { s.hint_seconds = 60; },
         {"hint_seconds 60.001 is above 60: 60 used"}},
        {R"({"hint_fade_in_seconds":0.25})", [](KitSettings& s) { s.hint_fade_in_seconds = 0.25; }, {}},
        {R"({"download_switch_bytes_per_second":99999999})",
         [](KitSettings& s) { s.download_switch_bytes_per_second = 10485760; },
         {"download_switch_bytes_per_second 99999999 is above 1.04858e+07: 1.04858e+07 used"}},
        {R"({"download_switch_bytes_per_second":0})",
         [](KitSettings& s) { s.download_switch_bytes_per_second = 0; }, {}},
        // Ints round halves away from zero, after the bounds test on the
        // unrounded number.
        {R"({"check_listed":2.5})", [](KitSettings& s) { s.check_listed = 3; }, {}},
        {R"({"hint_starts":0.5})", [](KitSettings& s) { s.hint_starts = 1; }, {}},
        {R"({"releases_count":39.6})", [](KitSettings& s) { s.releases_count = 40; }, {}},
        {R"({"releases_count":40.4})", [](KitSettings& s) { s.releases_count = 40; },
         {"releases_count 40.4 is above 40: 40 used"}},
        {R"({"releases_count":40.6})", [](KitSettings& s) { s.releases_count = 40; },
         {"releases_count 40.6 is above 40: 40 used"}},
        {R"({"hint_starts":-0.4})", [](KitSettings& s) { s.hint_starts = 0; },
         {"hint_starts -0.4 is below 0: 0 used"}},
        // The member's text as written goes into the message.
        {R"({"hint_starts":1e5})", [](KitSettings& s) { s.hint_starts = 20; },
         {"hint_starts 1e5 is above 20: 20 used"}},
        {R"({"hint_starts":+3})", [](KitSettings& s) { s.hint_starts = 3; }, {}},
        // strtod reads hexadecimal.
        {R"({"check_listed":0x10})", [](KitSettings& s) { s.check_listed = 16; }, {}},
        {R"({"hint_seconds":"12"})", kSame, {"hint_seconds is not a number: 10 kept"}},
        {R"({"hint_seconds":1e999})", kSame, {"hint_seconds is not a number: 10 kept"}},
        {R"({"hint_seconds":-1e999})", kSame, {"hint_seconds is not a number: 10 kept"}},
        {R"({"hint_seconds":nan})", kSame, {"hint_seconds is not a number: 10 kept"}},
        {R"({"hint_seconds":inf})", kSame, {"hint_seconds is not a number: 10 kept"}},
        {R"({"hint_seconds":true})", kSame, {"hint_seconds is not a number: 10 kept"}},
        {R"({"hint_seconds":null})", kSame, {"hint_seconds is not a number: 10 kept"}},
        {R"({"hint_seconds":[5]})", kSame, {"hint_seconds is not a number: 10 kept"}},
        {R"({"hint_seconds":{}})", kSame, {"hint_seconds is not a number: 10 kept"}},
        {R"({"hint_seconds":1.2.3})", kSame, {"hint_seconds is not a number: 10 kept"}},
        {R"({"hint_fade_in_seconds":x})", kSame, {"hint_fade_in_seconds is not a number: 0.4 kept"}},
        {R"({"download_switch_bytes_per_second":"x"})", kSame,
         {"download_switch_bytes_per_second is not a number: 262144 kept"}},
        // The first of two members counts, even when it is refused.
        {R"({"hint_seconds":5,"hint_seconds":7})", [](KitSettings& s) { s.hint_seconds = 5; }, {}},
        {R"({"hint_seconds":"x","hint_seconds":7})", kSame, {"hint_seconds is not a number: 10 kept"}},
        {R"({"colour":1,"Hint_Seconds":5,"hint_seconds ":5})", kSame, {}},
        // Messages come in the order of the fields, not of the text.
        {R"({"live_every_hours":0,"catalogs":7,"report_url":7,"hint_starts":-1})",
         [](KitSettings& s) {
             // Only these two fields change: catalogs 7 and report_url 7 are refused, and refused
             // values keep the base.
             s.live_every_hours = 1;
             s.hint_starts = 0;
         },
         {"hint_starts -1 is below 0: 0 used", "live_every_hours 0 is below 1: 1 used", kRefuseList,
          "report_url is not an https:// address: the game's kept"}},
    });
}

// Text that is empty, blank, followed by more text, two objects, an array, unclosed, has a
// trailing comma, is a bare number or has bytes before the brace changes nothing and gives
// kNotObject.
TEST(ApplySettingsJson, TextThatIsNotOneObjectKeepsEveryValue)
{
    std::vector<Case> cases;
    // The loop variable is a std::string built from each literal, so the "" entry is a real empty
    // text.
    for (const std::string text : {"", "   \n\t", "{\"hint_starts\":1} x", "{}{}", "[{\"hint_starts\":1}]", "{",
                                   "{\"hint_starts\":1,}", "7", "\xEF\xBB\xBF{}"}) {
        cases.push_back({text, kSame, {kNotObject}});
    }
    // Whitespace around the object, including \r, \v and \f, is accepted.
    cases.push_back({" {\"hint_starts\":1}\r\n\v\f ", [](KitSettings& s) { s.hint_starts = 1; }, {}});
    run_cases(cases);
}

TEST(ApplySettingsJson, CatalogsAreTakenWholeOrRefusedWhole)
{
    const std::string a = "https://a.example/catalog.json";
    const std::string b = "https://b.example/catalog.json";
    const std::string long_ok = "https://" + std::string(2047 - 8, 'x');
    const std::string too_long = "https://" + std::string(2048 - 8, 'x');
    // A non-default prior list, so a refusal visibly keeps it rather than matching the defaults by
    // chance.
    const auto with_list = [=](KitSettings& s) { s.catalogs = {"https://old.example/c"}; };
    // Builds a change that sets catalogs to exactly `list`.
    const auto to = [](std::vector<std::string> list) {
        return [list](KitSettings& s) { s.catalogs = list; };
    };
    run_cases({
        {catalogs_json({}), to({}), {}, with_list},
        {catalogs_json({a, b, a}), to({a, b, a}), {}},
        {catalogs_json({a, a, a, a, a}), to({a, a, a, a, a}), {}, with_list},
        {catalogs_json({a, a, a, a, a, a}), kSame, {kRefuseList}, with_list},
        {catalogs_json({"http://a.example/catalog.json"}), kSame, {kRefuseList}, with_list},
        {catalogs_json({"HTTPS://a.example/catalog.json"}), kSame, {kRefuseList}},
        {catalogs_json({"https://"}), kSame, {kRefuseList}},
        {catalogs_json({"https://a"}), to({"https://a"}), {}},
        {catalogs_json({long_ok}), to({long_ok}), {}},
        {catalogs_json({too_long}), kSame, {kRefuseList}, with_list},
        {catalogs_json({a, "https://a b.example/"}), kSame, {kRefuseList}, with_list},
        {catalogs_json({"https://a.example/<x"}), kSame, {kRefuseList}},
        {catalogs_json({"https://a.example/>x"}), kSame, {kRefuseList}},
        {catalogs_json({"https://a.example/\"x"}), kSame, {kRefuseList}},
        {catalogs_json({"https://a.example/\tx"}), kSame, {kRefuseList}},
        {catalogs_json({"https://a.example/\nx"}), kSame, {kRefuseList}},
        {catalogs_json({"https://a.example/\rx"}), kSame, {kRefuseList}},
        {catalogs_json({"https://\xC3\xA9.example/"}), to({"https://\xC3\xA9.example/"}), {}},
        {R"({"catalogs":["https://a.example/c",7]})", kSame, {kRefuseList}, with_list},
        {R"({"catalogs":"https://a.example/catalog.json"})", kSame, {kRefuseList}, with_list},
        {R"({"catalogs":{}})", kSame, {kRefuseList}},
        {R"({"catalogs":null})", kSame, {kRefuseList}},
        {R"({"catalogs":[],"catalogs":["https://b.example/c"]})", to({}), {}, with_list},
    });
}

// An empty string clears the address. A refused value keeps the current one. The warning names
// that address, or says "the game's" when starting from the default settings.
TEST(ApplySettingsJson, ReportUrlIsAnAddressOrEmpty)
{
    const auto with_url = [](KitSettings& s) { s.report_url = "https://old.example/report"; };
    run_cases({
        {R"({"report_url":""})", [](KitSettings& s) { s.report_url.clear(); }, {}, with_url},
        {R"({"report_url":"https://r.example/report"})",
         [](KitSettings& s) { s.report_url = "https://r.example/report"; }, {}, with_url},
        {R"({"report_url":7})", kSame, {"report_url is not an https:// address: the game's kept"}},
        {R"({"report_url":7})", kSame,
         {"report_url is not an https:// address: https://old.example/report kept"}, with_url},
        {R"({"report_url":"http://r.example/report"})", kSame,
         {"report_url is not an https:// address: the game's kept"}},
        {R"({"report_url":"https://r.example/a b"})", kSame,
         {"report_url is not an https:// address: https://old.example/report kept"}, with_url},
        {R"({"report_url":null})", kSame, {"report_url is not an https:// address: the game's kept"}},
        {R"({"report_url":["https://r.example/"]})", kSame,
         {"report_url is not an https:// address: the game's kept"}},
    });
}

TEST(ApplySettingsJson, EveryFieldIsReadAndAnEmptyObjectChangesNothing)
{
    // For each k the distinct settings go in as one object setting every field. Comparing through
    // as_json and operator== shows each field was read, and no warning comes. An empty object then
    // leaves all nine sets unchanged.
    for (int k = 1; k <= 9; ++k) {
        const KitSettings wanted = settings_test::distinct_settings(k);
        const Applied applied = apply_text(KitSettings{}, as_json(wanted));
        EXPECT_EQ(as_json(applied.settings), as_json(wanted));
        EXPECT_TRUE(applied.settings == wanted);
        EXPECT_TRUE(applied.messages.empty());
        EXPECT_TRUE(apply_text(wanted, "{}").settings == wanted);
    }
    // Values set outside the bounds stay until a layer names them.
    KitSettings odd;
    odd.hint_starts = 99;
    odd.hover_volume = 7;
    // Out-of-bound values are not clamped again when the text does not name them, and the unknown
    // member "x" is ignored without a warning.
    EXPECT_TRUE(apply_text(odd, "{\"x\":1}").settings == odd);
}

// An empty std::function would throw std::bad_function_call if called. Passing here shows the
// clamp (1 to 3) and the refused catalogs still work without a call.
TEST(ApplySettingsJson, AnEmptyWarnFunctionIsNotCalled)
{
    const KitSettings applied = orvex::apply_settings_json(KitSettings{}, "{\"hint_seconds\":1,\"catalogs\":1}", {});
    EXPECT_EQ(applied.hint_seconds, 3);
    EXPECT_EQ(orvex::apply_settings_json(KitSettings{}, "", {}), KitSettings{});
}

// A missing key leaves the value and warns nothing. 150 clamps to 100 with a warning. A string
// keeps 100, the value set just before, and the warning names it.
TEST(ReadSettingsNumber, WorksOnOneKeyOfAParsedObject)
{
    orvex::JsonValue object;
    ASSERT_TRUE(orvex::read_json_object(R"({"a":150,"b":"x"})", &object));
    std::vector<std::string> messages;
    const orvex::SettingsLogHook warn = [&](const std::string& m) { messages.push_back(m); };
    double value = 5;
    orvex::read_settings_number(object, warn, "missing", value, 0, 1);
    EXPECT_EQ(value, 5);
    orvex::read_settings_number(object, warn, "a", value, 0, 100);
    EXPECT_EQ(value, 100);
    orvex::read_settings_number(object, warn, "b", value, 0, 100);
    EXPECT_EQ(value, 100);
    EXPECT_EQ(messages, (std::vector<std::string>{"a 150 is above 100: 100 used", "b is not a number: 100 kept"}));
}

TEST(SettingsAddress, LengthSchemeAndRefusedBytes)
{
    EXPECT_FALSE(orvex::is_settings_address(""));
    EXPECT_FALSE(orvex::is_settings_address("https://"));
    EXPECT_TRUE(orvex::is_settings_address("https://x"));
    // 8 + 2039 = 2047 bytes is accepted; one more byte is refused.
    EXPECT_TRUE(orvex::is_settings_address("https://" + std::string(2039, 'a')));
    EXPECT_FALSE(orvex::is_settings_address("https://" + std::string(2040, 'a')));
    EXPECT_FALSE(orvex::is_settings_address("http://xyz"));
    // The scheme must start the text: a leading space refuses it.
    EXPECT_FALSE(orvex::is_settings_address(" https://x"));
    for (const char c : std::string("\t\n\r \"<>")) {
        // The byte's code is printed on failure, since tab, CR and LF show badly in a message.
        EXPECT_FALSE(orvex::is_settings_address(std::string("https://a") + c + "b")) << int(c);
    }
}

} // namespace
