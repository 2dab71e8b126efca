#ifndef GAMES_PROGRAMS_PROGRAM_FILES_H
#define GAMES_PROGRAMS_PROGRAM_FILES_H

#include <string>

namespace sdlfe::games {

// The version stamp a game's program carries ("KV3-PROGRAM-VERSION:" and 1
// to 63 printable bytes up to a NUL): the first valid one in the file, or
// empty when there is none or the file cannot be read. Reads in 256 KiB blocks
// and keeps only a short tail between them, so large programs cost little
// memory.
std::string program_stamp(const std::string& file);

// The first line a program printed, for a message: the text up to the first
// CR or LF, cut to 160 bytes followed by "..." when longer; "nothing printed"
// when that is empty.
std::string first_output_line(const std::string& output);

// The platform's check at start; nothing to check here, always 0.
int platform_check();

// The name the kit knows a game by in "--with KEY=FOLDER" ("korv3" for the
// main game, ...) by its place in the games table; empty for a game that
// has none.
const char* kit_key(unsigned game);

// The result of checking a file the player picked against the release's
// list beside it. One shared record is filled by the check job.
struct FileCheck {
    int state = 1;            // 0 matches a signed list, 1 cannot be checked, 2 does not match
    std::string sha256 = {};  // the file's SHA-256, lowercase hex; empty when unreadable
    std::string words = {};   // the sentence shown to the player
};

// Game `i`'s program in `folder`: <folder>/P, <folder>/usr/bin/P,
// <folder>/squashfs-root/usr/bin/P, else in an app bundle's Contents/MacOS
// (P the game's program name); empty when there is none.
std::string find_program(const std::string& folder, int i);

// The path lies inside the launcher's own running AppImage (a plain prefix
// test against APPDIR; anything, without APPDIR, while APPIMAGE is set).
bool inside_own_appimage(const std::string& path);

// Adds execute permission for all to the file; failures are ignored.
void make_executable(const std::string& file);

// Removes a "portable.txt" beside a newly unpacked program unless the
// package's own file list (in the staged copy's root) names it or the
// launcher itself runs portable: a stray marker would move the game's saves
// into its program folder. Failures are ignored.
void drop_portable_marker(const std::string& program, const std::string& staged);

// Checks a picked release file against the SHA256SUMS beside it. Whoever
// handed over the file may have written that list too, so a match counts
// (state 0) only when SHA256SUMS.sig beside it checks against the
// launcher's trusted keys; an unsigned or wrongly signed list leaves the
// file unchecked (state 1).
FileCheck check_picked_file(const std::string& file);

// The text ends with the suffix, byte for byte.
bool ends_with(const std::string& text, const char* suffix);

// The host part of an address: between "://" and the next "/", or up to
// the first "/" without "://".
std::string url_host(const std::string& address);

// Every byte through std::tolower.
std::string lower_case(std::string text);

// The launcher installed the copy the program belongs to (an install
// record beside it or above it).
bool has_game_record(const std::string& program);

// The running program's file.
std::string own_program_path();

// Game `i`'s name from the games table.
std::string game_name(int i);

// Leaves the kit's program record in `where` when the version is one of
// game `i`'s tags.
void record_program(const std::string& where, int i, const std::string& version);

} // namespace sdlfe::games

#endif
