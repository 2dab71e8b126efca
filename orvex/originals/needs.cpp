/*
 * Installs the files one game needs into a base folder under a claim, so concurrent setups never
 * fill the same place. choose_base picks the game's claimed folder in the family folder, else a
 * fallback folder under the family record folder. install_needed_files refuses a finished target
 * and takes the need claim. The caller's fill then writes a staging folder inside the claim; once
 * the claim is confirmed still its own, the copy is moved into place. Only after that is the claim
 * released and the records written. need_candidates names the same two targets without touching
 * the disk.
 */
#include "orvex/originals/needs.h"

#include "orvex/data/family_root.h"
#include "orvex/files/file_steps.h"
#include "orvex/originals/game_folder_mark.h"
#include "orvex/checks/manifest.h"
#include "orvex/originals/need_claim.h"
#include "orvex/files/paths/path_kind.h"
#include "orvex/files/copies/put_in_place.h"
#include "orvex/originals/shared_original.h"
#include "orvex/files/copies/swap_recovery.h"
#include "orvex/files/folders/write_probe.h"

#include <exception>
#include <filesystem>
#include <system_error>

namespace orvex {

namespace fs = std::filesystem;

namespace {

// Names both the final folder under the base and the staging folder inside the claim, as well as
// the paths need_candidates forms.
constexpr const char* kTargetName = "install";

NeedsResult failed(const std::string& message, bool other_setup = false)
{
    NeedsResult result;
    result.other_setup = other_setup;
    result.message = message;
    return result;
}

// Takes away a game's folder that this install made, while it holds no more
// than its two marks; anything else in it stays with the marks.
void remove_made_game_folder(const fs::path& folder)
{
    std::error_code ec;
    // Any listing error, or any entry other than the two marks, leaves the folder and its marks
    // untouched.
    for (fs::directory_iterator it(folder, ec), end; it != end; it.increment(ec)) {
        if (ec) {
            return;
        }
        const std::string name = it->path().filename().native();
        if (name != kGameFolderMarkName && name != kGamesMarkName) {
            return;
        }
    }
    if (ec) {
        return;
    }
    std::error_code ignored;
    // The marks go first and the folder last, once nothing else should be in it.
    step_remove(folder / kGameFolderMarkName, ignored);
    step_remove(folder / kGamesMarkName, ignored);
    step_remove(folder, ignored);
}

// The base the files go under, with `made` set when the game's folder did
// not exist before. Empty with `message` set when there is none.
fs::path choose_base(const std::string& folder_name, const std::string& game_key, const std::string& fallback_name,
                     bool shared_root_ok, fs::path& game_folder, bool& made, std::string& message)
{
    std::string note;
    const std::string family = needs_family_folder(shared_root_ok, note);
    if (!family.empty() && !folder_name.empty()) {
        game_folder = fs::path(family) / folder_name;
        // Tested before claiming, so it reflects the folder as it was before this install.
        made = !path_exists(game_folder);
        std::string refusal;
        if (claim_game_folder(game_folder.string(), game_key, refusal)) {
            return game_folder;
        }
        note = refusal;
        // A refused game folder is not ours to remove later; its refusal only reaches the final
        // message when the fallback is unavailable too.
        made = false;
    }
    const std::string record_folder = family_record_folder();
    if (!record_folder.empty() && !fallback_name.empty()) {
        const fs::path base = fs::path(record_folder) / fallback_name;
        std::error_code ec;
        // The error is not checked; is_folder alone decides whether the base is usable.
        fs::create_directories(base, ec);
        if (!is_folder(base)) {
            message = base.native() + " could not be made";
            return {};
        }
        return base;
    }
    message = "nowhere to put them (" + note + ")";
    return {};
}

// Runs the caller's fill; an escaping exception is its failure.
bool run_fill(const NeedsFill& fill, const fs::path& staging, std::string& error)
{
    // Only exceptions derived from std::exception become a failure with their text; any other
    // exception reaches the caller.
    try {
        return fill(staging.string(), error);
    } catch (const std::exception& thrown) {
        error = thrown.what();
        return false;
    }
}

// Moves the filled staging folder into the target: one rename when there is
// no target, else the inner swap that a crash cannot leave half done.
bool put_filled_copy(const fs::path& staging, const fs::path& target)
{
    std::error_code ec;
    if (!is_real_folder(target)) {
        // With no real folder at the target, the staging folder is simply renamed to it.
        return step_rename(staging, target, ec);
    }
    const std::string stage = stage_for(target.string());
    if (step_rename(staging, stage, ec)) {
        if (put_in_place(stage, target.string(), kManifestName, ec)) {
            return true;
        }
    }
    std::error_code ignored;
    // The stage is removed on failure, and with it the filled files once the first rename has
    // moved them there.
    step_remove_all(stage, ignored);
    return false;
}

} // namespace

std::string needs_family_folder(bool shared_root_ok, std::string& error)
{
    FamilyRoot record;
    std::string candidate;
    if (read_family_root(record) && (shared_root_ok || record.scope != "all")) {
        candidate = record.root;
    } else {
        candidate = home_family_folder();
    }
    if (candidate.empty()) {
        error = "no family folder can be named here";
        return {};
    }
    if (!can_write_at(candidate)) {
        error = candidate + " can't be written";
        return {};
    }
    return candidate;
}

bool folder_has_entries(const std::string& path)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status)) {
        return false;
    }
    if (!fs::is_directory(status)) {
        return true;
    }
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        if (!is_work_name(it->path().filename())) {
            return true;
        }
    }
    return false;
}

NeedsResult install_needed_files(const std::string& folder_name, const std::string& game_key,
                                 const std::string& fallback_name, bool shared_root_ok, const std::string& user_key,
                                 const std::string& source_sha256, const std::string& source_name,
                                 const NeedsFill& fill)
{
    fs::path game_folder;
    bool made_game_folder = false;
    std::string message;
    const fs::path base =
        choose_base(folder_name, game_key, fallback_name, shared_root_ok, game_folder, made_game_folder, message);
    if (base.empty()) {
        return failed(message);
    }
    const fs::path target = base / kTargetName;
    const std::string target_text = target.native();
    // A finished copy is never replaced; one with a filling marker holds an
    // interrupted swap, which is recovered under the claim.
    if (folder_has_entries(target_text) && !filling_marker_present(target_text)) {
        return failed(target_text + " holds files already", true);
    }
    const NeedClaim claim = take_need_claim(base);
    if (!claim.taken) {
        return failed(claim.message, claim.other_setup);
    }
    // Every later failure, while the claim is still ours, releases it through here.
    const auto give_up = [&](const std::string& why, bool other_setup) {
        release_need_claim(base, claim.marker);
        return failed(why, other_setup);
    };
    if (is_real_folder(target)) {
        // Called only for its effect while the claim is held; the returned path is unused.
        stage_for(target_text);
    }
    // Judged again under the claim, since another setup may have finished meanwhile or the
    // interrupted target may now hold files.
    if (folder_has_entries(target_text)) {
        return give_up(target_text + " holds files already", true);
    }

    // The staging folder lies inside the claim folder, so releasing the claim also removes
    // whatever a failed fill left in it.
    const fs::path staging = base / kNeedClaimName / kTargetName;
    std::string error;
    const bool filled = run_fill(fill, staging, error);
    if (!filled || !is_folder(staging)) {
        release_need_claim(base, claim.marker);
        // Only a game folder this install made is taken back, and only while it holds nothing but
        // its marks.
        if (made_game_folder) {
            remove_made_game_folder(game_folder);
        }
        NeedsResult result;
        // Only the filler's exact text "cancelled" sets cancelled; any other failure keeps its
        // text, or gets a default one when empty.
        if (error == "cancelled") {
            result.cancelled = true;
            result.message = "cancelled";
        } else {
            result.message = error.empty() ? "the files could not be installed" : error;
        }
        return result;
    }

    // The staging folder lies inside the claim: a claim that is no longer
    // ours may hold another setup's files.
    if (!need_claim_is_own(base, claim.marker)) {
        // No release here: the claim is another setup's now, and a made game folder is left alone
        // too.
        return failed((base / kNeedClaimName).native() + " is being filled by another setup", true);
    }
    if (folder_has_entries(target_text)) {
        return give_up(target_text + " was filled by another setup meanwhile", true);
    }
    // The move takes staging out of the claim, so the release after it removes only the claim
    // folder and its marker.
    if (!put_filled_copy(staging, target)) {
        return give_up(target_text + " could not be put in place", true);
    }
    release_need_claim(base, claim.marker);

    // Written only now, so that the manifest lists the filled files alone.
    std::string ignored;
    // Errors writing the manifest and the two records go into one ignored text and leave the
    // result as done.
    write_manifest(target_text, {}, {}, &ignored, nullptr);
    if (!source_sha256.empty()) {
        write_source_record(target_text, source_sha256, source_name, {}, ignored);
    }
    if (!user_key.empty()) {
        add_to_users_record(target_text, user_key, ignored);
    }
    NeedsResult result;
    result.done = true;
    result.folder = target_text;
    return result;
}

std::vector<std::string> need_candidates(const std::string& folder_name, const std::string& fallback_name,
                                         bool shared_root_ok)
{
    // Sized two up front so each position keeps its meaning even when its path cannot be formed.
    std::vector<std::string> candidates(2);
    std::string ignored;
    const std::string family = needs_family_folder(shared_root_ok, ignored);
    if (!family.empty() && !folder_name.empty()) {
        candidates[0] = (fs::path(family) / folder_name / kTargetName).string();
    }
    const std::string record_folder = family_record_folder();
    if (!record_folder.empty() && !fallback_name.empty()) {
        candidates[1] = (fs::path(record_folder) / fallback_name / kTargetName).string();
    }
    return candidates;
}

} // namespace orvex
