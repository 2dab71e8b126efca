/*
 * Decides whether the running game copy may replace itself, returning the refusal text for the
 * player or an empty text. can_update_itself runs its checks in a fixed order: the copy kind, the
 * program's own path, and a launcher record, after which the Windows setup kinds pass early. For
 * every other kind, copy_place locates the copy's place, which is then checked against the drive's
 * root, against its manifest for a folder copy (folder_refusal), and with a write probe in the
 * folder that holds it. The first check that fails decides the message.
 */
#include "orvex/update/apply/can_update_itself.h"

#include "orvex/files/folders/foreign_files.h"
#include "orvex/files/copies/put_in_place.h"
#include "orvex/files/folders/write_probe.h"
#include "orvex/originals/game_records.h"
#include "orvex/text/join_texts.h"
#include "orvex/update/copy_kind.h"
#include "orvex/update/apply/copy_place.h"
#include "orvex/update/update_line.h"
#include "orvex/update/apply/update_siblings.h"

#include <vector>

namespace fs = std::filesystem;

namespace orvex::sdl {

namespace {

// The most names of foreign files a refusal lists.
constexpr std::size_t kMostForeignNames = 3;

bool is_windows_setup(int kind)
{
    return kind == static_cast<int>(CopyKind::windows_setup_user) ||
           kind == static_cast<int>(CopyKind::windows_setup_machine);
}

bool is_unknown_or_development(int kind)
{
    // Numbers below 0 or above mac_app also count as unknown, so a kind number from outside cannot
    // select an unexpected kind.
    return kind == static_cast<int>(CopyKind::unknown) || kind == static_cast<int>(CopyKind::development) ||
           kind < 0 || kind > static_cast<int>(CopyKind::mac_app);
}

// Why a folder copy cannot be replaced whole; empty when it can.
std::string folder_refusal(const fs::path& place, const std::vector<std::string>& carried)
{
    bool no_manifest = false;
    bool incomplete = false;
    // The two flags are set here as well, and no_manifest is tested first, so its message wins
    // over the list of foreign names and over incomplete.
    const std::vector<std::string> names =
        orvex::files_not_in_manifest(place.string(), orvex::player_entries(place, carried), kMostForeignNames,
                                     &no_manifest, &incomplete);
    if (no_manifest) {
        return "This copy's folder (" + place.string() +
               ") has no record of the game's files, so it can't update itself: get the new version from its "
               "release page.";
    }
    if (!names.empty()) {
        const std::string listed = orvex::join_texts(names, ", ");
        // Only this refusal is also printed on the update line, with the names included.
        orvex::print_update_line("refused: " + place.string() + " holds files the game's record doesn't name: " +
                                 listed);
        return "This copy's folder (" + place.string() + ") also holds other files (" + listed +
               "), and an update replaces the whole folder, so it can't update itself: get the new version from "
               "its release page, or move the game into a folder of its own.";
    }
    if (incomplete) {
        return "Not everything in this copy's folder (" + place.string() +
               ") could be checked, and an update replaces the whole folder, so it can't update itself: get the "
               "new version from its release page.";
    }
    return {};
}

// The folder that holds the place, a trailing '/' of the place passed over.
fs::path place_folder(const fs::path& place)
{
    const fs::path folder = fs::path(orvex::beside(place.string(), "")).parent_path();
    // A relative place lies in the working folder.
    return folder.empty() ? fs::path(".") : folder;
}

}  // namespace

std::string can_update_itself(const UpdateSource& source, int kind)
{
    if (is_unknown_or_development(kind)) {
        return "This copy can't update itself: get the new version from its release page.";
    }
    const std::string program_file = orvex::own_program_path();
    if (program_file.empty()) {
        return "This copy runs from a place it can't replace itself in (Downloads or its disk image). Move it to "
               "Applications, start it from there, and update again.";
    }
    // Tested before the Windows setup kinds, so a copy the launcher installed is refused whatever
    // its kind.
    if (orvex::has_game_record(program_file)) {
        return "The launcher installed this copy: update it from the launcher.";
    }
    // Setup kinds skip the place, manifest and write checks that follow.
    if (is_windows_setup(kind)) {
        return {};
    }
    const fs::path place = copy_place(source, kind, program_file, nullptr);
    if (place.empty()) {
        return "This copy is not inside a Mac app, so it can't update itself.";
    }
    // A root such as "/" has no relative path, so a place at the top of a drive is refused here.
    if (!place.has_relative_path()) {
        return "This copy sits at the top of its drive (" + place.string() +
               "), so it can't update itself: move its files into a folder, or get the new version from its "
               "release page.";
    }
    // Only a folder copy is checked against its manifest.
    if (kind == static_cast<int>(CopyKind::folder)) {
        if (std::string refusal = folder_refusal(place, source.carried); !refusal.empty()) {
            return refusal;
        }
    }
    // A probe of a unique name: a file of the player's is never touched.
    const fs::path folder = place_folder(place);
    // The probe tests the folder that holds the place, so for a folder copy it is the parent
    // folder that must be writable, not the copy's own folder.
    if (!orvex::write_probe(folder)) {
        return "This copy's folder (" + folder.string() +
               ") can't be changed by this user, so it can't update itself: get the new version from its release "
               "page.";
    }
    return {};
}

}  // namespace orvex::sdl
