/*
 * Locates and reads the family record file hexfall-root.txt. data_home derives the data home from
 * the environment. family_record_folder picks the portable folder or the data home's Hexfall, and
 * family_root_file appends the record's name to it. read_family_root loads the whole file and
 * passes it to parse_family_root.
 */
#include "orvex/family_root.h"

#include "orvex/portable.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

namespace orvex {

namespace fs = std::filesystem;

namespace {

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(blanks);
    // For example, "  root = /x \r" split at '=' trims to "root" and "/x". Text made only of
    // blanks gives an empty view.
    return text.substr(first, last - first + 1);
}

} // namespace

std::string data_home()
{
    std::string home;
    if (const char* value = std::getenv("HOME"); value != nullptr && value[0] != '\0') {
        home = value;
    } else if (const passwd* entry = getpwuid(getuid());
               entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] != '\0') {
        home = entry->pw_dir;
    }
    // XDG_DATA_HOME wins even when a home folder was found. Without it, and with HOME=/home/p, the
    // result is /home/p/.local/share.
    if (const char* value = std::getenv("XDG_DATA_HOME"); value != nullptr && value[0] != '\0') {
        return value;
    }
    if (!home.empty()) {
        return home + "/.local/share";
    }
    return {};
}

// The flag is unused, so the result is the same for one user and for all users.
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
    // The record is cleared first, so fields absent from the text come back empty rather than left
    // over from an earlier call.
    record = FamilyRoot{};
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        // Lines without '=' are skipped, and so are unknown keys. Splitting at the first '=' lets
        // a value contain '='. A repeated key keeps its last value.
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
    record = FamilyRoot{};
    const std::string file = family_root_file();
    if (file.empty()) {
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse_family_root(text.str(), record);
}

} // namespace orvex
