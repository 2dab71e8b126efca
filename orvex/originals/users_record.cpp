/*
 * Keeps a folder's users record: one game key per line, under a comment header. read_users_record
 * takes whatever can be read. add_to_users_record refuses keys that would not read back as
 * themselves and rereads an existing record strictly. It then rewrites the whole list with the new
 * key appended. When the key is already listed, the file is left untouched.
 */
#include "orvex/originals/needs.h"

#include "orvex/text/control_bytes.h"
#include "orvex/files/io/file_text.h"
#include "orvex/files/paths/path_kind.h"
#include "orvex/originals/shared_original.h"
#include "orvex/text/text_lines.h"
#include "orvex/files/io/whole_file.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace orvex {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader =
    "# The games that rely on these files besides their own (orvex/needs.h): an uninstall names them.\n";

std::vector<std::string> keys_of(std::string_view text)
{
    std::vector<std::string> keys;
    TextLines lines(text);
    for (std::string_view line; lines.next(&line);) {
        // Cutting trailing spaces and CR makes CR LF files and padded lines give the same key.
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        // A repeated key keeps only its first place.
        if (std::find(keys.begin(), keys.end(), line) == keys.end()) {
            keys.emplace_back(line);
        }
    }
    return keys;
}

// A key the record gives back as itself: reading cuts trailing spaces and
// skips comment lines, and a line break would forge a second key.
bool is_listable_key(const std::string& key)
{
    return !key.empty() && !has_control_byte(key) && key.front() != '#' && key.back() != ' ';
}

} // namespace

std::vector<std::string> read_users_record(const std::string& folder)
{
    // A missing or unreadable record gives empty text, and so no keys.
    return keys_of(read_file_text((fs::path(folder) / kUsersRecordName).string()));
}

bool add_to_users_record(const std::string& folder, const std::string& key, std::string& error)
{
    if (!is_listable_key(key)) {
        error = "that is not a game's key";
        return false;
    }
    const fs::path record = fs::path(folder) / kUsersRecordName;
    std::vector<std::string> keys;
    // name_taken is also true for a broken link, which then fails the regular-file test and is
    // refused.
    if (name_taken(record)) {
        // A record that cannot be read is not an empty one: rewriting it
        // would drop the games it lists.
        std::error_code ec;
        std::string text;
        if (!fs::is_regular_file(fs::status(record, ec)) || !read_whole_file(record.string(), &text)) {
            error = "the users record could not be read";
            return false;
        }
        keys = keys_of(text);
    }
    // An already listed key succeeds without writing anything.
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) {
        return true;
    }
    keys.push_back(key);
    // The record is rebuilt whole: the header, every earlier key in its order, then the new key.
    std::string text(kHeader);
    for (const std::string& listed : keys) {
        text += listed + "\n";
    }
    if (!replace_file_text(record.string(), text)) {
        error = "the users record could not be written";
        return false;
    }
    return true;
}

} // namespace orvex
