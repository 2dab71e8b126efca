/*
 * Finds a game's data folder from its usual folder and checks it for use. locate_data_folder reads
 * the usual folder's pointer file. When the file names a folder, verify_data_folder returns a
 * problem text worded for the player, writing and removing a probe file through write_small_text.
 */
#include "orvex/data_folder.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace orvex {

namespace fs = std::filesystem;

namespace {

constexpr const char* pointer_name = "data-folder.txt";
constexpr const char* marker_name = "kv3-data-folder.txt";

} // namespace

DataFolderLocation locate_data_folder(const std::string& usual, const DataGame& game)
{
    DataFolderLocation where;
    where.folder = usual;
    std::ifstream in(fs::path(usual) / pointer_name, std::ios::binary);
    if (!in) {
        return where;
    }
    std::string line;
    // The read fails with nothing read only for an empty file. A last line without a newline is
    // still kept.
    if (!std::getline(in, line) && line.empty()) {
        return where;
    }
    // Only trailing spaces, CR and LF are cut. For example, "/mnt/d/Game \r" gives "/mnt/d/Game",
    // while leading blanks and tabs stay.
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
    // A status error, such as a missing parent, counts as no folder.
    if (!fs::is_directory(fs::status(folder, ec))) {
        return "Your " + game.name + " data folder is not there: " + folder +
               "\n\nIf it is on another drive, connect that drive.";
    }
    const fs::file_status marker = fs::status(fs::path(folder) / marker_name, ec);
    if (ec || !fs::exists(marker)) {
        return "This folder is not your " + game.name + " data folder (it has no " +
               std::string(marker_name) + "): " + folder +
               "\n\nIf it is on another drive, that drive may not be connected.";
    }
    const fs::path probe = fs::path(folder) / ".write-test";
    // A real 4096-byte write is tried, and the probe is removed whether or not it was written, so
    // no test file stays behind.
    const bool written = write_small_text(probe.string(), std::string(4096, 'x'));
    fs::remove(probe, ec);
    if (!written) {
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
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    return !out.fail() && !out.bad();
}

std::string settle_usual_folder(const std::string& usual, const DataGame& /*game*/, bool /*move*/)
{
    return usual;
}

} // namespace orvex
