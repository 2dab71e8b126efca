/*
 * Checks files_not_in_manifest, which walks a game folder and returns the relative names of files
 * that its rewrought-files.sha256 does not name, up to a given count. Carried entries are not
 * entered, and several of the family's own names are passed over. One flag reports that no usable
 * manifest was found; the other reports that an unreadable folder ended the walk early. The
 * fixture writes the files and a manifest of lines made of 64 zeros, two spaces and a name. It
 * presets both flags to true so that each test sees what the call wrote.
 */
#include "orvex/files/folders/foreign_files.h"

#include "tests/support/folder_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Names = std::vector<std::string>;

class FilesNotInManifest : public test_support::FolderTest {
protected:
    // Writes the files, and a manifest naming `listed`.
    void game(const std::string& folder, const Names& files, const Names& listed)
    {
        for (const std::string& file : files) {
            write(folder + "/" + file, "x");
        }
        std::string manifest;
        for (const std::string& name : listed) {
            manifest += std::string(64, '0') + "  " + name + "\n";
        }
        write(folder + "/rewrought-files.sha256", manifest);
    }

    // The result is sorted so that comparisons do not depend on the order of the walk.
    Names foreign(const std::string& folder, const Names& carried = {}, std::size_t most = 10)
    {
        no_manifest = true;
        incomplete = true;
        Names found = orvex::files_not_in_manifest(path(folder), carried, most, &no_manifest, &incomplete);
        std::sort(found.begin(), found.end());
        return found;
    }

    bool no_manifest = false;
    bool incomplete = false;
};

TEST_F(FilesNotInManifest, OnlyTheFilesTheManifestDoesNotNameAreListed)
{
    // Every file here is either listed or a name the walk passes over, including .DS_Store one
    // level down and the manifest itself.
    game("own",
         {"kv3", "data/a.pak", "orvex-updates.txt", "orvex-first-setup.txt", "rewrought-game.txt", "PORTABLE.TXT",
          ".DS_Store", "data/.DS_Store", "rewrought-game-folder.txt", "rewrought-games.txt"},
         {"kv3", "data/a.pak"});
    EXPECT_EQ(foreign("own"), Names{});
    EXPECT_FALSE(no_manifest);
    EXPECT_FALSE(incomplete);

    game("added",
         {"kv3", "Data.pak", "mods/orvex-x.txt", "mods/rewrought-game.txt", "sub/rewrought-files.sha256",
          "saves/one.dat", "ORVEX-notes.txt", "orvex-notes.TXT", "back\\slash"},
         {"kv3", "data.pak"});
    // An empty folder, a link to a file and a link to a folder add nothing. The linked folder is
    // not followed, or mods/orvex-x.txt would show up a second time under linked-folder.
    fs::create_directories(path("added/empty"));
    fs::create_symlink(path("added/kv3"), path("added/link"));
    fs::create_directory_symlink(path("added/mods"), path("added/linked-folder"));
    // Case counts: Data.pak is reported although the manifest lists data.pak.
    // mods/rewrought-game.txt is reported, so the family's names are passed over only at the top.
    EXPECT_EQ(foreign("added", {"saves"}), (Names{"Data.pak", "ORVEX-notes.txt", "back\\slash", "mods/orvex-x.txt",
                                                  "mods/rewrought-game.txt", "orvex-notes.TXT",
                                                  "sub/rewrought-files.sha256"}));
    EXPECT_FALSE(incomplete);
    // Carried entries are matched exactly.
    EXPECT_EQ(foreign("added", {"Saves", "mods"}).size(), 6u);
}

TEST_F(FilesNotInManifest, WithoutAUsableManifestNothingIsListed)
{
    write("none/extra", "x");
    write("empty/extra", "x");
    write("empty/rewrought-files.sha256", "");
    write("bad/extra", "x");
    // The second line's digest has only 63 characters, so the whole manifest counts as unusable
    // even though its first line is good.
    write("bad/rewrought-files.sha256", std::string(64, '0') + "  extra\n" + std::string(63, '0') + "  x\n");
    // A folder or a FIFO under the manifest's name counts as no manifest, as does a folder that
    // does not exist.
    fs::create_directories(path("folder/rewrought-files.sha256"));
    fs::create_directories(path("fifo"));
    ASSERT_EQ(::mkfifo(path("fifo/rewrought-files.sha256").c_str(), 0644), 0);
    for (const char* folder : {"none", "empty", "bad", "folder", "fifo", "missing"}) {
        // Without a manifest nothing is reported, and the walk is not marked as cut.
        EXPECT_EQ(foreign(folder), Names{}) << folder;
        EXPECT_TRUE(no_manifest) << folder;
        EXPECT_FALSE(incomplete) << folder;
    }
}

TEST_F(FilesNotInManifest, TheLimitIsKept)
{
    game("many", {"kv3", "a", "b", "c", "d", "e"}, {"kv3"});
    // Five names (a to e) are unlisted and three are asked for; the test accepts any three of
    // them, but never kv3 or the manifest.
    const Names found = foreign("many", {}, 3);
    EXPECT_EQ(found.size(), 3u);
    for (const std::string& name : found) {
        EXPECT_EQ(name.size(), 1u) << name;
    }
    // A limit of zero returns nothing.
    EXPECT_EQ(foreign("many", {}, 0), Names{});
}

TEST_F(FilesNotInManifest, AFolderThatCannotBeReadEndsTheWalk)
{
    // Mode 0 is then put on closed and saves/closed, which makes both unreadable to a user without
    // privilege.
    game("locked", {"kv3", "a", "b", "closed/c", "saves/closed/d"}, {"kv3"});
    ::chmod(path("locked/closed").c_str(), 0);
    ::chmod(path("locked/saves/closed").c_str(), 0);
    const std::string folder = path("locked");
    // The walk ends at a closed folder, so a and b may be only partly found. The check asks for
    // the cut flag, a found manifest, and nothing but a or b.
    EXPECT_EQ(test_support::run_unprivileged([&] {
                  bool none = false;
                  bool cut = false;
                  const Names found = orvex::files_not_in_manifest(folder, {}, 10, &none, &cut);
                  const bool found_only_foreign = std::all_of(found.begin(), found.end(), [](const std::string& n) {
                      return n == "a" || n == "b";
                  });
                  return cut && !none && found_only_foreign ? 0 : 1;
              }),
              0);
    // A carried folder is never entered, so its closed folder is no fault.
    ::chmod(path("locked/closed").c_str(), 0755);
    EXPECT_EQ(test_support::run_unprivileged([&] {
                  bool none = false;
                  bool cut = false;
                  // With closed open again and saves carried, the walk finds a, b and closed/c and
                  // is not cut.
                  const Names found = orvex::files_not_in_manifest(folder, {"saves"}, 10, &none, &cut);
                  return !cut && found.size() == 3 ? 0 : 1;
              }),
              0);
}

} // namespace
