/*
 * Reads and writes the small key=value records that tie a game copy to the launcher.
 * find_game_record looks for the install record "rewrought-game.txt" in the folders above a path,
 * and recorded_tag reads its "tag". own_program_path works out the running program's file from
 * /proc/self/exe, taking the AppImage instead when the program runs from inside one.
 * write_program_record stores that path in "rewrought-program.txt" and refuses when the program
 * lies under an install record. Every read goes through read_small_file and its size cap.
 */
#include "orvex/originals/game_records.h"

#include "orvex/text/control_bytes.h"
#include "orvex/data/data_folder.h"
#include "orvex/text/text_lines.h"
#include "orvex/files/io/whole_file.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace orvex {

namespace fs = std::filesystem;

namespace {

// An unset variable reads as empty, so appimage_of treats unset and empty alike.
std::string environment_text(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

const char* const program_record_file = "rewrought-program.txt";

} // namespace

std::string record_value(const std::string& text, const std::string& key)
{
    TextLines lines(text);
    for (std::string_view line; lines.next(&line);) {
        // The size test keeps line[key.size()] in range. Example: with key "tag", "tag=x" gives
        // "x", while in "tags=x" the byte after the key is 's', so it does not match.
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=') {
            return std::string(line.substr(key.size() + 1));
        }
    }
    return {};
}

std::string read_small_file(const std::string& path)
{
    // Records and file lists only: a file list names at most some hundred
    // thousand files. A FIFO planted under a record's name is not waited on.
    return read_bounded_file(path, kMostSmallFileBytes);
}

namespace {

std::string own_exe()
{
    std::error_code ec;
    // Only Linux has this link; any error gives an empty path.
    const fs::path target = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : target.string();
}

std::string appimage_of(const std::string& exe)
{
    const std::string appimage = environment_text("APPIMAGE");
    const std::string appdir = environment_text("APPDIR");
    // A prefix test. The added "/" keeps APPDIR "/tmp/.mount_ab" from matching an exe under
    // "/tmp/.mount_abc".
    if (!exe.empty() && !appimage.empty() && !appdir.empty() && exe.rfind(appdir + "/", 0) == 0) {
        return appimage;
    }
    return {};
}

} // namespace

std::string running_appimage() { return appimage_of(own_exe()); }

std::string own_program_path()
{
    const std::string exe = own_exe();
    if (exe.empty()) {
        return {};
    }
    const std::string appimage = appimage_of(exe);
    if (!appimage.empty()) {
        // The unpacked copy goes when the AppImage ends; the AppImage is
        // what the player has.
        std::error_code ec;
        // When the AppImage file is gone, the result is empty rather than the unpacked exe.
        return fs::is_regular_file(appimage, ec) ? appimage : "";
    }
    return exe;
}

std::string find_game_record(const std::string& path)
{
    std::error_code ec;
    fs::path at = fs::weakly_canonical(fs::absolute(path, ec), ec);
    // An empty path is refused even though its absolute form would be the working folder.
    if (ec || path.empty()) {
        return {};
    }
    // The search starts at the parent, so `path` itself is never searched. Example: "/a/b/prog"
    // checks "/a/b", then "/a", then "/", and stops there because the parent of "/" is itself.
    for (int level = 0; level < 8; ++level) {
        const fs::path parent = at.parent_path();
        if (parent.empty() || parent == at) {
            break;
        }
        at = parent;
        const fs::path record = at / "rewrought-game.txt";
        if (fs::is_regular_file(record, ec)) {
            return record.string();
        }
    }
    return {};
}

bool has_game_record(const std::string& path) { return !find_game_record(path).empty(); }

std::string recorded_tag(const std::string& path)
{
    const std::string record = find_game_record(path);
    return record.empty() ? std::string() : record_value(read_small_file(record), "tag");
}

ProgramRecord read_program_record(const std::string& folder)
{
    if (folder.empty()) {
        return {};
    }
    const std::string text = read_small_file((fs::path(folder) / program_record_file).string());
    // A missing file reads as empty text, so all three fields come back empty.
    return ProgramRecord{record_value(text, "game"), record_value(text, "program"), record_value(text, "version")};
}

bool write_program_record(const std::string& folder, const std::string& game, const std::string& version)
{
    if (folder.empty() || game.empty()) {
        return false;
    }
    const std::string program = own_program_path();
    // A copy the launcher installed is found through its install record, so it gets no program
    // record.
    if (program.empty() || has_game_record(program)) {
        return false;
    }
    // A line break in any value would add or override keys in the record.
    if (has_control_byte(game) || has_control_byte(program) || has_control_byte(version)) {
        return false;
    }
    const std::string text = "# Where this game is, for the Hexfall launcher (it links a copy installed without it).\n"
                             "game=" + game + "\n"
                             "program=" + program + "\n"
                             "version=" + version + "\n";
    const std::string path = (fs::path(folder) / program_record_file).string();
    // An identical record is left untouched, so repeated calls do not rewrite it.
    if (read_small_file(path) == text) {
        return true;
    }
    return write_small_text(path, text);
}

} // namespace orvex
