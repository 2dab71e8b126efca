/*
 * Cleans up after launcher downloads. remove_old_downloads deletes regular files over an hour old
 * from a download folder and removes the folder once nothing is left in it. The leftovers file in
 * a folder holds paths one per line and is written and read back whole.
 */
#include "upgrades/self_update/update_leftovers.h"

#include "orvex/text/control_bytes.h"
#include "orvex/files/io/file_text.h"
#include "orvex/text/text_lines.h"
#include "orvex/files/io/whole_file.h"

#include <chrono>
#include <cstdio>
#include <system_error>

namespace sdlfe {

namespace fs = std::filesystem;

void remove_old_downloads(const fs::path& folder, const std::optional<std::string>& marker)
{
    std::error_code ec;
    const bool is_folder = fs::is_directory(folder, ec);
    // With a marker named, a folder without that regular file is not taken for a download folder,
    // and nothing in it is touched.
    if (marker && is_folder && !fs::is_regular_file(folder / *marker, ec)) {
        return;
    }
    const fs::file_time_type cut_off = fs::file_time_type::clock::now() - std::chrono::hours(1);
    bool left = false;
    fs::directory_iterator entries(folder, ec);
    if (ec) {
        return;
    }
    for (; entries != fs::directory_iterator(); entries.increment(ec)) {
        const fs::path path = entries->path();
        // The marker is never aged out; it goes only with the folder at the end.
        if (marker && path.filename() == *marker) {
            continue;
        }
        std::error_code entry_ec;
        // Anything that is not a regular file, is under an hour old, or cannot be checked or
        // removed counts as left and keeps the folder.
        const bool old_file = fs::is_regular_file(path, entry_ec) &&
                              fs::last_write_time(path, entry_ec) < cut_off && !entry_ec;
        if (old_file && fs::remove(path, entry_ec) && !entry_ec) {
            std::printf("kv3: launcher: the old download %s removed\n", path.c_str());
        } else {
            left = true;
        }
    }
    // The folder goes only when nothing was left and the listing ended without error; the marker
    // is removed first so that the folder is empty.
    if (ec || left || !is_folder) {
        return;
    }
    if (marker) {
        fs::remove(folder / *marker, ec);
    }
    fs::remove(folder, ec);
}

void write_update_leftovers(const fs::path& folder, const std::vector<std::string>& paths)
{
    std::string text;
    for (const std::string& path : paths) {
        // A name with a line break would read back as other names.
        if (!path.empty() && !orvex::has_control_byte(path)) {
            text += path + "\n";
        }
    }
    const fs::path file = folder / update_leftovers_name;
    // A list that is empty, or holds only rejected names, deletes the file instead of leaving an
    // empty one.
    if (text.empty()) {
        std::error_code ec;
        fs::remove(file, ec);
        return;
    }
    orvex::replace_file_text(file.string(), text);
}

std::vector<std::string> read_update_leftovers(const fs::path& folder)
{
    std::vector<std::string> paths;
    std::string text;
    if (!orvex::read_whole_file((folder / update_leftovers_name).string(), &text)) {
        return paths;
    }
    orvex::TextLines lines(text);
    for (std::string_view line; lines.next(&line);) {
        if (!line.empty()) {
            paths.emplace_back(line);
        }
    }
    return paths;
}

} // namespace sdlfe
