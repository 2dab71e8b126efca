/*
 * Reads and writes two small "key=value" text records in the write folder: the self-update note,
 * which is read once and then deleted, and the version record, which is rewritten only by a first
 * start or a newer version. Lines may end in CR LF, a key given twice takes its last value, and
 * other lines are ignored.
 */
#include "upgrades/self_update/launcher_records.h"

#include "orvex/text/control_bytes.h"
#include "orvex/files/io/file_text.h"
#include "upgrades/versions.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace sdlfe {

namespace fs = std::filesystem;

namespace {

const char* const updated_file = "launcher-updated.txt";
const char* const version_file = "launcher-version.txt";

void cut_cr(std::string& line)
{
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
}

bool starts_with(const std::string& text, const char* start, std::string& rest)
{
    const std::string prefix(start);
    if (text.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    rest = text.substr(prefix.size());
    return true;
}

void write_version(const fs::path& path, const std::string& version)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "# The highest launcher version started here (docs/launcher.md, Counts)\n"
        << "version=" << version << "\n";
}

} // namespace

void write_launcher_updated(const std::string& write_folder, const std::string& from, const std::string& to,
                            bool first_home)
{
    if (write_folder.empty() || orvex::has_control_byte(from) || orvex::has_control_byte(to)) {
        return;
    }
    orvex::replace_file_text((fs::path(write_folder) / updated_file).string(),
                             "# The launcher's own update, reported once by the new launcher (docs/launcher.md, "
                             "Counts)\nfrom=" + from + "\nto=" + to + "\nsrc=" + (first_home ? "github" : "mirror") +
                                 "\n");
}

bool read_launcher_updated(const std::string& write_folder, std::string& from, std::string& to, bool& first_home)
{
    if (write_folder.empty()) {
        return false;
    }
    const fs::path path = fs::path(write_folder) / updated_file;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            return false;
        }
        from.clear();
        to.clear();
        // Any src value other than "github", or none at all, leaves first_home false.
        first_home = false;
        std::string line;
        std::string rest;
        while (std::getline(in, line)) {
            cut_cr(line);
            if (starts_with(line, "from=", rest)) {
                from = rest;
            } else if (starts_with(line, "to=", rest)) {
                to = rest;
            } else if (line == "src=github") {
                first_home = true;
            }
        }
    }
    // The note is removed even when it has no "to=" line, so a broken note is not read again on
    // the next start.
    std::error_code error;
    fs::remove(path, error);
    return !to.empty();
}

int note_launcher_version(const std::string& write_folder, bool ran_before, bool update_noted,
                          const std::string& version, std::string& previous)
{
    previous.clear();
    if (write_folder.empty() || version.empty()) {
        return 0;
    }
    const fs::path path = fs::path(write_folder) / version_file;
    {
        std::ifstream in(path, std::ios::binary);
        std::string line;
        std::string rest;
        while (in && std::getline(in, line)) {
            cut_cr(line);
            if (starts_with(line, "version=", rest)) {
                previous = rest;
            }
        }
    }
    // Example: record "2.4.0" and version "2.5.0" give newer; with no update note the record
    // becomes 2.5.0 and 2 is returned. Record "2.5.0" with version "2.4.0" returns 0 and keeps
    // 2.5.0, so starting an older copy never lowers the record.
    const bool newer = upgrades::update::compare_tags(previous, version) < 0;
    // When a self-update note was reported for this start, the record is only brought up to date
    // and 0 keeps a second count from being sent.
    if (update_noted) {
        if (previous.empty() || newer) {
            write_version(path, version);
        }
        return 0;
    }
    if (!previous.empty()) {
        if (!newer) {
            return 0;
        }
        write_version(path, version);
        return 2;
    }
    // No record yet: one is made now, and a folder where the launcher ran before counts as neither
    // a new install nor an update.
    write_version(path, version);
    return ran_before ? 0 : 1;
}

} // namespace sdlfe
