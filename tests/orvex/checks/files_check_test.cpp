/*
 * Tests check_files against a manifest written into the fixture's temporary folder. Each test
 * writes files, records them with write_manifest_here, then changes the folder and reads the
 * result: found, matched, missing, differing, error and cancelled. Leave-out rules come in two
 * lists, each a name and an optional digest. A progress callback sees each entry's count and can
 * stop the check by returning false.
 */
#include "orvex/checks/files_check.h"

#include "tests/support/folder_fixture.h"
#include "tests/support/watchdog.h"
#include "orvex/checks/manifest.h"
#include "orvex/checks/sha256.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

// Since write_manifest_here records the folder as it stands, a test must write its files before
// calling it and change them only afterwards.
class CheckFiles : public test_support::FolderTest {
protected:
    std::string manifest() const { return path("rewrought-files.sha256"); }

    void write_manifest_here()
    {
        std::string error;
        // A failed ASSERT here returns only from this helper, so the calling test goes on and its
        // own expectations fail as well.
        ASSERT_TRUE(orvex::write_manifest(root_.string(), {}, nullptr, &error, nullptr)) << error;
    }

    orvex::FilesCheck check(const std::vector<orvex::LeaveOut>& rules = {},
                            const std::vector<orvex::LeaveOut>& more = {},
                            const orvex::FilesProgress& progress = nullptr) const
    {
        // check_files takes the progress callback before the second list of rules, so its argument
        // order differs from this helper's parameters.
        return orvex::check_files(root_.string(), rules, progress, more);
    }
};

TEST_F(CheckFiles, NoManifestIsNotAnError)
{
    write("a.txt", "a");
    const orvex::FilesCheck result = check();
    // With no manifest, found is false and the error stays empty.
    EXPECT_FALSE(result.found);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.matched, 0);

    // A folder of the manifest's name is not a manifest.
    fs::create_directories(manifest());
    // The path exists now, but as a folder, so found stays false.
    EXPECT_FALSE(check().found);
}

TEST_F(CheckFiles, EmptyManifestGivesFoundAndNothingElse)
{
    write("extra.txt", "not listed");
    // An empty file is still a manifest, so found is true with nothing checked.
    write("rewrought-files.sha256", "");
    const orvex::FilesCheck result = check();
    EXPECT_TRUE(result.found);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.matched, 0);
    EXPECT_TRUE(result.missing.empty());
    EXPECT_TRUE(result.differing.empty());
    EXPECT_EQ(result.error, "");
}

TEST_F(CheckFiles, ReportsChangedAndMissingFilesInManifestOrder)
{
    for (const char* name : {"changed.txt", "gone.txt", "now-a-folder.txt", "same.txt", "sub/Same.txt",
                             "sub/same.txt", "to-broken-link.txt", "to-good-link.txt"}) {
        write(name, name);
    }
    // Each of the eight files holds its own name, so each listed sum is the digest of that name.
    write_manifest_here();

    write("changed.txt", "changed!");
    fs::remove(path("gone.txt"));
    fs::remove(path("now-a-folder.txt"));
    fs::create_directories(path("now-a-folder.txt"));
    fs::remove(path("to-broken-link.txt"));
    fs::create_symlink("nowhere", path("to-broken-link.txt"));
    write("elsewhere.txt", "to-good-link.txt");
    fs::remove(path("to-good-link.txt"));
    fs::create_symlink("elsewhere.txt", path("to-good-link.txt"));
    write("extra.txt", "not listed");

    const orvex::FilesCheck result = check();
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.matched, 4);  // same.txt, sub/Same.txt, sub/same.txt, through a link
    EXPECT_EQ(result.differing, Names({"changed.txt"}));
    // A removed file, a folder under the name and a broken link are all missing, in the order the
    // manifest lists them.
    EXPECT_EQ(result.missing, Names({"gone.txt", "now-a-folder.txt", "to-broken-link.txt"}));

    // A copy keeps all six fields.
    const orvex::FilesCheck copy = result;
    EXPECT_EQ(copy.missing, result.missing);
    EXPECT_EQ(copy.differing, result.differing);
    EXPECT_EQ(copy.matched, result.matched);
}

TEST_F(CheckFiles, LeftOutEntriesAreSkippedButCounted)
{
    write("a.txt", "a");
    write("Thumbs.db", "t");
    write("sub/cache.bin", "c");
    write("sub/settings.ini", "s");
    write_manifest_here();
    write("Thumbs.db", "changed");
    fs::remove(path("sub/cache.bin"));
    write("sub/settings.ini", "changed");

    std::vector<std::pair<int, int>> calls;
    // The rules match names regardless of case. Thumbs.db and cache.bin have empty digests, so a
    // change or a removal goes unreported. settings.ini now holds "changed", which is the digest
    // the rule gives.
    const orvex::FilesCheck result =
        check({{"THUMBS.DB", ""}}, {{"cache.bin", ""}, {"SETTINGS.INI", orvex::sha256_hex("changed", 7)}},
              [&](int done, int total, const std::string&) {
                  calls.emplace_back(done, total);
                  return true;
              });
    // Only a.txt counts as matched, yet progress reports all four entries of four.
    EXPECT_EQ(result.matched, 1);
    EXPECT_TRUE(result.missing.empty());
    EXPECT_TRUE(result.differing.empty());
    const std::vector<std::pair<int, int>> expected = {{1, 4}, {2, 4}, {3, 4}, {4, 4}};
    EXPECT_EQ(calls, expected);
}

TEST_F(CheckFiles, CancelKeepsWhatWasChecked)
{
    write("a", "a");
    write("b", "b");
    write("c", "c");
    write_manifest_here();
    write("a", "changed");
    const orvex::FilesCheck result =
        check({}, {}, [](int done, int, const std::string&) { return done < 2; });
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.differing, Names({"a"}));
    EXPECT_EQ(result.matched, 1);
}

// A stop asked between the pieces of a large file ends the check there: the
// file is neither matched nor differing, and the rest is not read.
TEST_F(CheckFiles, AStopInsideALargeFileEndsTheCheckThere)
{
    write("a", "a");
    // At 3 MiB the file is read in more than one piece, so the callback is also asked between its
    // pieces.
    write("big", std::string(3 * 1024 * 1024, 'b'));
    write("c", "c");
    write_manifest_here();
    std::vector<std::string> asked;
    const orvex::FilesCheck result = check({}, {}, [&asked](int done, int, const std::string& name) {
        asked.push_back(std::to_string(done) + " " + name);
        // Returning false on "big" stops after its first piece, while done is still 1 from "a".
        return name != "big";
    });
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.matched, 1);
    EXPECT_TRUE(result.differing.empty());
    EXPECT_TRUE(result.missing.empty());
    // After "a", and then after the first piece of "big", with "a" the only
    // file done.
    EXPECT_EQ(asked, Names({"1 a", "1 big"}));
}

// A FIFO or a link to /dev/zero under a listed name, even one whose digest a
// leave-out rule asks for, is neither waited on nor read: it is missing.
TEST_F(CheckFiles, WhatIsNoRegularFileIsNeitherWaitedOnNorRead)
{
    write("pipe.pak", "pipe");
    write("zero.pak", "zero");
    write("z.txt", "z");
    write_manifest_here();
    fs::remove(path("pipe.pak"));
    // Reading the FIFO would block. The watchdog releases it after five seconds so the test cannot
    // hang, and fired() shows whether the check waited on it.
    ASSERT_EQ(::mkfifo(path("pipe.pak").c_str(), 0600), 0);
    fs::remove(path("zero.pak"));
    fs::create_symlink("/dev/zero", path("zero.pak"));
    const std::string digest = orvex::sha256_hex("a default", 9);
    const kv3test::Watchdog watchdog(std::chrono::seconds(5),
                                     [this] { kv3test::release_fifo(path("pipe.pak")); });
    // Both names carry a rule with a digest, yet they still count as missing rather than left out.
    const orvex::FilesCheck result = check({}, {{"pipe.pak", digest}, {"zero.pak", digest}});
    EXPECT_FALSE(watchdog.fired()) << "waited on the FIFO";
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.matched, 1);
    EXPECT_EQ(result.missing, Names({"pipe.pak", "zero.pak"}));
    EXPECT_TRUE(result.differing.empty());
}

TEST_F(CheckFiles, ManifestThatIsNotAListIsAnError)
{
    const std::string digest(64, 'a');
    // The texts are a line without a sum, a parent path, an absolute path, and a backslash in a
    // name. The last text's first line is valid, so one bad line fails the whole list.
    const std::string bad_texts[] = {
        "not a list\n",
        digest + "  ../outside\n",
        digest + "  /etc/passwd\n",
        digest + "  ok\n" + digest + "  a\\b\n",
    };
    for (const std::string& text : bad_texts) {
        write("rewrought-files.sha256", text);
        const orvex::FilesCheck result = check();
        EXPECT_TRUE(result.found) << text;
        EXPECT_EQ(result.error, manifest() + " is not a list of files and their sums") << text;
        // On a manifest error nothing is counted.
        EXPECT_EQ(result.matched, 0);
        EXPECT_TRUE(result.missing.empty());
    }
}

TEST_F(CheckFiles, UnreadableManifestOrFileAsAnUnprivilegedUser)
{
    write("a.txt", "a");
    write("secret.txt", "s");
    write_manifest_here();
    ::chmod(path("secret.txt").c_str(), 0);
    const std::string folder = root_.string();
    EXPECT_EQ(test_support::run_unprivileged([&folder]() {
                  const orvex::FilesCheck result = orvex::check_files(folder, {}, nullptr, {});
                  return result.matched == 1 && result.differing == Names({"secret.txt"}) && result.error.empty()
                             ? 0
                             : 1;
              }),
              0);

    ::chmod(manifest().c_str(), 0);
    // An unreadable manifest is still found, and it gives this error.
    const std::string expected = "Could not read " + manifest();
    EXPECT_EQ(test_support::run_unprivileged([&folder, &expected]() {
                  const orvex::FilesCheck result = orvex::check_files(folder, {}, nullptr, {});
                  return result.found && result.error == expected ? 0 : 1;
              }),
              0);
}

}  // namespace
