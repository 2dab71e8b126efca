/*
 * Tests write_manifest, which hashes the regular files under a folder and writes them as a sorted,
 * sha256sum-style list named rewrought-files.sha256 at the folder's root, going through a .part
 * file. Each test builds files with the FolderTest helpers write and path, runs write_manifest
 * through write_it, and compares the manifest byte for byte with lines built by line_of. The
 * checks cover byte-order sorting, which entries are listed, leave-out rules, progress calls and
 * cancelling. They also cover names the list cannot hold, and failures that must leave the old
 * manifest, or none, and no .part file.
 */
#include "orvex/checks/manifest.h"

#include "tests/support/folder_fixture.h"
#include "orvex/checks/sha256.h"
#include "orvex/checks/sums_format.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Builds one expected manifest line: the hex digest of the content, two spaces, the relative name
// and a line feed. This is the layout that sha256sum -c reads back further down.
std::string line_of(const std::string& content, const std::string& name)
{
    return orvex::sha256_hex(content.data(), content.size()) + "  " + name + "\n";
}

class WriteManifest : public test_support::FolderTest {
protected:
    std::string manifest() const { return path("rewrought-files.sha256"); }

    // Passes the fixture's root as a string and routes the error text and the cancel flag into
    // members, so that each test can inspect them after the call.
    bool write_it(const std::vector<orvex::LeaveOut>& rules = {}, const orvex::FilesProgress& progress = nullptr)
    {
        cancelled_ = true;  // must be cleared by the call
        return orvex::write_manifest(root_.string(), rules, progress, &error_, &cancelled_);
    }

    // Starts as "stale" so that a successful call which never clears the error fails the
    // empty-error check.
    std::string error_ = "stale";
    bool cancelled_ = false;
};

TEST_F(WriteManifest, SortsNamesInByteOrder)
{
    // These names sort differently by bytes than by case-folded order: 'A' (0x41) comes before
    // 'a', and '-' (0x2d), '.' (0x2e) and '/' (0x2f) all come before '0' (0x30). So "a/c.txt"
    // lands between "a.txt" and "a0".
    for (const char* name : {"b.txt", "A.txt", "a/c.txt", "a.txt", "a-b", "a0"}) {
        write(name, name);
    }
    ASSERT_TRUE(write_it()) << error_;
    EXPECT_EQ(error_, "");
    EXPECT_FALSE(cancelled_);
    EXPECT_EQ(read(manifest()), line_of("A.txt", "A.txt") + line_of("a-b", "a-b") + line_of("a.txt", "a.txt") +
                                    line_of("a/c.txt", "a/c.txt") + line_of("a0", "a0") + line_of("b.txt", "b.txt"));
    // A successful write leaves no .part behind, so the temporary file has been renamed onto the
    // manifest.
    EXPECT_FALSE(fs::exists(manifest() + ".part"));
}

TEST_F(WriteManifest, ListsRegularFilesOnlyAndSha256sumAgrees)
{
    write("Readme.txt", "one");
    write("README.txt", "two");
    write("readme.txt", "three");
    write("deep/er/still/x.bin", std::string(3 * 1024 * 1024 + 7, 'x'));
    // Only the manifest and .part at the root are skipped; a file of the same name one folder down
    // still gets a line.
    write("deep/rewrought-files.sha256", "a subfolder's file of that name is listed");
    write("empty.txt", "");
    write("with space .txt", "s");
    write("\xc3\xa9t\xc3\xa9.txt", "utf-8");
    write("rewrought-files.sha256", "old manifest");
    write("rewrought-files.sha256.part", "leftover");
    // The empty folder, all three symlinks (even one to a regular file) and the FIFO are missing
    // from the expected text. So only regular files reached without a link are listed, and
    // link-to-folder is not walked.
    fs::create_directories(path("empty/folder"));
    fs::create_symlink("Readme.txt", path("link-to-file"));
    fs::create_symlink("deep", path("link-to-folder"));
    fs::create_symlink("nowhere", path("broken-link"));
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0644), 0);

    ASSERT_TRUE(write_it()) << error_;
    const std::string text = read(manifest());
    // "README.txt" sorts before "Readme.txt" because 'E' (0x45) is less than 'e' (0x65), and
    // "readme.txt" comes after "empty.txt".
    EXPECT_EQ(text, line_of("two", "README.txt") + line_of("one", "Readme.txt") +
                        line_of(std::string(3 * 1024 * 1024 + 7, 'x'), "deep/er/still/x.bin") +
                        line_of("a subfolder's file of that name is listed", "deep/rewrought-files.sha256") +
                        line_of("", "empty.txt") + line_of("three", "readme.txt") + line_of("s", "with space .txt") +
                        line_of("utf-8", "\xc3\xa9t\xc3\xa9.txt"));
    // Lines end in a bare line feed, never CR LF.
    EXPECT_EQ(text.find('\r'), std::string::npos);

    std::string output;
    // The external sha256sum re-checks every line from the root folder; --strict makes a malformed
    // line fail the run as well.
    EXPECT_EQ(test_support::run_program({"sha256sum", "--strict", "-c", "rewrought-files.sha256"}, root_.string(),
                                        &output),
              0)
        << output;
    EXPECT_EQ(output.find("FAILED"), std::string::npos) << output;
}

// Once the manifest and the .part are themselves skipped, nothing is left to list. The result is
// an empty manifest file, not a missing one.
TEST_F(WriteManifest, OldManifestAndLeftoverPartAloneGiveAnEmptyManifest)
{
    write("rewrought-files.sha256", "old");
    write("rewrought-files.sha256.part", "leftover");
    ASSERT_TRUE(write_it()) << error_;
    EXPECT_EQ(read(manifest()), "");
    EXPECT_FALSE(fs::exists(manifest() + ".part"));
}

TEST_F(WriteManifest, LeaveOutRulesMatchOwnNamesInEveryFolder)
{
    write("Thumbs.db", "t");
    write("sub/THUMBS.DB", "t");
    write("keep.dat", "same");
    write("sub/keep.dat", "other");
    write("sub/x/notes.txt", "n");
    const std::string same = orvex::sha256_hex("same", 4);
    // Rules match a file's own name without regard to case, so "thumbs.db" drops both Thumbs.db
    // and sub/THUMBS.DB. An empty second field matches any content.
    const std::vector<orvex::LeaveOut> rules = {
        {"thumbs.db", ""},
        {"KEEP.DAT", same},        // only the copy with this content
        {"sub/x/notes.txt", ""},   // a folder part never matches
        {"sub", ""},               // a folder is never left out
    };
    ASSERT_TRUE(write_it(rules)) << error_;
    EXPECT_EQ(read(manifest()), line_of("other", "sub/keep.dat") + line_of("n", "sub/x/notes.txt"));
}

TEST_F(WriteManifest, ProgressCountsLinesAgainstAllListedFiles)
{
    write("a", "a");
    write("b", "b");
    write("c", "c");
    write("d", "d");
    std::vector<std::tuple<int, int, std::string>> calls;
    // The rule drops b, so the callback runs only for a, c and d. Done counts the lines written (1
    // to 3), while total stays at 4, the number of files found before the rules apply.
    ASSERT_TRUE(write_it({{"b", ""}}, [&](int done, int total, const std::string& name) {
        calls.emplace_back(done, total, name);
        return true;
    }));
    const std::vector<std::tuple<int, int, std::string>> expected = {{1, 4, "a"}, {2, 4, "c"}, {3, 4, "d"}};
    EXPECT_EQ(calls, expected);
}

TEST_F(WriteManifest, CancelWritesNothing)
{
    write("a", "a");
    write("rewrought-files.sha256", "old");
    // A false answer from the callback makes the call return false, set the error to "cancelled"
    // and raise the flag. The old manifest keeps its text.
    EXPECT_FALSE(write_it({}, [](int, int, const std::string&) { return false; }));
    EXPECT_EQ(error_, "cancelled");
    EXPECT_TRUE(cancelled_);
    EXPECT_EQ(read(manifest()), "old");
    EXPECT_FALSE(fs::exists(manifest() + ".part"));

    // The flag pointer is optional.
    EXPECT_FALSE(orvex::write_manifest(root_.string(), {}, [](int, int, const std::string&) { return false; },
                                       &error_, nullptr));
    // Without the flag pointer, the cancel still sets the error text.
    EXPECT_EQ(error_, "cancelled");
}

// A stop is answered between the pieces of a large file, with the count of
// the files done so far, and writes nothing.
TEST_F(WriteManifest, AStopInsideALargeFileWritesNothing)
{
    write("a", "a");
    write("big", std::string(3 * 1024 * 1024, 'b'));
    write("c", "c");
    write("rewrought-files.sha256", "old");
    std::vector<std::tuple<int, int, std::string>> calls;
    EXPECT_FALSE(write_it({}, [&calls](int done, int total, const std::string& name) {
        calls.emplace_back(done, total, name);
        return name != "big";
    }));
    EXPECT_EQ(error_, "cancelled");
    EXPECT_TRUE(cancelled_);
    // The first entry reports a as done (1 of 3). The second comes from inside the 3 MiB file with
    // the count still at 1, and its false answer ends the run before c is reached.
    const std::vector<std::tuple<int, int, std::string>> expected = {{1, 3, "a"}, {1, 3, "big"}};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(read(manifest()), "old");
    EXPECT_FALSE(fs::exists(manifest() + ".part"));
}

// A manifest must never hold a line its own reader refuses, and a backslash
// in a Linux file name is part of the name, not a folder separator.
TEST_F(WriteManifest, RefusesNamesAListOfFilesCannotHold)
{
    // Each pair holds a name and how the error text shows it. A colon and a backslash appear as
    // they are, while a line feed and a carriage return appear as \x0a and \x0d.
    const std::pair<std::string, std::string> cases[] = {
        {"a:b", "a:b"},
        {"back\\slash", "back\\slash"},
        {"line\nbreak", "line\\x0abreak"},
        {"sub/carriage\r", "sub/carriage\\x0d"},
    };
    for (const auto& [name, shown] : cases) {
        // Tearing down and setting up again gives each case a fresh folder, so no file from an
        // earlier case is left to trip the next one.
        TearDown();
        SetUp();
        write("good.txt", "g");
        write(name, "bad");
        EXPECT_FALSE(write_it()) << shown;
        EXPECT_EQ(error_, "Could not list " + root_.string() + ": the file name " + shown +
                              " cannot be written in a list of files");
        EXPECT_FALSE(fs::exists(manifest()));
        EXPECT_FALSE(fs::exists(manifest() + ".part"));

        // Left out by a rule, the name needs no line and the write goes on.
        EXPECT_TRUE(write_it({{orvex::base_name(name), ""}})) << error_;
    }
}

// A folder that cannot be listed gives "Could not list", the path and the system's reason. A
// failed write gives "Could not write" and the manifest path.
TEST_F(WriteManifest, FailuresWriteNothingAndSayWhy)
{
    const std::string missing = path("missing");
    EXPECT_FALSE(orvex::write_manifest(missing, {}, nullptr, &error_, nullptr));
    EXPECT_EQ(error_, "Could not list " + missing + ": No such file or directory");

    write("plain-file", "x");
    EXPECT_FALSE(orvex::write_manifest(path("plain-file"), {}, nullptr, &error_, nullptr));
    EXPECT_EQ(error_, "Could not list " + path("plain-file") + ": Not a directory");

    // A folder in the way of the .part file: it cannot be opened for writing.
    fs::create_directories(manifest() + ".part");
    EXPECT_FALSE(write_it());
    EXPECT_EQ(error_, "Could not write " + manifest());
    fs::remove(manifest() + ".part");

    // A folder in the way of the manifest: the rename fails, the .part goes.
    write("rewrought-files.sha256/keep", "k");
    EXPECT_FALSE(write_it());
    EXPECT_EQ(error_, "Could not write " + manifest());
    EXPECT_FALSE(fs::exists(manifest() + ".part"));
}

TEST_F(WriteManifest, UnreadableFileFailsTheWrite)
{
    write("a.txt", "a");
    write("sub/secret.txt", "s");
    ::chmod(path("sub/secret.txt").c_str(), 0);
    const std::string folder = root_.string();
    const int code = test_support::run_unprivileged([&folder]() {
        std::string error;
        const bool ok = orvex::write_manifest(folder, {}, nullptr, &error, nullptr);
        // The lambda returns 0 only if the write fails and the error names the file by its path
        // relative to the listed folder.
        return !ok && error == "Could not read sub/secret.txt" ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    // A failed read leaves no manifest behind.
    EXPECT_FALSE(fs::exists(manifest()));
}

}  // namespace
