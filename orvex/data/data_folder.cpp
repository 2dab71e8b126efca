/*
 * Finds, checks and describes a game's data folder. locate_data_folder reads the pointer file in
 * the usual folder and, when the pointer names a folder, passes it to verify_data_folder.
 * ignored_in_data_folder and holds_files separate the program's own files from the player's.
 * free_space_override lets a host replace the free-space figure used by the destination check.
 */
#include "orvex/data/data_folder.h"

#include "orvex/text/ascii_lower.h"
#include "orvex/files/folders/write_probe.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace orvex {

namespace fs = std::filesystem;

DataFolderLocation locate_data_folder(const std::string& usual, const DataGame& game)
{
    DataFolderLocation where;
    where.folder = usual;
    // A missing or unopenable pointer leaves the usual folder in place with pointed false.
    std::ifstream in(fs::path(usual) / data_pointer_name, std::ios::binary);
    if (!in) {
        return where;
    }
    std::string line;
    // getline fails on an empty file and leaves line empty. A last line without LF still reads, so
    // only an empty pointer returns here.
    if (!std::getline(in, line) && line.empty()) {
        return where;
    }
    // getline stops at LF, so the CR of a CRLF pointer remains and is cut here along with spaces.
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\n')) {
        line.pop_back();
    }
    if (line.empty()) {
        return where;
    }
    where.folder = game.normalise ? game.normalise(line) : line;
    where.pointed = true;
    where.problem = verify_data_folder(line, game);
    return where;
}

std::string verify_data_folder(const std::string& folder, const DataGame& game)
{
    std::error_code ec;
    // Errors go into ec, so a missing or unreadable path gives false instead of an exception.
    if (!fs::is_directory(fs::status(folder, ec))) {
        return "Your " + game.name + " data folder is not there: " + folder +
               "\n\nIf it is on another drive, connect that drive.";
    }
    const fs::file_status marker = fs::status(fs::path(folder) / data_marker_name, ec);
    // Any status error counts as a missing marker.
    if (ec || !fs::exists(marker)) {
        return "This folder is not your " + game.name + " data folder (it has no " +
               std::string(data_marker_name) + "): " + folder +
               "\n\nIf it is on another drive, that drive may not be connected.";
    }
    // A file of the player's under the probe's name is never touched: the
    // probe makes a new file of its own.
    if (!write_probe_file(folder, ".write-test", std::string(4096, 'x'))) {
        return "Your " + game.name + " data folder cannot be written (read-only or full): " + folder;
    }
    return {};
}

std::string data_marker_text(const DataGame& game)
{
    return "The " + game.name + " data folder. Leave this file here.\n";
}

bool write_small_text(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        return false;
    }
    // Binary mode writes the bytes as they are, with LF never turned into CRLF.
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    return !out.fail() && !out.bad();
}

bool ignored_in_data_folder(const std::string& name)
{
    if (name == data_pointer_name || name == data_marker_name || name == data_copying_name) {
        return true;
    }
    // What a write probe or a pointer switch leaves when the program is
    // killed half way is ours, not the player's.
    if (name == std::string(data_pointer_name) + ".new" || name.rfind(".write-test.", 0) == 0 ||
        name.rfind(".orvex-write-probe.", 0) == 0) {
        return true;
    }
    // The suffix test is case-sensitive: "game.log" is ignored, "game.LOG" counts as content.
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".log") == 0) {
        return true;
    }
    // These three names are compared after ascii_lower, so any case matches.
    const std::string lower = ascii_lower(name);
    return lower == ".ds_store" || lower == "thumbs.db" || lower == "desktop.ini";
}

bool holds_files(const std::string& folder)
{
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // The loop ends at the first error with ec set, and that error makes the result true.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (!ignored_in_data_folder(it->path().filename().string())) {
            return true;
        }
    }
    // A folder that cannot be opened, a missing one included, reports true, so callers never take
    // an unreadable folder for an empty one.
    return static_cast<bool>(ec);
}

std::uint64_t*& free_space_override()
{
    // One static pointer is shared by every caller. The returned reference lets a test set it and
    // later reset it to null.
    static std::uint64_t* count = nullptr;
    return count;
}

} // namespace orvex
