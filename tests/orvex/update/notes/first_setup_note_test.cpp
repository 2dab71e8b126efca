/*
 * Checks the first-setup note. write_first_setup_note puts a fixed 107-byte line under
 * orvex-first-setup.txt in a folder, making missing folders on the way. take_first_setup_note
 * reports whether the note was there and removes it, true once and false after. The tests pin the
 * edge cases: an empty folder name, a longer earlier note, a symbolic link, a directory or FIFO
 * under the name, and a folder this user may not write.
 */
#include "orvex/update/notes/first_setup_note.h"

#include "tests/orvex/update/notes_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

const std::string kNote =
    "# A fresh setup ended ready: the next start counts it once as an install (orvex-setup-kit, docs/counts.md)\n";

class FirstSetupNote : public notes_test::NotesTest {};

TEST_F(FirstSetupNote, WrittenByteForByteAndTakenOnce)
{
    // Fixes the note's length, so any change to its text shows here first.
    ASSERT_EQ(kNote.size(), 107u);
    // None of these folders exist yet; the write makes them.
    const std::string folder = path("user/made/on/the/way");
    ASSERT_TRUE(orvex::write_first_setup_note(folder));
    EXPECT_EQ(read(folder + "/orvex-first-setup.txt"), kNote);

    // A longer earlier note is replaced whole, not overwritten at its head.
    write("user/orvex-first-setup.txt", std::string(300, 'x'));
    ASSERT_TRUE(orvex::write_first_setup_note(user_));
    EXPECT_EQ(read(note("orvex-first-setup.txt")), kNote);

    EXPECT_TRUE(orvex::take_first_setup_note(user_));
    EXPECT_FALSE(fs::exists(note("orvex-first-setup.txt")));
    EXPECT_FALSE(orvex::take_first_setup_note(user_));
    // The note in the nested folder is untouched by the take in user_ and is taken on its own.
    EXPECT_TRUE(orvex::take_first_setup_note(folder));
}

TEST_F(FirstSetupNote, NoFolderNoNote)
{
    EXPECT_FALSE(orvex::write_first_setup_note(""));
    EXPECT_FALSE(orvex::take_first_setup_note(""));
    // An empty folder name puts nothing into the working directory.
    EXPECT_FALSE(fs::exists("orvex-first-setup.txt"));
}

TEST_F(FirstSetupNote, ALinkUnderTheNameIsReplacedNotWrittenThrough)
{
    write("elsewhere.txt", "keep");
    // The note's name is a link to another file; the write must replace the link and leave its
    // target's text as it was.
    fs::create_symlink(path("elsewhere.txt"), note("orvex-first-setup.txt"));
    ASSERT_TRUE(orvex::write_first_setup_note(user_));
    EXPECT_EQ(read(path("elsewhere.txt")), "keep");
    EXPECT_FALSE(fs::is_symlink(note("orvex-first-setup.txt")));
    EXPECT_EQ(read(note("orvex-first-setup.txt")), kNote);
}

TEST_F(FirstSetupNote, WhatIsNoFileIsNeitherWrittenNorWaitedOn)
{
    // A directory under the name makes both calls give false and stays as it is.
    fs::create_directories(note("orvex-first-setup.txt"));
    EXPECT_FALSE(orvex::write_first_setup_note(user_));
    EXPECT_FALSE(orvex::take_first_setup_note(user_));
    EXPECT_TRUE(fs::is_directory(note("orvex-first-setup.txt")));

    const std::string fifo_folder = path("fifo");
    fs::create_directories(fifo_folder);
    ASSERT_EQ(::mkfifo((fifo_folder + "/orvex-first-setup.txt").c_str(), 0644), 0);
    // in_time bounds the call, so a write that opened the FIFO and waited for a reader would fail
    // the test. The expected 0 means the write gives false and leaves the FIFO in place.
    EXPECT_EQ(notes_test::in_time([&] { return orvex::write_first_setup_note(fifo_folder) ? 1 : 0; }), 0);
    EXPECT_TRUE(is_fifo(fifo_folder + "/orvex-first-setup.txt"));
}

TEST_F(FirstSetupNote, AFolderThatCannotBeWrittenGivesFalse)
{
    // user_ belongs to root, so an unprivileged write gives false and leaves no file behind.
    EXPECT_EQ(test_support::run_unprivileged([&] { return orvex::write_first_setup_note(user_) ? 1 : 0; }), 0);
    EXPECT_FALSE(fs::exists(note("orvex-first-setup.txt")));
}

} // namespace
