/*
 * Checks lock_folder, which returns a non-null FolderLock only for a real folder and otherwise
 * fills the error text. A second request for a folder that is already held keeps calling the given
 * callback until it returns false, then fails with "canceled". A free folder is taken at once,
 * without calling the callback. The last test holds the lock in a forked child and checks that the
 * parent has to wait for it.
 */
#include "orvex/files/folders/folder_lock.h"

#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(FolderLock, OnlyARealFolderIsLocked)
{
    kv3test::TempFolder temp;
    const fs::path root = temp.path();
    fs::create_directories(root / "folder");
    kv3test::write_file(root / "file", "x");
    fs::create_directory_symlink(root / "folder", root / "link");
    for (const char* name : {"missing", "file", "link"}) {
        SCOPED_TRACE(name);
        std::string error;
        // A missing name, a plain file and a link to a folder all fail with the same text, so a
        // link is not followed to its folder.
        EXPECT_EQ(orvex::lock_folder((root / name).string(), {}, &error), nullptr);
        EXPECT_EQ(error, (root / name).string() + " could not be opened");
    }
    std::string error = "left alone";
    EXPECT_NE(orvex::lock_folder((root / "folder").string(), {}, &error), nullptr);
    // Success leaves the error text as it was.
    EXPECT_EQ(error, "left alone");
}

TEST(FolderLock, ASecondHolderWaitsOrGivesUp)
{
    kv3test::TempFolder temp;
    const std::string folder = temp.path().string();
    orvex::FolderLock first = orvex::lock_folder(folder, {}, nullptr);
    ASSERT_NE(first, nullptr);

    int asked = 0;
    std::string error;
    // The callback answers true, true, then false, so it is called exactly three times before the
    // wait is given up.
    EXPECT_EQ(orvex::lock_folder(folder, [&] { return ++asked < 3; }, &error), nullptr);
    EXPECT_EQ(error, "canceled");
    EXPECT_EQ(asked, 3);

    // Dropping the first lock frees the folder, so the next request succeeds without asking once.
    first.reset();
    asked = 0;
    EXPECT_NE(orvex::lock_folder(folder, [&] { return ++asked < 3; }, &error), nullptr);
    EXPECT_EQ(asked, 0);
}

TEST(FolderLock, AnotherProcessWaitsForTheHolder)
{
    kv3test::TempFolder temp;
    const std::string folder = temp.path().string();
    int ready[2];
    // The pipe makes the parent wait until the child really holds the lock before it tries for it.
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        // The child sends one byte saying whether it got the lock, keeps the lock for 300 ms, and
        // leaves with _exit so that none of the test's exit handlers or static destructors run in
        // the child.
        const orvex::FolderLock held = orvex::lock_folder(folder, {}, nullptr);
        const char byte = held ? '1' : '0';
        (void)!::write(ready[1], &byte, 1);
        ::usleep(300 * 1000);
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(byte, '1');

    int asked = 0;
    // The child never drops its lock before it exits, so at least one ask is expected; up to 1000
    // are allowed.
    const orvex::FolderLock mine = orvex::lock_folder(folder, [&] { return ++asked < 1000; }, nullptr);
    EXPECT_NE(mine, nullptr);
    EXPECT_GT(asked, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
