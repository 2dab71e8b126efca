/*
 * Helpers the launcher uses around game programs on disk: finding a program inside a folder,
 * reading the version stamp embedded in its bytes, making it executable, removing a stray
 * portable.txt, checking a picked file against a signed SHA256SUMS beside it, and small text
 * helpers. program_stamp streams the file through one buffer, keeping a tail between blocks so a
 * marker split across reads is still found. check_picked_file goes through its checks in order and
 * returns at the first that fails, with words for the player in the FileCheck. The record and name
 * functions pass straight on to orvex and upgrades.
 */
#include "games/programs/program_files.h"

#include "games/programs/find_bytes.h"
#include "net/keys/sums_line.h"
#include "net/keys/trusted_keys.h"
#include "orvex/files/io/fd_io.h"
#include "orvex/originals/game_records.h"
#include "orvex/data/portable.h"
#include "orvex/checks/sha256.h"
#include "orvex/checks/signature.h"
#include "orvex/checks/sums_format.h"
#include "orvex/files/io/whole_file.h"
#include "orvex/originals/shared_original.h"
#include "upgrades/releases/game_verdict.h"
#include "upgrades/run_games.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace sdlfe::games {

namespace {

// Small enough to stay in the CPU's cache between the read that fills it and
// the search that follows: the search then costs little beside the read.
constexpr std::size_t block_size = 256u << 10;
// Must cover a marker of 20 bytes plus a stamp and its NUL: when the scan stops for a short stamp,
// the marker starts at most 83 bytes before the end, well within 256.
constexpr std::size_t kept_tail = 256;
// Longest stamp in characters; its NUL may come at most one byte after it.
constexpr std::size_t longest_stamp = 63;

// Only visible ASCII counts, so spaces and control bytes turn a candidate down.
bool printable(std::string_view text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x21 || byte > 0x7E) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string program_stamp(const std::string& file)
{
    // Spelled in two parts so that this program carries no stamp of its own.
    const std::string marker = std::string("KV3-PROGRAM") + "-VERSION:";
    // A file that can't be opened gives an empty stamp, the same as a file without one.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    // Each block is read in right behind the tail kept from the one before,
    // so a stamp across the boundary is whole, and no byte is copied twice.
    const auto buffer = std::make_unique<char[]>(kept_tail + block_size);
    std::size_t held = 0;
    std::string stamp;
    for (;;) {
        // Each read lands right after the held tail; at end of file or on a read error the loop
        // ends, leaving stamp empty if none was found.
        const ssize_t got = orvex::read_retrying(fd, buffer.get() + held, block_size);
        if (got <= 0) {
            break;
        }
        const std::size_t size = held + static_cast<std::size_t>(got);
        const char* const window = buffer.get();
        const char* const window_end = window + size;
        const char* at = window;
        while (at < window_end) {
            const std::size_t place =
                find_bytes(std::string_view(at, static_cast<std::size_t>(window_end - at)), marker);
            if (place == std::string_view::npos) {
                break;
            }
            const char* const found = at + place;
            const char* const start = found + marker.size();
            // A NUL further on than the longest stamp would end no stamp: a
            // file of markers without one costs no more than any other.
            const auto left = static_cast<std::size_t>(window_end - start);
            // The NUL is searched for within at most 64 bytes after the marker.
            const void* nul = std::memchr(start, '\0', std::min(left, longest_stamp + 1));
            // No NUL yet, but the stamp may still end within the bytes to come.
            if (nul == nullptr && left <= longest_stamp) {
                // The rest comes with the next block, inside the kept tail.
                break;
            }
            if (nul != nullptr) {
                const std::string_view candidate(start, static_cast<std::size_t>(static_cast<const char*>(nul) - start));
                // An empty or unprintable candidate is skipped, and the search goes on from the
                // byte after this marker.
                if (!candidate.empty() && printable(candidate)) {
                    stamp = candidate;
                    break;
                }
            }
            // Moving by one byte also finds markers that overlap this one.
            at = found + 1;
        }
        if (!stamp.empty()) {
            break;
        }
        // Example: a full block with a tail gives size 262400, so the last 256 bytes are kept;
        // markers in them that were already turned down are turned down again at the same cost.
        held = std::min(size, kept_tail);
        std::memmove(buffer.get(), window_end - held, held);
    }
    ::close(fd);
    return stamp;
}

int platform_check() { return 0; }

// Indexed by game number; any index past the five keys gives an empty key.
const char* kit_key(unsigned game)
{
    static const char* const keys[] = {"korv3", "korv3-qm", "korv1-rewoven", "korv1", "ostrand"};
    return game < std::size(keys) ? keys[game] : "";
}

// Cut at the first CR or LF and to 160 characters plus "..."; output that begins with a line end
// gives "nothing printed".
std::string first_output_line(const std::string& output)
{
    constexpr std::size_t longest = 160;
    std::string line = output.substr(0, output.find_first_of("\r\n"));
    if (line.size() > longest) {
        line.resize(longest);
        line += "...";
    }
    return line.empty() ? "nothing printed" : line;
}

namespace fs = std::filesystem;

namespace {

bool is_file(const fs::path& path)
{
    // An error while checking counts as not a regular file.
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The text of a small companion file; empty when it is not a regular file,
// is larger than `most` or cannot be read. Read within the bound of small
// files, also when it grows meanwhile.
std::string small_file_text(const fs::path& path, std::uintmax_t most)
{
    std::string text;
    // read_file_text keeps to its own bound for small files, and `most` narrows it further.
    if (!orvex::read_file_text(path.string(), text) || text.size() > most) {
        return {};
    }
    return text;
}

} // namespace

// Tried in this order, first regular file wins: the folder itself, usr/bin, squashfs-root/usr/bin,
// then Contents/MacOS inside any ".app" folder; `i` picks the program name from game_row.
std::string find_program(const std::string& folder, int i)
{
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error)) {
        return {};
    }
    const std::string program = upgrades::update::game_row(i).program;
    const fs::path base(folder);
    for (const fs::path& place : {base / program, base / "usr/bin" / program, base / "squashfs-root/usr/bin" / program}) {
        if (is_file(place)) {
            return place.string();
        }
    }
    // Directory order is unspecified, so with several ".app" folders which one is tried first is
    // not fixed; an iteration error ends the search.
    for (fs::directory_iterator it(base, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() == ".app") {
            const fs::path place = it->path() / "Contents/MacOS" / program;
            if (is_file(place)) {
                return place.string();
            }
        }
    }
    return {};
}

bool inside_own_appimage(const std::string& path)
{
    if (std::getenv("APPIMAGE") == nullptr) {
        return false;
    }
    const char* appdir = std::getenv("APPDIR");
    // APPDIR unset or empty counts any path as inside; otherwise a plain string prefix test on the
    // path.
    return appdir == nullptr || *appdir == '\0' || path.starts_with(appdir);
}

void make_executable(const std::string& file)
{
    if (file.empty()) {
        return;
    }
    std::error_code error;
    // Adds execute for owner, group and others; a failure is ignored.
    fs::permissions(file, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, error);
}

void drop_portable_marker(const std::string& program, const std::string& staged)
{
    const fs::path marker = fs::path(program).parent_path() / "portable.txt";
    std::error_code error;
    // symlink_status makes a dangling symlink count as an existing marker.
    if (!fs::exists(fs::symlink_status(marker, error))) {
        return;
    }
    std::string list;
    std::vector<orvex::SumsEntry> entries;
    if (orvex::read_whole_file((fs::path(staged) / "rewrought-files.sha256").string(), &list) &&
        orvex::read_sums(list, &entries)) {
        // The marker's path relative to the staged folder, as the sums list names it; a marker
        // listed there is kept.
        const std::string shipped = marker.lexically_relative(staged).string();
        for (const orvex::SumsEntry& entry : entries) {
            if (entry.name == shipped) {
                return;
            }
        }
    }
    // The marker is also kept while portable mode is on.
    if (orvex::portable_state().on) {
        return;
    }
    fs::remove(marker, error);
}

FileCheck check_picked_file(const std::string& file)
{
    FileCheck check;
    // The hash is always filled in, even when no check can be made.
    check.sha256 = orvex::sha256_file(file);
    const fs::path folder = fs::path(file).parent_path();
    const fs::path sums_file = folder / "SHA256SUMS";
    const std::string name = fs::path(file).filename().string();
    if (!is_file(sums_file)) {
        check.words = "It can't be checked: put the SHA256SUMS file from the same release page beside it.";
        return check;
    }
    // Whoever handed the file over chose the list too: a release's list is a
    // few lines, and one past the bound of small files is not read at all.
    std::string sums;
    if (!orvex::read_file_text(sums_file.string(), sums)) {
        std::error_code error;
        // The size is read only to choose the message; an error while reading it counts as not
        // large.
        const bool large = fs::file_size(sums_file, error) > orvex::kMostFileTextBytes && !error;
        std::printf("kv3: launcher: games: %s: its SHA256SUMS %s\n", name.c_str(),
                    large ? "is larger than a release's list can be" : "cannot be read");
        check.words = large ? "It can't be checked: the SHA256SUMS beside it is too large to be a release's list."
                            : "It can't be checked: the SHA256SUMS beside it can't be read.";
        return check;
    }
    // The hash that the list gives for this file name; empty when the name is not listed.
    const std::string listed = upgrades::update::sums_line(sums, name);
    if (listed.empty()) {
        check.words = "It is not a file of this release, so it can't be checked.";
        return check;
    }
    // The list comes with the file, from whoever handed it over: only the
    // release's signature makes its line worth anything.
    const fs::path signature_file = folder / "SHA256SUMS.sig";
    if (!is_file(signature_file)) {
        std::printf("kv3: launcher: games: %s: its SHA256SUMS is not signed\n", name.c_str());
        check.words = "It can't be checked: its SHA256SUMS is not signed. Put the SHA256SUMS.sig file from the "
                      "same release page beside it.";
        return check;
    }
    constexpr std::uintmax_t longest_signature_file = 4096;
    // An oversized or unreadable .sig reaches signing_key as empty text; an empty result is taken
    // as no key of the launcher's having signed the list.
    if (orvex::signing_key(sums, small_file_text(signature_file, longest_signature_file),
                           upgrades::update::trusted_keys())
            .empty()) {
        std::printf("kv3: launcher: games: %s: its SHA256SUMS.sig does not check against the launcher's keys\n",
                    name.c_str());
        check.words = "It can't be checked: its SHA256SUMS is not signed by the games' makers.";
        return check;
    }
    // An exact string comparison, so the listed hash and the computed one must be written the same
    // way; 0 is a match, 2 a mismatch.
    check.state = listed == check.sha256 ? 0 : 2;
    std::printf("kv3: launcher: games: %s %s its SHA256SUMS line (%s)\n", name.c_str(),
                check.state == 0 ? "matches" : "does not match", check.sha256.c_str());
    check.words = check.state == 0 ? name + " checked: it is the release's file."
                                   : "That file arrived damaged, or is not this release's file. Nothing was installed.";
    return check;
}

bool ends_with(const std::string& text, const char* suffix)
{
    return text.ends_with(suffix);
}

std::string url_host(const std::string& address)
{
    const std::size_t scheme = address.find("://");
    const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t end = address.find('/', start);
    return address.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string lower_case(std::string text)
{
    // Each byte goes through tolower as unsigned char, so bytes above 0x7F don't reach it as
    // negative values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool has_game_record(const std::string& program) { return orvex::has_game_record(program); }

std::string own_program_path() { return orvex::own_program_path(); }

std::string game_name(int i) { return upgrades::update::game_row(i).name; }

void record_program(const std::string& where, int i, const std::string& version)
{
    // A record is written only for a non-empty place and a version that is a tag of game i.
    if (!where.empty() && upgrades::update::is_game_tag(i, version)) {
        orvex::write_program_record(where, upgrades::update::game_row(i).key, version);
    }
}

} // namespace sdlfe::games
