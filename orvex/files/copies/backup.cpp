#include "orvex/files/copies/backup.h"

#include "orvex/text/code_page.h"
#include "orvex/files/copies/copy_folder.h"
#include "orvex/files/file_steps.h"
#include "orvex/files/paths/path_inside.h"
#include "orvex/files/paths/relative_path.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <system_error>

namespace orvex {

namespace {

namespace fs = std::filesystem;

const char* const note_name = "rewrought-backup.txt";
// The time stamp of a backup's name and the space after it.
constexpr std::size_t kind_starts = 20;

std::string time_stamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H.%M.%S", &local);
    return text;
}

// Something is there, a link or a file of any kind; an error counts as
// nothing there, and the step that writes there then says so.
bool taken(const fs::path& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

std::string numbered(const std::string& base, int number)
{
    return base + " (" + std::to_string(number) + ")";
}

// `place`, or when something is already there (or it is the note file's
// place), the same place numbered before its extension: "options (2).ini".
std::string free_place(const fs::path& staging, const std::string& place)
{
    auto used = [&staging](const std::string& candidate) {
        return candidate == note_name || taken(staging / candidate);
    };
    if (!used(place)) {
        return place;
    }
    const fs::path path(place);
    const std::string stem = path_text_or(path.stem(), "");
    const std::string extension = path_text_or(path.extension(), "");
    for (int number = 2;; ++number) {
        const std::string candidate = path_text_or(path.parent_path() / (numbered(stem, number) + extension), "");
        if (!used(candidate)) {
            return candidate;
        }
    }
}

// The entry's own last name; a trailing '/' does not count as a part.
std::string last_name(const fs::path& entry)
{
    const fs::path name = entry.has_filename() ? entry.filename() : entry.parent_path().filename();
    return path_text_or(name, "");
}

std::string note_text(const std::string& kind)
{
    return "# A backup the game made (" + kind + "); the oldest of its kind are removed as new ones come.\nwhat=" +
           kind + "\n";
}

bool is_backup_of(const fs::directory_entry& entry, const std::string& kind)
{
    std::string name;
    std::error_code ec;
    if (!path_text(entry.path().filename(), name) || !entry.is_directory(ec) || name.size() <= kind_starts) {
        return false;
    }
    const std::string after = name.substr(kind_starts);
    if (!after.starts_with(kind)) {
        return false;
    }
    const std::string rest = after.substr(kind.size());
    if (!rest.empty() && !(rest.size() >= 2 && rest.starts_with(" ("))) {
        return false;
    }
    return fs::is_regular_file(entry.path() / note_name, ec);
}

// Every file and folder of the backup being made, then the backup's own
// folder, flushed to the disk; links are flushed with their folders.
bool flush_tree(const fs::path& top)
{
    std::error_code ec;
    for (fs::recursive_directory_iterator walk(top, ec); !ec && walk != fs::recursive_directory_iterator();
         walk.increment(ec)) {
        std::error_code kind_ec;
        const fs::file_status status = walk->symlink_status(kind_ec);
        if (kind_ec) {
            return false;
        }
        if ((fs::is_regular_file(status) || fs::is_directory(status)) && !sync_path(walk->path())) {
            return false;
        }
    }
    return !ec && sync_path(top);
}

void remove_old_backups(const fs::path& backups, const std::string& kind, std::int32_t keep)
{
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(backups, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (is_backup_of(*it, kind)) {
            found.push_back(it->path());
        }
    }
    // The names begin with the time, so byte order is oldest first.
    std::sort(found.begin(), found.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().native() < b.filename().native(); });
    for (std::size_t i = 0; i + static_cast<std::size_t>(keep) < found.size(); ++i) {
        std::error_code ignored;
        fs::remove_all(found[i], ignored);
    }
}

} // namespace

BackupResult make_backup(const std::string& folder, const std::vector<std::string>& entries,
                         const std::string& kind, std::int32_t keep, BackupLinks links)
{
    BackupResult result;
    std::error_code ec;
    const fs::path backups = fs::path(folder) / "Backups";
    fs::create_directories(backups, ec);
    if (ec) {
        result.message = "the Backups folder could not be made (" + ec.message() + ")";
        return result;
    }

    const std::string base = time_stamp() + " " + kind;
    std::string name = base;
    for (int number = 2; taken(backups / name) || taken(backups / (name + ".part")); ++number) {
        name = numbered(base, number);
    }
    const fs::path staging = backups / (name + ".part");
    // Made here or not at all: a folder of that name that appeared since is
    // someone else's.
    if (::mkdir(staging.c_str(), 0777) != 0) {
        result.message = "the backup's folder could not be made (" +
                         std::error_code(errno, std::generic_category()).message() + ")";
        return result;
    }
    auto fail = [&result, &staging](std::string message) {
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        result.message = std::move(message);
        return result;
    };

    fs::path game = fs::weakly_canonical(folder, ec);
    if (ec) {
        game = folder;
    }
    const std::string game_text = path_text_or(game, folder);

    for (const std::string& given : entries) {
        fs::path entry(given);
        if (!entry.has_root_directory()) {
            entry = fs::path(folder) / entry;
        }
        const fs::file_status status = fs::symlink_status(entry, ec);
        if (ec || !fs::exists(status)) {
            continue;
        }
        const bool link = fs::is_symlink(status);
        if (link && links == BackupLinks::pass_over) {
            continue;
        }
        // A link's place is where the link itself stands, not its target's.
        fs::path canonical = link ? fs::weakly_canonical(entry.parent_path(), ec) / entry.filename()
                                  : fs::weakly_canonical(entry, ec);
        if (ec) {
            canonical = entry;
        }
        // is_inside follows a link to its target: a link stands inside
        // when its own folder is the game's folder or lies inside it.
        const bool inside = link ? canonical.parent_path() == game
                                       || is_inside(game_text, path_text_or(canonical.parent_path(), ""))
                                 : is_inside(game_text, path_text_or(canonical, given));
        std::string place;
        if (inside) {
            place = path_text_or(canonical.lexically_relative(game), "");
            std::replace(place.begin(), place.end(), '\\', '/');
        }
        if (place.empty() || place == ".") {
            place = last_name(entry);
        }
        place = plain_relative_path(place);
        if (place.empty()) {
            continue;
        }
        fs::create_directories((staging / place).parent_path(), ec);

        if (link) {
            const fs::path target = fs::read_symlink(entry, ec);
            if (!ec) {
                fs::create_symlink(target, staging / free_place(staging, place), ec);
            }
            if (ec) {
                return fail(given + " could not be copied (" + ec.message() + ")");
            }
        } else if (fs::is_directory(status)) {
            const std::string target = path_text_or(staging / free_place(staging, place), "");
            const CopyResult copy = copy_folder(path_text_or(entry, given), target, {}, {});
            if (!copy.ok) {
                return fail(given + " could not be copied (" + copy.message + ")");
            }
        } else if (fs::is_regular_file(status)) {
            fs::copy_file(entry, staging / free_place(staging, place), fs::copy_options::none, ec);
            if (ec) {
                return fail(given + " could not be copied (" + ec.message() + ")");
            }
        }
    }

    {
        std::ofstream note(staging / note_name, std::ios::binary | std::ios::trunc);
        note << note_text(kind);
        note.close();
        if (!note) {
            return fail("the backup could not be written");
        }
    }

    // On the disk before it takes its name: whoever relies on the backup
    // next (a reset, an update) may change the originals at once.
    if (!flush_tree(staging)) {
        return fail("the backup could not be written");
    }
    const fs::path finished = backups / name;
    // Never over a folder of that name made since the name was chosen: a
    // plain rename would take an empty one's place.
    if (!step_rename_no_replace(staging, finished, ec)) {
        return fail("the backup could not be finished (" + ec.message() + ")");
    }
    if (!sync_path(backups)) {
        // Finished but perhaps not for good: no backup to rely on.
        std::error_code ignored;
        fs::remove_all(finished, ignored);
        result.message = "the backup could not be finished (its folder could not be written to the disk)";
        return result;
    }
    result.ok = true;
    fs::path full = fs::absolute(finished, ec);
    if (ec) {
        full = finished;
    }
    result.folder = path_text_or(full, "");
    if (keep > 0) {
        remove_old_backups(backups, kind, keep);
    }
    return result;
}

} // namespace orvex
