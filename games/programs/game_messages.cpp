/*
 * Reads and writes the one-line JSON messages passed between the launcher and a game program: the
 * game's status, setup progress and results, and update progress and results. Reading checks the
 * frame with FlatJson, then takes each field by its dotted path with forgiving conversions, so an
 * absent member gives an empty text, false, 0 or an empty list. Writing builds each line with Line
 * and leaves out most members that hold those same empty values, so a written line reads back with
 * the same fields. Each reader fills a local value and assigns the caller's struct only after the
 * frame has passed.
 */
#include "games/programs/game_messages.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "games/programs/flat_json.h"
#include "orvex/text/saturating.h"

namespace orvex {

namespace {

std::size_t skip_space(std::string_view text, std::size_t at)
{
    while (at < text.size() && json_space(text[at])) {
        ++at;
    }
    return at;
}

bool digit(char c)
{
    return c >= '0' && c <= '9';
}

// White space, an optional sign, then digits up to the first other byte
// ("12abc" 12, "1.9" 1, "true" 0). A value beyond an int gives the nearest
// int: outside numbers saturate rather than wrap.
int read_int(std::string_view text)
{
    long long value = 0;
    orvex::read_saturated(text, value);
    // Example: "3000000000" is read into the long long, then cut to INT_MAX instead of wrapping to
    // a negative int.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Digits after white space, without a sign, so "-5" gives 0; saturates at
// 2^64 - 1.
std::uint64_t read_unsigned(std::string_view text)
{
    std::uint64_t value = 0;
    // A sign byte is not a digit, so "-5" stops at once and gives 0. Digits past 2^64 - 1 keep the
    // value there.
    for (std::size_t at = skip_space(text, 0); at < text.size() && digit(text[at]); ++at) {
        value = orvex::add_saturated(orvex::multiply_saturated(value, 10), static_cast<std::uint64_t>(text[at] - '0'));
    }
    return value;
}

// The integer before the first ".", then at most nine digits after it; a
// leading "-" makes it negative. Limited to 0..1; no exponent is read.
double read_fraction(std::string_view text)
{
    // Example: "0.25" gives a whole part of 0 plus 25/100, so 0.25. In "0.1234567891" only the
    // nine digits 123456789 after the point are read.
    const std::size_t dot = text.find('.');
    const int whole = read_int(text.substr(0, dot));
    double value = std::fabs(static_cast<double>(whole));
    if (dot != std::string_view::npos) {
        std::uint64_t decimals = 0;
        std::uint64_t scale = 1;
        for (std::size_t at = dot + 1; at < text.size() && at <= dot + 9 && digit(text[at]); ++at) {
            decimals = decimals * 10 + static_cast<std::uint64_t>(text[at] - '0');
            scale *= 10;
        }
        value += static_cast<double>(decimals) / static_cast<double>(scale);
    }
    // The sign comes from the text and not from the whole part, because "-0.5" reads a whole part
    // of 0 and would otherwise lose it. -0.5 then becomes 0 in the clamp below.
    const std::size_t first = skip_space(text, 0);
    if (first < text.size() && text[first] == '-') {
        value = -value;
    }
    return std::clamp(value, 0.0, 1.0);
}

bool read_bool(const FlatJson& json, const char* key)
{
    // Only the exact text "true" counts. "True", "1" and the string "true" (which is stored
    // unescaped as the same text) all compare as written.
    return json.text(key) == "true";
}

int files_state_of(const std::string& word)
{
    if (word == "ready") {
        return 1;
    }
    if (word == "incomplete") {
        return 2;
    }
    // Any unknown or absent word gives 0, which state_name writes back as "missing".
    return 0;
}

// The common frame: white space, one object, white space, the end. On a
// failure `why` gets the status reader's reason.
bool read_frame(std::string_view text, FlatJson& json, std::string& why)
{
    const std::size_t start = skip_space(text, 0);
    if (start >= text.size() || text[start] != '{') {
        why = "not a JSON object";
        return false;
    }
    json.pos = start;
    // Only the top object is read here. Errors carry the byte offset within the whole text, since
    // `input` is that text.
    if (!json.parse_value("", 0)) {
        why = json.error;
        return false;
    }
    if (skip_space(text, json.pos) != text.size()) {
        why = "more after the object";
        return false;
    }
    return true;
}

// A setup or update line: the common frame, holding "done" as a scalar, so
// that any other object is passed over.
bool read_line_frame(std::string_view line, FlatJson& json)
{
    std::string why;
    // The done check also rejects {"done": {}}, since an object under "done" stores nothing at
    // "done" itself.
    return read_frame(line, json, why) && json.values.count("done") != 0;
}

// One JSON line in the layout of the messages: {"a": 1, "b": "x"}.
class Line {
public:
    void raw(const char* key, const std::string& value)
    {
        // A size above 1 means something follows the opening "{", so a separator is needed.
        // `value` goes in unquoted, which lets nested objects and lists be embedded.
        text_ += text_.size() > 1 ? ", " : "";
        text_ += json_quote(key);
        text_ += ": ";
        text_ += value;
    }
    void text(const char* key, const std::string& value) { raw(key, json_quote(value)); }
    // The _if forms leave out an empty text, a false flag, a zero number or an empty list. These
    // are exactly the values the readers return when a member is absent.
    void text_if(const char* key, const std::string& value)
    {
        if (!value.empty()) {
            text(key, value);
        }
    }
    void flag(const char* key, bool value) { raw(key, value ? "true" : "false"); }
    void flag_if(const char* key, bool value)
    {
        if (value) {
            flag(key, true);
        }
    }
    void number(const char* key, long long value) { raw(key, std::to_string(value)); }
    void number_if(const char* key, long long value)
    {
        if (value != 0) {
            number(key, value);
        }
    }
    void list(const char* key, const std::vector<std::string>& items) { raw(key, json_list(items)); }
    void list_if(const char* key, const std::vector<std::string>& items)
    {
        if (!items.empty()) {
            list(key, items);
        }
    }
    std::string close() { return text_ + "}"; }

private:
    std::string text_ = "{";
};

// "at": the fraction in millionths, toward zero. Not limited to 0..1, but a
// value no int can hold saturates and NaN gives 0.
long long millionths_for_at(double fraction)
{
    // Example: 0.5 gives 500000, and 0.1234567 gives 123456.7, written as 123456 by cutting toward
    // zero.
    double scaled = fraction * 1000000.0;
    if (std::isnan(scaled)) {
        return 0;
    }
    // A fraction read from "at" (its count over a million) can come out a
    // hair below the count, and dropping the part after the point would then
    // write one millionth less than was read.
    const double nearest = std::nearbyint(scaled);
    // The margin is relative: a scaled value of 123 may differ from its nearest integer by at most
    // 123e-12 and still be taken as that integer.
    if (std::fabs(scaled - nearest) <= std::fabs(nearest) * 1e-12) {
        scaled = nearest;
    }
    // The limits are tested as doubles before the cast, since converting a double that is out of
    // range to int is undefined.
    if (scaled >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (scaled <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(scaled);
}

// Six decimals, halves up, within 0..1; NaN writes 0.000000.
std::string six_decimals(double fraction)
{
    long long count = 0;
    // NaN and negative values fail both tests and stay at 0.
    if (fraction >= 1) {
        count = 1000000;
    } else if (fraction > 0) {
        // Example: 0.1234565 gives 123456.5 + 0.5 = 123457, written as "0.123457".
        count = static_cast<long long>(fraction * 1000000.0 + 0.5);
    }
    char text[32];
    // The count never exceeds a million, so the whole part is 0 or 1 and the remainder fills
    // exactly six digits.
    std::snprintf(text, sizeof text, "%lld.%06lld", count / 1000000, count % 1000000);
    return text;
}

} // namespace

const char* state_name(int state)
{
    switch (state) {
    case 1:
        return "ready";
    case 2:
        return "incomplete";
    default:
        return "missing";
    }
}

bool read_status(std::string_view text, GameStatus& status, std::string* error)
{
    FlatJson json(text);
    std::string why;
    // A status whose "kit" is higher than message_version is refused. An equal or lower one is
    // read, as is a kit whose text is not a number, which reads as 0.
    if (read_frame(text, json, why)) {
        const std::string kit = json.text("kit");
        if (kit.empty()) {
            why = "no \"kit\"";
        } else if (read_int(kit) > message_version) {
            why = "a newer kit (" + kit + ")";
        }
    }
    // `why` is also set when the frame itself failed, so one branch reports every failure.
    // `status` is left as it was.
    if (!why.empty()) {
        if (error != nullptr) {
            *error = why;
        }
        return false;
    }
    GameStatus read;
    read.game = json.text("game");
    read.version = json.text("version");
    read.files_state = files_state_of(json.text("files.state"));
    read.files_where = json.text("files.where");
    read.files_data = json.text("files.data");
    read.files_missing = json.list("files.missing");
    read.files_lacks = json.list("files.lacks");
    read.first_run_pending = json.list("first_run.pending");
    read.needs = json.list("needs");
    read.note = json.text("note");
    read.setup = read_int(json.text("setup"));
    read.notes = json.list("notes");
    read.user = json.text("user");
    read.play = read_int(json.text("play"));
    // Example: with 3 notes, a notes_once of 5 becomes 3 and a notes_once of -1 becomes 0. The
    // count is capped at INT_MAX before the clamp so the int cast cannot overflow.
    const int note_count = static_cast<int>(std::min<std::size_t>(read.notes.size(), INT_MAX));
    read.notes_once = std::clamp(read_int(json.text("notes_once")), 0, note_count);
    read.update = std::max(read_int(json.text("update")), 0);
    read.update_failed = json.text("update_failed");
    status = std::move(read);
    return true;
}

bool read_setup_message(std::string_view line, SetupMessage& message)
{
    FlatJson json(line);
    if (!read_line_frame(line, json)) {
        return false;
    }
    SetupMessage read;
    read.done = read_bool(json, "done");
    // "at" is in millionths, so 250000 gives 0.25. No limit applies, so 2000000 gives 2.0, and the
    // progress adapters limit it later.
    read.fraction = read_int(json.text("at")) / 1000000.0;
    read.stage = json.text("stage");
    read.message = json.text("message");
    read.ok = read_bool(json, "ok");
    read.cancelled = read_bool(json, "cancelled");
    read.path = json.text("path");
    read.words = json.text("words");
    read.into = json.text("into");
    read.in_place = read_bool(json, "in_place");
    read.where = json.text("where");
    read.summary = json.text("summary");
    read.title = json.text("title");
    read.pick_words = json.text("pick_words");
    read.find_sub = json.text("find_sub");
    read.find_words = json.text("find_words");
    read.copy = json.text("copy");
    read.data = json.text("data");
    read.in_use = read_bool(json, "in_use");
    read.missing = json.list("missing");
    message = std::move(read);
    return true;
}

bool read_update_message(std::string_view line, UpdateMessage& message)
{
    FlatJson json(line);
    if (!read_line_frame(line, json)) {
        return false;
    }
    UpdateMessage read;
    read.done = read_bool(json, "done");
    read.step = json.text("step");
    read.words = json.text("words");
    read.fraction = read_fraction(json.text("fraction"));
    // An absent or signed "got" reads as 0, which write_update_message leaves out.
    read.got = read_unsigned(json.text("got"));
    read.ok = read_bool(json, "ok");
    read.cancelled = read_bool(json, "cancelled");
    read.version = json.text("version");
    read.pending = json.text("pending");
    read.why = json.text("why");
    read.helper = json.text("helper");
    message = std::move(read);
    return true;
}

std::string write_status(const GameStatus& status)
{
    Line files;
    // "state" is always written, so a status always has a "files" object with at least one member.
    files.text("state", state_name(status.files_state));
    files.text_if("where", status.files_where);
    files.text_if("data", status.files_data);
    files.list_if("missing", status.files_missing);
    files.list_if("lacks", status.files_lacks);
    Line first_run;
    // "pending" is written even when empty, as is "needs" below. Readers give an empty list either
    // way.
    first_run.list("pending", status.first_run_pending);

    Line line;
    line.number("kit", message_version);
    line.text("game", status.game);
    line.text("version", status.version);
    line.raw("files", files.close());
    line.raw("first_run", first_run.close());
    line.list("needs", status.needs);
    line.text_if("note", status.note);
    line.number_if("setup", status.setup);
    line.list_if("notes", status.notes);
    line.text_if("user", status.user);
    line.number_if("play", status.play);
    // The same limit read_status applies: the count is written only when there are notes, and
    // never above their number.
    if (status.notes_once > 0 && !status.notes.empty()) {
        line.number("notes_once", std::min<long long>(status.notes_once, static_cast<long long>(status.notes.size())));
    }
    line.number_if("update", status.update);
    line.text_if("update_failed", status.update_failed);
    return line.close();
}

std::string write_setup_message(const SetupMessage& message)
{
    Line line;
    // "done" is always written, false included, because the line readers skip any object that
    // lacks it.
    line.flag("done", message.done);
    // A line takes one of three shapes: a result when done, a found copy when `copy` is not empty,
    // otherwise progress. The reader does not branch and fills every field, leaving the unused
    // ones empty.
    if (message.done) {
        line.flag("ok", message.ok);
        line.flag_if("cancelled", message.cancelled);
        line.flag_if("in_place", message.in_place);
        line.text_if("path", message.path);
        line.text_if("words", message.words);
        line.text_if("into", message.into);
        line.text_if("where", message.where);
        line.text_if("summary", message.summary);
        line.text_if("title", message.title);
        line.text_if("pick_words", message.pick_words);
        line.text_if("find_sub", message.find_sub);
        line.text_if("find_words", message.find_words);
    } else if (!message.copy.empty()) {
        line.text("copy", message.copy);
        line.text_if("data", message.data);
        line.flag_if("in_use", message.in_use);
        line.list("missing", message.missing);
    } else {
        // The fraction goes out in millionths and read_setup_message divides it back. The snap in
        // millionths_for_at keeps a value that was read in from losing one millionth when it is
        // written again.
        line.number("at", millionths_for_at(message.fraction));
        line.text("stage", message.stage);
        line.text("message", message.message);
    }
    return line.close();
}

std::string write_update_message(const UpdateMessage& message)
{
    Line line;
    line.flag("done", message.done);
    if (message.done) {
        line.flag("ok", message.ok);
        line.flag_if("cancelled", message.cancelled);
        line.text_if("version", message.version);
        line.text_if("pending", message.pending);
        line.text_if("why", message.why);
        line.text_if("helper", message.helper);
    } else {
        line.text("step", message.step);
        // Written unquoted with six decimals, so read_fraction takes it back to within a
        // millionth, limited to 0..1.
        line.raw("fraction", six_decimals(message.fraction));
        if (message.got != 0) {
            // Left out when zero. The reader gives 0 for an absent "got", so the round trip holds.
            line.raw("got", std::to_string(message.got));
        }
        line.text_if("words", message.words);
    }
    return line.close();
}

} // namespace orvex
