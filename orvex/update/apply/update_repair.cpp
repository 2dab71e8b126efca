#include "orvex/update/apply/update_repair.h"

#include "orvex/files/file_steps.h"
#include "orvex/files/paths/path_kind.h"
#include "orvex/files/copies/put_in_place.h"
#include "orvex/update/apply/update_siblings.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace orvex {

namespace {

constexpr const char* kStopped = " (an update had stopped part way)";
// The most names tried for an entry kept beside its namesake.
constexpr int kKeptNames = 100;

// Whether `a` was last changed before `b` (or at the same moment).
bool changed_no_later(const fs::path& a, const fs::path& b)
{
    struct stat first {};
    struct stat second {};
    if (::lstat(a.c_str(), &first) != 0 || ::lstat(b.c_str(), &second) != 0) {
        return true;
    }
    if (first.st_mtim.tv_sec != second.st_mtim.tv_sec) {
        return first.st_mtim.tv_sec < second.st_mtim.tv_sec;
    }
    return first.st_mtim.tv_nsec <= second.st_mtim.tv_nsec;
}

// A free name beside `entry` in its folder: "<name>.kept", then
// "<name>.kept-2" and up; empty when all are taken.
fs::path kept_name(const fs::path& entry)
{
    const std::string base = entry.string() + kKeptSuffix;
    for (int number = 1; number <= kKeptNames; ++number) {
        const fs::path name = number == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(number));
        if (!name_taken(name)) {
            return name;
        }
    }
    return {};
}

// The sibling's entry and the installed folder's namesake (one a start made
// since, or one the game wrote while the swap ran) are both the player's:
// both stay in the installed folder, the older one renamed beside the
// other, so that the sibling holds nothing of the player's any more.
void keep_both(const fs::path& entry, const fs::path& namesake, std::vector<std::string>& notes)
{
    const fs::path beside = kept_name(namesake);
    std::error_code ec;
    if (beside.empty()) {
        ec = std::make_error_code(std::errc::file_exists);
    } else if (changed_no_later(entry, namesake)) {
        if (step_rename_no_replace(entry, beside, ec)) {
            notes.push_back(entry.string() + " kept as " + beside.string() + ", beside the newer " +
                            namesake.string() + kStopped);
            return;
        }
    } else if (step_rename_no_replace(namesake, beside, ec)) {
        if (step_rename_no_replace(entry, namesake, ec)) {
            notes.push_back(namesake.string() + " kept as " + beside.string() + ", and the newer " + entry.string() +
                            " moved back in its place" + kStopped);
            return;
        }
        std::error_code ignored;
        step_rename_no_replace(beside, namesake, ignored);
    }
    notes.push_back(entry.string() + " could not be kept beside " + namesake.string() + " (" + ec.message() +
                    "): it stays where it is");
}

// The player's entries of one marked sibling back in `installed`: those it
// lacks moved back, those it has kept both.
void carry_back(const fs::path& sibling, const fs::path& installed, const std::vector<std::string>& carried,
                std::vector<std::string>& notes)
{
    if (!holds_update_mark(sibling)) {
        return;
    }
    for (const std::string& name : player_entries(sibling, carried)) {
        const fs::path entry = sibling / name;
        if (!name_taken(entry)) {
            continue;
        }
        if (name_taken(installed / name)) {
            keep_both(entry, installed / name, notes);
            continue;
        }
        std::error_code ec;
        if (step_rename_no_replace(entry, installed / name, ec)) {
            notes.push_back(entry.string() + " moved back into " + installed.string() + kStopped);
        } else {
            notes.push_back(entry.string() + " could not be moved back into " + installed.string() + " (" +
                            ec.message() + ")");
        }
    }
}

// Removes a sibling that an update left, unless something of the player's
// is still in it; the note, and whether it stays.
std::vector<std::string> remove_left_copy(const fs::path& sibling, const std::vector<std::string>& carried,
                                          bool* stays)
{
    if (stays != nullptr) {
        *stays = false;
    }
    if (!name_taken(sibling)) {
        return {};
    }
    const auto stay = [stays](std::string note) {
        if (stays != nullptr) {
            *stays = true;
        }
        return std::vector<std::string>{std::move(note)};
    };
    if (!is_update_leftover(sibling)) {
        return stay(sibling.string() +
                    " is in the way and is not this game's: it stays, and the game can't update while it is there");
    }
    if (const std::string kept = kept_entry_in(sibling, carried); !kept.empty()) {
        return stay(sibling.string() + " (left by an earlier update) holds " + kept +
                    ", which is the player's: it stays, and the game can't update while it is there");
    }
    std::error_code ec;
    if (!remove_update_copy(sibling, ec)) {
        return stay(sibling.string() + " (left by an earlier update) could not be removed (" + ec.message() + ")");
    }
    return {sibling.string() + " (left by an earlier update) removed"};
}

} // namespace

std::vector<std::string> repair_interrupted_update(const std::string& installed_text,
                                                   const std::vector<std::string>& carried,
                                                   const std::string& /*program*/)
{
    std::vector<std::string> notes;
    const fs::path installed = beside(installed_text, "");
    const fs::path fresh = new_sibling(installed_text);
    const fs::path old = old_sibling(installed_text);
    std::error_code ec;
    // Only the first of two renames was taken: the old copy comes back, and
    // the carried entries with it from the new one below.
    if (!name_taken(installed) && holds_update_mark(old)) {
        if (step_rename_no_replace(old, installed, ec)) {
            notes.push_back(old.string() + " moved back to " + installed.string() + kStopped);
        } else {
            notes.push_back(old.string() + " could not be moved back to " + installed.string() + " (" + ec.message() +
                            ")");
        }
    }
    if (!is_folder(installed)) {
        return notes;
    }
    carry_back(fresh, installed, carried, notes);
    carry_back(old, installed, carried, notes);
    if (is_real_folder(installed)) {
        remove_update_mark(installed, ec);
    }
    return notes;
}

std::vector<std::string> remove_left_old_copy(const std::string& installed, const std::string& /*program*/,
                                              bool* stays, const std::vector<std::string>& carried)
{
    return remove_left_copy(old_sibling(installed), carried, stays);
}

std::vector<std::string> remove_left_new_copy(const std::string& installed, const std::vector<std::string>& carried)
{
    return remove_left_copy(new_sibling(installed), carried, nullptr);
}

} // namespace orvex
