/*
 * Pins down the orvex readers and writers for statuses, setup messages and update messages.
 * read_status refuses texts in a fixed order and leaves its target untouched when it does.
 * Otherwise it starts from a default GameStatus and fills fields from flattened paths, with
 * integer clamping. write_status emits one line in a fixed member order, some members only under
 * conditions. The setup and update cases cover which lines count as messages, how fractions become
 * millionths or six-decimal numbers, and that written lines read back unchanged.
 */
#include "games/programs/game_messages.h"

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using orvex::GameStatus;
using orvex::SetupMessage;
using orvex::UpdateMessage;
using Strings = std::vector<std::string>;

// A status with every field set, to see that a failed reading leaves it be.
GameStatus full_status()
{
    GameStatus status;
    status.game = "g";
    status.version = "1.2.3";
    status.files_state = 2;
    status.files_where = "w";
    status.files_data = "d";
    status.files_missing = {"m"};
    status.files_lacks = {"music"};
    status.first_run_pending = {"movies"};
    status.needs = {"kv3"};
    status.note = "n";
    status.setup = -1;
    status.notes = {"a", "b"};
    status.user = "u";
    status.play = 3;
    status.notes_once = 2;
    status.update = 4;
    status.update_failed = "f";
    return status;
}

// write_status clamps notes_once to the number of notes and drops it when there are none, so the
// field is also compared on its own.
void expect_same(const GameStatus& a, const GameStatus& b)
{
    EXPECT_EQ(orvex::write_status(a), orvex::write_status(b));
    EXPECT_EQ(a.notes_once, b.notes_once);
}

TEST(ReadStatus, RefusalsInTheirOrder)
{
    struct Case {
        const char* name;
        std::string text;
        std::string reason;
    };
    // The checks run in this order. After leading white space the text must begin with '{'. Then
    // comes the reader's own error, then bytes after the object, then a missing, empty or list
    // kit, then a kit whose leading integer is above 1, quoted as written. An error met mid-read
    // wins over trailing text, as the last case shows.
    const std::vector<Case> cases = {
        {"empty", "", "not a JSON object"},
        {"white space only", " \n\t", "not a JSON object"},
        {"a list", "[1]", "not a JSON object"},
        {"text before the object", "x{\"kit\": 1}", "not a JSON object"},
        {"a reading error", "{\"kit\": 1,}", "a string expected at 10"},
        {"an unended string", "{\"kit\": \"1", "an unended string at 10"},
        {"more after the object", "{\"kit\": 1}x", "more after the object"},
        {"no kit", "{}", "no \"kit\""},
        {"an empty kit", "{\"kit\": \"\"}", "no \"kit\""},
        {"a kit that is a list", "{\"kit\": [\"1\"]}", "no \"kit\""},
        {"a newer kit", "{\"kit\": 2}", "a newer kit (2)"},
        {"a newer kit as written", "{\"kit\": \" 3x\"}", "a newer kit ( 3x)"},
        {"a kit beyond any int", "{\"kit\": 99999999999999999999}", "a newer kit (99999999999999999999)"},
        {"an error before more after", "{\"kit\": 2", "',' or '}' expected at 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameStatus status = full_status();
        std::string reason = "earlier";
        EXPECT_FALSE(orvex::read_status(c.text, status, &reason));
        EXPECT_EQ(reason, c.reason);
        expect_same(status, full_status());
        // Without a reason pointer the same texts must still be refused.
        EXPECT_FALSE(orvex::read_status(c.text, status));
    }
}

TEST(ReadStatus, AcceptedKits)
{
    // kit is read as an integer from its leading digits, so "1", "abc", true, 0 and -7 all pass.
    // White space and CR LF around the object are allowed. Each success resets the status to its
    // defaults, which is why the full status compares equal to a fresh one.
    for (const std::string& text : std::vector<std::string>{"{\"kit\": 1}", "{\"kit\": \"1\"}", "{\"kit\": 0}", "{\"kit\": -7}",
                                   "{\"kit\": \"abc\"}", "{\"kit\": true}", " {\"kit\": 1} \r\n"}) {
        SCOPED_TRACE(text);
        GameStatus status = full_status();
        std::string reason;
        EXPECT_TRUE(orvex::read_status(text, status, &reason)) << reason;
        expect_same(status, GameStatus());
    }
}

TEST(ReadStatus, FieldsAndTheirRules)
{
    struct Case {
        const char* name;
        std::string members;  // after "kit"
        int files_state;
        int setup;
        int play;
        int notes_once;
        int update;
    };
    // files.state maps only the exact word ready to 1 and incomplete to 2, and anything else to 0.
    // notes_once is clamped into 0 up to the notes count, so 5 with two notes gives 2. update
    // below 0 becomes 0, while setup keeps -1. Integers allow white space and a sign, stop at the
    // first other byte ("12abc" gives 12, 1.9 gives 1, "true" gives 0) and saturate at INT_MAX or
    // INT_MIN. A list gives 0.
    const std::vector<Case> cases = {
        {"ready", R"("files": {"state": "ready"})", 1, 0, 0, 0, 0},
        {"incomplete", R"("files": {"state": "incomplete"})", 2, 0, 0, 0, 0},
        {"Ready is no word of ours", R"("files": {"state": "Ready"})", 0, 0, 0, 0, 0},
        {"missing", R"("files": {"state": "missing"})", 0, 0, 0, 0, 0},
        {"empty state", R"("files": {"state": ""})", 0, 0, 0, 0, 0},
        {"files as a string", R"("files": "ready")", 0, 0, 0, 0, 0},
        {"a top-level dotted key", R"("files.state": "ready")", 1, 0, 0, 0, 0},
        {"notes_once above the notes", R"("notes": ["a", "b"], "notes_once": 5)", 0, 0, 0, 2, 0},
        {"notes_once below 0", R"("notes": ["a", "b"], "notes_once": -3)", 0, 0, 0, 0, 0},
        {"notes_once without notes", R"("notes_once": 2)", 0, 0, 0, 0, 0},
        {"update below 0", R"("update": -1)", 0, 0, 0, 0, 0},
        {"setup below 0 kept", R"("setup": -1)", 0, -1, 0, 0, 0},
        {"integers end at the first other byte", R"("setup": "12abc", "play": 1.9, "update": "true")", 0, 12, 1, 0, 0},
        {"sign and white space", R"("setup": " +7", "play": "\t-2")", 0, 7, -2, 0, 0},
        {"30 digits saturate", R"("setup": 999999999999999999999999999999, "play": -999999999999999999999999999999)",
         0, INT_MAX, INT_MIN, 0, 0},
        {"just beyond an int", R"("setup": 2147483648, "play": -2147483649, "update": 2147483647)", 0, INT_MAX,
         INT_MIN, 0, INT_MAX},
        {"a list where a number is expected", R"("setup": [3])", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameStatus status;
        std::string reason;
        ASSERT_TRUE(orvex::read_status("{\"kit\": 1, " + c.members + "}", status, &reason)) << reason;
        EXPECT_EQ(status.files_state, c.files_state);
        EXPECT_EQ(status.setup, c.setup);
        EXPECT_EQ(status.play, c.play);
        EXPECT_EQ(status.notes_once, c.notes_once);
        EXPECT_EQ(status.update, c.update);
    }
}

TEST(ReadStatus, TextsAndLists)
{
    GameStatus status;
    // The number 3 in lacks lands in the scalar map under files.lacks[], not in the list, so only
    // the two strings remain. note comes only from scalars, so a list there reads as empty. Two
    // notes arrays append as FlatJson does.
    ASSERT_TRUE(orvex::read_status(
        R"({"kit": 1, "game": "kv3", "version": "1.2", "files": {"where": "/w", "data": "/d", "missing": ["a"],)"
        R"( "lacks": ["music", 3, "movies"]}, "first_run": {"pending": ["movies"]}, "needs": ["qm"],)"
        R"( "note": ["a list"], "notes": ["x"], "notes": ["y"], "user": "p\u00e9", "update_failed": "why"})",
        status));
    EXPECT_EQ(status.game, "kv3");
    EXPECT_EQ(status.version, "1.2");
    EXPECT_EQ(status.files_where, "/w");
    EXPECT_EQ(status.files_data, "/d");
    EXPECT_EQ(status.files_missing, Strings{"a"});
    EXPECT_EQ(status.files_lacks, (Strings{"music", "movies"}));
    EXPECT_EQ(status.first_run_pending, Strings{"movies"});
    EXPECT_EQ(status.needs, Strings{"qm"});
    EXPECT_EQ(status.note, "") << "a list where a text is expected reads as empty";
    EXPECT_EQ(status.notes, (Strings{"x", "y"})) << "two notes lists read as one";
    EXPECT_EQ(status.user, "p\xC3\xA9");
    EXPECT_EQ(status.update_failed, "why");
}

TEST(WriteStatus, LayoutAndConditions)
{
    GameStatus status;
    status.game = "g";
    status.version = "v";
    status.files_state = 2;
    status.files_where = "w";
    status.files_lacks = {"music"};
    status.first_run_pending = {"movies"};
    status.setup = 1;
    status.notes = {"a", "b"};
    status.notes_once = 2;
    // Members come in a fixed order. files holds the state first, then where and lacks only when
    // set. first_run.pending and needs are always written. setup is written only when non-zero,
    // notes only when non-empty, and notes_once only when it is above 0 after clamping.
    EXPECT_EQ(orvex::write_status(status),
              R"({"kit": 1, "game": "g", "version": "v", "files": {"state": "incomplete", "where": "w", "lacks": )"
              R"(["music"]}, "first_run": {"pending": ["movies"]}, "needs": [], "setup": 1, "notes": ["a", "b"], )"
              R"("notes_once": 2})");
    // Even a default status writes game, version, state missing, an empty pending list and an
    // empty needs list.
    EXPECT_EQ(orvex::write_status(GameStatus()),
              R"({"kit": 1, "game": "", "version": "", "files": {"state": "missing"}, "first_run": {"pending": []}, )"
              R"("needs": []})");

    struct Case {
        const char* name;
        int files_state;
        int notes_once;
        Strings notes;
        int setup;
        std::string expect;  // the members after "needs"
    };
    // The state word comes from state_name, so any value but 1 or 2 writes missing. notes_once 5
    // with two notes is written as 2.
    const std::vector<Case> cases = {
        {"state 0", 0, 0, {}, 0, ""},
        {"state 3 is missing", 3, 0, {}, 0, ""},
        {"notes_once above the notes", 1, 5, {"a", "b"}, 0, R"(, "notes": ["a", "b"], "notes_once": 2)"},
        {"notes_once without notes", -1, 5, {}, 0, ""},
        {"notes_once 0", 1, 0, {"a"}, 0, R"(, "notes": ["a"])"},
        {"setup -1 written back", 1, 0, {}, -1, R"(, "setup": -1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameStatus s;
        s.files_state = c.files_state;
        s.notes_once = c.notes_once;
        s.notes = c.notes;
        s.setup = c.setup;
        const std::string text = orvex::write_status(s);
        const std::string word = c.files_state == 1 ? "ready" : c.files_state == 2 ? "incomplete" : "missing";
        EXPECT_NE(text.find("\"files\": {\"state\": \"" + word + "\"}"), std::string::npos) << text;
        // The 11 bytes of "needs": [] are skipped, leaving only the conditional members and the
        // closing brace.
        EXPECT_EQ(text.substr(text.find("\"needs\": []") + 11), c.expect + "}");
    }
}

TEST(StateName, Words)
{
    EXPECT_STREQ(orvex::state_name(1), "ready");
    EXPECT_STREQ(orvex::state_name(2), "incomplete");
    // Only 1 and 2 have their own words, and every other int, the extremes included, names
    // missing.
    for (const int state : {0, 3, -1, INT_MAX, INT_MIN}) {
        EXPECT_STREQ(orvex::state_name(state), "missing") << state;
    }
}

TEST(StatusRoundTrip, WhatIsWrittenReadsBack)
{
    GameStatus status = full_status();
    // Quotes, tab, backslash and newline in a path, with braces and a control byte in the notes,
    // must all be escaped so the status stays on one line and reads back equal, int extremes
    // included.
    status.files_where = "a \"quoted\"\tpath\\with\nline";
    status.notes = {"{", "}", "\x01"};
    status.notes_once = 3;
    status.setup = INT_MIN;
    status.play = INT_MAX;
    const std::string text = orvex::write_status(status);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_TRUE(text.starts_with("{\"kit\": 1, "));
    GameStatus back;
    std::string reason;
    ASSERT_TRUE(orvex::read_status(text, back, &reason)) << reason;
    expect_same(back, status);
    EXPECT_EQ(back.files_where, status.files_where);
    EXPECT_EQ(back.setup, INT_MIN);
}

TEST(ReadSetupMessage, Lines)
{
    struct Case {
        const char* name;
        std::string line;
        bool message;
        bool done;
        double fraction;
    };
    // A line is a setup message only if it is one object with nothing but white space around it
    // and has a done member that is not a list. done is true only for the word true, bare or
    // quoted. at counts millionths, so 250000 gives 0.25. It is first read as a clamped integer,
    // so 10^12 becomes INT_MAX / 1e6.
    const std::vector<Case> cases = {
        {"progress", R"({"done": false, "at": 250000, "stage": "s", "message": "m"})", true, false, 0.25},
        {"without done", R"({"copy": "c"})", false, false, 0},
        {"done as a string", R"({"done": "false"})", true, false, 0},
        {"done as the string true", R"({"done": "true"})", true, true, 0},
        {"done as a list", R"({"done": [true]})", false, false, 0},
        {"at above one million", R"({"done": false, "at": 2500000})", true, false, 2.5},
        {"at as a word", R"({"done": false, "at": "x"})", true, false, 0},
        {"at of 10^12 saturates", R"({"done": false, "at": 1000000000000})", true, false, INT_MAX / 1e6},
        {"at below any int", R"({"done": false, "at": -1000000000000})", true, false, INT_MIN / 1e6},
        {"True is not true", R"({"done": True})", true, false, 0},
        {"1 is not true", R"({"done": 1})", true, false, 0},
        {"not an object", R"(["done"])", false, false, 0},
        {"more after it", R"({"done": true} x)", false, false, 0},
        {"white space around", " \t{\"done\": true}\r", true, true, 0},
        {"broken", R"({"done": true)", false, false, 0},
        {"empty", "", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupMessage message;
        message.stage = "before";
        EXPECT_EQ(orvex::read_setup_message(c.line, message), c.message);
        // A refused line must leave the message untouched, as stage shows.
        if (!c.message) {
            EXPECT_EQ(message.stage, "before");
            continue;
        }
        EXPECT_EQ(message.done, c.done);
        EXPECT_DOUBLE_EQ(message.fraction, c.fraction);
    }
}

TEST(ReadSetupMessage, EveryFieldFromAnyLine)
{
    SetupMessage m;
    // Any field is read from any line, whatever its kind, and unknown members such as other are
    // ignored. The quoted "true" counts for ok, and at 5 gives 0.000005.
    ASSERT_TRUE(orvex::read_setup_message(
        R"({"done": true, "at": 5, "stage": "s", "message": "m", "ok": "true", "cancelled": true, "path": "p",)"
        R"( "words": "w", "into": "i", "in_place": true, "where": "wh", "summary": "su", "title": "t",)"
        R"( "pick_words": "pw", "find_sub": "fs", "find_words": "fw", "copy": "c", "data": "d", "in_use": true,)"
        R"( "missing": ["x", "y"], "other": {"ignored": 1}})",
        m));
    EXPECT_TRUE(m.done && m.ok && m.cancelled && m.in_place && m.in_use);
    EXPECT_DOUBLE_EQ(m.fraction, 0.000005);
    const Strings texts = {m.stage, m.message, m.path, m.words, m.into, m.where, m.summary, m.title,
                           m.pick_words, m.find_sub, m.find_words, m.copy, m.data};
    EXPECT_EQ(texts, (Strings{"s", "m", "p", "w", "i", "wh", "su", "t", "pw", "fs", "fw", "c", "d"}));
    EXPECT_EQ(m.missing, (Strings{"x", "y"}));
}

TEST(WriteSetupMessage, ByKind)
{
    SetupMessage done;
    done.done = true;
    // The message's kind decides which members are written. A done line writes done and ok, then
    // cancelled and in_place only when true and each text only when non-empty, and never copy.
    EXPECT_EQ(orvex::write_setup_message(done), R"({"done": true, "ok": false})");
    done.ok = true;
    done.in_place = true;
    done.path = "p";
    done.summary = "s";
    EXPECT_EQ(orvex::write_setup_message(done), R"({"done": true, "ok": true, "in_place": true, "path": "p", "summary": "s"})");
    done.cancelled = true;
    done.words = "w";
    done.into = "i";
    done.where = "wh";
    done.title = "t";
    done.pick_words = "pw";
    done.find_sub = "fs";
    done.find_words = "fw";
    done.copy = "not written in a done line";
    EXPECT_EQ(orvex::write_setup_message(done),
              R"({"done": true, "ok": true, "cancelled": true, "in_place": true, "path": "p", "words": "w", "into": "i", )"
              R"("where": "wh", "summary": "s", "title": "t", "pick_words": "pw", "find_sub": "fs", "find_words": "fw"})");

    SetupMessage copy;
    copy.copy = "c";
    copy.in_use = true;
    // A line with copy set writes copy, then data if set, then in_use only when true, and always
    // missing.
    EXPECT_EQ(orvex::write_setup_message(copy), R"({"done": false, "copy": "c", "in_use": true, "missing": []})");
    copy.data = "d";
    copy.missing = {"m"};
    copy.in_use = false;
    EXPECT_EQ(orvex::write_setup_message(copy), R"({"done": false, "copy": "c", "data": "d", "missing": ["m"]})");

    struct Case {
        double fraction;
        const char* at;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A plain progress line writes at, stage and message. at is the fraction times a million, cut
    // toward zero and clamped into int range, with NaN written as 0. So 0.1234567 gives 123456,
    // -0.0000019 gives -1, and 2147.5 gives 2147500000, which clamps to INT_MAX.
    const std::vector<Case> cases = {
        {0.25, "250000"},   {1.5, "1500000"},      {0.1234567, "123456"},  {-0.0000019, "-1"},
        {0, "0"},           {nan, "0"},            {inf, "2147483647"},    {-inf, "-2147483648"},
        {1e300, "2147483647"}, {2147.5, "2147483647"}, {-1e300, "-2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        SetupMessage progress;
        progress.fraction = c.fraction;
        progress.stage = "s";
        EXPECT_EQ(orvex::write_setup_message(progress),
                  std::string(R"({"done": false, "at": )") + c.at + R"(, "stage": "s", "message": ""})");
    }
}

TEST(ReadUpdateMessage, FractionsAndCounts)
{
    struct Case {
        const char* name;
        std::string members;
        double fraction;
        std::uint64_t got;
    };
    // fraction takes no exponent and keeps at most nine decimals, stopping at any other byte, and
    // the result is clamped into 0..1. So 5e-1 reads as 5 and becomes 1, 0.1234567891 keeps
    // 0.123456789, and negatives become 0. got is unsigned: it saturates at UINT64_MAX and reads 0
    // for -5.
    const std::vector<Case> cases = {
        {"a half", R"("fraction": 0.5)", 0.5, 0},
        {"above one", R"("fraction": 1.5)", 1, 0},
        {"ten decimals, nine read", R"("fraction": 0.1234567891)", 0.123456789, 0},
        {"negative", R"("fraction": -0.5)", 0, 0},
        {"negative whole", R"("fraction": -1.5)", 0, 0},
        {"a word", R"("fraction": "abc")", 0, 0},
        {"no exponent", R"("fraction": 5e-1)", 1, 0},
        {"digits after the dot end at a byte", R"("fraction": "0.2x5")", 0.2, 0},
        {"a huge whole part", R"("fraction": 99999999999999999999.5)", 1, 0},
        {"no fraction", R"("step": "s")", 0, 0},
        {"got", R"("got": 1048576)", 0, 1048576},
        {"got saturates", R"("got": 99999999999999999999999)", 0, UINT64_MAX},
        {"got at its largest", R"("got": 18446744073709551615)", 0, UINT64_MAX},
        {"got with a minus", R"("got": -5)", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateMessage m;
        ASSERT_TRUE(orvex::read_update_message("{\"done\": false, " + c.members + "}", m));
        EXPECT_DOUBLE_EQ(m.fraction, c.fraction);
        EXPECT_EQ(m.got, c.got);
    }

    UpdateMessage m;
    m.why = "before";
    // An update line also needs done, and a refused line keeps what the message already held.
    EXPECT_FALSE(orvex::read_update_message(R"({"step": "s"})", m));
    EXPECT_EQ(m.why, "before");
    ASSERT_TRUE(orvex::read_update_message(
        R"({"done": true, "ok": true, "cancelled": "true", "version": "2.0", "pending": "p", "why": "y", "helper": "h", "step": "s", "words": "w"})",
        m));
    EXPECT_TRUE(m.done && m.ok && m.cancelled);
    EXPECT_EQ((Strings{m.version, m.pending, m.why, m.helper, m.step, m.words}),
              (Strings{"2.0", "p", "y", "h", "s", "w"}));
}

TEST(WriteUpdateMessage, ByKind)
{
    UpdateMessage done;
    done.done = true;
    done.why = "y";
    // A done line writes done and ok, then cancelled only when true, and version, pending, why and
    // helper only when non-empty.
    EXPECT_EQ(orvex::write_update_message(done), R"({"done": true, "ok": false, "why": "y"})");
    done.ok = true;
    done.cancelled = true;
    done.version = "v";
    done.pending = "p";
    done.helper = "h";
    EXPECT_EQ(orvex::write_update_message(done),
              R"({"done": true, "ok": true, "cancelled": true, "version": "v", "pending": "p", "why": "y", "helper": "h"})");

    UpdateMessage progress;
    progress.step = "s";
    progress.fraction = 0.25;
    progress.got = 1048576;
    progress.words = "w";
    // A progress line always writes step and fraction with six decimals, and writes got and words
    // only when they are set.
    EXPECT_EQ(orvex::write_update_message(progress),
              R"({"done": false, "step": "s", "fraction": 0.250000, "got": 1048576, "words": "w"})");
    EXPECT_EQ(orvex::write_update_message(UpdateMessage()), R"({"done": false, "step": "", "fraction": 0.000000})");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // fraction is clamped into 0..1, with NaN as 0, before printing with six decimals. So
    // 0.9999996 rounds up to 1.000000 and 0.0000004 down to 0.000000.
    const std::vector<std::pair<double, const char*>> cases = {
        {0.9999996, "1.000000"}, {0.0000004, "0.000000"}, {-0.2, "0.000000"}, {0.25, "0.250000"},
        {0.5, "0.500000"}, {1, "1.000000"},          {7, "1.000000"},   {nan, "0.000000"},
        {1e308, "1.000000"},     {-1e308, "0.000000"},
    };
    for (const auto& [fraction, text] : cases) {
        SCOPED_TRACE(fraction);
        UpdateMessage m;
        m.fraction = fraction;
        EXPECT_EQ(orvex::write_update_message(m), std::string(R"({"done": false, "step": "", "fraction": )") + text + "}");
    }
}

TEST(MessageRoundTrip, SetupAndUpdateLinesReadBack)
{
    SetupMessage progress;
    progress.fraction = 0.5;
    progress.stage = "Looking \"here\"";
    progress.message = "line\nbreak";
    SetupMessage back;
    // Quotes and a newline in the texts must survive the write and the read.
    ASSERT_TRUE(orvex::read_setup_message(orvex::write_setup_message(progress), back));
    EXPECT_FALSE(back.done);
    EXPECT_DOUBLE_EQ(back.fraction, 0.5);
    EXPECT_EQ(back.stage, progress.stage);
    EXPECT_EQ(back.message, progress.message);

    SetupMessage copy;
    copy.copy = "c";
    copy.data = "d";
    copy.in_use = true;
    copy.missing = {"a", "b"};
    ASSERT_TRUE(orvex::read_setup_message(orvex::write_setup_message(copy), back));
    EXPECT_EQ(back.copy, "c");
    EXPECT_TRUE(back.in_use);
    EXPECT_EQ(back.missing, copy.missing);

    // Every count of millionths writes back as itself.
    for (int at = -3000; at <= 3000000; at += at < 3000 ? 1 : 997) {
        SetupMessage read_at;
        // Each count tried, from -3000 up to 3000000, reads in and writes out as itself, so the
        // conversion to a fraction and back loses nothing over that range.
        ASSERT_TRUE(orvex::read_setup_message("{\"done\": false, \"at\": " + std::to_string(at) + "}", read_at));
        ASSERT_EQ(orvex::write_setup_message(read_at),
                  "{\"done\": false, \"at\": " + std::to_string(at) + ", \"stage\": \"\", \"message\": \"\"}");
    }

    UpdateMessage update;
    update.step = "s";
    update.fraction = 0.123456;
    update.got = UINT64_MAX;
    UpdateMessage read;
    // got at UINT64_MAX and a six-decimal fraction come back unchanged after an update round trip.
    ASSERT_TRUE(orvex::read_update_message(orvex::write_update_message(update), read));
    EXPECT_DOUBLE_EQ(read.fraction, 0.123456);
    EXPECT_EQ(read.got, UINT64_MAX);
    EXPECT_EQ(read.step, "s");
}

} // namespace
