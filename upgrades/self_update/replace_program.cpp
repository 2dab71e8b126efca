#include "upgrades/self_update/replace_program.h"

#include "orvex/files/file_steps.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace upgrades::update {

namespace fs = std::filesystem;

namespace {

// Only a plain file can be what an earlier try of this left beside an
// AppImage; a link or a folder there is someone else's.
bool leftover_is_ours(const fs::path& name)
{
    std::error_code ec;
    return fs::symlink_status(name, ec).type() == fs::file_type::regular;
}

// "<target>.old" as a second name of the target, or, where the file system
// has no hard links, as a copy of it.
bool keep_old_copy(const fs::path& target, const fs::path& old, std::error_code& ec)
{
    if (orvex::step_link(target, old, ec)) {
        return true;
    }
    if (ec.value() != EPERM && ec.value() != EOPNOTSUPP && ec.value() != EMLINK && ec.value() != EXDEV) {
        return false;
    }
    fs::copy_file(target, old, fs::copy_options::none, ec);
    return !ec && orvex::sync_path(old);
}

} // namespace

bool replace_program(const std::string& new_copy, const std::string& target, std::string& error)
{
    const fs::path fresh = target + ".new";
    const fs::path old = target + ".old";
    std::error_code ec;
    if (!fs::exists(new_copy, ec)) {
        error = "the new copy is not there: " + new_copy;
        return false;
    }
    if (!fs::exists(target, ec)) {
        error = "the program to replace is not there: " + target;
        return false;
    }
    for (const fs::path& name : {fresh, old}) {
        if (!fs::exists(fs::symlink_status(name, ec))) {
            continue;
        }
        if (!leftover_is_ours(name) || !orvex::step_remove_all(name, ec)) {
            error = name.string() + " is in the way and is not ours: move it and try again";
            return false;
        }
    }
    if (const int refused = orvex::file_step(orvex::FileStep::write, fresh); refused != 0) {
        ec.assign(refused, std::generic_category());
    } else {
        fs::copy(new_copy, fresh, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    }
    if (ec || !orvex::sync_path(fresh)) {
        const std::string message = ec ? ec.message() : "it could not be flushed to the disk";
        std::error_code ignored;
        fs::remove_all(fresh, ignored);
        error = "the new copy could not be written beside the old one (" + message + ")";
        return false;
    }
    fs::permissions(fresh, fs::status(new_copy, ec).permissions(), fs::perm_options::replace, ec);
    // One rename puts the new copy in place, so the target's name never
    // goes missing, not even for a crash between two steps: the old copy is
    // kept under ".old" by a link (or a copy) made first, and a folder
    // (a bundle) trades places with the new one in one step.
    if (fs::is_directory(fs::symlink_status(target, ec))) {
        if (!orvex::step_exchange(fresh, target, ec)) {
            const std::string message = ec.message();
            orvex::step_remove_all(fresh, ec);
            error = "the new copy could not be put in place (" + message + "); the old one is kept";
            return false;
        }
        orvex::sync_path(fs::path(target).parent_path().empty() ? fs::path(".") : fs::path(target).parent_path());
        orvex::step_remove_all(fresh, ec);
        return true;
    }
    if (!keep_old_copy(target, old, ec)) {
        const std::string message = ec.message();
        orvex::step_remove_all(old, ec);
        orvex::step_remove_all(fresh, ec);
        error = "the old copy could not be moved aside (" + message + ")";
        return false;
    }
    if (!orvex::step_rename(fresh, target, ec)) {
        const std::string message = ec.message();
        orvex::step_remove_all(fresh, ec);
        orvex::step_remove_all(old, ec);
        error = "the new copy could not be put in place (" + message + "); the old one is kept";
        return false;
    }
    orvex::sync_path(fs::path(target).parent_path().empty() ? fs::path(".") : fs::path(target).parent_path());
    orvex::step_remove_all(old, ec);
    return true;
}

} // namespace upgrades::update
