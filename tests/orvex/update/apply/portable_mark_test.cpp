/*
 * Tests carry_portable_mark, which gives an update's folder the installed folder's portable.txt,
 * or leaves it none when the installed side has no readable mark. The main test builds every
 * pairing of what may stand under the installed name with what may stand under the update's name,
 * and runs each pairing in its own numbered folders. The update must end up with a regular file of
 * the installed bytes exactly when the installed name is a regular file or a link to one. The
 * installed side, other files and a file the update's link points at must not change, and no
 * ".part" file may remain. The other tests check the error texts for a mark that cannot be read,
 * written or taken out; some run unprivileged so that permission bits take effect.
 */
#include "orvex/update/apply/portable_mark.h"

#include "tests/orvex/update/notes_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// What stands under a mark's name, links not followed, with the bytes of a
// regular file: "none", "file:<bytes>", "link", "folder", "fifo".
std::string what_is_at(const std::string& file)
{
    // The error_code overload keeps symlink_status from throwing, so a missing name comes back as
    // not_found and is reported as "none".
    std::error_code ec;
    switch (fs::symlink_status(file, ec).type()) {
    case fs::file_type::not_found:
        return "none";
    case fs::file_type::regular:
        // The bytes are part of the answer, so a carried mark is checked for its content and not
        // only for being a file.
        return "file:" + kv3test::read_file(file);
    case fs::file_type::symlink:
        return "link";
    case fs::file_type::directory:
        return "folder";
    case fs::file_type::fifo:
        return "fifo";
    default:
        // Sockets, devices and names whose status could not be read all end up here.
        return "other";
    }
}

// Each test gets its folder from NotesTest; SetUp adds elsewhere.txt holding "keep", which the
// update's link points at.
class PortableMark : public notes_test::NotesTest {
protected:
    void SetUp() override
    {
        NotesTest::SetUp();
        write("elsewhere.txt", "keep");
    }
    // Numbered folders keep the pairings apart: pairing n works in installed<n> and new<n> and
    // never sees another pairing's leftovers.
    std::string installed(int n) const { return path("installed" + std::to_string(n)); }
    std::string updated(int n) const { return path("new" + std::to_string(n)); }
};

TEST_F(PortableMark, TheNewCopyEndsWithTheInstalledCopysMark)
{
    // CR LF and no last line end: the bytes go over as they are.
    const std::string bytes = "portable\r\nsaves here";
    // A kind of entry to set up: a name for the trace and a maker that puts that kind at file,
    // using elsewhere for anything a link points at and bytes for a file's content.
    struct Mark {
        const char* name;
        void (*make)(const std::string& file, const std::string& elsewhere, const std::string& bytes);
    };
    const Mark installed_marks[] = {
        {"none", [](const std::string&, const std::string&, const std::string&) {}},
        {"a file", [](const std::string& f, const std::string&, const std::string& b) { kv3test::write_file(f, b); }},
        {"an empty file", [](const std::string& f, const std::string&, const std::string&) { kv3test::write_file(f, ""); }},
        {"a link to a file",
         [](const std::string& f, const std::string& e, const std::string& b) {
             // The link's target lies outside the installed folder, so carrying it must follow the
             // link and copy the bytes rather than copy the link.
             kv3test::write_file(e + ".mark", b);
             fs::create_symlink(e + ".mark", f);
         }},
        {"a broken link", [](const std::string& f, const std::string& e, const std::string&) { fs::create_symlink(e + ".gone", f); }},
        {"a folder", [](const std::string& f, const std::string&, const std::string&) { fs::create_directories(f); }},
        {"a FIFO", [](const std::string& f, const std::string&, const std::string&) { ::mkfifo(f.c_str(), 0644); }},
    };
    const Mark update_marks[] = {
        {"none", [](const std::string&, const std::string&, const std::string&) {}},
        {"a file", [](const std::string& f, const std::string&, const std::string&) { kv3test::write_file(f, "theirs"); }},
        {"a link", [](const std::string& f, const std::string& e, const std::string&) { fs::create_symlink(e, f); }},
        {"an empty folder", [](const std::string& f, const std::string&, const std::string&) { fs::create_directories(f); }},
    };
    // Seven installed kinds times four update kinds give pairings 1 to 28.
    int n = 0;
    for (const Mark& mine : installed_marks) {
        for (const Mark& theirs : update_marks) {
            ++n;
            SCOPED_TRACE(std::string("installed: ") + mine.name + "; the update's: " + theirs.name);
            fs::create_directories(installed(n));
            fs::create_directories(updated(n));
            // The program file beside the mark shows that carrying touches only portable.txt.
            write("new" + std::to_string(n) + "/game", "program");
            const std::string elsewhere = path("elsewhere" + std::to_string(n));
            mine.make(installed(n) + "/portable.txt", elsewhere, bytes);
            theirs.make(updated(n) + "/portable.txt", path("elsewhere.txt"), bytes);
            const std::string installed_before = what_is_at(installed(n) + "/portable.txt");
            // Only a regular file, empty or not, or a link to one counts as a mark to carry; a
            // broken link, a folder, a FIFO or no entry does not.
            const bool carried = installed_before.starts_with("file:") ||
                                 (std::string(mine.name) == "a link to a file");

            std::string error = "untouched";
            // The first call goes through in_time, where 0 stands for a true result; the FIFO
            // pairing is the one where opening the installed name for reading could wait for a
            // writer.
            const bool ok = notes_test::in_time([&] {
                                return orvex::carry_portable_mark(installed(n), updated(n), &error) ? 0 : 1;
                            }) == 0;
            ASSERT_TRUE(ok);
            // A second call on the same folders must also succeed, and a success leaves the error
            // text as it was.
            ASSERT_TRUE(orvex::carry_portable_mark(installed(n), updated(n), &error)) << error;
            EXPECT_EQ(error, "untouched");

            // For example, "an empty file" expects "file:", "a link to a file" expects "file:"
            // plus the CR LF bytes, and a FIFO expects "none" even when the update brought its own
            // file, link or empty folder.
            const std::string expected =
                !carried ? "none" : std::string("file:") + (std::string(mine.name) == "an empty file" ? "" : bytes);
            EXPECT_EQ(what_is_at(updated(n) + "/portable.txt"), expected);
            EXPECT_EQ(what_is_at(installed(n) + "/portable.txt"), installed_before);
            EXPECT_EQ(read(path("elsewhere.txt")), "keep");
            EXPECT_EQ(read(updated(n) + "/game"), "program");
            EXPECT_FALSE(fs::exists(updated(n) + "/portable.txt.part"));
        }
    }
}

// Mode 0 only stops a process that lacks root's override, so the read is tried under
// run_unprivileged.
TEST_F(PortableMark, AnInstalledMarkThatCannotBeRead)
{
    write("installed1/portable.txt", "mine");
    write("new1/portable.txt", "theirs");
    ::chmod(path("installed1/portable.txt").c_str(), 0);
    const std::string expected = installed(1) + "/portable.txt could not be read";
    EXPECT_EQ(test_support::run_unprivileged([&] {
                  std::string error;
                  return !orvex::carry_portable_mark(installed(1), updated(1), &error) && error == expected ? 0 : 1;
              }),
              0);
    // A failed read must leave the update's own mark in place.
    EXPECT_EQ(read(path("new1/portable.txt")), "theirs");

    // A folder that cannot be looked into may hold a mark: the update's is
    // not taken out on a guess.
    write("installed2/portable.txt", "mine");
    // The installed folder is opened to its owner only, while the update's folder is opened to
    // everyone, so the unseen installed side is the only thing that keeps the update's mark.
    write("new2/portable.txt", "theirs");
    ::chmod(installed(2).c_str(), 0700);
    ::chmod(updated(2).c_str(), 0777);
    const std::string unseen = installed(2) + "/portable.txt could not be read";
    EXPECT_EQ(test_support::run_unprivileged([&] {
                  std::string error;
                  return !orvex::carry_portable_mark(installed(2), updated(2), &error) && error == unseen ? 0 : 1;
              }),
              0);
    EXPECT_EQ(read(path("new2/portable.txt")), "theirs");
}

TEST_F(PortableMark, ANewMarkThatCannotBeWritten)
{
    write("installed1/portable.txt", "mine");
    std::string error;
    // A missing update folder makes the write fail; the same failure is still reported as false
    // when no error text is asked for.
    EXPECT_FALSE(orvex::carry_portable_mark(installed(1), path("missing"), &error));
    EXPECT_EQ(error, path("missing") + "/portable.txt could not be written");
    EXPECT_FALSE(orvex::carry_portable_mark(installed(1), path("missing"), nullptr));

    // A folder under the name that is not empty stays in the way.
    write("new1/portable.txt/inside", "x");
    // A non-empty folder cannot be replaced by the mark, so the write fails.
    EXPECT_FALSE(orvex::carry_portable_mark(installed(1), updated(1), &error));
    EXPECT_EQ(error, updated(1) + "/portable.txt could not be written");
}

// With no installed mark, the update's own mark has to be taken out, and these cases make that
// removal fail.
TEST_F(PortableMark, AnUpdatesMarkThatCannotBeTakenOut)
{
    fs::create_directories(installed(1));
    write("new1/portable.txt", "theirs");
    // The new copy's folder belongs to root: nobody may remove from it.
    const std::string expected = "the update's portable.txt could not be taken out (Permission denied)";
    EXPECT_EQ(test_support::run_unprivileged([&] {
                  std::string error;
                  return !orvex::carry_portable_mark(installed(1), updated(1), &error) && error == expected ? 0 : 1;
              }),
              0);
    EXPECT_EQ(read(path("new1/portable.txt")), "theirs");

    // A non-empty folder under the name cannot be removed either; only the start of the text is
    // checked, since the system's reason in brackets can differ.
    write("new2/portable.txt/inside", "x");
    std::string error;
    EXPECT_FALSE(orvex::carry_portable_mark(installed(1), updated(2), &error));
    EXPECT_TRUE(error.starts_with("the update's portable.txt could not be taken out (")) << error;
}

} // namespace
