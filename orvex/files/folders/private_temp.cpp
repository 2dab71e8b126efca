#include "orvex/files/folders/private_temp.h"

#include "orvex/text/code_page.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orvex {

namespace {

void set_error(std::string* error, const std::string& text)
{
    if (error != nullptr) {
        *error = text;
    }
}

// The player reads these texts when a download is refused for the base:
// they name it and say what it is for.
std::string the_folder(const std::string& base)
{
    return "the folder " + base + ", where this program keeps its downloads,";
}

// A prefix that mkdtemp can take as the start of one plain name.
bool plain_prefix(const std::string& prefix, std::string* error)
{
    for (const char c : prefix) {
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            set_error(error, "the work folder's name \"" + prefix + "\" is not a plain name");
            return false;
        }
    }
    return true;
}

} // namespace

std::string private_temp_base(bool make, std::string* error)
{
    set_error(error, "");
    const std::string temp = temp_folder(error);
    if (temp.empty()) {
        return {};
    }
    const uid_t user = geteuid();
    std::string base = temp;
    if (base.back() != '/') {
        base += '/';
    }
    base += "kv3launcher-" + std::to_string(user);
    if (make && mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) {
        set_error(error, the_folder(base) + " could not be made (" + std::strerror(errno) + ")");
        return {};
    }
    struct stat info = {};
    if (lstat(base.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            set_error(error, the_folder(base) + " cannot be looked at (" + std::strerror(errno) + ")");
        }
        return {};
    }
    if (!S_ISDIR(info.st_mode)) {
        set_error(error, "a link or a file stands at " + base + ", where this program keeps its downloads");
        return {};
    }
    if (info.st_uid != user) {
        set_error(error, the_folder(base) + " belongs to another user");
        return {};
    }
    if ((info.st_mode & 077) != 0 && chmod(base.c_str(), 0700) != 0) {
        set_error(error, the_folder(base) + " is open to other users and could not be closed (" +
                             std::strerror(errno) + ")");
        return {};
    }
    return base;
}

std::string private_temp_folder(const std::string& name, bool make, std::string* error)
{
    const std::string base = private_temp_base(make, error);
    return base.empty() ? std::string() : base + "/" + name;
}

bool make_private_folder(const std::string& folder, std::string* error)
{
    // The base is ours alone, so only this user can have put something here;
    // still, a link is never followed into.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        set_error(error, folder + " could not be made (" + std::strerror(errno) + ")");
        return false;
    }
    struct stat info = {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        set_error(error, folder + " is not a folder (a link or a file stands there): it is not used");
        return false;
    }
    return true;
}

std::string make_fresh_private_folder(const std::string& prefix, std::string* error)
{
    set_error(error, "");
    const std::string base = plain_prefix(prefix, error) ? private_temp_base(true, error) : std::string();
    return base.empty() ? std::string() : make_fresh_folder_in(base, prefix, error);
}

std::string make_fresh_folder_in(const std::string& folder, const std::string& prefix, std::string* error)
{
    set_error(error, "");
    if (!plain_prefix(prefix, error)) {
        return {};
    }
    const std::string pattern = folder + "/" + prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp makes the folder with mode 0700, and fails rather than take a
    // name that anything, a link included, already has.
    if (mkdtemp(name.data()) == nullptr) {
        set_error(error, "a work folder could not be made in " + folder + " (" + std::strerror(errno) + ")");
        return {};
    }
    return name.data();
}

} // namespace orvex
