// Finding each game's copy: the launcher's install records, a program given
// beside it, a picked folder, a stopped carry, and a copy that goes away
// while the launcher runs.
#include "tests/screens/screen_fixture.h"

#include "games/kv3_cfg.h"
#include "tests/support/env_var.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_game.h"
#include "tests/support/game_rows.h"
#include "upgrades/install_marker.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using sdlfe::Launcher;

using namespace kv3test::game_rows;

class FindGames : public screentest::ScreenTest {
protected:
    FindGames()
    {
        games = temp.path() / "games";
        fs::create_directories(temp.path() / "w");
        launcher.options.write_dir = (temp.path() / "w").string();
        // Hidden runs skip the family folder, as ACopyInTheFamilyFolder shows, so by default only
        // the copies a test makes itself are found.
        launcher.options.hidden = true;
        launcher.games_folder = games.string();
    }

    // The launcher's copy of kv1r at tag in `folder`; gives its program.
    std::string install_copy(const fs::path& folder, const std::string& tag) const
    {
        fs::create_directories(folder);
        // The marker's tag becomes the record's tag and the installed version. Its last field
        // shows in the log in parentheses, e.g. "installed v1.2.0 (github)".
        upgrades::update::InstallMarker marker{"kv1r", tag, "kv1r.zip", std::string(64, 'a'), "github"};
        std::ofstream(folder / "rewrought-game.txt") << upgrades::update::install_marker_text(marker);
        std::ofstream(folder / "kv1r") << "program";
        return (folder / "kv1r").string();
    }

    // What find_game logged.
    std::string find(int game, bool again)
    {
        // Stdout is flushed before the capture is read, so log lines still held in the C stream's
        // buffer are included.
        testing::internal::CaptureStdout();
        launcher.finder.find_game(game, again);
        std::fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }

    kv3test::TempFolder temp;
    fs::path games;
};

TEST_F(FindGames, KindsByWhatIsThere)
{
    // A v1.2.0 record copy sits in the games folder. It is found first alongside a given program,
    // then on its own, and then it fails once it is removed.
    const std::string program = install_copy(games / "kv1r", "v1.2.0");

    // A program given beside the launcher wins; the record is still read.
    launcher.games[kv1r].program = "/given/kv1r";
    launcher.games[kv1r].program_given = true;
    EXPECT_NE(find(kv1r, false).find("kv3: launcher: games: kv1r: beside this program\n"), std::string::npos);
    EXPECT_EQ(launcher.games[kv1r].install_kind, Launcher::install_beside);
    EXPECT_TRUE(launcher.games[kv1r].record_found);
    EXPECT_EQ(launcher.games[kv1r].record.tag, "v1.2.0");
    EXPECT_EQ(launcher.games[kv1r].program, "/given/kv1r");

    // Without the given flag, the record's own program path is taken and installed_version reports
    // the marker's tag.
    launcher.games[kv1r].program_given = false;
    EXPECT_NE(find(kv1r, false).find("kv3: launcher: games: kv1r: installed v1.2.0 (github) at " + program + "\n"),
              std::string::npos);
    EXPECT_EQ(launcher.games[kv1r].install_kind, Launcher::install_record);
    EXPECT_EQ(launcher.games[kv1r].program, program);
    EXPECT_EQ(launcher.games.installed_version(kv1r), "v1.2.0");

    // A link to a file that is gone links nothing.
    sdlfe::set_cfg_key(launcher.options.write_dir, "link_kv1r", (temp.path() / "gone").string());
    // With the record copy deleted too, the log reports both the dead link and "not installed",
    // and program and installed_version end empty.
    fs::remove_all(games / "kv1r");
    const std::string log = find(kv1r, false);
    EXPECT_NE(log.find("kv3: launcher: games: kv1r: the linked " + (temp.path() / "gone").string() +
                       " is gone or not this game's now\n"),
              std::string::npos);
    EXPECT_NE(log.find("kv3: launcher: games: kv1r: not installed\n"), std::string::npos);
    EXPECT_EQ(launcher.games[kv1r].install_kind, Launcher::install_none);
    EXPECT_EQ(launcher.games[kv1r].program, "");
    EXPECT_EQ(launcher.games.installed_version(kv1r), "");
}

// A picked folder replaces the games folder at once, even before anything exists there, so the
// copy in the default games folder is no longer found.
TEST_F(FindGames, APickedFolderIsTheGamesFolderEvenBeforeACopyIsThere)
{
    install_copy(games / "kv1r", "v1.2.0");
    launcher.games[kv1r].picked_folder = (temp.path() / "picked").string();
    EXPECT_EQ(launcher.queries.games_folder_for(kv1r), (temp.path() / "picked").string());
    find(kv1r, false);
    EXPECT_EQ(launcher.games[kv1r].install_kind, Launcher::install_none);

    // The family folder is used once it holds the copy; until then the
    // older games folder's copy stays in use.
    launcher.games[kv1r].picked_folder.clear();
    launcher.games[kv1r].family_folder = (temp.path() / "family" / "Korvath 1").string();
    EXPECT_EQ(launcher.queries.games_folder_for(kv1r), games.string());
    install_copy(temp.path() / "family" / "Korvath 1", "v1.3.0");
    EXPECT_EQ(launcher.queries.games_folder_for(kv1r), launcher.games[kv1r].family_folder);
}

TEST_F(FindGames, AStoppedCarryIsPutBackBeforeTheGameIsLookedFor)
{
    // The copy exists only under .kv1r.old, as a stopped update leaves it. find_game moves it back
    // to games/kv1r first, so the record is found there and the .old folder is gone.
    install_copy(games / ".kv1r.old", "v1.2.0");
    const std::string log = find(kv1r, false);
    EXPECT_NE(log.find("a stopped update's"), std::string::npos) << log;
    EXPECT_EQ(launcher.games[kv1r].install_kind, Launcher::install_record);
    EXPECT_EQ(launcher.games[kv1r].program, (games / "kv1r" / "kv1r").string());
    EXPECT_FALSE(fs::exists(games / ".kv1r.old"));
}

TEST_F(FindGames, AfterAChangeTheReleaseCheckIsJudgedAgain)
{
    // find_game with again set clears originals_busy and originals_problem, and judges the release
    // check once more against the installed v1.2.0.
    install_copy(games / "kv1r", "v1.2.0");
    launcher.games[kv1r].originals_busy = true;
    launcher.games[kv1r].originals_problem = "stopped";
    // Each pair is a release tag and the state expected when starting from 3. An equal tag
    // (v1.2.0) or an older one (v1.1.0) gives 4, while the newer v1.3.0 stays at 3.
    const std::pair<std::string, int> cases[] = {{"v1.2.0", 4}, {"v1.3.0", 3}, {"v1.1.0", 4}};
    for (const auto& [tag, state] : cases) {
        launcher.games[kv1r].check.state = 3;
        launcher.games[kv1r].check.release.tag = tag;
        find(kv1r, true);
        EXPECT_EQ(launcher.games[kv1r].check.state, state) << tag;
    }
    EXPECT_FALSE(launcher.games[kv1r].originals_busy);
    EXPECT_EQ(launcher.games[kv1r].originals_problem, "");
    // A check that could not run stays as it is.
    launcher.games[kv1r].check.state = 1;
    find(kv1r, true);
    EXPECT_EQ(launcher.games[kv1r].check.state, 1);
}

TEST_F(FindGames, ACopyDeletedWhileTheLauncherRuns)
{
    // find_game takes the v1.3.0 copy in the family folder over the v1.2.0 copy in the games
    // folder.
    const std::string family = (temp.path() / "family" / "Korvath 1").string();
    launcher.games[kv1r].family_folder = family;
    const std::string in_family = install_copy(family, "v1.3.0");
    const std::string in_games = install_copy(games / "kv1r", "v1.2.0");
    find(kv1r, false);
    ASSERT_EQ(launcher.games[kv1r].program, in_family);
    // While the chosen program file still exists, look_again_if_gone changes nothing and returns
    // false.
    EXPECT_FALSE(launcher.finder.look_again_if_gone(kv1r));

    // The other copy here is used now.
    fs::remove(in_family);
    // Removing only the program file is enough: the call returns true and sets a status that is
    // not marked good.
    EXPECT_TRUE(launcher.finder.look_again_if_gone(kv1r));
    EXPECT_EQ(launcher.games[kv1r].program, in_games);
    EXPECT_EQ(launcher.view.status, "Korvath 1's copy at " + in_family + " is gone: the other copy here is used now.");
    EXPECT_FALSE(launcher.view.status_good);

    // Then none is left.
    fs::remove(in_games);
    // With both copies gone the game becomes install_none. A further call returns false because no
    // program is left to lose.
    EXPECT_TRUE(launcher.finder.look_again_if_gone(kv1r));
    EXPECT_EQ(launcher.games[kv1r].install_kind, Launcher::install_none);
    EXPECT_EQ(launcher.view.status, "Korvath 1 was removed outside the launcher: it is not installed now.");
    EXPECT_FALSE(launcher.finder.look_again_if_gone(kv1r));

    // A given program is never looked for again.
    launcher.games[kv1r].program = (temp.path() / "given").string();
    launcher.games[kv1r].program_given = true;
    launcher.games[kv1r].install_kind = Launcher::install_beside;
    // The given path was never created on disk, yet the call still returns false.
    EXPECT_FALSE(launcher.finder.look_again_if_gone(kv1r));
}

TEST_F(FindGames, StartUpReadsThePickedFoldersAndTheGivenPrograms)
{
    kv3test::EnvVar games_dir("KV3_GAMES_DIR", games.string());
    const std::string picked = (temp.path() / "picked").string();
    // games_kv1r in the write folder's cfg becomes kv1r's picked folder, where the copy made below
    // is found as a record.
    sdlfe::set_cfg_key(launcher.options.write_dir, "games_kv1r", picked);
    install_copy(fs::path(picked), "v1.2.0");
    // osr_program fills game 4 as a given program found beside the launcher, while game 0 has
    // nothing and stays install_none.
    launcher.options.osr_program = (temp.path() / "osr").string();
    launcher.finder.find_games();
    EXPECT_EQ(launcher.games_folder, games.string());
    EXPECT_EQ(launcher.games[kv1r].picked_folder, picked);
    EXPECT_EQ(launcher.games[kv1r].install_kind, Launcher::install_record);
    EXPECT_EQ(launcher.games[4].install_kind, Launcher::install_beside);
    EXPECT_TRUE(launcher.games[4].program_given);
    EXPECT_EQ(launcher.games[0].install_kind, Launcher::install_none);
}

TEST_F(FindGames, TheLaunchersOwnCopyOfTheOriginalFiles)
{
    // write_dir keeps the first write folder, because the last part moves options.write_dir
    // elsewhere.
    const fs::path write_dir = launcher.options.write_dir;
    // own_main_game_files makes the launcher's own copy of the main game's files under the write
    // folder and returns its folder. Game 2 has no such copy.
    const std::string own = screentest::own_main_game_files(launcher, write_dir);
    EXPECT_EQ(launcher.queries.unlinked_install(0), own);
    EXPECT_EQ(launcher.queries.unlinked_install(2), "");

    // Linked and installed at once, given beside the launcher, or played by
    // kv1 too: no copy of its own to remove.
    launcher.games[0].linked_program = "/linked/kv3";
    EXPECT_EQ(launcher.queries.unlinked_install(0), "");
    // Clearing record_found brings the own folder back, so a linked program alone does not empty
    // the answer.
    launcher.games[0].record_found = false;
    EXPECT_EQ(launcher.queries.unlinked_install(0), own);
    launcher.games[0].program_given = true;
    EXPECT_EQ(launcher.queries.unlinked_install(0), "");
    launcher.games[0].program_given = false;
    launcher.games[2].program = "/kv1";
    EXPECT_EQ(launcher.queries.unlinked_install(0), "");
    launcher.games[2].program.clear();

    // An unlinked copy that still exists keeps its files to itself.
    sdlfe::set_cfg_key(write_dir.string(), "unlinked_kv3", (temp.path() / "old-kv3").string());
    // While the unlinked_kv3 path is missing, the own folder is still offered. The file written
    // next empties the answer.
    EXPECT_EQ(launcher.queries.unlinked_install(0), own);
    std::ofstream(temp.path() / "old-kv3") << "x";
    EXPECT_EQ(launcher.queries.unlinked_install(0), "");
    fs::remove(temp.path() / "old-kv3");

    // Only a folder the launcher made: its marker file, in a place of its own.
    fs::remove(fs::path(own) / "kv3-install.txt");
    EXPECT_EQ(launcher.queries.unlinked_install(0), "");
    std::ofstream(fs::path(own) / "kv3-install.txt") << "x";
    // Moving the write folder elsewhere empties the answer, until the picked folder names the old
    // write folder.
    launcher.options.write_dir = (temp.path() / "elsewhere").string();
    EXPECT_EQ(launcher.queries.unlinked_install(0), "");
    launcher.games[0].picked_folder = write_dir.string();
    EXPECT_EQ(launcher.queries.unlinked_install(0), own);
}

TEST_F(FindGames, ANewerLinkedCopyWinsOverTheLaunchersEqualOneDoesNot)
{
    constexpr int osr = 4;
    const fs::path folder = games / "osr";
    fs::create_directories(folder);
    upgrades::update::InstallMarker marker{"osr", "1.2.0", "osr.zip", std::string(64, 'a'), "github"};
    std::ofstream(folder / "rewrought-game.txt") << upgrades::update::install_marker_text(marker);
    std::ofstream(folder / "osr") << "program";
    // Each pair is a linked copy's version against the record's 1.2.0. The newer 1.3.0 wins as
    // install_linked, while an equal 1.2.0 leaves install_record and the record's program.
    const std::pair<std::string, Launcher::InstallKind> cases[] = {{"1.3.0", Launcher::install_linked},
                                                                   {"1.2.0", Launcher::install_record}};
    for (const auto& [version, kind] : cases) {
        const fs::path linked = temp.path() / ("linked-" + version) / "osr";
        // make_test_game stamps the linked copy with the version that find_game reads back as
        // linked_version in both cases.
        kv3test::make_test_game(linked, "", version);
        sdlfe::set_cfg_key(launcher.options.write_dir, "link_osr", linked.string());
        find(osr, false);
        EXPECT_EQ(launcher.games[osr].linked_version, version);
        EXPECT_EQ(launcher.games[osr].install_kind, kind) << version;
        EXPECT_EQ(launcher.games[osr].program,
                  kind == Launcher::install_linked ? linked.string() : (folder / "osr").string());
    }
}

// A copy in the family folder: a hidden or screenshot run does not look
// there; a normal run links it (written as link_osr) in place of a link to a
// deleted file; a copy the player unlinked is never linked again.
TEST_F(FindGames, ACopyInTheFamilyFolder)
{
    constexpr int osr = 4;
    // HOME places the family folder made below, and XDG_DATA_HOME is moved into the temporary
    // folder as well.
    const kv3test::EnvVar home("HOME", (temp.path() / "home").string());
    const kv3test::EnvVar data("XDG_DATA_HOME", (temp.path() / "data").string());
    const fs::path family = temp.path() / "home" / "Hexfall" / "Osric";
    fs::create_directories(family);
    // This folder marker, with game=osr, ties the family folder to game 4. The program beside it
    // is a 1.3.0 test game.
    std::ofstream(family / "rewrought-game-folder.txt") << "# a game's folder\ngame=osr\n";
    const std::string program = (family / "osr").string();
    kv3test::make_test_game(program, "", "1.3.0");
    const std::string& write_dir = launcher.options.write_dir;
    const std::string gone = (temp.path() / "gone" / "osr").string();
    sdlfe::set_cfg_key(write_dir, "link_osr", gone);

    // First a hidden run, then a visible one that writes a screenshot. Neither looks in the family
    // folder, so the game stays install_none and link_osr still names the gone path.
    for (const bool hidden : {true, false}) {
        launcher.options.hidden = hidden;
        launcher.options.shot_file = hidden ? "" : (temp.path() / "shot.bmp").string();
        find(osr, false);
        EXPECT_EQ(launcher.games[osr].install_kind, Launcher::install_none) << hidden;
        EXPECT_EQ(sdlfe::read_cfg_key(write_dir, "link_osr"), gone) << hidden;
    }

    // hidden is still false from the loop's last pass, so clearing the shot file makes this a
    // normal run. It links the family copy and rewrites link_osr with its path.
    launcher.options.shot_file.clear();
    const std::string log = find(osr, false);
    EXPECT_NE(log.find("kv3: launcher: games: osr: found " + program + " (the family folder), linked\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(launcher.games[osr].install_kind, Launcher::install_linked);
    EXPECT_EQ(launcher.games[osr].program, program);
    EXPECT_EQ(launcher.games[osr].linked_version, "1.3.0");
    EXPECT_EQ(sdlfe::read_cfg_key(write_dir, "link_osr"), program);

    // unlinked_osr naming the family program keeps it from being linked again, even while link_osr
    // points at nothing.
    sdlfe::set_cfg_key(write_dir, "link_osr", gone);
    sdlfe::set_cfg_key(write_dir, "unlinked_osr", program);
    find(osr, false);
    EXPECT_EQ(launcher.games[osr].install_kind, Launcher::install_none);
    EXPECT_EQ(launcher.games[osr].program, "");
}

} // namespace
