#ifndef TESTS_SUPPORT_OTHER_FILE_SYSTEM_H
#define TESTS_SUPPORT_OTHER_FILE_SYSTEM_H

#include <filesystem>

namespace kv3test {

// A new empty folder on another file system than `near`, so that a rename
// between the two fails as it does between two disks: a folder on /dev/shm
// when that is another file system; otherwise, when the test runs as root, a
// small tmpfs mounted for the test. Removed, and unmounted, at the end.
// path() is empty when neither can be had (another user, /dev/shm beside
// the test's folder).
class OtherFileSystem {
public:
    explicit OtherFileSystem(const std::filesystem::path& near);
    ~OtherFileSystem();
    OtherFileSystem(const OtherFileSystem&) = delete;
    OtherFileSystem& operator=(const OtherFileSystem&) = delete;
    const std::filesystem::path& path() const { return folder_; }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
};

} // namespace kv3test

#endif
