/*
 * Checks make_backup. It copies listed entries, given relative to the game folder or as absolute
 * paths, into a new "Backups/<date time> <kind>" folder together with a note file. It passes over
 * entries it cannot take, numbers names that meet at one place, and prunes the oldest finished
 * backups of the same kind beyond a keep count. note_of gives the expected note text, stamp takes
 * the time part of a backup's name, and the fixture lists the Backups folder and fakes earlier
 * backups. The failure cases check that no half-made or ".part" folder is left. StepRule hooks
 * file steps so a test can act between them.
 */
#include "orvex/files/copies/backup.h"

#include "tests/support/folder_fixture.h"
#include "tests/support/kill_at_step.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::MatchesRegex;

// The file name make_backup gives its note in every backup.
const std::string note_name = "rewrought-backup.txt";

// The note names its kind twice: in the comment line and after "what=".
std::string note_of(const std::string& kind)
{
    return "# A backup the game made (" + kind + "); the oldest of its kind are removed as new ones come.\nwhat=" +
           kind + "\n";
}

// The time part of a backup folder's name.
std::string stamp(const std::string& folder)
{
    // The name starts with "YYYY-MM-DD HH.MM.SS", 4+1+2+1+2+1+2+1+2+1+2 = 19 characters, as the
    // pattern checked below shows.
    return fs::path(folder).filename().string().substr(0, 19);
}

class Backup : public test_support::FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        game = path("game");
        fs::create_directories(game);
    }

    // The names in the game's Backups folder, sorted.
    std::vector<std::string> backups() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        // With an error_code, a missing Backups folder gives an empty list instead of throwing.
        for (const auto& entry : fs::directory_iterator(game + "/Backups", ec)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // A finished backup of an earlier day, with or without its note file.
    void old_backup(const std::string& name, bool note = true) const
    {
        // The kind starts after the stamp and its space, at index 20, and runs to the next space.
        // "2020-01-01 00.00.00 settings (10)" gives "settings", while "2019-01-01 00.00.00
        // settings(3)" gives "settings(3)", another kind.
        const std::string kind = name.substr(20, name.find(' ', 20) == std::string::npos ? std::string::npos
                                                                                           : name.find(' ', 20) - 20);
        fs::create_directories(game + "/Backups/" + name);
        // Without the note the folder does not count as a backup.
        if (note) {
            kv3test::write_file(game + "/Backups/" + name + "/" + note_name, note_of(kind));
        }
    }

    std::string game;
};

TEST_F(Backup, CopiesEntriesToTheirPlacesAndPassesOverWhatItCannotTake)
{
    write("game/saves/first.sav", "first save");
    write("game/saves/slot/second.sav", "second save");
    write("game/options.ini", "volume=3");
    write("outside/x/settings.cfg", "outside");
    write("outside/folder/inside.txt", "a folder from outside");
    // A link to a file, a link to a folder and a pipe; none of them appears among the expected
    // files.
    fs::create_symlink(path("game/options.ini"), path("game/link-to-file"));
    fs::create_directory_symlink(path("game/saves"), path("game/link-to-folder"));
    ::mkfifo(path("game/pipe").c_str(), 0644);

    // Entries inside the game folder keep their place, whether written relative or absolute.
    // Outside ones go to the top by their last name. Missing ones are passed over without failing.
    // "saves/./slot/../first.sav" lands on saves/first.sav again and so becomes "first (2).sav".
    const orvex::BackupResult result = orvex::make_backup(
        game,
        {"saves/first.sav", game + "/options.ini", "saves/slot", path("outside/x/settings.cfg"), path("outside/folder"),
         "missing.txt", path("outside/missing"), "link-to-file", "link-to-folder", "pipe", "saves/./slot/../first.sav"},
        "settings", 5);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.message, "");
    EXPECT_THAT(result.folder, MatchesRegex(game + "/Backups/[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}\\.[0-9]{2}\\.[0-9]{2} settings"));
    const std::map<std::string, std::string> want = {
        {"saves/first.sav", "first save"},
        // The same file again keeps both.
        {"saves/first (2).sav", "first save"},
        {"options.ini", "volume=3"},
        {"saves/slot/second.sav", "second save"},
        {"settings.cfg", "outside"},
        {"folder/inside.txt", "a folder from outside"},
        {note_name, note_of("settings")},
    };
    EXPECT_EQ(files_under(result.folder), want);
    // Exactly one backup folder exists afterwards, with no ".part" left.
    EXPECT_EQ(backups(), std::vector<std::string>{fs::path(result.folder).filename().string()});
}

// Asked to, a backup keeps a link as a link: at the place where the link
// itself stands, with the same target, whether that is a file, a folder,
// outside the game's folder or nowhere.
TEST_F(Backup, LinksAsLinksStandAtTheirOwnPlaces)
{
    write("game/profiles/current.ini", "volume=7");
    write("game/saves/first.sav", "first save");
    write("outside/shared.cfg", "shared");
    fs::create_symlink("profiles/current.ini", path("game/options.ini"));
    fs::create_directory_symlink("saves", path("game/saves-link"));
    fs::create_directories(path("game/sub"));
    fs::create_symlink(path("outside/shared.cfg"), path("game/sub/shared.cfg"));
    fs::create_symlink("nowhere", path("game/broken"));
    ::mkfifo(path("game/pipe").c_str(), 0644);

    const orvex::BackupResult result =
        orvex::make_backup(game, {"options.ini", "saves-link", "sub/shared.cfg", "broken", "pipe", "missing"},
                           "settings", 5, orvex::BackupLinks::as_links);
    ASSERT_TRUE(result.ok) << result.message;
    const fs::path made(result.folder);
    const std::map<std::string, std::string> links = {
        {"options.ini", "profiles/current.ini"},
        {"saves-link", "saves"},
        {"sub/shared.cfg", path("outside/shared.cfg")},
        {"broken", "nowhere"},
    };
    for (const auto& [place, target] : links) {
        SCOPED_TRACE(place);
        ASSERT_TRUE(fs::is_symlink(made / place));
        EXPECT_EQ(fs::read_symlink(made / place).string(), target);
    }
    // No link was followed: besides them, the backup holds the note, and
    // the folder of the link inside one.
    std::vector<std::string> others;
    // recursive_directory_iterator does not enter linked folders by default, so "saves-link" is
    // listed but not walked.
    for (auto it = fs::recursive_directory_iterator(made); it != fs::recursive_directory_iterator(); ++it) {
        if (!it->is_symlink()) {
            others.push_back(it->path().lexically_relative(made).string());
        }
    }
    std::sort(others.begin(), others.end());
    // "sub" is present only because the link inside it needs its folder.
    EXPECT_EQ(others, (std::vector<std::string>{note_name, "sub"}));
    EXPECT_EQ(read(result.folder + "/" + note_name), note_of("settings"));
}

TEST_F(Backup, EntriesMeetingAtOnePlaceAllStay)
{
    write("a/options.ini", "from a");
    write("b/options.ini", "from b");
    write("c/options.ini", "from c");
    write("a/saves/one.sav", "a's save");
    write("b/saves/one.sav", "b's save");
    write("d/rewrought-backup.txt", "a file of the note's name");
    const orvex::BackupResult result =
        orvex::make_backup(game,
                           {path("a/options.ini"), path("b/options.ini"), path("c/options.ini"), path("a/saves"),
                            path("b/saves"), path("d/rewrought-backup.txt")},
                           "settings", 0);
    ASSERT_TRUE(result.ok) << result.message;
    // Clashes are numbered in list order: later files get "(2)" and "(3)" before the extension,
    // and folders are numbered too. A file named like the note becomes "rewrought-backup (2).txt",
    // so the note keeps its own name.
    const std::map<std::string, std::string> want = {
        {"options.ini", "from a"},
        {"options (2).ini", "from b"},
        {"options (3).ini", "from c"},
        {"saves/one.sav", "a's save"},
        {"saves (2)/one.sav", "b's save"},
        {"rewrought-backup (2).txt", "a file of the note's name"},
        {note_name, note_of("settings")},
    };
    EXPECT_EQ(files_under(result.folder), want);
}

TEST_F(Backup, OnlyMissingEntriesGiveABackupOfTheNoteAlone)
{
    const orvex::BackupResult result = orvex::make_backup(game, {"missing", path("nowhere/at/all")}, "update", 5);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(files_under(result.folder), (std::map<std::string, std::string>{{note_name, note_of("update")}}));
}

TEST_F(Backup, TheGameFolderItselfFailsByItsPathAndIsPassedOverAsDot)
{
    write("game/options.ini", "volume=3");
    // Listing the game folder itself fails the whole backup, and the message names the path.
    const orvex::BackupResult full = orvex::make_backup(game, {game}, "settings", 5);
    EXPECT_FALSE(full.ok);
    EXPECT_EQ(full.folder, "");
    EXPECT_EQ(full.message, game + " could not be copied (cannot copy a folder into itself)");
    // Nothing of the failed one is left, not even its ".part" folder.
    EXPECT_TRUE(backups().empty());

    // "." is passed over, leaving a backup that holds only the note.
    const orvex::BackupResult dot = orvex::make_backup(game, {"."}, "settings", 5);
    ASSERT_TRUE(dot.ok) << dot.message;
    EXPECT_EQ(files_under(dot.folder), (std::map<std::string, std::string>{{note_name, note_of("settings")}}));
}

TEST_F(Backup, FailuresSayWhatAndLeaveNoHalfBackup)
{
    write("options.ini", "not a folder");
    // The game path is a file, so no Backups folder can be made beneath it.
    const orvex::BackupResult no_folder = orvex::make_backup(path("options.ini"), {}, "settings", 5);
    EXPECT_FALSE(no_folder.ok);
    EXPECT_THAT(no_folder.message, MatchesRegex("the Backups folder could not be made \\(.+\\)"));

    write("game/Backups", "a file where the folder goes");
    const orvex::BackupResult file_in_way = orvex::make_backup(game, {}, "settings", 5);
    EXPECT_FALSE(file_in_way.ok);
    EXPECT_THAT(file_in_way.message, MatchesRegex("the Backups folder could not be made \\(.+\\)"));
    // The file standing in the folder's way is left as it was.
    EXPECT_EQ(read(game + "/Backups"), "a file where the folder goes");
}

// Another program may make a folder under the chosen name while the backup
// is filled: the finished backup never takes its place, even when empty.
TEST_F(Backup, AFolderMadeUnderTheNameMeanwhileIsNeverReplaced)
{
    fs::path made;
    // At the first rename of a ".part" folder, the callback makes a folder under the final name,
    // so the rename finds the name taken. made.empty() keeps this to one time.
    const kv3test::StepRule rule([&](orvex::FileStep step, const fs::path& from) {
        if (step == orvex::FileStep::rename && from.extension() == ".part" && made.empty()) {
            made = from.parent_path() / from.stem();
            fs::create_directory(made);
        }
        return 0;
    });
    const orvex::BackupResult result = orvex::make_backup(game, {}, "settings", 5);
    ASSERT_FALSE(made.empty()) << "the backup took no step to finish";
    EXPECT_FALSE(result.ok);
    EXPECT_THAT(result.message, MatchesRegex("the backup could not be finished \\(.+\\)"));
    EXPECT_TRUE(fs::is_directory(made));
    // The intruding folder stays empty: the note is not moved into it.
    EXPECT_FALSE(fs::exists(made / note_name));
    // Only the intruder is left, with no ".part" beside it.
    EXPECT_EQ(backups(), std::vector<std::string>{made.filename().string()});
}

TEST_F(Backup, TheSameSecondGivesNumberedNames)
{
    // Retried when the clock's second turns between the two.
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::error_code ec;
        fs::remove_all(game + "/Backups", ec);
        const orvex::BackupResult first = orvex::make_backup(game, {}, "settings", 5);
        const orvex::BackupResult second = orvex::make_backup(game, {}, "settings", 5);
        const orvex::BackupResult third = orvex::make_backup(game, {}, "settings", 5);
        ASSERT_TRUE(first.ok && second.ok && third.ok);
        // If the first and third stamps differ, the second changed during the attempt, and the
        // round is tried again, up to five times.
        if (stamp(first.folder) != stamp(third.folder)) {
            continue;
        }
        EXPECT_EQ(second.folder, first.folder + " (2)");
        EXPECT_EQ(third.folder, first.folder + " (3)");
        return;
    }
    FAIL() << "the second turned every time";
}

TEST_F(Backup, ALeftoverPartFolderTakesTheNameToo)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::error_code ec;
        fs::remove_all(game + "/Backups", ec);
        const orvex::BackupResult first = orvex::make_backup(game, {}, "update", 5);
        ASSERT_TRUE(first.ok);
        // A crash left the next one half made.
        fs::rename(first.folder, first.folder + ".part");
        const orvex::BackupResult second = orvex::make_backup(game, {}, "update", 5);
        ASSERT_TRUE(second.ok);
        if (stamp(first.folder) != stamp(second.folder)) {
            continue;
        }
        // The new backup takes "(2)" rather than the plain name the leftover holds.
        EXPECT_EQ(second.folder, first.folder + " (2)");
        EXPECT_TRUE(fs::is_directory(first.folder + ".part"));
        return;
    }
    FAIL() << "the second turned every time";
}

TEST_F(Backup, PrunesTheOldestOfItsKindInByteOrder)
{
    old_backup("2020-01-01 00.00.00 settings");
    old_backup("2020-01-01 00.00.00 settings (10)");
    old_backup("2020-01-01 00.00.00 settings (2)");
    // Dated 2019, yet never pruned, because it has no note.
    old_backup("2019-01-01 00.00.00 settings", false);  // no note: never a backup
    old_backup("2019-01-01 00.00.00 update");
    old_backup("2019-01-01 00.00.00 settings2");
    old_backup("2019-01-01 00.00.00 settings(3)");
    // A ".part" folder holding a note is not counted or pruned either; it stays in the expected
    // list, which is built from before.
    fs::create_directories(game + "/Backups/2019-01-01 00.00.00 settings.part");
    kv3test::write_file(game + "/Backups/2019-01-01 00.00.00 settings.part/" + note_name, note_of("settings"));

    struct Case {
        const char* what;
        int keep;
        std::vector<std::string> gone;
    };
    // The first two rows each add a settings backup without pruning. At keep 4 the third new one
    // makes six of the kind: three old and three new. In byte order "settings" sorts before
    // "settings (10)", and "(1" before "(2", so those two go. "settings2" and "settings(3)" are
    // other kinds and are untouched.
    const Case cases[] = {
        {"keep 0 keeps all", 0, {}},
        {"keep -1 keeps all", -1, {}},
        // Six of the kind with the new one: the unnumbered one goes first,
        // then (10) before (2).
        {"keep 4", 4, {"2020-01-01 00.00.00 settings", "2020-01-01 00.00.00 settings (10)"}},
    };
    std::vector<std::string> made;
    for (const Case& c : cases) {
        const std::vector<std::string> before = backups();
        const orvex::BackupResult result = orvex::make_backup(game, {}, "settings", c.keep);
        ASSERT_TRUE(result.ok) << c.what << ": " << result.message;
        made.push_back(fs::path(result.folder).filename().string());
        // Expected is what was there before, plus the new backup, minus the pruned names.
        std::vector<std::string> want = before;
        want.push_back(made.back());
        for (const std::string& name : c.gone) {
            want.erase(std::remove(want.begin(), want.end(), name), want.end());
        }
        std::sort(want.begin(), want.end());
        EXPECT_EQ(backups(), want) << c.what;
    }
    // keep 4 left "(2)" and the three made.
    const std::vector<std::string> now = backups();
    EXPECT_NE(std::find(now.begin(), now.end(), "2020-01-01 00.00.00 settings (2)"), now.end());
    EXPECT_NE(std::find(now.begin(), now.end(), "2019-01-01 00.00.00 update"), now.end());
    EXPECT_NE(std::find(now.begin(), now.end(), "2019-01-01 00.00.00 settings2"), now.end());

    // "update" prunes only its own kind; "update2" would not be it.
    old_backup("2019-01-01 00.00.00 update2");
    // With keep 1 the new update backup is the one kept, so the older "update" goes while
    // "update2", another kind, stays.
    const orvex::BackupResult update = orvex::make_backup(game, {}, "update", 1);
    ASSERT_TRUE(update.ok);
    const std::vector<std::string> after = backups();
    EXPECT_EQ(std::find(after.begin(), after.end(), "2019-01-01 00.00.00 update"), after.end());
    EXPECT_NE(std::find(after.begin(), after.end(), "2019-01-01 00.00.00 update2"), after.end());
    auto settings = [](const std::vector<std::string>& names) {
        return std::count_if(names.begin(), names.end(),
                             [](const std::string& name) { return name.find(" settings") != std::string::npos; });
    };
    // Pruning updates leaves the settings backups as they were.
    EXPECT_EQ(settings(after), settings(now));
}

}  // namespace
