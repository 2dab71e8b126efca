#include "orvex/update/apply/new_copy_swap.h"

#include "orvex/files/file_steps.h"
#include "orvex/files/paths/path_kind.h"
#include "orvex/files/copies/put_in_place.h"
#include "orvex/update/apply/copy_as_is.h"
#include "orvex/update/apply/update_repair.h"
#include "orvex/update/apply/update_siblings.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

namespace orvex {

namespace {

std::string in_brackets(const std::error_code& ec)
{
    return " (" + ec.message() + ")";
}

// Makes room at a sibling's name: nothing there, a plain file (removed), or
// a copy an update left (removed) that holds none of the `carried` entries;
// anything else is in the way.
bool clear_sibling(const fs::path& sibling, const std::vector<std::string>& carried, std::string& error)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(sibling, ec);
    if (!fs::exists(status)) {
        return true;
    }
    bool removed = false;
    if (fs::is_regular_file(status)) {
        removed = step_remove(sibling, ec);
    } else if (const std::string kept = kept_entry_in(sibling, carried);
               !kept.empty() && is_update_leftover(sibling)) {
        error = (sibling / kept).string() + " is the player's and stays: move it elsewhere and try again";
        return false;
    } else if (is_update_leftover(sibling)) {
        removed = remove_update_copy(sibling, ec);
    } else {
        error = sibling.string() + " is in the way and is not this game's: move it and try again";
        return false;
    }
    if (!removed) {
        error = sibling.string() + " is in the way and could not be removed" + in_brackets(ec);
    }
    return removed;
}

// The swap of a folder, with what it has moved so far, so that a failure
// puts everything back.
class FolderSwap {
public:
    FolderSwap(const fs::path& new_copy, const fs::path& installed, std::vector<std::string> carried)
        : new_copy_(new_copy), installed_(installed), fresh_(new_sibling(installed.string())),
          old_(old_sibling(installed.string())), carried_(std::move(carried))
    {
    }

    bool run(std::string& error)
    {
        if (!clear_sibling(fresh_, carried_, error) || !clear_sibling(old_, carried_, error)) {
            return false;
        }
        if (!write_new_sibling(error) || !carry(error) || !mark_old_copy(error)) {
            return false;
        }
        return swap(error);
    }

private:
    // The new copy as it is, marked first so that whatever a stop leaves of
    // it is known for the update's own.
    bool write_new_sibling(std::string& error)
    {
        std::error_code ec;
        struct stat info {};
        bool written = ::stat(new_copy_.c_str(), &info) == 0;
        if (!written) {
            ec.assign(errno, std::generic_category());
        } else if (const int refused = file_step(FileStep::write, fresh_); refused != 0) {
            ec.assign(refused, std::generic_category());
            written = false;
        } else if (::mkdir(fresh_.c_str(), 0700) != 0) {
            ec.assign(errno, std::generic_category());
            written = false;
        } else {
            // The folder's own mode, but never one that locks out the
            // carrying below; that one comes once the copy is in place.
            mode_ = info.st_mode & 07777;
            if (::chmod(fresh_.c_str(), mode_ | S_IRWXU) != 0) {
                ec.assign(errno, std::generic_category());
                written = false;
            } else {
                written = write_update_mark(fresh_, ec) && copy_as_is(new_copy_, fresh_, ec);
            }
        }
        if (!written) {
            drop_new_sibling();
            error = "the new copy could not be written beside the old one" + in_brackets(ec);
        }
        return written;
    }

    bool carry(std::string& error)
    {
        if (!is_folder(installed_)) {
            return true;
        }
        const std::vector<std::string> moving = player_entries(installed_, carried_);
        for (const std::string& name : moving) {
            if (name_taken(fresh_ / name)) {
                drop_new_sibling();
                error = "the new copy holds " + name + ", which stays with the installed copy (no release ships it)";
                return false;
            }
        }
        for (const std::string& name : moving) {
            if (!name_taken(installed_ / name)) {
                continue;
            }
            std::error_code ec;
            if (!step_rename_no_replace(installed_ / name, fresh_ / name, ec)) {
                undo();
                error = (installed_ / name).string() + " could not be carried into the new copy" + in_brackets(ec) +
                        "; nothing changed";
                return false;
            }
            moved_.push_back(name);
        }
        // The carried entries are on the disk in their new folder before the
        // names change.
        sync_path(fresh_);
        sync_path(installed_);
        return true;
    }

    // The old copy is marked as the new one is, so that it is known for the
    // update's own wherever a stop leaves it. A link or a file in the
    // installed place is left as it is.
    bool mark_old_copy(std::string& error)
    {
        std::error_code ec;
        if (is_real_folder(installed_) && !write_update_mark(installed_, ec)) {
            undo();
            error = "the old copy could not be moved aside" + in_brackets(ec);
            return false;
        }
        return true;
    }

    bool swap(std::string& error)
    {
        std::error_code ec;
        if (step_exchange(fresh_, installed_, ec)) {
            sync_path(parent());
            finish(fresh_);
            return true;
        }
        if (!refused_exchange(ec)) {
            undo();
            error = "the new copy could not be put in place" + in_brackets(ec) + "; the old one is kept";
            return false;
        }
        // Two renames: for a moment only the siblings exist, and the repair
        // at the next start renames the old copy back.
        if (!step_rename_no_replace(installed_, old_, ec)) {
            undo();
            error = "the old copy could not be moved aside" + in_brackets(ec);
            return false;
        }
        if (!step_rename_no_replace(fresh_, installed_, ec)) {
            std::error_code ignored;
            step_rename_no_replace(old_, installed_, ignored);
            undo();
            error = "the new copy could not be put in place" + in_brackets(ec) + "; the old one is kept";
            return false;
        }
        sync_path(parent());
        finish(old_);
        return true;
    }

    static bool refused_exchange(const std::error_code& ec)
    {
        return ec == std::errc::invalid_argument || ec == std::errc::function_not_supported ||
               ec == std::errc::operation_not_supported;
    }

    // The new copy is in place and the old one at `aside`: the new copy
    // loses the mark and gets its folder's own mode, the old one goes.
    void finish(const fs::path& aside)
    {
        std::error_code ignored;
        remove_update_mark(installed_, ignored);
        if ((mode_ & S_IRWXU) != S_IRWXU) {
            ::chmod(installed_.c_str(), mode_);
        }
        if (!is_real_folder(aside)) {
            step_remove(aside, ignored);
            return;
        }
        // Under the name remove_left_old_copy looks for, should this stop.
        fs::path old = aside;
        if (aside != old_ && step_rename_no_replace(aside, old_, ignored)) {
            old = old_;
        }
        // The running game may have written a carried entry into the old
        // copy after it was carried: the copy then waits, marked, for the
        // repair at the next start to bring the entry back.
        if (kept_entry_in(old, carried_).empty()) {
            remove_update_copy(old, ignored);
        }
    }

    // Puts back what the carrying moved, in the order it moved, and takes
    // the old copy's mark out again. The new sibling goes only when every
    // entry is back: one that could not go back waits in it, marked, for the
    // repair at the next start.
    void undo()
    {
        bool all_back = true;
        for (const std::string& name : moved_) {
            std::error_code ec;
            all_back = step_rename_no_replace(fresh_ / name, installed_ / name, ec) && all_back;
        }
        moved_.clear();
        std::error_code ignored;
        remove_update_mark(installed_, ignored);
        if (all_back) {
            drop_new_sibling();
        }
    }

    void drop_new_sibling()
    {
        std::error_code ignored;
        if (is_update_leftover(fresh_)) {
            remove_update_copy(fresh_, ignored);
        }
    }

    fs::path parent() const
    {
        const fs::path above = installed_.parent_path();
        return above.empty() ? fs::path(".") : above;
    }

    fs::path new_copy_;
    fs::path installed_;
    fs::path fresh_;
    fs::path old_;
    std::vector<std::string> carried_;
    std::vector<std::string> moved_;
    mode_t mode_ = 0755;
};

// A file (an AppImage) is copied beside its target and renamed over it in
// one step: the target is the old file or the new one at every moment.
bool put_file_in_place(const fs::path& new_copy, const fs::path& installed, std::string& error)
{
    const fs::path fresh = new_sibling(installed.string());
    if (!clear_sibling(fresh, {}, error)) {
        return false;
    }
    std::error_code ec;
    std::error_code ignored;
    if (!copy_file_as_is(new_copy, fresh, ec)) {
        step_remove(fresh, ignored);
        error = "the new copy could not be written beside the old one" + in_brackets(ec);
        return false;
    }
    if (!step_rename(fresh, installed, ec)) {
        step_remove(fresh, ignored);
        error = "the new copy could not be put in place" + in_brackets(ec) + "; the old one is kept";
        return false;
    }
    const fs::path above = installed.parent_path();
    sync_path(above.empty() ? fs::path(".") : above);
    return true;
}

} // namespace

bool put_new_copy_in_place(const std::string& new_copy, const std::string& installed, const std::string& program,
                           std::string& error, const std::vector<std::string>& carried)
{
    repair_interrupted_update(installed, carried, program);
    if (!path_exists(new_copy)) {
        error = "the new copy is not there: " + new_copy;
        return false;
    }
    if (!path_exists(installed)) {
        error = "the program to replace is not there: " + installed;
        return false;
    }
    if (!is_folder(new_copy)) {
        return put_file_in_place(new_copy, installed, error);
    }
    FolderSwap swap(new_copy, beside(installed, ""), plain_carried_names(carried));
    return swap.run(error);
}

} // namespace orvex
