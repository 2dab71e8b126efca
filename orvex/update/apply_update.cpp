#include "orvex/update/apply_update.h"

#include "orvex/files/copies/backup.h"
#include "orvex/files/file_steps.h"
#include "orvex/files/io/file_text.h"
#include "orvex/files/paths/path_kind.h"
#include "orvex/files/io/whole_file.h"
#include "orvex/originals/game_records.h"
#include "orvex/process/process.h"
#include "orvex/text/version_text.h"
#include "orvex/update/apply/can_update_itself.h"
#include "orvex/update/copy_kind.h"
#include "orvex/update/apply/copy_place.h"
#include "orvex/update/apply/folder_copy_repair.h"
#include "orvex/update/apply/new_copy_swap.h"
#include "orvex/update/apply/portable_mark.h"
#include "orvex/update/apply/restart_command.h"
#include "orvex/update/apply/start_detached.h"
#include "orvex/update/apply/update_appimage.h"
#include "orvex/update/apply/update_archive.h"
#include "orvex/update/update_names.h"
#include "orvex/update/notes/update_report.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace orvex::sdl {

namespace {

// How long an AppImage package's extractor may run.
constexpr int kUnpackSeconds = 120;
// The update backups kept in the user folder's "Backups".
constexpr int kBackupsKept = 5;
constexpr const char* kUnpackFolderName = "unpacked";
// In the user folder: the backup that a try which then failed made, named
// in its "Backups". Nothing of the player's was changed by that try, so the
// next try's backup takes its place: tries that fail never push the older
// backups out.
constexpr const char* kUnusedBackupNoteName = "orvex-update-backup.txt";
constexpr const char* kUnusedBackupKey = "backup=";

constexpr const char* kRestarting = "The game closes now and starts again updated.";
constexpr const char* kStartAgain = "The game is updated; start it again.";
constexpr const char* kNotPutInPlace = "The update could not be put in place: ";

ApplyResult failed(const std::string& backup, const std::string& message)
{
    return {.updated = false, .backup = backup, .message = message};
}

void remove_ignoring_errors(const fs::path& path)
{
    std::error_code ignored;
    orvex::step_remove_all(path, ignored);
}

void add_execute_permission(const fs::path& file)
{
    std::error_code ignored;
    fs::permissions(file, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, ignored);
}

// An update that stopped part way put right, and the copies left beside the
// place cleared; the refusal when something stays at the old copy's name.
std::string prepare_folder(const fs::path& place, const std::string& program, const std::vector<std::string>& carried,
                           const std::string& user_folder)
{
    if (repair_folder_copy(place, program, carried, user_folder)) {
        return place.string() +
               ".old is in the way and is not this game's: move it elsewhere, then the update can go on.";
    }
    return {};
}

fs::path unused_backup_note(const std::string& user_folder)
{
    return fs::path(user_folder) / kUnusedBackupNoteName;
}

// The backup an earlier try left unused, when the note names one that is
// still a folder of the user folder's "Backups"; "" otherwise.
fs::path unused_backup(const std::string& user_folder)
{
    if (user_folder.empty()) {
        return {};
    }
    const std::string note = orvex::read_bounded_file(unused_backup_note(user_folder).string(), 4096);
    const std::size_t at = note.find(std::string("\n") + kUnusedBackupKey);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t from = at + 1 + std::string(kUnusedBackupKey).size();
    const std::string name = note.substr(from, note.find('\n', from) - from);
    if (!orvex::plain_entry_name(name)) {
        return {};
    }
    const fs::path backup = fs::path(user_folder) / "Backups" / name;
    return orvex::is_real_folder(backup) ? backup : fs::path();
}

// Notes the backup of a try that failed, for the next try to take its place.
void note_unused_backup(const std::string& user_folder, const std::string& backup)
{
    if (!backup.empty() && !user_folder.empty()) {
        orvex::write_text_file(unused_backup_note(user_folder).string(),
                               "# The backup an update made before it failed; the next update's backup takes its "
                               "place (orvex-setup-kit)\n" +
                                   std::string(kUnusedBackupKey) + fs::path(backup).filename().string() + "\n");
    }
}

// The backup of the player's files named by the source; the failure's
// message when one was asked and could not be made. A backup that an
// earlier failed try left goes once this one is made.
std::string back_up(const UpdateSource& source, const std::string& user_folder, std::string* backup)
{
    const std::vector<std::string> names = source.backup_hook ? source.backup_hook() : source.backup;
    if (names.empty()) {
        return {};
    }
    const fs::path unused = unused_backup(user_folder);
    // One more is kept for the moment, so the unused one, not an older
    // backup, is the one that goes.
    const orvex::BackupResult made =
        orvex::make_backup(user_folder, names, "update", kBackupsKept + (unused.empty() ? 0 : 1));
    if (!made.ok) {
        return "Your files could not be backed up, so nothing was changed: " + made.message;
    }
    *backup = made.folder;
    std::error_code ignored;
    if (!unused.empty()) {
        orvex::step_remove_all(unused, ignored);
    }
    orvex::step_remove(unused_backup_note(user_folder), ignored);
    return {};
}

// Unpacks the package beside it and puts it in the place of the folder
// copy; the message when that failed, with `*in_place` telling that the new
// copy is in place all the same.
std::string replace_folder(const UpdateSource& source, const fs::path& place, const std::string& program,
                           const std::string& package, const std::string& program_file, bool* in_place)
{
    const fs::path package_folder = fs::path(package).parent_path();
    const fs::path unpacked = package_folder / kUnpackFolderName;
    // A stale unpack folder goes only from the game's update work folder:
    // beside a package anywhere else, a folder of that name may be the
    // player's, and the unpacker then finds it in the way.
    std::error_code ec;
    if (fs::is_regular_file(fs::symlink_status(package_folder / kUpdateMarkerName, ec))) {
        remove_ignoring_errors(unpacked);
    }
    std::string error;
    const bool done = orvex::is_appimage(package)
                          ? orvex::unpack_appimage(package, unpacked.string(), program, kUnpackSeconds, error)
                          : orvex::unpack_update_archive(package, unpacked.string(), error);
    if (!done) {
        return "The update could not be unpacked: " + error;
    }
    remove_ignoring_errors(package);
    if (!orvex::carry_portable_mark(place.string(), unpacked.string(), &error)) {
        remove_ignoring_errors(unpacked);
        return kNotPutInPlace + error;
    }
    const bool put = orvex::put_new_copy_in_place(unpacked.string(), place.string(), program, error, source.carried);
    remove_ignoring_errors(unpacked);
    if (!put) {
        return kNotPutInPlace + error;
    }
    add_execute_permission(program_file);
    *in_place = true;
    if (::access(program_file.c_str(), X_OK) != 0) {
        return "The update is in place, but " + program_file + " cannot be run: start it yourself after chmod +x.";
    }
    return {};
}

// Puts the AppImage package in the place of the running one; the message
// when that failed.
std::string replace_appimage(const fs::path& place, const std::string& package)
{
    add_execute_permission(package);
    std::string error;
    if (!orvex::put_new_copy_in_place(package, place.string(), "", error, {})) {
        return kNotPutInPlace + error;
    }
    remove_ignoring_errors(package);
    return {};
}

}  // namespace

ApplyResult apply_update(const UpdateSource& source, int kind, const std::string& user_folder,
                         const std::string& package, bool from_github, const std::string& new_tag,
                         const std::string& counts_address)
{
    if (std::string refusal = can_update_itself(source, kind); !refusal.empty()) {
        return failed({}, refusal);
    }
    const std::string program_file = orvex::own_program_path();
    std::string program;
    const fs::path place = copy_place(source, kind, program_file, &program);
    const bool folder_copy = kind == static_cast<int>(CopyKind::folder);
    const bool appimage_copy = kind == static_cast<int>(CopyKind::appimage);

    // Before anything is changed.
    if (folder_copy) {
        if (std::string refusal = prepare_folder(place, program, source.carried, user_folder);
            !refusal.empty()) {
            return failed({}, refusal);
        }
    }
    // An AppImage copy shares its package with the folder kind: anything
    // else would be put in place of the AppImage as the program.
    if (appimage_copy && !orvex::is_appimage(package)) {
        return failed({}, std::string(kNotPutInPlace) + "the downloaded package is not an AppImage");
    }

    std::string backup;
    if (std::string failure = back_up(source, user_folder, &backup); !failure.empty()) {
        return failed({}, failure);
    }

    const orvex::UpdateReport report{.from = orvex::version_in_tag(source.tag),
                                     .to = orvex::version_in_tag(new_tag),
                                     .counts = counts_address,
                                     .github = from_github,
                                     .agent = source.agent};
    const auto failed_after_backup = [&](const std::string& message) {
        note_unused_backup(user_folder, backup);
        return failed(backup, message);
    };
    std::vector<std::string> restart;
    if (folder_copy) {
        bool in_place = false;
        if (std::string failure = replace_folder(source, place, program, package, program_file, &in_place);
            !failure.empty()) {
            return in_place ? failed(backup, failure) : failed_after_backup(failure);
        }
        restart.push_back(program_file);
    } else if (appimage_copy) {
        if (std::string failure = replace_appimage(place, package); !failure.empty()) {
            return failed_after_backup(failure);
        }
        restart.push_back(place.string());
    } else {
        return failed_after_backup(
            "This copy can't update itself on this system: get the new version from its release page.");
    }

    orvex::write_update_report(user_folder, report);
    restart.insert(restart.end(), source.arguments.begin(), source.arguments.end());

    ApplyResult result{.updated = true, .backup = backup, .message = kRestarting};
    if (!source.restarts_itself &&
        !start_detached(orvex::restart_command(static_cast<unsigned long>(orvex::own_pid()), restart), "")) {
        result.message = kStartAgain;
    }
    return result;
}

}  // namespace orvex::sdl
