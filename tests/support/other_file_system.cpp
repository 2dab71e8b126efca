/*
 * Gives a test a folder on a file system other than a given path's. It first tries a fresh folder
 * under /dev/shm and, failing that, when running as root, mounts a tmpfs on a new folder under
 * TMPDIR or /tmp. The constructor records in mounted_ which way it went. The destructor reads that
 * flag to choose between detaching the mount and removing the bare mount point, or removing the
 * whole folder tree.
 */
#include "tests/support/other_file_system.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace kv3test {

namespace fs = std::filesystem;

namespace {

bool same_file_system(const fs::path& a, const fs::path& b)
{
    struct stat first {};
    struct stat second {};
    // Two paths share a file system when their device numbers match; a path that cannot be stat-ed
    // counts as not shared.
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev;
}

fs::path new_folder(const std::string& base)
{
    std::string pattern = base + "/kv3test-other-XXXXXX";
    return ::mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::path();
}

} // namespace

OtherFileSystem::OtherFileSystem(const fs::path& near)
{
    // /dev/shm is used only when writable and on another device than near; a failed mkdtemp there
    // falls through to the mount.
    if (::access("/dev/shm", W_OK) == 0 && !same_file_system("/dev/shm", near)) {
        folder_ = new_folder("/dev/shm");
        if (!folder_.empty()) {
            return;
        }
    }
    if (::geteuid() != 0) {
        return;
    }
    const char* tmp = std::getenv("TMPDIR");
    const fs::path point = new_folder(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp");
    if (point.empty()) {
        return;
    }
    // The mount is checked again after it is made, so a mount that leaves the folder on near's
    // device is undone and the folder removed.
    if (::mount("kv3test", point.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256m,mode=0755") != 0 ||
        same_file_system(point, near)) {
        ::umount2(point.c_str(), MNT_DETACH);
        ::rmdir(point.c_str());
        return;
    }
    folder_ = point;
    mounted_ = true;
}

OtherFileSystem::~OtherFileSystem()
{
    if (folder_.empty()) {
        return;
    }
    std::error_code ec;
    if (mounted_) {
        ::umount2(folder_.c_str(), MNT_DETACH);
        fs::remove(folder_, ec);
    } else {
        fs::remove_all(folder_, ec);
    }
}

} // namespace kv3test
