/*
 * Holds the launcher's numeric settings in one process-wide array indexed by setting id, filled
 * with the table's defaults on first use and then overwritten from up to two
 * launcher-settings.json files. read_settings resets to defaults, applies the assets folder's file
 * and then the write folder's, and returns log lines for every rejected, clamped or rounded value
 * and every setting left off its default. Each number is checked against its table row's range,
 * wholeness and zero-off rule by apply_number.
 */
#include "startup/settings.h"

#include "startup/json_reader.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <mutex>
#include <sys/stat.h>

namespace sdlfe::own {

namespace {

constexpr const char* settings_file_name = "launcher-settings.json";
// A file of more than this many bytes is refused whole rather than read in part.
constexpr long max_settings_bytes = 1024 * 1024;
// The settings file format this launcher writes and fully understands.
constexpr int settings_format_version = 1;

// One slot per setting id, read only after fill_once has stored the defaults.
std::array<double, setting_count> values{};
// Set with release after the defaults are stored, so an acquire load that sees true also sees the
// filled array.
std::atomic<bool> values_filled{false};
std::mutex fill_mutex;

void fill_defaults()
{
    for (const Setting& row : settings_table()) {
        values[static_cast<std::size_t>(row.id)] = row.default_value;
    }
    values_filled.store(true, std::memory_order_release);
}

void fill_once()
{
    // Start-up fills before any other thread reads, but a lock here costs
    // nothing after the first call and keeps an early reader on another
    // thread from racing the fill.
    if (!values_filled.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(fill_mutex);
        // Checked again under the lock, because another thread may have filled the array while
        // this one waited.
        if (!values_filled.load(std::memory_order_relaxed)) {
            fill_defaults();
        }
    }
}

// A linear search of the table: the first row with a matching key wins, and an unknown key gives
// null.
const Setting* find_row(const std::string& key)
{
    for (const Setting& row : settings_table()) {
        if (key == row.key) {
            return &row;
        }
    }
    return nullptr;
}

// A switch is a whole-number row whose range is exactly 0 to 1; only such rows accept true and
// false.
bool is_switch(const Setting& row)
{
    return row.min == 0 && row.max == 1 && row.whole;
}

// strtod in the POSIX locale, whatever locale the program runs in: the
// longest leading decimal number, or 0 when there is none.
double posix_strtod(const std::string& text)
{
    // Made once; the C locale keeps a file written with "1.5" readable when the program's locale
    // uses a decimal comma.
    static const locale_t posix = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(text.c_str(), nullptr, posix);
}

void store(const Setting& row, double value)
{
    values[static_cast<std::size_t>(row.id)] = value;
}

// Stores a number member's value, clamped or rounded as its row says, and
// logs what was changed. `text` is the number as written in the file.
void apply_number(const Setting& row, const std::string& text, const std::string& prefix,
                  std::vector<std::string>& lines)
{
    const double x = posix_strtod(text);
    // strtod gives infinity for text that overflows, such as 1e999, and the row's default is
    // stored instead.
    if (std::isinf(x)) {
        lines.push_back(prefix + row.key + " " + text + " is too large: " + number_text(row.default_value) + " used");
        store(row, row.default_value);
        return;
    }
    double v = x;
    if (row.whole) {
        v = std::round(v);  // halves away from zero
    }
    // Zero escapes the range only when written as zero: 0.4 on a whole row rounds to 0 but differs
    // from x, so it goes on to the range check.
    if (row.zero_off && v == 0 && v == x) {
        store(row, 0);
        return;
    }
    const std::string outside = prefix + row.key + " " + text + " is outside " + number_text(row.min) + " to " +
                                number_text(row.max) + (row.zero_off ? " (or 0)" : "") + ": ";
    // For a row of 1 to 10, 12 stores 10 and logs it; 0.3 on a whole row rounds to 0 and stores 1.
    if (v < row.min) {
        lines.push_back(outside + number_text(row.min) + " used");
        store(row, row.min);
    } else if (v > row.max) {
        lines.push_back(outside + number_text(row.max) + " used");
        store(row, row.max);
    } else {
        // Inside the range only rounding makes v differ from x, so for example 2.5 on a whole row
        // logs and stores 3.
        if (v != x) {
            lines.push_back(prefix + row.key + " " + text + " is a whole number: " + number_text(v) + " used");
        }
        store(row, v);
    }
}

enum class FileRead { missing, too_big, read };

// A file that cannot be opened or read counts as missing. The size is taken
// from what was read, not from the file's record, so no file can make us
// hold more than the limit.
FileRead read_file(const std::string& path, std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (file == nullptr) {
        return FileRead::missing;
    }
    struct stat info {};
    // A folder or device at the path counts as missing and is never read.
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        return FileRead::missing;
    }
    text.clear();
    char buffer[65536];
    FileRead result = FileRead::read;
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
        text.append(buffer, got);
        // Checked after each append, so at most one buffer past the limit is held before giving
        // up.
        if (text.size() > static_cast<std::size_t>(max_settings_bytes)) {
            result = FileRead::too_big;
            break;
        }
        // A short read means end of file or an error; on an error, what was read is dropped and
        // the file counts as missing.
        if (got < sizeof buffer) {
            if (std::ferror(file)) {
                result = FileRead::missing;
            }
            break;
        }
    }
    std::fclose(file);
    return result;
}

}  // namespace

double setting(SettingId id)
{
    const auto index = static_cast<std::uint32_t>(id);
    // An id outside the table yields 0 instead of reading past the array.
    if (index >= static_cast<std::uint32_t>(setting_count)) {
        return 0;
    }
    fill_once();
    return values[index];
}

void reset_settings()
{
    // Takes the lock fill_once uses, so a first fill and this refill never run at once.
    std::lock_guard<std::mutex> lock(fill_mutex);
    fill_defaults();
}

void apply_settings_text(std::string_view text, const std::string& name, std::vector<std::string>& lines)
{
    // Makes sure settings the text does not name hold their defaults.
    fill_once();
    const std::string head = "settings: " + name;
    const std::string prefix = head + ": ";

    upgrades::update::JsonValue top;
    std::string why;
    // Anything but a top-level object is rejected whole; when the text parsed but is not an
    // object, why stays empty, hence the fallback reason.
    if (!upgrades::update::read_json(text, top, why) || top.kind != upgrades::update::JsonValue::object) {
        if (why.empty()) {
            why = "not an object";
        }
        lines.push_back(head + " does not read (" + why + "): nothing in it used");
        return;
    }
    // An empty object logs "0 read" and skips the version check.
    if (top.members.empty()) {
        lines.push_back(prefix + "0 read");
        return;
    }

    // Only a number at or below 1 passes quietly; a string, another kind or a larger number is
    // logged, and reading goes on either way.
    if (const upgrades::update::JsonValue* version = top.member("version")) {
        if (version->kind != upgrades::update::JsonValue::number ||
            posix_strtod(version->text) > settings_format_version) {
            // A number's text as written, a string's content; other kinds
            // have an empty text.
            lines.push_back(prefix + "version " + version->text + " is newer than this launcher's " +
                            std::to_string(settings_format_version) + ": the keys it knows are read");
        }
    }

    int count = 0;
    // The reader keeps duplicate keys in order, so a later duplicate overwrites an earlier one
    // here.
    for (const upgrades::update::JsonMember& member : top.members) {
        // Keys starting with '_' are passed over without a log line.
        if (member.key == "version" || (!member.key.empty() && member.key[0] == '_')) {
            continue;
        }
        const Setting* row = find_row(member.key);
        if (row == nullptr) {
            lines.push_back(prefix + member.key + " is not a setting: ignored");
            continue;
        }
        const upgrades::update::JsonValue& value = member.value;
        // true and false count only for switch rows, as 1 and 0; any other non-number resets the
        // row to its default and is not counted.
        if (value.kind == upgrades::update::JsonValue::boolean && is_switch(*row)) {
            store(*row, value.flag ? 1 : 0);
            ++count;
        } else if (value.kind != upgrades::update::JsonValue::number) {
            lines.push_back(prefix + member.key + " is not a number: " + number_text(row->default_value) + " used");
            store(*row, row->default_value);
        } else {
            apply_number(*row, value.text, prefix, lines);
            ++count;
        }
    }
    lines.push_back(prefix + std::to_string(count) + " read");
}

std::vector<std::string> read_settings(const std::string& assets_folder, const std::string& write_folder)
{
    std::vector<std::string> lines;
    reset_settings();
    // Assets first, then the write folder, so a key set in both ends with the write folder's
    // value.
    for (const std::string* folder : {&assets_folder, &write_folder}) {
        if (folder->empty()) {
            continue;
        }
        // Avoids a doubled slash when the folder already ends in '/'.
        const std::string path = folder->back() == '/' ? *folder + settings_file_name
                                                        : *folder + "/" + settings_file_name;
        std::string text;
        switch (read_file(path, text)) {
        case FileRead::missing:
            break;
        case FileRead::too_big:
            lines.push_back("settings: " + path + " is over 1 MB: not read");
            break;
        case FileRead::read:
            apply_settings_text(text, path, lines);
            break;
        }
    }
    for (const Setting& row : settings_table()) {
        const double value = values[static_cast<std::size_t>(row.id)];
        // A value set to exactly its default is not listed, even when a file named it.
        if (value != row.default_value) {
            lines.push_back("settings: " + std::string(row.key) + " " + number_text(value) + " (default " +
                            number_text(row.default_value) + ")");
        }
    }
    return lines;
}

}  // namespace sdlfe::own
