/*
 * Tests the one-time copy of saves and settings from the usual user folder into a portable folder.
 * copy_into_portable picks entries by the plan's save patterns and settings names, and leaves out
 * settings it cannot carry over. It writes the mark file portable-copied.txt, and the mark's
 * presence in any form stops later passes. A pass that fails partway, including when the mark
 * cannot be written, removes what it copied, so it can run again.
 */
#include "orvex/data/portable_copy.h"

#include "tests/support/folder_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <iterator>
#include <sys/resource.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class PortableCopy : public test_support::FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        fs::create_directories(path("usual"));
        fs::create_directories(path("portable"));
    }

    std::string mark() const { return read(path("portable/portable-copied.txt")); }

    // Expected mark text: the source folder, today's date, and the outcome, which is the copied
    // names or a reason.
    std::string mark_saying(const std::string& from, const std::string& outcome) const
    {
        return "Copied in once from " + from + " on " + test_support::today_text() + ": " + outcome +
               ". Delete this file to have it looked at again.\n";
    }

    // An empty usual name passes an empty source, meaning no user folder at all.
    orvex::PortableCopyResult copy(const orvex::PortableCopyPlan& plan, const std::string& usual = "usual")
    {
        return orvex::copy_into_portable(usual.empty() ? "" : path(usual), path("portable"), plan);
    }
};

TEST_F(PortableCopy, MatchingNames)
{
    write("usual/b.sav", "b");
    write("usual/A.SAV", "a");
    write("usual/c.txt", "c");
    write("usual/.sav", "no extension");
    write("usual/x.sav.bak", "another extension");
    write("usual/saves/one", "1");
    write("usual/folder.sav/inside", "");
    fs::create_symlink(path("usual/b.sav"), path("usual/link.sav"));
    fs::create_symlink(path("usual/gone"), path("usual/broken.sav"));
    struct Case {
        std::string entry;
        std::vector<std::string> names;
    };
    // A '*.ext' pattern matches that extension case-insensitively and needs a non-empty stem, so
    // '.sav' and 'x.sav.bak' are out. A link counts when it reaches a file, but a broken link or a
    // folder named like a save does not. A plain name matches itself, file or folder. Names with a
    // separator, '..', the empty name and missing names match nothing. Results come sorted
    // byte-wise, so uppercase goes first.
    const Case cases[] = {
        {"*.sav", {"A.SAV", "b.sav", "link.sav"}},
        {"*.SAV", {"A.SAV", "b.sav", "link.sav"}},
        {"*.", {}},
        {"c.txt", {"c.txt"}},
        {"saves", {"saves"}},
        {"saves/one", {}},
        {"saves\\one", {}},
        {"..", {}},
        {"", {}},
        {"missing", {}},
        {"broken.sav", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::matching_names(path("usual"), c.entry), c.names) << c.entry;
    }
}

TEST_F(PortableCopy, SavesAndSettingsCopiedOnce)
{
    write("usual/b.sav", "b");
    write("usual/A.SAV", "a");
    write("usual/c.txt", "not a save");
    write("usual/saves/slot1/game.dat", "slot one");
    write("usual/options.ini", "music=/home/u/G/music\nabc:/x\n");
    write("usual/paths.ini", "folder=D:/Games/G\n");
    write("usual/start.ini", "C:\\Games\n");
    write("usual/share.ini", "x=\\\\server\\share\n");
    write("usual/mods/readme.txt", "");
    write("usual/kept.cfg", "mine");
    write("portable/kept.cfg", "the portable copy's own");
    fs::create_symlink(path("usual/b.sav"), path("usual/linked.cfg"));
    // Save patterns come first, then the settings names.
    const orvex::PortableCopyPlan plan{{"*.sav", "saves"},
                                       {"options.ini", "paths.ini", "start.ini", "share.ini", "mods", "kept.cfg",
                                        "linked.cfg", "missing.ini"}};

    const orvex::PortableCopyResult result = copy(plan);

    EXPECT_TRUE(result.copied);
    EXPECT_FALSE(result.done_before);
    EXPECT_EQ(result.message, "");
    EXPECT_EQ(result.names, (std::vector<std::string>{"A.SAV", "b.sav", "saves", "options.ini"}));
    // In these cases a settings file is left out when its text holds a drive-letter, backslash or
    // share path, while options.ini, with only slash paths, is copied. Folders and links among the
    // settings, and names the portable folder already has, are left out with a reason. The missing
    // name is skipped without one.
    EXPECT_EQ(result.left_out, (std::vector<std::string>{"paths.ini (it names a folder of the other copy)",
                                                         "start.ini (it names a folder of the other copy)",
                                                         "share.ini (it names a folder of the other copy)",
                                                         "mods (a folder, not a settings file)",
                                                         "kept.cfg (this folder has its own)",
                                                         "linked.cfg (a link)"}));
    // Saves copy with their subfolders, the portable folder's own kept.cfg survives, unmatched
    // files stay behind, and the source is left as it was.
    EXPECT_EQ(read(path("portable/saves/slot1/game.dat")), "slot one");
    EXPECT_EQ(read(path("portable/A.SAV")), "a");
    EXPECT_EQ(read(path("portable/kept.cfg")), "the portable copy's own");
    EXPECT_FALSE(fs::exists(path("portable/c.txt")));
    EXPECT_EQ(read(path("usual/b.sav")), "b");
    // The mark lists the copied names in the order they were copied, joined by commas.
    EXPECT_EQ(mark(), mark_saying(path("usual"), "A.SAV, b.sav, saves, options.ini"));

    // Once the mark is there, in any form, nothing more happens.
    for (const char* form : {"file", "folder", "broken link"}) {
        fs::remove_all(path("portable/portable-copied.txt"));
        if (std::string(form) == "file") {
            write("portable/portable-copied.txt", "");
        } else if (std::string(form) == "folder") {
            fs::create_directories(path("portable/portable-copied.txt"));
        } else {
            fs::create_symlink(path("nowhere"), path("portable/portable-copied.txt"));
        }
        // A new save appears before each try, so it must stay uncopied while any form of the mark
        // is present.
        write("usual/new.sav", "new");
        const orvex::PortableCopyResult again = copy(plan);
        EXPECT_TRUE(again.done_before) << form;
        EXPECT_FALSE(again.copied) << form;
        EXPECT_EQ(again.left_out, std::vector<std::string>{}) << form;
        EXPECT_FALSE(fs::exists(path("portable/new.sav"))) << form;
    }
}

TEST_F(PortableCopy, PassesThatCopyNothing)
{
    struct Case {
        const char* what;
        std::vector<std::string> portable_files;
        std::string usual; // "" for no usual folder
        std::string mark;
    };
    // Each pass copies nothing but still writes a mark giving the reason. The reasons are: the
    // portable folder already has a save (save1.sav matches '*.SAV' regardless of case), there is
    // no source folder or it is missing, or none of the plan's entries are there.
    const Case cases[] = {
        {"saves of its own", {"save1.sav"}, "usual", mark_saying(path("usual"), "nothing (this folder had saves of its own)")},
        {"no user folder", {}, "", mark_saying("(no user folder)", "nothing (no user folder)")},
        {"a missing user folder", {}, "gone", mark_saying(path("gone"), "nothing (no user folder)")},
        {"none of the names", {"other.txt"}, "empty",
         mark_saying(path("empty"), "nothing (none of the game's saves or settings were there)")},
    };
    for (const Case& c : cases) {
        fs::remove_all(path("portable"));
        fs::create_directories(path("portable"));
        for (const std::string& name : c.portable_files) {
            write("portable/" + name, "own");
        }
        // Settings are not looked at when the portable folder has saves.
        write("usual/settings.ini", "x=1\n");
        fs::create_directories(path("empty"));
        const orvex::PortableCopyResult result =
            copy({{"*.SAV"}, {"settings.ini"}}, c.usual);
        EXPECT_FALSE(result.copied) << c.what;
        EXPECT_FALSE(result.done_before) << c.what;
        EXPECT_EQ(result.names, std::vector<std::string>{}) << c.what;
        EXPECT_EQ(result.message, "") << c.what;
        EXPECT_EQ(mark(), c.mark) << c.what;
    }
    // A missing portable folder is an error, and nothing is created for it, not even the mark.
    const orvex::PortableCopyResult none = orvex::copy_into_portable(path("usual"), path("missing"), {{"*.sav"}, {}});
    EXPECT_EQ(none.message, "no portable folder");
    EXPECT_FALSE(fs::exists(path("missing")));
}

TEST_F(PortableCopy, AFailingPassIsUndoneAndTriedAgain)
{
    write("usual/a.sav", "a");
    write("usual/b.sav", "b");
    write("usual/c.sav", "c");
    write("usual/link.sav.txt", "");
    // The second file cannot be read by the unprivileged user.
    ::chmod(path("usual/b.sav").c_str(), 0600);
    ::chmod(path("portable").c_str(), 0777);
    // The portable folder is opened to every user, so the unprivileged child can write into it.
    const std::string usual = path("usual");
    const std::string portable = path("portable");
    // The child copies a.sav, then fails on b.sav. It must then remove a.sav, write no mark, and
    // report the file with the system's error text.
    const int code = test_support::run_unprivileged([&] {
        const orvex::PortableCopyResult result = orvex::copy_into_portable(usual, portable, {{"*.sav"}, {}});
        const bool undone = !result.copied && result.names.empty() && !fs::exists(portable + "/a.sav") &&
                            !fs::exists(portable + "/portable-copied.txt") &&
                            result.message == "b.sav could not be copied: Permission denied";
        return undone ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    // Back in the parent, the portable folder must be empty again.
    EXPECT_EQ(std::distance(fs::directory_iterator(path("portable")), fs::directory_iterator()), 0);

    ::chmod(path("usual/b.sav").c_str(), 0644);
    // With b.sav readable the same plan now succeeds, since the failed pass left no mark to block
    // it.
    const orvex::PortableCopyResult again = copy({{"*.sav"}, {}});
    EXPECT_TRUE(again.copied);
    EXPECT_EQ(again.names, (std::vector<std::string>{"a.sav", "b.sav", "c.sav"}));
    EXPECT_EQ(mark(), mark_saying(path("usual"), "a.sav, b.sav, c.sav"));
}

TEST_F(PortableCopy, AMarkThatCannotBeWrittenUndoesThePass)
{
    write("usual/a.sav", "a");
    write("usual/saves/one", "1");
    const std::string usual = path("usual");
    const std::string portable = path("portable");
    // The copies are small; the mark's line is longer than the child may write.
    const int code = test_support::run_in_child([&] {
        // Going past the size limit raises SIGXFSZ, which would end the child; ignoring it turns
        // the write into a failed call instead.
        std::signal(SIGXFSZ, SIG_IGN);
        // A 40-byte limit per file lets the one-byte copies through but not the mark line.
        const rlimit limit{40, 40};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            // Exit code 3 tells a failure to set the limit apart from a wrong result.
            return 3;
        }
        const orvex::PortableCopyResult result = orvex::copy_into_portable(usual, portable, {{"*.sav", "saves"}, {}});
        return !result.copied && result.names.empty() &&
                       result.message == "the mark " + portable + "/portable-copied.txt could not be written"
                   ? 0
                   : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(path("portable")), fs::directory_iterator()), 0)
        << "a mark that could not be written is not left half made either";
}

} // namespace
