/*
 * Tests is_appimage and unpack_appimage. The fixture writes a type-2 AppImage around a helper
 * extractor whose actions are read from a ".steps" file beside the image, so each test scripts
 * files, a record, an exit, a signal or a hang. unpack_appimage runs the image with
 * --appimage-extract in the work folder target plus ".appimage". On success the extracted tree
 * ends up as the target and the work folder is gone; the named program must be in the tree as a
 * runnable file. The records show that the child gets a fixed PATH, HOME and TMPDIR only when set,
 * nothing else from the environment, and its standard streams on /dev/null. After any failure past
 * the start, neither the target nor the work folder remains, and a target already in the way is
 * left as it was.
 */
#include "orvex/update/apply/update_appimage.h"

#include "tests/orvex/files/swap_fixture.h"
#include "tests/orvex/update/appimage_maker.h"
#include "tests/support/build_paths.h"
#include "tests/support/env_var.h"
#include "tests/support/file_text.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kv3test::present;
using kv3test::read_file;
using kv3test::write_file;
using test_support::describe;
using test_support::Tree;
using test_support::tree_of;
using test_support::write_appimage;

const fs::path stand_in = kv3test::binary_dir() + "/tests/appimage_stand_in";

class UpdateAppImage : public test_support::FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        image_ = root_ / "Game-x86_64.AppImage";
        // 2 is the AppImage type written into the image.
        write_appimage(image_, stand_in, 2);
        target_ = root_ / "work" / "unpacked";
        fs::create_directories(target_.parent_path());
    }

    // The extractor's steps, one a line (see tests/programs/appimage_stand_in.cpp).
    void steps(const std::string& lines) const { write_file(image_.string() + ".steps", lines); }

    // error_ is cleared first, so each case sees only its own message.
    bool unpack(const std::string& program, int limit_seconds)
    {
        error_.clear();
        return orvex::unpack_appimage(image_.string(), target_.string(), program, limit_seconds, error_);
    }

    // What every failure after the start leaves: neither the work folder
    // nor the target.
    void expect_nothing_left() const
    {
        EXPECT_FALSE(present(target_)) << describe(tree_of(target_));
        EXPECT_FALSE(present(target_.string() + ".appimage")) << describe(tree_of(target_.string() + ".appimage"));
    }

    fs::path image_;
    fs::path target_;
    std::string error_;
};

TEST_F(UpdateAppImage, OnlyTypeTwoIsAnAppImage)
{
    write_appimage(root_ / "type1.AppImage", stand_in, 1);
    fs::copy_file(stand_in, root_ / "plain");
    // The first 11 bytes of a type-2 image: a file holding just these still counts, while one
    // holding only the first 10 does not.
    const std::string head = read_file(image_).substr(0, 11);
    write_file(root_ / "ten", head.substr(0, 10));
    write_file(root_ / "eleven", head);
    ::mkfifo((root_ / "pipe").c_str(), 0644);
    // A FIFO and a folder are refused as well as files of the wrong type, short files and missing
    // names.
    const std::vector<std::pair<std::string, bool>> cases = {
        {image_.string(), true},         {path("eleven"), true}, {path("type1.AppImage"), false},
        {path("plain"), false},          {path("ten"), false},   {path("missing"), false},
        {path("pipe"), false},           {root_.string(), false},
    };
    for (const auto& [file, expected] : cases) {
        EXPECT_EQ(orvex::is_appimage(file), expected) << file;
    }
}

TEST_F(UpdateAppImage, TheExtractedTreeBecomesTheTarget)
{
    const kv3test::EnvVar home("HOME", root_.string() + "/home");
    const kv3test::EnvVar tmp("TMPDIR", root_.string() + "/tmp");
    // A variable that must not reach the extractor: the record's env lines list only PATH, HOME
    // and TMPDIR.
    const kv3test::EnvVar other("KV3_NOT_PASSED_ON", "secret");
    const fs::path record = root_ / "record.txt";
    steps("record " + record.string() + "\nfile usr/bin/game 755\nfile usr/share/readme.txt 644\n");
    // An old work folder goes first.
    write_file(target_.string() + ".appimage/squashfs-root/stale", "old");
    // A descriptor of ours that is not close-on-exec must not reach the child.
    const int open_fd = ::open(image_.c_str(), O_RDONLY);
    ASSERT_GT(open_fd, 2);

    const bool unpacked = unpack("usr/bin/game", 10);
    ::close(open_fd);
    ASSERT_TRUE(unpacked) << error_;
    // By these expectations, each file the helper makes holds its own relative path as text.
    EXPECT_EQ(tree_of(target_), (Tree{{"usr", "folder"},
                                      {"usr/bin", "folder"},
                                      {"usr/bin/game", "file:usr/bin/game"},
                                      {"usr/share", "folder"},
                                      {"usr/share/readme.txt", "file:usr/share/readme.txt"}}))
        << describe(tree_of(target_));
    // The stale work folder is gone as well, and its "stale" file is not in the target.
    EXPECT_FALSE(present(target_.string() + ".appimage"));
    // The image is left runnable by its owner.
    EXPECT_EQ(fs::status(image_).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    // The extractor is the image itself, run with --appimage-extract in the work folder; the fd
    // lines show the test's open descriptor did not reach it.
    EXPECT_EQ(read_file(record), "arg=" + image_.string() + "\n" +
                                     "arg=--appimage-extract\n"
                                     "env=PATH=/usr/local/bin:/usr/bin:/bin\n"
                                     "env=HOME=" + root_.string() + "/home\n" +
                                     "env=TMPDIR=" + root_.string() + "/tmp\n" +
                                     "cwd=" + target_.string() + ".appimage\n" +
                                     "fd 0=/dev/null\n"
                                     "fd 1=/dev/null\n"
                                     "fd 2=/dev/null\n");
}

TEST_F(UpdateAppImage, UnsetHomeAndTempAreLeftOut)
{
    const kv3test::EnvVar home("HOME", std::nullopt);
    const kv3test::EnvVar tmp("TMPDIR", std::nullopt);
    const fs::path record = root_ / "record.txt";
    steps("record " + record.string() + "\nfile game 755\n");
    ASSERT_TRUE(unpack("game", 10)) << error_;
    const std::string recorded = read_file(record);
    // With HOME and TMPDIR unset, the cwd line follows the PATH line directly.
    EXPECT_NE(recorded.find("arg=--appimage-extract\nenv=PATH=/usr/local/bin:/usr/bin:/bin\ncwd="), std::string::npos)
        << recorded;
}

TEST_F(UpdateAppImage, AnExtractorThatFailsLeavesNothing)
{
    // A nonzero exit and a death by either signal all give the same message.
    for (const std::string end : {"exit 1", "signal 9", "signal 15"}) {
        SCOPED_TRACE(end);
        steps("file game 755\n" + end + "\n");
        EXPECT_FALSE(unpack("game", 10));
        EXPECT_EQ(error_, "the update could not be unpacked: the AppImage's --appimage-extract failed");
        expect_nothing_left();
    }
}

TEST_F(UpdateAppImage, AHangingExtractorIsKilledAtTheLimit)
{
    steps("file game 755\nhang\n");
    // A limit of 0 also stops the hanging extractor; for limit 1 the time must lie between 0.9 s
    // and 1.5 s, for 0 below 0.5 s.
    for (const int limit : {1, 0}) {
        SCOPED_TRACE(limit);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(unpack("game", limit));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(error_, "the update could not be unpacked: the AppImage did not finish in " + std::to_string(limit) +
                              " s");
        EXPECT_GE(seconds, limit * 0.9);
        EXPECT_LT(seconds, limit + 0.5);
        expect_nothing_left();
    }
}

TEST_F(UpdateAppImage, TheTreeMustHoldARunnableProgram)
{
    // A wrong name, a file that is not runnable (644), a folder under the name, and an empty tree
    // all fail with the program's name; an empty program name gets its own message.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"file usr/bin/other 755\n", "usr/bin/game"},
        {"file usr/bin/game 644\n", "usr/bin/game"},
        {"file usr/bin/game/inner 755\n", "usr/bin/game"},
        {"", "usr/bin/game"},
    };
    for (const auto& [lines, program] : cases) {
        SCOPED_TRACE(lines);
        steps(lines);
        EXPECT_FALSE(unpack(program, 10));
        EXPECT_EQ(error_, "the update could not be unpacked: it does not hold " + program);
        expect_nothing_left();
    }
    steps("file game 755\n");
    EXPECT_FALSE(unpack("", 10));
    EXPECT_EQ(error_, "the update could not be unpacked: it does not hold the program");
    expect_nothing_left();
}

// The old work folder with "kept" belongs to the "before" tree, so finding the target in the way
// must come before the work folder is cleared.
TEST_F(UpdateAppImage, ATargetInTheWayIsLeftAlone)
{
    steps("file game 755\n");
    write_file(target_.string() + ".appimage/kept", "old");
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"a file", [&] { write_file(target_, "mine"); }},
        {"a folder", [&] { write_file(target_ / "save.dat", "mine"); }},
        {"a dangling link", [&] { fs::create_symlink(root_ / "nowhere", target_); }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        make();
        const Tree before = tree_of(target_.parent_path());
        EXPECT_FALSE(unpack("game", 10));
        EXPECT_EQ(error_, target_.string() + " is in the way");
        EXPECT_EQ(tree_of(target_.parent_path()), before) << describe(tree_of(target_.parent_path()));
        // The entry is removed, so the next case makes its own.
        fs::remove_all(target_);
    }
}

TEST_F(UpdateAppImage, AWorkFolderThatCannotBeMadeFails)
{
    steps("file game 755\n");
    write_file(root_ / "file", "a file where the folder goes");
    // The target sits under a file, so its work folder cannot be made and the failure is ENOTDIR;
    // the file must not change.
    target_ = root_ / "file" / "unpacked";
    EXPECT_FALSE(unpack("game", 10));
    EXPECT_EQ(error_, "the unpacking folder could not be made (" + std::generic_category().message(ENOTDIR) + ")");
    EXPECT_EQ(read_file(root_ / "file"), "a file where the folder goes");
}

TEST_F(UpdateAppImage, AProgramThatIsNoExtractorFails)
{
    // exec refuses a file that is neither an ELF program nor a script.
    write_file(image_, "not a program at all");
    fs::permissions(image_, static_cast<fs::perms>(0755));
    EXPECT_FALSE(unpack("game", 10));
    EXPECT_EQ(error_, "the update could not be unpacked: the AppImage's --appimage-extract failed");
    expect_nothing_left();
}

} // namespace
