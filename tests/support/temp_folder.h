#ifndef TESTS_SUPPORT_TEMP_FOLDER_H
#define TESTS_SUPPORT_TEMP_FOLDER_H

#include <filesystem>

namespace kv3test {

// A private folder under the temporary folder ($TMPDIR, else /tmp), removed
// with everything in it at the end. The test fails when it cannot be made;
// path() is then empty.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return root; }

private:
    std::filesystem::path root;
};

} // namespace kv3test

#endif
