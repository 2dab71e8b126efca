/*
 * Works out where each needed game's files are, and ends the needs step once every row has a
 * place. look_for_needs pairs the rows with the game's needs. A row keeps its place if that place
 * still names a folder. Otherwise the game's find hook is asked first, and then the candidate
 * folders are tried in order. all_needs_found copies every row's place into needs_places in row
 * order and ends the run with outcome 0.
 */
#include "orvex/setup/screen/screen.h"

#include "orvex/originals/needs.h"
#include "orvex/setup/jobs/need_hooks.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace orvex::sdl {

namespace {

bool is_existing_folder(const std::string& path)
{
    // With an error code, status reports failure without throwing, so a missing or unreadable path
    // counts as no folder.
    std::error_code ec;
    return std::filesystem::is_directory(std::filesystem::status(path, ec));
}

} // namespace

void Screen::look_for_needs()
{
    // The loop stops at the shorter of rows and needs, so surplus entries on either side are left
    // untouched.
    for (std::size_t i = 0; i < rows.size() && i < game->needs.size(); ++i) {
        NeedRow& row = rows[i];
        if (!row.place.empty() && is_existing_folder(row.place)) {
            continue;
        }
        const Need& need = game->needs[i];
        row.place = ask_find_hook(need);
        if (row.place.empty()) {
            // A candidate is taken only if it exists and the game's check accepts it; the first
            // such candidate wins.
            for (const std::string& candidate :
                 orvex::need_candidates(need.family_folder_name, need.data_folder_name, options.all_users_family)) {
                if (!candidate.empty() && is_existing_folder(candidate) && checks_out(need, candidate)) {
                    row.place = candidate;
                    break;
                }
            }
        }
        if (!row.place.empty()) {
            row.note.clear();
            log("needs: %s found at %s", need.need_name, row.place);
        } else if (row.note.empty()) {
            row.note = "not found on this computer";
        }
    }
}

void Screen::all_needs_found()
{
    needs_places.clear();
    for (const NeedRow& row : rows) {
        needs_places.push_back(row.place);
    }
    log("needs: all found");
    finished = true;
    outcome = 0;
}

} // namespace orvex::sdl
