/*
 * Puts a portable launcher update in place: the zip is unpacked into a staging folder inside the
 * copy's folder, each staged file gets an aside name for the file it will replace, and that plan
 * is journalled before anything is renamed. Old files are then renamed aside and new ones in,
 * "kv3launcher" last. Any failure goes through undo_update, which reverses the recorded moves. On
 * success the asides are retired and the journal and staging are cleared. recover_portable_update
 * reads the same journal at start to finish or undo a run a stop cut short.
 */
#include "games/self_update/apply_update.h"

#include "games/install/unpack_package.h"
#include "games/self_update/update_journal.h"
#include "games/work_folders.h"
#include "orvex/files/file_steps.h"
#include "orvex/files/paths/path_kind.h"
#include "upgrades/self_update/update_leftovers.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <system_error>

namespace sdlfe {

namespace fs = std::filesystem;

namespace {

// Must be a regular file in the zip, is moved in last and is what result.detail names.
const char* const program_name = "kv3launcher";
// The staged marker at the top of the zip, never moved into the folder.
const char* const marker_name = "portable.txt";

// Regular files below the staging folder (links followed), relative, the
// staging marker left out. A walk error ends the walk.
std::vector<fs::path> staged_files(const fs::path& staging)
{
    std::vector<fs::path> files;
    std::error_code ec;
    fs::recursive_directory_iterator walk(staging, ec);
    for (; !ec && walk != fs::recursive_directory_iterator(); walk.increment(ec)) {
        std::error_code kind_ec;
        // is_regular_file follows links, so a link to a regular file is listed; an error checking
        // an entry leaves that entry out.
        if (walk->path().filename() != games::staging_marker && fs::is_regular_file(walk->path(), kind_ec)) {
            files.push_back(walk->path().lexically_relative(staging));
        }
    }
    return files;
}

// The name a replaced file waits under: ".update-old", then ".update-old1"
// and so on, clearing a stale one on the way when it goes. `avoid` holds
// the names already planned or moved into.
bool choose_aside(const fs::path& target, std::set<fs::path>& avoid, fs::path& aside)
{
    // At most 1000 names are tried, ".update-old" through ".update-old999"; false when every one
    // is planned or still taken.
    for (int n = 0; n < 1000; ++n) {
        const fs::path name = target.string() + ".update-old" + (n == 0 ? std::string() : std::to_string(n));
        // `avoid` holds every planned target as well, so for a zip that itself carries
        // "a.update-old", target "a" gets "a.update-old1".
        if (avoid.count(name) != 0) {
            continue;
        }
        std::error_code ec;
        // A name left by an earlier update is removed; when that fails the name stays taken and
        // the next number is tried.
        if (orvex::name_taken(name)) {
            orvex::step_remove(name, ec);
        }
        if (!orvex::name_taken(name)) {
            avoid.insert(name);
            aside = name;
            return true;
        }
    }
    return false;
}

UpdateApplied refused(const std::string& message)
{
    UpdateApplied result;
    result.message = message;
    return result;
}

} // namespace

bool launcher_last(const fs::path& a, const fs::path& b)
{
    // Only the exact top-level path "kv3launcher" sorts last: {"kv3launcher", "lib/x.so", "data"}
    // becomes data, lib/x.so, kv3launcher.
    const bool a_program = a == program_name;
    const bool b_program = b == program_name;
    if (a_program != b_program) {
        return b_program;
    }
    return a < b;
}

UpdateApplied undo_update(const std::vector<UpdateMove>& moves, const fs::path& staging, const fs::path& folder,
                          UpdateApplied result, const std::string& reason)
{
    bool all_back = true;
    // Moves are reversed newest first, so "kv3launcher", moved in last, goes back first.
    for (auto move = moves.rbegin(); move != moves.rend(); ++move) {
        // The new file returns to its place in staging, so a later retry finds it there again.
        const fs::path back = staging / move->target.lexically_relative(folder);
        std::error_code ec;
        fs::create_directories(back.parent_path(), ec);
        // The old file only returns over a new one that went back: a new file
        // left in place must not be mistaken for the old one later.
        if (!orvex::step_rename(move->target, back, ec)) {
            all_back = false;
            continue;
        }
        if (move->moved_aside && !orvex::step_rename(move->aside, move->target, ec)) {
            all_back = false;
        }
    }
    // Only a full return clears the journal and staging; otherwise both stay so
    // recover_portable_update retries at the next start.
    if (all_back) {
        remove_update_journal(folder);
        games::clear_staging(staging.string());
    } else {
        std::printf("kv3: launcher: update: not every file went back: the next start tries again\n");
    }
    std::printf("kv3: launcher: update: undone: %s\n", reason.c_str());
    // Only ok and message are set; any detail passed in is kept.
    result.ok = false;
    result.message = "The update could not be put in place (" + reason + "): this copy is as it was.";
    return result;
}

UpdateApplied apply_portable_update(const std::string& zip, const std::string& folder_text)
{
    const fs::path folder(folder_text);
    const fs::path staging = folder / update_staging_name;
    std::printf("kv3: launcher: update: a portable copy at %s, replaced from %s\n", folder_text.c_str(),
                fs::path(zip).filename().c_str());
    std::error_code ec;
    if (folder_text.empty() || !fs::is_directory(folder, ec)) {
        return refused("The update could not be unpacked (" +
                       (folder_text.empty() ? std::string("this copy's folder is not known")
                                            : folder_text + " is not a folder") +
                       "): nothing was changed.");
    }
    std::string error;
    // The staging folder is cleared on every refusal from here on, so nothing unpacked is left
    // behind.
    if (!games::unpack_package(zip, staging.string(), &error)) {
        games::clear_staging(staging.string());
        return refused("The update could not be unpacked (" + error + "): nothing was changed.");
    }
    const fs::path staged_program = staging / program_name;
    // symlink_status is used, so a link named "kv3launcher" does not count as the program.
    if (fs::symlink_status(staged_program, ec).type() != fs::file_type::regular) {
        games::clear_staging(staging.string());
        return refused("The downloaded zip holds no kv3launcher: nothing was changed.");
    }
    // A zip keeps no file modes: the program must be startable once in place.
    fs::permissions(staged_program, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, ec);

    std::vector<fs::path> files = staged_files(staging);
    // Only the marker at the top of the staging folder is dropped, so this copy's own
    // "portable.txt" is never replaced.
    files.erase(std::remove(files.begin(), files.end(), fs::path(marker_name)), files.end());
    std::sort(files.begin(), files.end(), launcher_last);

    UpdateApplied result;
    std::vector<UpdateMove> moves;
    std::set<fs::path> avoid;
    // Seeding `avoid` with every target keeps an aside name from landing on a file about to be
    // moved in.
    for (const fs::path& rel : files) {
        avoid.insert(folder / rel);
    }
    // The plan: every aside name is chosen and journalled before the first
    // rename.
    std::vector<JournalMove> plan;
    std::vector<fs::path> asides;
    for (const fs::path& rel : files) {
        const fs::path target = folder / rel;
        fs::path aside;
        // Only an existing target needs an aside; an empty aside in the plan marks a file new to
        // the folder. No rename has happened yet, so `moves` is empty and undo_update only clears
        // staging.
        if (orvex::name_taken(target) && !choose_aside(target, avoid, aside)) {
            return undo_update(moves, staging, folder, result,
                               rel.generic_string() + " could not be moved aside: no free name beside it");
        }
        asides.push_back(aside);
        // Both paths go into the journal relative to `folder`, with forward slashes.
        plan.push_back({rel.generic_string(), aside.empty() ? std::string() : aside.lexically_relative(folder).generic_string()});
    }
    // The journal is written before the first rename; when it fails, nothing in the folder has
    // moved.
    if (!write_update_journal(folder, plan, ec)) {
        return undo_update(moves, staging, folder, result, "the update's journal could not be written (" + ec.message() + ")");
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const fs::path& rel = files[i];
        UpdateMove move;
        move.target = folder / rel;
        move.aside = asides[i];
        if (!move.aside.empty()) {
            // The aside name was freed while planning, so this rename does not overwrite anything.
            if (!orvex::step_rename(move.target, move.aside, ec)) {
                return undo_update(moves, staging, folder, result,
                                   rel.generic_string() + " could not be moved aside: " + ec.message());
            }
            move.moved_aside = true;
        } else {
            // A file new to the folder may need subfolders the old copy lacked.
            fs::create_directories(move.target.parent_path(), ec);
        }
        // This file is not in `moves` yet, so its own aside is renamed back here before
        // undo_update reverses the earlier files.
        if (!orvex::step_rename(staging / rel, move.target, ec)) {
            // Kept before `ec` is reused by the rename back.
            const std::string message = ec.message();
            if (move.moved_aside) {
                orvex::step_rename(move.aside, move.target, ec);
            }
            return undo_update(moves, staging, folder, result,
                               rel.generic_string() + " could not be put in place: " + message);
        }
        moves.push_back(move);
    }
    std::vector<fs::path> made_aside;
    for (const UpdateMove& move : moves) {
        if (move.moved_aside) {
            made_aside.push_back(move.aside);
        }
    }
    // Each aside is removed; those that stay are listed as leftovers. `left` counts the whole
    // list, earlier entries included.
    const std::size_t left = retire_asides(folder, made_aside);
    // The journal goes only after the asides are retired: a stop before this leaves a journal with
    // every file in, which recovery finishes.
    remove_update_journal(folder);
    games::clear_staging(staging.string());
    std::printf("kv3: launcher: update: %zu files put in place, %zu old ones left for the next start\n",
                moves.size(), left);
    result.ok = true;
    result.message = "Updated in place: the Hexfall launcher starts again now.";
    result.detail = (folder / program_name).string();
    return result;
}

void recover_portable_update(const fs::path& folder)
{
    // A write of the journal or the leftovers list that a stop cut short.
    for (const char* name : {update_journal_name, update_leftovers_name}) {
        std::error_code ec;
        // Only a regular ".part" file is removed; anything else of that name is left alone.
        if (fs::symlink_status(folder / (std::string(name) + ".part"), ec).type() == fs::file_type::regular) {
            fs::remove(folder / (std::string(name) + ".part"), ec);
        }
    }
    const std::optional<std::vector<JournalMove>> journal = read_update_journal(folder);
    if (!journal) {
        return;
    }
    const fs::path staging = folder / update_staging_name;
    bool all_in = true;
    for (const JournalMove& move : *journal) {
        // A file counts as in when it is gone from staging and present in the folder. An
        // unreadable journal reads as an empty list, so it counts as all in and only the tidying
        // runs.
        if (orvex::name_taken(staging / move.rel) || !orvex::name_taken(folder / move.rel)) {
            all_in = false;
        }
    }
    if (all_in) {
        // Every new file is in: the update only lacked its tidying.
        std::vector<fs::path> asides;
        for (const JournalMove& move : *journal) {
            if (!move.aside.empty()) {
                asides.push_back(folder / move.aside);
            }
        }
        retire_asides(folder, asides);
        remove_update_journal(folder);
        games::clear_staging(staging.string());
        std::printf("kv3: launcher: update: the update a stop cut short was finished\n");
        return;
    }
    std::vector<UpdateMove> moves;
    for (const JournalMove& move : *journal) {
        const fs::path target = folder / move.rel;
        const fs::path aside = move.aside.empty() ? fs::path() : folder / move.aside;
        // A file that left staging and stands in the folder was moved in: it joins the moves to
        // reverse, with its aside restored when one was planned.
        if (!orvex::name_taken(staging / move.rel) && orvex::name_taken(target)) {
            moves.push_back({target, aside, !move.aside.empty()});
        } else if (!move.aside.empty() && orvex::name_taken(aside) && !orvex::name_taken(target)) {
            // Moved aside, the new file not yet in: the last move reached.
            std::error_code ec;
            // When this fails, the function stops with the journal kept, so the next start tries
            // again.
            if (!orvex::step_rename(aside, target, ec)) {
                std::printf("kv3: launcher: update: %s could not go back (%s): the next start tries again\n",
                            move.rel.c_str(), ec.message().c_str());
                return;
            }
        }
    }
    // The returned result is not used: recovery only logs.
    undo_update(moves, staging, folder, UpdateApplied{}, "a stop cut the last update short");
}

} // namespace sdlfe
