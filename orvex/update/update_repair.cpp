/*
 * Start-up repair after an interrupted folder swap runs in a fixed order: a marked old copy is
 * renamed back when the installed name is free, carried entries return from the marked new then
 * old sibling, and the installed folder's mark is cleared. Failures never stop the work; each
 * becomes a note for the caller.
 */
#include "orvex/update/update_repair.h"

#include "orvex/files/file_steps.h"
#include "orvex/files/path_kind.h"
#include "orvex/files/put_in_place.h"
#include "orvex/update/update_siblings.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace orvex {

namespace {

constexpr const char* kStopped = " (an update had stopped part way)";

// The carried entries that `installed` lacks, back from one marked sibling.
void carry_back(const fs::path& sibling, const fs::path& installed, const std::vector<std::string>& names,
                std::vector<std::string>& notes)
{
    // An unmarked sibling is not the update's own, so nothing is taken out of it.
    if (!holds_update_mark(sibling)) {
        return;
    }
    for (const std::string& name : names) {
        const fs::path entry = sibling / name;
        // An entry the installed copy already has wins, and fresh is tried before old, so a name
        // found in both comes back from the new sibling.
        if (name_taken(installed / name) || !name_taken(entry)) {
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
    // A path that is missing or no folder, for instance after a failed rename back, ends the
    // repair with the notes so far.
    if (!is_folder(installed)) {
        return notes;
    }
    const std::vector<std::string> names = plain_carried_names(carried);
    carry_back(fresh, installed, names, notes);
    carry_back(old, installed, names, notes);
    // The mark comes out only when is_real_folder holds, a separate test from is_folder above; a
    // failed removal gives no note.
    if (is_real_folder(installed)) {
        remove_update_mark(installed, ec);
    }
    return notes;
}

std::vector<std::string> remove_left_old_copy(const std::string& installed, const std::string& /*program*/,
                                              bool* stays)
{
    if (stays != nullptr) {
        *stays = false;
    }
    const fs::path old = old_sibling(installed);
    if (!name_taken(old)) {
        return {};
    }
    // Every note that leaves something at the old name goes through here, so *stays is true
    // exactly when such a note is returned.
    const auto stay = [stays](std::string note) {
        if (stays != nullptr) {
            *stays = true;
        }
        return std::vector<std::string>{std::move(note)};
    };
    if (!is_update_leftover(old)) {
        return stay(old.string() +
                    " is in the way and is not this game's: it stays, and the game can't update while it is there");
    }
    std::error_code ec;
    if (!remove_update_copy(old, ec)) {
        return stay(old.string() + " (left by an earlier update) could not be removed (" + ec.message() + ")");
    }
    return {old.string() + " (left by an earlier update) removed"};
}

} // namespace orvex
