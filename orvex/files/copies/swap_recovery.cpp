/*
 * Recovers a folder whose inner swap was cut short, using the marker file inside the target as the
 * journal. recover_put_in_place reads the marker's last phase line. The phase "up" means the
 * target's own entries are already moved into the old folder, so only the stage is moved up.
 * Otherwise a stage that is present is rolled forward: the target's entries go into the old
 * folder, "up" is written and the move finishes. A missing stage is rolled back from the old
 * folder. stage_for runs this recovery before handing out the stage path, so a new fill never
 * starts on top of half-done work.
 */
#include "orvex/files/copies/swap_recovery.h"

#include "orvex/files/file_steps.h"
#include "orvex/files/paths/path_kind.h"
#include "orvex/files/copies/put_in_place.h"

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace orvex {

namespace {

// The last "phase=" line's rest, without trailing spaces and carriage
// returns; empty for a marker that cannot be read or has no such line.
std::string marker_phase(const fs::path& marker)
{
    std::ifstream in(marker, std::ios::binary);
    if (!in) {
        return {};
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string phase;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        // A later phase line overrides an earlier one: for "phase=down\nphase=up\r\n" the loop
        // keeps "up\r", and the trim below leaves "up".
        if (text.compare(start, 6, "phase=") == 0 && end - start >= 6) {
            phase = text.substr(start + 6, end - start - 6);
        }
        start = end + 1;
    }
    while (!phase.empty() && (phase.back() == ' ' || phase.back() == '\r')) {
        phase.pop_back();
    }
    return phase;
}

}  // namespace

void finish_moving_up(const fs::path& target, std::error_code& ec)
{
    ec.clear();
    const fs::path stage = target / kStageName;
    // Without a stage there is nothing left to move up, and only the cleanup runs.
    if (is_folder(stage)) {
        if (!move_entries(stage, target, nullptr, ec)) {
            return;
        }
        sync_path(target);
    }
    // Cleanup errors are ignored, so only the marker removal decides ec. The marker goes last, so
    // a crash before that step leaves phase "up" for the next recovery to finish.
    std::error_code ignored;
    step_remove_all(target / old_folder_name(), ignored);
    step_remove_all(stage, ignored);
    step_remove(target / kFillingMarkerName, ec);
}

bool recover_put_in_place(const std::string& target_text)
{
    const fs::path target = target_text;
    if (!filling_marker_present(target_text)) {
        return false;
    }
    const fs::path old = target / old_folder_name();
    std::error_code ec;
    if (marker_phase(target / kFillingMarkerName) == "up") {
        finish_moving_up(target, ec);
        return true;
    }
    // If moving the entries aside or writing the "up" phase fails, the marker keeps its earlier
    // phase and the stage stays, so the next call takes this branch again.
    if (is_folder(target / kStageName)) {
        // The stage is whole: roll forward.
        if (move_entries(target, old, nullptr, ec)) {
            sync_path(old);
            if (write_filling_marker(target, "up")) {
                finish_moving_up(target, ec);
            }
        }
        return true;
    }
    // The new copy is gone: bring the previous one back. What cannot move
    // back stays journalled for the next try.
    if (is_folder(old) && !move_entries(old, target, nullptr, ec)) {
        return true;
    }
    // Also reached when there is no old folder at all. The marker is removed last, so a crash
    // before that step repeats this roll-back.
    sync_path(target);
    std::error_code ignored;
    step_remove_all(old, ignored);
    step_remove(target / kFillingMarkerName, ignored);
    return true;
}

std::string stage_for(const std::string& target)
{
    std::error_code ec;
    // Both tests share ec and ignore it. A link to a folder does not count as a real folder, so it
    // gets the sibling "<target>.new" path.
    const bool real_folder =
        !fs::is_symlink(fs::symlink_status(target, ec)) && fs::is_directory(fs::status(target, ec));
    if (!real_folder) {
        return beside(target, ".new");
    }
    // Recovery runs first, so the leftovers of an interrupted swap are finished or undone rather
    // than deleted below.
    recover_put_in_place(target);
    const fs::path folder = target;
    // A marker that is still present means recovery could not finish; the stage and old folder are
    // then kept for the next try, and the stage path is returned anyway.
    if (!filling_marker_present(target)) {
        std::error_code ignored;
        step_remove_all(folder / kStageName, ignored);
        step_remove_all(folder / old_folder_name(), ignored);
    }
    return (folder / kStageName).string();
}

}  // namespace orvex
