/*
 * Tools for swapping game copies: work folders marked with staging_marker are made, cleared and
 * searched; a copy's entries are split into the program's and the player's by its
 * "rewrought-files.sha256" list; and entries are copied with a hash check. The file list drives
 * folder_inventory and unlisted_in_shipped: the first component of each listed name counts as the
 * program's, and without a list folder_inventory falls back to what the other copy also holds.
 * copy_verified builds into "<target>.part" and renames only after hash_tree of both sides agrees,
 * so the target name appears only with a checked copy.
 */
#include "games/install/swap_tools.h"

#include "games/games_folder.h"
#include "orvex/files/copies/copy_folder.h"
#include "orvex/files/file_steps.h"
#include "orvex/originals/game_records.h"
#include "orvex/files/paths/path_kind.h"
#include "orvex/checks/sha256.h"
#include "orvex/checks/sums_format.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <future>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

namespace fs = std::filesystem;

namespace sdlfe::games {

namespace {

using orvex::is_real_folder;

// The copy's file list, when it parses and names at least one file.
bool usable_list(const fs::path& copy, std::vector<orvex::SumsEntry>& entries)
{
    // An empty list counts the same as no list: with no file named, nothing can be told to be the
    // program's.
    return orvex::read_sums(orvex::read_small_file((copy / "rewrought-files.sha256").string()), &entries) &&
           !entries.empty();
}

// The part before the first "/", or the whole path when there is none: "music/a.ogg" gives
// "music", "game.bin" gives "game.bin".
std::string first_component(const std::string& path)
{
    return path.substr(0, path.find('/'));
}

// The folder's and the kit's own files: never kept, never carried.
bool folder_own_file(const std::string& name)
{
    static const char* const own[] = {"rewrought-game.txt",     "rewrought-game-folder.txt", "rewrought-games.txt",
                                      "rewrought-files.sha256", ".DS_Store",                 staging_marker};
    for (const char* one : own) {
        if (name == one) {
            return true;
        }
    }
    // rfind at position 0 is a prefix test, so any "orvex-*.txt" (such as "orvex-log.txt") also
    // counts as the folder's own.
    return name.rfind("orvex-", 0) == 0 && fs::path(name).extension() == ".txt";
}

// The folders a game's folder keeps for the player whatever a file list
// says: the original files, converted music and video, the game's own data
// (saves, settings). A list written before they were left out of lists may
// name them.
bool is_players_folder(const std::string& name)
{
    return name == "install" || name == "music" || name == "video" || name == "user-data";
}

// Walks one level of `at` in sorted order and recurses only into real folders that hold a listed
// path. An entry that is neither listed nor holds a listed path is reported whole. A link or file
// whose path prefixes a listed name is skipped.
void collect_unlisted(const fs::path& copy, const std::string& at, const std::set<std::string>& listed,
                      std::vector<std::string>& out)
{
    std::vector<std::string> names;
    for (const fs::path& name : folder_entries(copy / at)) {
        names.push_back(name.string());
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = at + "/" + name;
        if (listed.count(path) != 0) {
            continue;
        }
        // The set is sorted, so any listed name below `path` sorts at or after "path/": one prefix
        // test on lower_bound is enough. With {"data/a/x"} and path "data/a", it finds "data/a/x".
        const auto under = listed.lower_bound(path + "/");
        const bool holds_listed = under != listed.end() && under->rfind(path + "/", 0) == 0;
        if (holds_listed && is_real_folder(copy / path)) {
            collect_unlisted(copy, path, listed, out);
        } else if (!holds_listed) {
            out.push_back(path);
        }
    }
}

} // namespace

// Every entry but the marker goes first. If any survives, the marker stays, so the folder is still
// known as a work folder. A status that cannot be read afterwards also counts as gone.
bool remove_work_folder(const fs::path& folder)
{
    bool all_gone = true;
    for (const fs::path& name : folder_entries(folder)) {
        if (name == staging_marker) {
            continue;
        }
        std::error_code ec;
        orvex::step_remove_all(folder / name, ec);
        if (orvex::name_taken(folder / name)) {
            all_gone = false;
        }
    }
    if (!all_gone) {
        return false;
    }
    std::error_code ec;
    orvex::step_remove(folder / staging_marker, ec);
    orvex::step_remove(folder, ec);
    const fs::file_status status = fs::symlink_status(folder, ec);
    return ec || !fs::exists(status);
}

// marked_before records whether the marker was already there. Only a marker made here is removed
// when the rename fails, so a folder that was already a work folder keeps its mark.
bool move_aside_to_remove(const fs::path& folder, const fs::path& aside, std::error_code& ec)
{
    const fs::path marker = folder / staging_marker;
    const bool marked_before = orvex::name_taken(marker);
    if (const int refused = orvex::file_step(orvex::FileStep::write, marker); refused != 0) {
        ec = std::error_code(refused, std::generic_category());
        return false;
    }
    if (!marked_before) {
        // O_EXCL with O_NOFOLLOW only makes a new file: an existing name or a link at the marker's
        // place fails, and errno says why.
        const int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            ec = std::error_code(errno, std::generic_category());
            return false;
        }
        ::close(fd);
    }
    if (!orvex::step_rename(folder, aside, ec)) {
        std::error_code ignored;
        if (!marked_before) {
            orvex::step_remove(marker, ignored);
        }
        return false;
    }
    return true;
}

bool clear_aside(const fs::path& aside, std::string* error)
{
    // The marker is looked for only in a real folder. Without it, clear_leftover is given the
    // install record's name instead.
    const bool marked = is_real_folder(aside) && orvex::name_taken(aside / staging_marker);
    return clear_leftover(aside.string(), marked ? staging_marker : "rewrought-game.txt", error);
}

std::string first_left(const fs::path& folder)
{
    std::error_code ec;
    std::string first_folder;
    // Pre-order walk. The first file or link met is returned at once, so "a/b.txt" wins over "a".
    // A folder is kept only for the case where nothing else turns up. An error ends the walk with
    // what was found so far. Only the top-level marker is skipped.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename() == staging_marker && it->path().parent_path() == folder) {
            continue;
        }
        std::error_code kind_ec;
        if (!it->is_directory(kind_ec) || it->is_symlink(kind_ec)) {
            return it->path().string();
        }
        if (first_folder.empty()) {
            first_folder = it->path().string();
        }
    }
    return first_folder;
}

std::vector<fs::path> move_list(const fs::path& folder)
{
    std::vector<fs::path> names;
    // The install record is put first; the loop excludes it by name so that folder_entries does
    // not add it a second time.
    if (orvex::path_exists(folder / "rewrought-game.txt")) {
        names.emplace_back("rewrought-game.txt");
    }
    for (const fs::path& name : folder_entries(folder)) {
        if (!is_kept_name(name) && name != "rewrought-game.txt" && name != staging_marker) {
            names.push_back(name);
        }
    }
    return names;
}

bool has_file_list(const fs::path& copy)
{
    std::vector<orvex::SumsEntry> entries;
    return usable_list(copy, entries);
}

std::vector<fs::path> folder_inventory(const fs::path& copy, const fs::path& other)
{
    std::vector<orvex::SumsEntry> entries;
    // With a usable list, an entry is the player's when no listed path begins with it. With the
    // list "bin/game" and "data/x", "saves" is kept but "bin" is not. Without a list, an entry is
    // the player's when `other` has nothing of that name.
    const bool listed = usable_list(copy, entries);
    std::set<std::string> program;
    for (const orvex::SumsEntry& entry : entries) {
        program.insert(first_component(entry.name));
    }
    std::vector<fs::path> kept;
    for (const fs::path& name : folder_entries(copy)) {
        const std::string text = name.string();
        if (folder_own_file(text)) {
            continue;
        }
        if (is_players_folder(text)) {
            kept.push_back(name);
        } else if (listed ? program.count(text) == 0 : !orvex::path_exists(other / name)) {
            kept.push_back(name);
        }
    }
    return kept;
}

std::vector<std::string> unlisted_in_shipped(const fs::path& copy)
{
    // Only names holding a "/" give tops: a listed file at the top level has no folder to search.
    std::vector<orvex::SumsEntry> entries;
    std::vector<std::string> out;
    if (!usable_list(copy, entries)) {
        return out;
    }
    std::set<std::string> listed;
    std::set<std::string> tops;
    for (const orvex::SumsEntry& entry : entries) {
        listed.insert(entry.name);
        if (entry.name.find('/') != std::string::npos) {
            tops.insert(first_component(entry.name));
        }
    }
    for (const std::string& top : tops) {
        // Tops that are kept names are left out, and so is a top that is a link or a file.
        if (!is_kept_name(top) && is_real_folder(copy / top)) {
            collect_unlisted(copy, top, listed, out);
        }
    }
    return out;
}

// Both lookups share one ec. A failed lookup gives a status that is not a link, so the result is
// then false.
bool both_ship_link(const fs::path& installed, const fs::path& staged, const std::string& path)
{
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(installed / path, ec)) &&
           fs::is_symlink(fs::symlink_status(staged / path, ec));
}

bool is_empty_real_folder(const fs::path& path)
{
    std::error_code ec;
    // symlink_status keeps a link to an empty folder from counting. An error from is_empty also
    // makes the result false.
    return fs::is_directory(fs::symlink_status(path, ec)) && fs::is_empty(path, ec) && !ec;
}

std::vector<fs::path> folder_entries(const fs::path& folder)
{
    std::vector<fs::path> names;
    std::error_code ec;
    // A folder that cannot be opened, or an error partway through, gives what was listed so far,
    // possibly nothing.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename());
    }
    return names;
}

bool place_is_free(const fs::path& top, const fs::path& path)
{
    fs::path at = top;
    // Each step on the way must be missing or a real folder. With top/a/b, a file or a link at "a"
    // gives false. After that, the last name itself must be free.
    for (const fs::path& step : path.parent_path()) {
        at /= step;
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(at, ec);
        if (fs::exists(status) && !fs::is_directory(status)) {
            return false;
        }
    }
    return !orvex::name_taken(top / path);
}

std::map<std::string, std::string> hash_tree(const fs::path& top)
{
    std::map<std::string, std::string> sums;
    std::error_code ec;
    // A single file maps under the empty key, so two single files compare by their one digest.
    if (fs::is_regular_file(fs::symlink_status(top, ec))) {
        sums[""] = orvex::sha256_file(top.string());
        return sums;
    }
    std::vector<std::pair<std::string, fs::path>> files;
    for (fs::recursive_directory_iterator it(top, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) {
            files.emplace_back(it->path().lexically_relative(top).generic_string(), it->path());
        }
    }
    // A carried folder is mostly big files: a few of them at once keep the
    // check close to the cost of reading them.
    std::vector<std::string> digests(files.size());
    // Each worker takes the next index atomically and writes only its own digests slot, so no lock
    // is needed. The joins finish before digests is read.
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < files.size(); i = next++) {
            digests[i] = orvex::sha256_file(files[i].second.string());
        }
    };
    // At most 4 hashers, the caller included. A hardware_concurrency of 0 counts as 1, so helpers
    // is 0 to 3, and the loop starts no more helpers than there are files beyond the first. With 8
    // cores and 2 files, one helper starts.
    const unsigned helpers = std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), 4) - 1;
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < helpers && i + 1 < files.size(); ++i) {
        threads.emplace_back(work);
    }
    work();
    for (std::thread& thread : threads) {
        if (thread.joinable()) {
            thread.join();
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        sums[files[i].first] = digests[i];
    }
    return sums;
}

bool copy_verified(const fs::path& source, const fs::path& target, std::string* error)
{
    // "game.bin" gives "game.bin.part" beside it; a part left from before is removed first.
    const fs::path part = target.parent_path() / (target.filename().string() + ".part");
    std::error_code ec;
    orvex::step_remove_all(part, ec);
    const fs::file_status status = fs::symlink_status(source, ec);
    if (const int refused = orvex::file_step(orvex::FileStep::write, part); refused != 0) {
        set_error(error, std::error_code(refused, std::generic_category()).message());
        return false;
    }
    bool same = false;
    if (fs::is_symlink(status)) {
        // A link goes over as the link it is: following it would copy (or
        // refuse) whatever it points at.
        const fs::path to = fs::read_symlink(source, ec);
        if (!ec) {
            fs::create_symlink(to, part, ec);
        }
        if (ec) {
            set_error(error, ec.message());
            return false;
        }
        // A link is checked by reading its target back, not by hashing.
        same = fs::read_symlink(part, ec) == to && !ec;
    } else {
        // The original is hashed while it is copied: the check then costs
        // one more read, of the copy.
        std::future<std::map<std::string, std::string>> source_sums =
            std::async(std::launch::async, [source] { return hash_tree(source); });
        if (fs::is_directory(status)) {
            const orvex::CopyResult copied = orvex::copy_folder(source.string(), part.string(), {}, {});
            if (!copied.ok) {
                set_error(error, copied.no_room ? "there is not room for it" : copied.message);
                return false;
            }
        } else if (!fs::copy_file(source, part, fs::copy_options::none, ec)) {
            set_error(error, ec ? ec.message() : "the copy was not made");
            orvex::step_remove_all(part, ec);
            return false;
        }
        // A file that differs, is missing or is extra in either tree makes the maps unequal.
        same = hash_tree(part) == source_sums.get();
    }
    if (!same) {
        orvex::step_remove_all(part, ec);
        set_error(error, "the copy did not match the original");
        return false;
    }
    // The rename comes last, so the target name only ever appears holding the whole, checked copy.
    if (!orvex::step_rename(part, target, ec)) {
        set_error(error, ec.message());
        std::error_code ignored;
        orvex::step_remove_all(part, ignored);
        return false;
    }
    return true;
}

} // namespace sdlfe::games
