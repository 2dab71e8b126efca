/*
 * Tests unpack_update_archive on zip, tar, tar.xz and 7z downloads. The entries are unpacked into
 * the target; when they sit in one top folder, its contents are lifted through a folder named
 * target plus ".lift", and any other layout stays as stored. Unsafe names refuse the whole
 * archive, links and special entries are skipped, an archive without files fails, and a later
 * entry of the same name wins. Runnable bits come from a file's name or the archive's mode. After
 * any failure past opening, neither the target nor the lifting folder remains, and a target
 * already in the way is left untouched. A file step hook injects a failed rename to test the lift.
 */
#include "orvex/update/apply/update_archive.h"

#include "orvex/files/file_steps.h"
#include "tests/orvex/files/swap_fixture.h"
#include "tests/support/file_text.h"
#include "tests/support/hostile_archive.h"
#include "tests/support/zip_maker.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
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

// Permission bits including setuid, setgid and sticky, read with lstat so a link is not followed;
// 0 when the name cannot be read.
mode_t mode_of(const fs::path& file)
{
    struct stat status {};
    return ::lstat(file.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

class UpdateArchive : public test_support::FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        target_ = root_ / "work" / "unpacked";
        source_ = root_ / "source";
        fs::create_directories(source_);
    }

    // Runs a packing tool in the source folder.
    void pack(const std::vector<std::string>& command) const
    {
        std::string output;
        // A nonzero exit of the packing tool fails the test, printing the tool's name and its
        // output.
        ASSERT_EQ(test_support::run_program(command, source_.string(), &output), 0) << command.front() << output;
    }

    bool unpack(const fs::path& archive)
    {
        // error_ is cleared first, so each case sees only its own message.
        error_.clear();
        return orvex::unpack_update_archive(archive.string(), target_.string(), error_);
    }

    // What every failure after the start leaves: neither the target nor its
    // lifting folder.
    void expect_nothing_left() const
    {
        EXPECT_FALSE(present(target_)) << describe(tree_of(target_));
        EXPECT_FALSE(present(target_.string() + ".lift"));
    }

    fs::path target_;
    fs::path source_;
    std::string error_;
};

// A game wrapped in its top folder, as release tools pack it.
void write_game(const fs::path& top)
{
    write_file(top / "game", "program");
    write_file(top / "lib/libgame.so.1", "library");
    write_file(top / "run.sh", "#!/bin/sh\n");
    write_file(top / "readme.txt", "read me");
    write_file(top / "data/a.pak", std::string(200000, 'a'));
    // An empty folder must come through too.
    fs::create_directories(top / "empty");
    fs::permissions(top / "run.sh", static_cast<fs::perms>(0755));
    fs::permissions(top / "readme.txt", static_cast<fs::perms>(0644));
    fs::permissions(top / "game", static_cast<fs::perms>(0644));
    fs::permissions(top / "lib/libgame.so.1", static_cast<fs::perms>(0644));
}

TEST_F(UpdateArchive, EveryFormatUnpacksWithoutItsTopFolder)
{
    write_game(source_ / "Game-v1.2.0");
    const std::vector<std::pair<std::string, std::vector<std::string>>> formats = {
        {"zip", {"zip", "-qr", path("game.zip"), "Game-v1.2.0"}},
        {"tar.xz", {"tar", "-cJf", path("game.tar.xz"), "Game-v1.2.0"}},
        {"7z", {"7z", "a", "-bso0", "-bsp0", path("game.7z"), "Game-v1.2.0"}},
    };
    const Tree expected = {{"data", "folder"},
                           {"data/a.pak", "file:" + std::string(200000, 'a')},
                           {"empty", "folder"},
                           {"game", "file:program"},
                           {"lib", "folder"},
                           {"lib/libgame.so.1", "file:library"},
                           {"readme.txt", "file:read me"},
                           {"run.sh", "file:#!/bin/sh\n"}};
    for (const auto& [format, command] : formats) {
        SCOPED_TRACE(format);
        pack(command);
        ASSERT_TRUE(unpack(path("game." + format))) << error_;
        EXPECT_EQ(tree_of(target_), expected) << describe(tree_of(target_));
        // By name (no dot, ".so") or by the archive's mode; never the text.
        for (const char* name : {"game", "lib/libgame.so.1", "run.sh"}) {
            // All three execute bits must be set.
            EXPECT_EQ(mode_of(target_ / name) & 0111, 0111u) << name;
        }
        EXPECT_EQ(mode_of(target_ / "readme.txt") & 0111, 0u);
        EXPECT_FALSE(present(target_.string() + ".lift"));
        // The target is removed, so the next format unpacks into a fresh place.
        fs::remove_all(target_);
    }
}

TEST_F(UpdateArchive, LayoutsThatAreNotOneTopFolderStay)
{
    write_file(source_ / "top/game", "program");
    write_file(source_ / "readme.txt", "read me");
    pack({"zip", "-qr", path("two.zip"), "top", "readme.txt"});
    ASSERT_TRUE(unpack(path("two.zip"))) << error_;
    // Two top entries are not one wrapping folder, so "top" stays.
    EXPECT_EQ(tree_of(target_), (Tree{{"readme.txt", "file:read me"}, {"top", "folder"}, {"top/game", "file:program"}}))
        << describe(tree_of(target_));
    fs::remove_all(target_);

    // One top file is no wrapping folder.
    pack({"zip", "-q", path("one.zip"), "readme.txt"});
    ASSERT_TRUE(unpack(path("one.zip"))) << error_;
    EXPECT_EQ(tree_of(target_), (Tree{{"readme.txt", "file:read me"}}));
}

TEST_F(UpdateArchive, AnOldLiftingFolderIsReplaced)
{
    write_file(source_ / "top/game", "program");
    pack({"zip", "-qr", path("top.zip"), "top"});
    // A lifting folder left from an earlier run must not end up in the result.
    write_file(target_.string() + ".lift/stale/old.txt", "old");
    ASSERT_TRUE(unpack(path("top.zip"))) << error_;
    EXPECT_EQ(tree_of(target_), (Tree{{"game", "file:program"}}));
    EXPECT_FALSE(present(target_.string() + ".lift"));
}

TEST_F(UpdateArchive, UnsafeNamesRefuseTheWholeArchive)
{
    // Parent steps, absolute names, a drive letter, control characters, a climb out of a
    // subfolder, and "." each refuse the archive.
    for (const std::string name : {"../evil", "/etc/evil", "C:x", "a\x01z", "data/\x7f", "sub/../../evil", "."}) {
        SCOPED_TRACE(name);
        // A harmless file first, so the refusal has something to remove.
        ASSERT_TRUE(kv3test::make_zip(root_ / "bad.zip", {{"ok.txt", "ok"}, {name, "evil"}}));
        EXPECT_FALSE(unpack(root_ / "bad.zip"));
        EXPECT_EQ(error_, "the download holds an unsafe path: " + name);
        expect_nothing_left();
        // Nothing was written at the name's aim outside the target.
        EXPECT_FALSE(present(root_ / "evil"));
    }
    // The same through a tar, whose names libarchive hands on as stored.
    const fs::path aim = root_ / "aim";
    fs::create_directories(aim);
    ASSERT_TRUE(kv3test::make_hostile_archives(
        {{kv3test::Hostile::absolute, root_ / "absolute.tar"}, {kv3test::Hostile::drive, root_ / "drive.tar"}},
        aim.string()));
    for (const auto& [kind, name] : {std::pair{kv3test::Hostile::absolute, "absolute.tar"},
                                     std::pair{kv3test::Hostile::drive, "drive.tar"}}) {
        EXPECT_FALSE(unpack(root_ / name));
        // The message names the second of the archive's entry names.
        EXPECT_EQ(error_, "the download holds an unsafe path: " + kv3test::hostile_entry_names(kind, aim.string())[1]);
        expect_nothing_left();
    }
    // aim, the folder handed to the archive maker, stays empty, so nothing was written there.
    EXPECT_TRUE(fs::is_empty(aim));
}

TEST_F(UpdateArchive, RootNamesArePassedOverAndDotPartsDropped)
{
    // "./" and "/" stand for the root and are passed over; "./data/a.txt" loses its dot and
    // "b//c.txt" its empty part.
    ASSERT_TRUE(kv3test::make_zip(root_ / "dots.zip",
                                  {{"./", ""}, {"/", ""}, {"./data/a.txt", "a"}, {"b//c.txt", "c"}}));
    ASSERT_TRUE(unpack(root_ / "dots.zip")) << error_;
    EXPECT_EQ(tree_of(target_),
              (Tree{{"b", "folder"}, {"b/c.txt", "file:c"}, {"data", "folder"}, {"data/a.txt", "file:a"}}))
        << describe(tree_of(target_));
}

TEST_F(UpdateArchive, ALaterEntryOfTheSameNameWins)
{
    // The first a.txt is 100000 bytes and the second only six, so the later entry must replace the
    // file, not write over its start.
    ASSERT_TRUE(kv3test::make_zip(root_ / "twice.zip",
                                  {{"a.txt", std::string(100000, 'x')}, {"b.txt", "b"}, {"a.txt", "second"}}));
    ASSERT_TRUE(unpack(root_ / "twice.zip")) << error_;
    EXPECT_EQ(tree_of(target_), (Tree{{"a.txt", "file:second"}, {"b.txt", "file:b"}}));
}

// Entries that are only folders or links leave no files, and each archive fails the same way;
// zip's -y stores the links as links.
TEST_F(UpdateArchive, ArchivesWithoutFilesFail)
{
    fs::create_directories(source_ / "top/a/b");
    fs::create_directories(source_ / "other");
    pack({"zip", "-qr", path("folders.zip"), "top", "other"});
    fs::create_symlink("nowhere", source_ / "dangling");
    fs::create_symlink("/etc/passwd", source_ / "outside");
    pack({"tar", "-cf", path("links.tar"), "dangling", "outside"});
    pack({"zip", "-qy", path("links.zip"), "dangling", "outside"});
    for (const char* name : {"folders.zip", "links.tar", "links.zip"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(unpack(path(name)));
        EXPECT_EQ(error_, "the download holds no files");
        expect_nothing_left();
    }
}

TEST_F(UpdateArchive, LinksAndSpecialFilesAreSkipped)
{
    const fs::path aim = root_ / "aim";
    fs::create_directories(aim);
    using kv3test::Hostile;
    ASSERT_TRUE(kv3test::make_hostile_archives({{Hostile::link_then_file, root_ / "link.zip"},
                                                {Hostile::hard_link, root_ / "hard.tar"},
                                                {Hostile::fifo, root_ / "fifo.zip"}},
                                               aim.string()));
    // libarchive reads a zip's stored FIFO as an empty file.
    const std::vector<std::pair<std::string, Tree>> cases = {
        {"link.zip", {{"ok.txt", "file:ok\n"}, {"link", "folder"}, {"link/escaped.txt", "file:escaped\n"}}},
        {"hard.tar", {{"ok.txt", "file:ok\n"}}},
        {"fifo.zip", {{"ok.txt", "file:ok\n"}, {"pipe", "file:"}}},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(unpack(root_ / name)) << error_;
        EXPECT_EQ(tree_of(target_), expected) << describe(tree_of(target_));
        EXPECT_TRUE(fs::is_empty(aim));
        fs::remove_all(target_);
    }
}

TEST_F(UpdateArchive, TruncatedArchivesFailAndLeaveNothing)
{
    // A fixed-seed generator gives the same 400000 bytes each run; they compress poorly, so
    // cutting the archive in half lands inside noise.bin, after first.txt.
    std::string noise(400000, '\0');
    unsigned state = 12345;
    for (char& byte : noise) {
        state = state * 1103515245 + 12345;
        byte = static_cast<char>(state >> 16);
    }
    write_file(source_ / "top/first.txt", "first");
    write_file(source_ / "top/noise.bin", noise);
    pack({"tar", "-cf", path("game.tar"), "top"});
    pack({"tar", "-cJf", path("game.tar.xz"), "top"});
    for (const char* name : {"game.tar", "game.tar.xz"}) {
        SCOPED_TRACE(name);
        const std::string whole = read_file(path(name));
        write_file(path("cut"), whole.substr(0, whole.size() / 2));
        EXPECT_FALSE(unpack(path("cut")));
        // rfind with start 0 tests that the message begins with this text.
        EXPECT_EQ(error_.rfind("the download could not be read (", 0), 0u) << error_;
        EXPECT_EQ(error_.back(), ')');
        // first.txt was already unpacked, yet nothing may remain.
        expect_nothing_left();
    }
}

TEST_F(UpdateArchive, ATargetInTheWayIsLeftAlone)
{
    ASSERT_TRUE(kv3test::make_zip(root_ / "p.zip", {{"game", "program"}}));
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"a file", [&] { write_file(target_, "mine"); }},
        {"a folder", [&] { write_file(target_ / "save.dat", "mine"); }},
        {"a dangling link", [&] { fs::create_symlink(root_ / "nowhere", target_); }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        fs::create_directories(target_.parent_path());
        make();
        const Tree before = tree_of(target_.parent_path());
        EXPECT_FALSE(unpack(root_ / "p.zip"));
        EXPECT_EQ(error_, target_.string() + " is in the way");
        EXPECT_EQ(tree_of(target_.parent_path()), before) << describe(tree_of(target_.parent_path()));
        // Also when the caller writes the folder with a trailing '/'.
        EXPECT_FALSE(orvex::unpack_update_archive((root_ / "p.zip").string(), target_.string() + "/", error_));
        EXPECT_EQ(tree_of(target_.parent_path()), before);
        // The work folder is removed too, so the next case starts from nothing.
        fs::remove_all(target_.parent_path());
    }
}

TEST_F(UpdateArchive, AnArchiveThatDoesNotOpenMakesNothing)
{
    write_file(root_ / "notes.txt", "not an archive at all");
    for (const char* name : {"missing.zip", "notes.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(unpack(root_ / name));
        EXPECT_EQ(error_.rfind("the download could not be opened (", 0), 0u) << error_;
        // An archive that does not open fails before even the target's parent folder is made.
        EXPECT_FALSE(present(target_.parent_path()));
    }
}

TEST_F(UpdateArchive, AnEntryThatCannotBeWrittenFails)
{
    // A folder, then a file of the same name; then the other way round.
    ASSERT_TRUE(kv3test::make_zip(root_ / "file.zip", {{"ok.txt", "ok"}, {"data/", ""}, {"data", "x"}}));
    EXPECT_FALSE(unpack(root_ / "file.zip"));
    EXPECT_EQ(error_, "a file could not be written: data");
    expect_nothing_left();
    ASSERT_TRUE(kv3test::make_zip(root_ / "folder.zip", {{"ok.txt", "ok"}, {"data", "x"}, {"data/", ""}}));
    EXPECT_FALSE(unpack(root_ / "folder.zip"));
    EXPECT_EQ(error_, "a folder could not be made: data");
    expect_nothing_left();
    // A file named "data", then an entry that needs "data" to be a folder.
    ASSERT_TRUE(kv3test::make_zip(root_ / "under.zip", {{"data", "x"}, {"data/a.txt", "a"}}));
    EXPECT_FALSE(unpack(root_ / "under.zip"));
    EXPECT_EQ(error_, "a file could not be written: data/a.txt");
    expect_nothing_left();
}

TEST_F(UpdateArchive, AFolderThatCannotBeMadeFails)
{
    ASSERT_TRUE(kv3test::make_zip(root_ / "p.zip", {{"game", "program"}}));
    // "work" is a file, so the target's parent cannot be made and the failure is ENOTDIR.
    write_file(root_ / "work", "a file where the folder goes");
    EXPECT_FALSE(unpack(root_ / "p.zip"));
    EXPECT_EQ(error_, "the unpacking folder could not be made (" + std::generic_category().message(ENOTDIR) + ")");
    EXPECT_EQ(read_file(root_ / "work"), "a file where the folder goes");
}

// Returns EIO for a rename of any path whose last part is "top", and 0 for every other step, so
// only the lift of the top folder fails.
int fail_rename_of_top(orvex::FileStep step, const fs::path& path)
{
    return step == orvex::FileStep::rename && path.filename() == "top" ? EIO : 0;
}

TEST_F(UpdateArchive, AFailedLiftLeavesNothing)
{
    write_file(source_ / "top/game", "program");
    pack({"zip", "-qr", path("top.zip"), "top"});
    // The hook is set only around this call and cleared before any check, so no other unpacking
    // sees it.
    orvex::set_file_step_hook(fail_rename_of_top);
    const bool unpacked = unpack(path("top.zip"));
    orvex::set_file_step_hook(nullptr);
    EXPECT_FALSE(unpacked);
    EXPECT_EQ(error_, "the download's folder could not be moved (" + std::generic_category().message(EIO) + ")");
    expect_nothing_left();
}

} // namespace
