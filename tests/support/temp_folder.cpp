#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace kv3test {

namespace fs = std::filesystem;

namespace {

void remove_folder(const fs::path& root)
{
    std::error_code ec;
    // Folders a test made read-only must be writable again to be removed.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(root, ec);
}

// The folders alive in this process, with the process that made each. A
// death test's child started afresh runs its test from the start and ends
// with exit(), which destroys no folder of its stack: those are removed at
// its exit. A forked child holds its parent's folders too, and leaves them.
struct LiveFolders {
    std::mutex lock;
    std::vector<std::pair<pid_t, fs::path>> folders;
};

LiveFolders& live_folders()
{
    static auto* live = new LiveFolders;  // never destroyed: used at exit
    return *live;
}

void remove_left_folders()
{
    LiveFolders& live = live_folders();
    // A forked child may hold the lock as another thread of its parent left
    // it: that child then leaves the folders rather than wait forever.
    const std::unique_lock<std::mutex> hold(live.lock, std::try_to_lock);
    if (!hold.owns_lock()) {
        return;
    }
    for (const auto& [maker, root] : live.folders) {
        if (maker == ::getpid()) {
            remove_folder(root);
        }
    }
    live.folders.clear();
}

} // namespace

TempFolder::TempFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/kv3test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "no temporary folder at " << pattern;
        return;
    }
    root = pattern;
    LiveFolders& live = live_folders();
    const std::lock_guard<std::mutex> hold(live.lock);
    static const bool at_exit = std::atexit(remove_left_folders) == 0;
    (void)at_exit;
    live.folders.emplace_back(::getpid(), root);
}

TempFolder::~TempFolder()
{
    if (root.empty()) {
        return;
    }
    remove_folder(root);
    LiveFolders& live = live_folders();
    const std::lock_guard<std::mutex> hold(live.lock);
    std::erase_if(live.folders, [this](const auto& entry) { return entry.second == root; });
}

} // namespace kv3test
