#include "orvex/files/copies/copy_folder.h"

#include "orvex/files/copies/free_space.h"
#include "orvex/files/paths/path_inside.h"
#include "orvex/checks/sha256.h"

#include "tests/support/folder_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/inotify.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class CopyFolder : public test_support::FolderTest {
protected:
    // Every folder under `folder`, by relative name.
    std::vector<std::string> folders_under(const std::string& folder) const
    {
        std::vector<std::string> folders;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_directory() && !it->is_symlink()) {
                folders.push_back(it->path().lexically_relative(folder).string());
            }
        }
        std::sort(folders.begin(), folders.end());
        return folders;
    }
};

// The free-space margin for one test, put back after it.
class MarginGuard {
public:
    explicit MarginGuard(std::uint64_t margin) : saved(orvex::free_space_margin()) { orvex::free_space_margin() = margin; }
    ~MarginGuard() { orvex::free_space_margin() = saved; }
    MarginGuard(const MarginGuard&) = delete;
    MarginGuard& operator=(const MarginGuard&) = delete;

private:
    std::uint64_t saved = 0;
};

struct Call {
    std::uint64_t done;
    std::uint64_t total;
    std::string name;
    bool operator==(const Call&) const = default;
};

TEST_F(CopyFolder, CopiesFilesWithTheirTreeButNotEmptyFoldersOrOddNames)
{
    write("src/a.txt", "alpha");
    write("src/sub/deeper/b.bin", std::string(3 * 1048576 + 17, 'b'));
    write("src/sub/.hidden", "");
    write("src/a:b", "colon");
    write("src/sub/tab\there", "control byte");
    write("src/sub/line\nbreak", "control byte");
    fs::create_directories(path("src/empty/emptier"));
    ::mkfifo(path("src/fifo").c_str(), 0644);
    fs::create_symlink(path("src/missing"), path("src/broken"));
    fs::create_symlink(path("src/a.txt"), path("src/sub/file-link"));

    std::vector<Call> calls;
    const orvex::CopyResult result =
        orvex::copy_folder(path("src"), path("out/copy"), [&calls](std::uint64_t done, std::uint64_t total,
                                                                     const std::string& name) {
            calls.push_back({done, total, name});
            return true;
        }, {});
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.message, "");
    const std::map<std::string, std::string> want = {
        {"a.txt", "alpha"},
        {"sub/deeper/b.bin", std::string(3 * 1048576 + 17, 'b')},
        {"sub/.hidden", ""},
        {"sub/file-link", "alpha"},
    };
    EXPECT_EQ(files_under(path("out/copy")), want);
    EXPECT_EQ(folders_under(path("out/copy")), (std::vector<std::string>{"sub", "sub/deeper"}));
    EXPECT_FALSE(fs::is_symlink(path("out/copy/sub/file-link")));
    EXPECT_EQ(result.files, 4);
    const std::uint64_t total = 5 + 3 * 1048576 + 17 + 5;
    EXPECT_EQ(result.bytes, total);
    EXPECT_FALSE(result.cancelled || result.no_room);
    EXPECT_EQ(result.needed, 0u);
    EXPECT_EQ(result.available, 0u);

    // One call before each file, none within these small ones, one at the end.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls.back(), (Call{total, total, ""}));
    std::uint64_t before = 0;
    for (std::size_t i = 0; i + 1 < calls.size(); ++i) {
        EXPECT_EQ(calls[i].total, total);
        EXPECT_EQ(calls[i].done, before);
        before += want.at(calls[i].name).size();
    }
}

TEST_F(CopyFolder, RefusesBeforeMakingAnything)
{
    write("src/a.txt", "alpha");
    write("file.txt", "a file");
    fs::create_directories(path("empty-target"));
    write("full-target/keep.txt", "keep me");
    fs::create_symlink(path("nowhere"), path("dangling-target"));
    struct Case {
        std::string from;
        std::string to;
        std::string message;
    };
    const Case cases[] = {
        {path("file.txt"), path("new1"), path("file.txt") + " is not a folder"},
        {path("missing"), path("new2"), path("missing") + " is not a folder"},
        {path("src"), path("empty-target"), path("empty-target") + " already exists"},
        {path("src"), path("full-target"), path("full-target") + " already exists"},
        {path("src"), path("file.txt"), path("file.txt") + " already exists"},
        {path("src"), path("dangling-target"), path("dangling-target") + " already exists"},
        {path("src"), path("src"), path("src") + " already exists"},
        {path("src"), path("src/inner/new"), "cannot copy a folder into itself"},
        {path("src/inner"), path("src"), path("src/inner") + " is not a folder"},
        {path("full-target"), path("full-target/../full-target/x/y"), "cannot copy a folder into itself"},
    };
    for (const Case& c : cases) {
        const orvex::CopyResult result = orvex::copy_folder(c.from, c.to, {}, {});
        EXPECT_FALSE(result.ok) << c.from << " -> " << c.to;
        EXPECT_EQ(result.message, c.message) << c.from << " -> " << c.to;
    }
    EXPECT_FALSE(fs::exists(path("new1")) || fs::exists(path("new2")) || fs::exists(path("src/inner")));
    EXPECT_TRUE(fs::is_empty(path("empty-target")));
    EXPECT_EQ(read(path("full-target/keep.txt")), "keep me");
    EXPECT_FALSE(fs::exists(path("full-target/x")));
    EXPECT_EQ(read(path("file.txt")), "a file");
    EXPECT_TRUE(fs::is_symlink(path("dangling-target")));

    // A folder the other lies in, through a link to it.
    fs::create_symlink(path("src"), path("src-link"));
    const orvex::CopyResult linked = orvex::copy_folder(path("src-link"), path("src/new"), {}, {});
    EXPECT_EQ(linked.message, "cannot copy a folder into itself");
}

TEST_F(CopyFolder, AnEmptySourceMakesAnEmptyFolderAndOneCall)
{
    fs::create_directories(path("src/only/folders"));
    std::vector<Call> calls;
    const orvex::CopyResult result = orvex::copy_folder(
        path("src"), path("a/b/copy"), [&calls](std::uint64_t done, std::uint64_t total, const std::string& name) {
            calls.push_back({done, total, name});
            return false;  // the last call's answer does not count
        }, {});
    EXPECT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.files, 0);
    EXPECT_EQ(result.bytes, 0u);
    EXPECT_TRUE(fs::is_directory(path("a/b/copy")));
    EXPECT_TRUE(fs::is_empty(path("a/b/copy")));
    EXPECT_EQ(calls, (std::vector<Call>{{0, 0, ""}}));
}

TEST_F(CopyFolder, FollowsLinksButNeverBackUpTheTree)
{
    write("src/a/file.txt", "in a");
    write("src/b/other.txt", "in b");
    fs::create_directory_symlink(path("src"), path("src/a/loop"));
    fs::create_directory_symlink(path("src/a"), path("src/a/self"));
    fs::create_directory_symlink("../a", path("src/b/sibling"));
    const orvex::CopyResult result = orvex::copy_folder(path("src"), path("copy"), {}, {});
    ASSERT_TRUE(result.ok) << result.message;
    // The sibling comes twice, as a real folder the second time.
    const std::map<std::string, std::string> want = {
        {"a/file.txt", "in a"},
        {"b/other.txt", "in b"},
        {"b/sibling/file.txt", "in a"},
    };
    EXPECT_EQ(files_under(path("copy")), want);
    EXPECT_FALSE(fs::is_symlink(path("copy/b/sibling")));
}

TEST_F(CopyFolder, PassesOverFoldersMoreThanSixteenLevelsDown)
{
    std::string deep = "src";
    for (int level = 1; level <= 17; ++level) {
        deep += "/" + std::to_string(level);
        write(deep + "/at-" + std::to_string(level) + ".txt", "level " + std::to_string(level));
    }
    const orvex::CopyResult result = orvex::copy_folder(path("src"), path("copy"), {}, {});
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.files, 16);
    const std::string sixteen = "1/2/3/4/5/6/7/8/9/10/11/12/13/14/15/16";
    EXPECT_EQ(read(path("copy/" + sixteen + "/at-16.txt")), "level 16");
    EXPECT_FALSE(fs::exists(path("copy/" + sixteen + "/17")));
}

TEST_F(CopyFolder, LeavesOutFilesByNameAndDigestButNeverFolders)
{
    write("src/Thumbs.db", "x");
    write("src/sub/THUMBS.DB", "y");
    write("src/sub/thumbs.db/inside.txt", "a folder of that name");
    write("src/patch.bin", "known content");
    write("src/sub/patch.bin", "other content");
    write("src/keep.txt", "kept");
    const std::string known = orvex::sha256_hex("known content", 13);
    std::string upper_known = known;
    std::transform(upper_known.begin(), upper_known.end(), upper_known.begin(), ::toupper);
    struct Case {
        const char* what;
        std::vector<orvex::LeaveOut> rules;
        std::vector<std::string> left_out;
    };
    const Case cases[] = {
        {"no rules", {}, {}},
        {"a name in any case", {{"thumbs.DB", ""}}, {"Thumbs.db", "sub/THUMBS.DB"}},
        {"a digest in capitals", {{"patch.bin", upper_known}}, {"patch.bin"}},
        {"a folder's name", {{"sub", ""}}, {}},
    };
    const std::map<std::string, std::string> all = files_under(path("src"));
    int run = 0;
    for (const Case& c : cases) {
        const std::string to = path("copy" + std::to_string(run++));
        const orvex::CopyResult result = orvex::copy_folder(path("src"), to, {}, c.rules);
        ASSERT_TRUE(result.ok) << c.what << ": " << result.message;
        std::map<std::string, std::string> want = all;
        for (const std::string& name : c.left_out) {
            want.erase(name);
        }
        EXPECT_EQ(files_under(to), want) << c.what;
    }
}

TEST_F(CopyFolder, NoRoomSaysHowMuchIsNeededAndMakesNothing)
{
    write("src/a.bin", std::string(1000, 'a'));
    const std::uint64_t margin = std::uint64_t{1} << 60;
    const MarginGuard guard(margin);
    const orvex::CopyResult result = orvex::copy_folder(path("src"), path("parent/copy"), {}, {});
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.no_room);
    EXPECT_EQ(result.message, "not enough free space");
    EXPECT_EQ(result.needed, 1000 + margin);
    const std::uint64_t free_now = fs::space(root_).available;
    EXPECT_GT(result.available, 0u);
    EXPECT_LT(result.available, free_now + (std::uint64_t{1} << 30));
    EXPECT_FALSE(fs::exists(path("parent/copy")));
    EXPECT_TRUE(fs::is_directory(path("parent")));

    std::uint64_t needed = 7;
    std::uint64_t available = 7;
    EXPECT_FALSE(orvex::has_room(root_.string(), 0, &needed, &available));
    EXPECT_EQ(needed, margin);
    EXPECT_FALSE(orvex::has_room(root_.string(), 0, nullptr, nullptr));
    // Sizes beyond any drive, and drives that cannot be asked, pass.
    needed = 7;
    EXPECT_TRUE(orvex::has_room(root_.string(), std::uint64_t{1} << 63, &needed, nullptr));
    EXPECT_TRUE(orvex::has_room(path("no/such/folder"), 1, &needed, nullptr));
    EXPECT_EQ(needed, 7u);
    // A margin at the top of the range does not wrap round to "room".
    orvex::free_space_margin() = ~std::uint64_t{0};
    EXPECT_FALSE(orvex::has_room(root_.string(), 1, &needed, nullptr));
    EXPECT_EQ(needed, ~std::uint64_t{0});
}

TEST_F(CopyFolder, ReportsProgressEveryEightMebibytesOfALargeFile)
{
    const std::uint64_t mib = 1048576;
    write("src/big.bin", std::string(20 * mib, 'z'));
    std::vector<Call> calls;
    const orvex::CopyResult result = orvex::copy_folder(
        path("src"), path("copy"), [&calls](std::uint64_t done, std::uint64_t total, const std::string& name) {
            calls.push_back({done, total, name});
            return true;
        }, {});
    ASSERT_TRUE(result.ok) << result.message;
    const std::vector<Call> want = {
        {0, 20 * mib, "big.bin"},
        {8 * mib, 20 * mib, "big.bin"},
        {16 * mib, 20 * mib, "big.bin"},
        {20 * mib, 20 * mib, ""},
    };
    EXPECT_EQ(calls, want);
    EXPECT_EQ(fs::file_size(path("copy/big.bin")), 20 * mib);
}

TEST_F(CopyFolder, ACancelOrAFailureRemovesWhatTheCopyMade)
{
    const std::uint64_t mib = 1048576;
    write("src/one.txt", "one");
    write("src/two.txt", "two");
    write("src/sub/big.bin", std::string(9 * mib, 'z'));
    struct Case {
        const char* what;
        // Answers one progress call; may change the source.
        std::function<bool(const Call&, int)> answer;
        std::string message;  // "*" then a name: "cannot read " and that file
        bool cancelled;
        int calls;  // -1 any, -2 as the file gone after the scan needs
    };
    const fs::path src = root_ / "src";
    const Case cases[] = {
        {"cancel on the first call", [](const Call&, int) { return false; }, "cancelled", true, 1},
        {"cancel within a file",
         [](const Call& call, int) { return !(call.name == "sub/big.bin" && call.done >= 8 * mib); },
         "cancelled", true, -1},
        {"a file gone after the scan",
         [src](const Call& call, int n) {
             if (n == 0) {
                 // Whichever file comes first stays; every other goes.
                 for (const char* name : {"one.txt", "two.txt", "sub/big.bin"}) {
                     if (call.name != name) {
                         fs::rename(src / name, src / (std::string(name) + ".gone"));
                     }
                 }
             }
             return true;
         },
         // One call for the file that stays (and one more within it when it
         // is the big one: the listing's order is the file system's), one
         // for the file that is gone.
         "*", false, -2},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string to = path("copy" + std::to_string(run++));
        std::vector<Call> calls;
        std::string first;
        const orvex::CopyResult result = orvex::copy_folder(
            path("src"), to,
            [&](std::uint64_t done, std::uint64_t total, const std::string& name) {
                calls.push_back({done, total, name});
                if (first.empty()) {
                    first = name;
                }
                return c.answer(calls.back(), static_cast<int>(calls.size()) - 1);
            },
            {});
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.cancelled, c.cancelled);
        EXPECT_FALSE(fs::exists(to));
        if (c.calls >= 0) {
            EXPECT_EQ(static_cast<int>(calls.size()), c.calls);
        } else if (c.calls == -2) {
            EXPECT_EQ(static_cast<int>(calls.size()), first == "sub/big.bin" ? 3 : 2) << first;
        }
        EXPECT_NE(calls.back().name, "");  // no last call after a failure
        if (c.message == "*") {
            EXPECT_EQ(result.message, "cannot read " + path("src/" + calls.back().name));
            EXPECT_EQ(result.files, 1);
            EXPECT_EQ(result.bytes, fs::file_size(path("src/" + first)));
            for (const char* name : {"one.txt", "two.txt", "sub/big.bin"}) {
                std::error_code ec;
                fs::rename(src / (std::string(name) + ".gone"), src / name, ec);
            }
        } else {
            EXPECT_EQ(result.message, c.message);
        }
    }
}

TEST_F(CopyFolder, WhatTheUserCannotReadFailsTheCopy)
{
    write("src/secret.txt", "root only");
    write("open/a.txt", "alpha");
    fs::create_directories(path("locked"));
    ::chmod(path("src/secret.txt").c_str(), 0);
    ::chmod(path("locked").c_str(), 0700);
    ::chmod(root_.c_str(), 0777);
    const int code = test_support::run_unprivileged([this]() {
        int wrong = 0;
        const orvex::CopyResult secret = orvex::copy_folder(path("src"), path("copy"), {}, {});
        if (secret.ok || secret.message != "cannot read " + path("src/secret.txt") || fs::exists(path("copy"))) {
            wrong |= 1;
        }
        // Whether the target is there cannot be told.
        const orvex::CopyResult hidden = orvex::copy_folder(path("open"), path("locked/copy"), {}, {});
        if (hidden.ok || hidden.message != "cannot read " + path("open") + ": Permission denied") {
            wrong |= 2;
        }
        return wrong;
    });
    EXPECT_EQ(code, 0);
}

// The target appears while the scan reads a file for a digest rule: after
// the check that it is not there, before the copy makes it.
TEST_F(CopyFolder, ATargetMadeAfterTheCheckIsLeftAlone)
{
    write("src/a.txt", "alpha");
    // A file the digest cannot finish before it is cut short below: seconds
    // of reading, yet small enough that the copy's room check passes on a
    // machine with little free space.
    {
        const int fd = ::open(path("src/slow.bin").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{2} << 30), 0);
        ::close(fd);
    }
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, path("src/slow.bin").c_str(), IN_OPEN), 0);
    std::thread intruder([this, watch]() {
        alignas(inotify_event) char events[4096];
        if (::read(watch, events, sizeof events) > 0) {
            write("target/theirs.txt", "not the copy's");
            ::truncate(path("src/slow.bin").c_str(), 0);
        }
    });
    const orvex::CopyResult result =
        orvex::copy_folder(path("src"), path("target"), {}, {{"slow.bin", std::string(64, '0')}});
    intruder.join();
    ::close(watch);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, path("target") + " already exists");
    EXPECT_EQ(files_under(path("target")), (std::map<std::string, std::string>{{"theirs.txt", "not the copy's"}}));
}

TEST_F(CopyFolder, TwoHundredThousandFilesAreTheMost)
{
    // On tmpfs where there is one: 200,001 files are quick to make there.
    const fs::path base = fs::is_directory("/dev/shm") && ::access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : root_;
    const fs::path src = base == root_ ? root_ / "many" : base / ("kv3-many-" + std::to_string(::getpid()));
    struct Remove {
        fs::path folder;
        ~Remove()
        {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    } remove{src};
    for (int f = 0; f < 200; ++f) {
        const fs::path folder = src / std::to_string(f);
        fs::create_directories(folder);
        for (int i = 0; i < 1000; ++i) {
            const int fd = ::open((folder / std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            ::close(fd);
        }
    }
    // The scan passes 200,000; the first progress call stops the copy
    // before it writes them all.
    int calls = 0;
    const orvex::CopyResult most = orvex::copy_folder(src.string(), (src.parent_path() / (src.filename().string() + "-copy")).string(),
                                                      [&calls](std::uint64_t, std::uint64_t, const std::string&) {
                                                          ++calls;
                                                          return false;
                                                      }, {});
    EXPECT_EQ(most.message, "cancelled");
    EXPECT_EQ(calls, 1);

    // One more, wherever the listing puts it.
    const int fd = ::open((src / "150" / "extra").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    calls = 0;
    const std::string to = (src.parent_path() / (src.filename().string() + "-copy")).string();
    const orvex::CopyResult too_many = orvex::copy_folder(src.string(), to, [&calls](std::uint64_t, std::uint64_t, const std::string&) {
        ++calls;
        return true;
    }, {});
    EXPECT_FALSE(too_many.ok);
    EXPECT_EQ(too_many.message, src.string() + " has too many files");
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(fs::exists(to));
}

TEST(IsInside, HoldsOnlyForPathsStrictlyBelowTheFolder)
{
    const std::tuple<std::string, std::string, bool> cases[] = {
        {"/x", "/x/y", true},        {"/x", "/x/y/z", true},   {"/x/", "/x/y", true},
        {"/x", "/x", false},         {"/x", "/x/", false},     {"/x", "/xy", false},
        {"/x", "/x/../y", false},    {"/x/y", "/x", false},    {"/x", "/x/./y", true},
        {"", "/x", false},           {"a", "a/b", true},       {"/", "/x", true},
    };
    for (const auto& [folder, path, inside] : cases) {
        EXPECT_EQ(orvex::is_inside(folder, path), inside) << folder << " holds " << path;
    }
}

}  // namespace
