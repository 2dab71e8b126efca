/*
 * Reads and writes the record "hexfall-root.txt" that names the family folder. The record is kept
 * in the portable folder in portable use, else in the data home's "Hexfall". Reading goes through
 * read_family_root and parse_family_root; writing goes through family_root_text and
 * write_family_root, which stamps the date and refuses control bytes. parent_is_family_folder and
 * family_folder_for weigh the record against the default "Hexfall" in HOME, comparing places with
 * same_place. applications_folder answers from a host hook, a test variable or a fixed folder.
 */
#include "orvex/data/family_root.h"

#include "orvex/files/io/file_text.h"
#include "orvex/files/io/whole_file.h"
#include "orvex/text/local_date.h"
#include "orvex/files/paths/path_kind.h"
#include "orvex/data/portable.h"
#include "orvex/files/folders/write_probe.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace orvex {

namespace fs = std::filesystem;

namespace {

// Spaces, tabs, CR and LF are cut from both ends, so a record saved with CRLF line ends still
// parses; an all-blank text gives "".
std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Bytes below 0x20 include LF and CR, so this refuses any text that could start a new line in the
// record; 0x7F is DEL.
bool holds_control_bytes(const std::string& text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

} // namespace

const char* (*applications_folder_hook)() = nullptr;

std::string data_home()
{
    std::string home;
    // The user database is asked only when HOME is unset or empty.
    if (const char* value = std::getenv("HOME"); value != nullptr && value[0] != '\0') {
        home = value;
    } else if (const passwd* entry = getpwuid(getuid());
               entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] != '\0') {
        home = entry->pw_dir;
    }
    // XDG_DATA_HOME wins over any home folder; the home folder found above serves only as the
    // fallback.
    if (const char* value = std::getenv("XDG_DATA_HOME"); value != nullptr && value[0] != '\0') {
        return value;
    }
    if (!home.empty()) {
        return home + "/.local/share";
    }
    return {};
}

std::string home_family_folder(bool)
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        return {};
    }
    return (fs::path(home) / "Hexfall").string();
}

std::string family_record_folder()
{
    // In portable use the record lives beside the program, so a portable copy never reads or
    // writes the user's record.
    const PortableState& portable = portable_state();
    if (portable.on) {
        return portable.folder;
    }
    const std::string home = data_home();
    if (home.empty()) {
        return {};
    }
    return (fs::path(home) / "Hexfall").string();
}

std::string family_root_file()
{
    const std::string folder = family_record_folder();
    if (folder.empty()) {
        return {};
    }
    return (fs::path(folder) / "hexfall-root.txt").string();
}

bool parse_family_root(const std::string& text, FamilyRoot& record)
{
    // The record is reset first, so no field from an earlier use lingers. Lines without '=' and
    // unknown keys are skipped, and a repeated key keeps its last value. For example, "root =
    // /x\r\nscope=user" gives root "/x" and scope "user".
    record = FamilyRoot{};
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // A last line with no LF is still read.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string value(trimmed(line.substr(equals + 1)));
        if (key == "root") {
            record.root = value;
        } else if (key == "scope") {
            record.scope = value;
        } else if (key == "by") {
            record.by = value;
        } else if (key == "at") {
            record.at = value;
        }
    }
    return !record.root.empty();
}

bool read_family_root(FamilyRoot& record)
{
    // Resetting here means every failure below leaves all fields empty.
    record = FamilyRoot{};
    const std::string file = family_root_file();
    if (file.empty()) {
        return false;
    }
    std::string text;
    if (!read_whole_file(file, &text)) {
        return false;
    }
    return parse_family_root(text, record);
}

std::string family_root_text(const FamilyRoot& record)
{
    std::string text = "root=" + record.root + "\n";
    if (!record.scope.empty()) {
        text += "scope=" + record.scope + "\n";
    }
    if (!record.by.empty()) {
        text += "by=" + record.by + "\n";
    }
    if (!record.at.empty()) {
        text += "at=" + record.at + "\n";
    }
    return text;
}

bool write_family_root(const FamilyRoot& record, std::string& error)
{
    if (record.root.empty()) {
        error = "no root to record";
        return false;
    }
    if (holds_control_bytes(record.root) || holds_control_bytes(record.scope) || holds_control_bytes(record.by) ||
        holds_control_bytes(record.at)) {
        error = "a line break or control character cannot be recorded";
        return false;
    }
    const std::string file = family_root_file();
    if (file.empty()) {
        error = "this computer names no home folder";
        return false;
    }
    // A copy is stamped, so the caller's record keeps an empty `at`.
    FamilyRoot stamped = record;
    if (stamped.at.empty()) {
        stamped.at = local_date_text();
    }
    std::error_code ec;
    // Errors are ignored here because a missing folder makes replace_file_text fail, and that
    // failure is reported below.
    fs::create_directories(fs::path(file).parent_path(), ec);
    std::string failed;
    if (!replace_file_text(file, family_root_text(stamped), ".part", &failed)) {
        error = "could not write " + failed;
        return false;
    }
    return true;
}

bool same_place(const fs::path& a, const fs::path& b)
{
    // Empty paths never match, not even each other.
    if (a.empty() || b.empty()) {
        return false;
    }
    // Both paths must exist for fs::equivalent, so a link matches its target only then; otherwise
    // "/a/./b" and "/a/b" match by their normal text.
    if (path_exists(a) && path_exists(b)) {
        std::error_code ec;
        const bool same = fs::equivalent(a, b, ec);
        return !ec && same;
    }
    return a.lexically_normal() == b.lexically_normal();
}

bool parent_is_family_folder(const std::string& games_folder, bool for_all_users)
{
    const fs::path parent = fs::path(games_folder).parent_path();
    if (parent.empty()) {
        return false;
    }
    // The name alone decides here, compared as written, so "hexfall" does not match.
    if (parent.filename() == "Hexfall") {
        return true;
    }
    FamilyRoot record;
    // The record is read again on each call.
    if (read_family_root(record) && same_place(parent, record.root)) {
        return true;
    }
    return same_place(parent, home_family_folder(for_all_users));
}

std::string family_folder_for(bool for_all_users, std::string& note)
{
    note.clear();
    FamilyRoot record;
    if (read_family_root(record)) {
        // A record with scope "user" is passed over for an install for every user, even when it
        // can be written.
        if (for_all_users && record.scope == "user") {
            note = "the recorded family folder " + record.root + " is one user's, and this install is for every user";
        } else if (can_write_at(record.root)) {
            return record.root;
        } else {
            note = "the recorded family folder " + record.root + " can't be made or written by this user";
        }
    }
    const std::string folder = home_family_folder(for_all_users);
    // When there is no record, or it cannot be read, `note` stays empty and the default is
    // returned silently.
    if (!note.empty()) {
        note += ": the default " + folder + " is used";
    }
    return folder;
}

const char* applications_folder()
{
    // A null answer from the hook falls through to the checks below.
    if (applications_folder_hook != nullptr) {
        // The answer is never null, whatever the host's function gives.
        if (const char* folder = applications_folder_hook(); folder != nullptr) {
            return folder;
        }
    }
    // The test folder is used when the variable is set to any non-empty text.
    if (const char* test = std::getenv("HEXFALL_KIT_TEST"); test != nullptr && test[0] != '\0') {
        return "/var/empty/orvex-test-applications";
    }
    return "/Applications";
}

} // namespace orvex
