/*
 * Checks write_probe, which tells whether a file can be written in an existing folder, and
 * can_write_at, which asks the same of the nearest existing ancestor of a path and makes nothing.
 * Probes leave the folder's listing as it was, and they never touch files or links already
 * standing under probe-like names. The last test asks as a user without privilege through
 * run_unprivileged.
 */
#include "orvex/files/folders/write_probe.h"

#include "tests/support/folder_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::run_unprivileged;

class WriteProbe : public test_support::FolderTest {
protected:
    // Lists a folder's entry names in sorted order, so whole listings can be compared after the
    // probes.
    std::vector<std::string> names_in(const std::string& folder) const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(WriteProbe, AnswersForFoldersFilesAndMissingPlaces)
{
    fs::create_directories(path("home/player"));
    write("file", "x");
    struct Case {
        std::string folder;
        bool probe;
        bool can_write;
    };
    // write_probe is true only for an existing writable folder; can_write_at also accepts paths
    // below one that do not exist yet.
    const Case cases[] = {
        {path("home/player"), true, true},
        // Only the nearest existing ancestor is probed; nothing is made.
        {path("home/player/new/a/b"), false, true},
        {path("file"), false, false},
        {path("file/new/a"), false, false},
        {"", false, false},
        // A relative name whose parts never exist ends at the empty parent.
        {"orvex-no-such-folder/a/b", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::write_probe(c.folder), c.probe) << c.folder;
        EXPECT_EQ(orvex::can_write_at(c.folder), c.can_write) << c.folder;
    }
    // No probe file remains, and no missing folder was made.
    EXPECT_EQ(names_in(path("home/player")), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(path("home/player/new")));
}

TEST_F(WriteProbe, NamesAlreadyThereAreLeftAsTheyWere)
{
    // Whatever stands under a probe-like name, a file or a link to the
    // player's file, is neither written through, truncated nor removed.
    write("outside/save.sav", "the player's save");
    fs::create_directories(path("folder"));
    write("folder/.orvex-write-probe", "keep me");
    write("folder/.write-test", "keep me too");
    fs::create_symlink(path("outside/save.sav"), path("folder/.orvex-write-probe.link"));
    // The expected listing is exactly what was put there, so any leftover or removed name would
    // show up.
    std::vector<std::string> expected = {".orvex-write-probe", ".orvex-write-probe.link", ".write-test"};
    // The first names this process would pick are taken by links.
    for (int n = 0; n < 10; ++n) {
        // Each link is named .orvex-write-probe.<pid>-<n>, for n from 0 to 9, and points at the
        // player's save.
        const std::string name = ".orvex-write-probe." + std::to_string(::getpid()) + "-" + std::to_string(n);
        fs::create_symlink(path("outside/save.sav"), path("folder/" + name));
        expected.push_back(name);
    }
    std::sort(expected.begin(), expected.end());

    // The probe still succeeds with those names taken, and the checks below show that it used none
    // of them.
    EXPECT_TRUE(orvex::write_probe(path("folder")));
    // write_probe_file also succeeds with a name already taken by a file and 4096 bytes of
    // content, and that file keeps its text.
    EXPECT_TRUE(orvex::write_probe_file(path("folder"), ".write-test", std::string(4096, 'x')));

    EXPECT_EQ(names_in(path("folder")), expected);
    EXPECT_EQ(read(path("folder/.orvex-write-probe")), "keep me");
    EXPECT_EQ(read(path("folder/.write-test")), "keep me too");
    EXPECT_EQ(read(path("outside/save.sav")), "the player's save");
}

TEST_F(WriteProbe, UnwritableFoldersAsAnUnprivilegedUser)
{
    fs::create_directories(path("locked/inner"));
    ::chmod(path("locked").c_str(), 0755);
    ::chmod(path("locked/inner").c_str(), 0755);
    fs::create_directories(path("open"));
    ::chmod(path("open").c_str(), 0777);
    // locked and locked/inner have mode 0755, so only their owner can write in them; open has
    // 0777.
    const std::string locked = path("locked");
    const std::string open = path("open");
    // Each answer is one bit of the exit code.
    const int code = run_unprivileged([&] {
        // The expected 8 | 16 = 24 means that only open counted as writable, both directly and
        // through its missing child.
        return (orvex::write_probe(locked) ? 1 : 0) | (orvex::can_write_at(locked + "/new/deep") ? 2 : 0) |
               (orvex::can_write_at(locked + "/inner") ? 4 : 0) | (orvex::write_probe(open) ? 8 : 0) |
               (orvex::can_write_at(open + "/new") ? 16 : 0);
    });
    EXPECT_EQ(code, 8 | 16);
    // Neither folder keeps a probe file.
    EXPECT_EQ(names_in(locked), std::vector<std::string>{"inner"});
    EXPECT_EQ(names_in(open), std::vector<std::string>{});
}

} // namespace
