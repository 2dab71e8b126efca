#include "orvex/files/folders/marked_work_folder.h"

#include "orvex/files/io/file_text.h"
#include "orvex/files/folders/private_temp.h"
#include "orvex/files/paths/relative_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace orvex {

namespace fs = std::filesystem;

namespace {

std::string fail(std::string* error, const std::string& text)
{
    if (error != nullptr) {
        *error = text;
    }
    return {};
}

bool is_regular_file_itself(const fs::path& path)
{
    struct stat info = {};
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whether the kit may write into what stands at `folder`: nothing, or a
// real folder of this user holding the marker or nothing. A folder that
// cannot be listed is not taken.
bool may_take(const fs::path& folder, const std::string& marker)
{
    struct stat info = {};
    if (lstat(folder.c_str(), &info) != 0) {
        // Below a file (ENOTDIR) nothing can stand either; the making fails.
        return errno == ENOENT || errno == ENOTDIR;
    }
    // Another user's folder, even an empty one, could have been left there
    // for the kit to fill; a link would lead the writes elsewhere.
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
        return false;
    }
    if (is_regular_file_itself(folder / marker)) {
        return true;
    }
    std::error_code ec;
    const bool empty = fs::is_empty(folder, ec);
    return !ec && empty;
}

// The given base, or this user's private temporary base (made with `make`).
std::string base_or_private(const std::string& base, bool make, std::string* why)
{
    return base.empty() ? private_temp_base(make, why) : base;
}

}  // namespace

std::string marked_work_folder(const std::string& base, const std::string& name, const std::string& marker,
                               std::string_view marker_text, std::string* error)
{
    std::string why;
    const std::string root = base_or_private(base, true, &why);
    if (root.empty()) {
        return fail(error, why.empty() ? std::string("there is no temporary folder to work in") : why);
    }
    const fs::path folder = fs::path(root) / name;
    if (!is_plain_file_name(name) || !is_plain_file_name(marker)) {
        return fail(error, folder.string() + " could not be made");
    }
    if (!may_take(folder, marker)) {
        return fail(error, folder.string() + " is not the kit's folder, so nothing was written to it");
    }
    std::error_code ec;
    fs::create_directories(root, ec);
    // Made 0700 and never followed if a link took its place meanwhile; the
    // marker is written through a new part file that follows no link.
    if (!make_private_folder(folder.string(), nullptr)) {
        return fail(error, folder.string() + " could not be made");
    }
    write_text_file((folder / marker).string(), marker_text);
    if (!is_regular_file_itself(folder / marker)) {
        return fail(error, folder.string() + " could not be made");
    }
    return folder.string();
}

std::string marked_work_folder_place(const std::string& base, const std::string& name)
{
    const std::string root = base_or_private(base, false, nullptr);
    if (root.empty() || !is_plain_file_name(name)) {
        return {};
    }
    return (fs::path(root) / name).string();
}

}  // namespace orvex
