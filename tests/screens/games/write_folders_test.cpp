// The write folders, the arguments every call of a game's program gets, and
// the checks made before a program is asked anything.
#include "tests/screens/screen_fixture.h"

#include "games/write_folders.h"
#include "tests/support/env_var.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using sdlfe::Launcher;
using Texts = std::vector<std::string>;

class WriteFolders : public screentest::ScreenTest {
protected:
    kv3test::TempFolder temp;
    kv3test::EnvVar usual{"KV3_USUAL_FOLDER", std::nullopt};
    kv3test::EnvVar qm_write{"KV3_QM_WRITE_DIR", std::nullopt};
};

TEST_F(WriteFolders, ExpansionFolderFromTheOptionIsTakenAsItIs)
{
    kv3test::EnvVar set("KV3_USUAL_FOLDER", (temp.path() / "Korvath 3").string());
    launcher.options.qm_write_dir = "/given/qm";
    EXPECT_EQ(launcher.queries.expansion_write_folder(), "/given/qm");
    EXPECT_EQ(launcher.queries.game_write_folder(1), "/given/qm");
}

TEST_F(WriteFolders, SiblingsOfTheUsualFolderAndAMovedExpansionFolder)
{
    kv3test::EnvVar set("KV3_USUAL_FOLDER", (temp.path() / "Korvath 3").string());
    launcher.options.write_dir = "/w";
    EXPECT_EQ(sdlfe::expansion_usual_folder(), (temp.path() / "Quillmoor").string());
    EXPECT_EQ(launcher.queries.game_write_folder(0), "/w");
    EXPECT_EQ(launcher.queries.game_write_folder(2), (temp.path() / "Korvath 1 Rewoven").string());
    EXPECT_EQ(launcher.queries.game_write_folder(3), (temp.path() / "Korvath 1 Rewrought").string());
    EXPECT_EQ(launcher.queries.game_write_folder(4), "");

    // The player moved the expansion's data: its usual folder points there.
    fs::create_directories(temp.path() / "Quillmoor");
    fs::create_directories(temp.path() / "moved");
    std::ofstream(temp.path() / "Quillmoor" / "data-folder.txt") << (temp.path() / "moved").string() << "\n";
    EXPECT_EQ(launcher.queries.expansion_write_folder(), (temp.path() / "moved").string());
    // Worked out once for the run.
    fs::remove(temp.path() / "Quillmoor" / "data-folder.txt");
    EXPECT_EQ(launcher.queries.expansion_write_folder(), (temp.path() / "moved").string());
    launcher.selected_game = 1;
    EXPECT_EQ(launcher.queries.selected_write_folder(), (temp.path() / "moved").string());
    launcher.selected_game = 0;
    EXPECT_EQ(launcher.queries.selected_write_folder(), "/w");
}

TEST_F(WriteFolders, HiddenAndScreenshotRunsKeepToTheMainGame)
{
    launcher.options.write_dir = "/w";
    for (const bool hidden : {true, false}) {
        launcher.options.hidden = hidden;
        launcher.options.shot_file = hidden ? "" : "/shot.bmp";
        EXPECT_EQ(launcher.queries.game_write_folder(0), "/w");
        EXPECT_EQ(launcher.queries.game_write_folder(1), "");
        EXPECT_EQ(launcher.queries.game_write_folder(2), "");
        EXPECT_EQ(launcher.queries.game_write_folder(3), "");
    }
    // Where the environment points, they look there too.
    kv3test::EnvVar set("KV3_QM_WRITE_DIR", "/env/qm");
    launcher.options.qm_write_dir = "/env/qm";
    EXPECT_EQ(launcher.queries.game_write_folder(1), "/env/qm");
    EXPECT_EQ(launcher.queries.game_write_folder(2), "");
}

TEST_F(WriteFolders, ProgramArgumentsByGame)
{
    launcher.options.write_dir = "/w";
    launcher.options.qm_write_dir = "/q";
    EXPECT_EQ(launcher.queries.program_arguments(0), (Texts{"--write-dir", "/w"}));
    EXPECT_EQ(launcher.queries.program_arguments(1), (Texts{"--write-dir", "/q"}));
    EXPECT_EQ(launcher.queries.program_arguments(-1), Texts{});
    Texts list{"--status"};
    EXPECT_EQ(launcher.queries.add_program_arguments(list, -1), (Texts{"--status", "--write-dir", "/w"}));
    launcher.selected_game = 1;
    list = {"--status"};
    EXPECT_EQ(launcher.queries.add_program_arguments(list, -1), (Texts{"--status", "--write-dir", "/q"}));
    list = {"--status"};
    EXPECT_EQ(launcher.queries.add_program_arguments(list, 0), (Texts{"--status", "--write-dir", "/w"}));
    // No folder, no "--write-dir" alone.
    launcher.options.write_dir.clear();
    EXPECT_EQ(launcher.queries.program_arguments(0), Texts{});
    const kv3test::EnvVar nowhere("KV3_USUAL_FOLDER", "");
    launcher.options.qm_write_dir.clear();
    EXPECT_EQ(launcher.queries.program_arguments(1), Texts{});

    // kv1 needs the main game and the expansion, in that order; a needed
    // game without known files adds nothing.
    EXPECT_EQ(launcher.queries.program_arguments(2), Texts{});
    launcher.installs.kv3_install.found = true;
    launcher.installs.kv3_install.folder = "/orig/kv3";
    EXPECT_EQ(launcher.queries.program_arguments(2), (Texts{"--with", "korv3=/orig/kv3"}));
    launcher.installs.expansion_folder = "/orig/qm";
    EXPECT_EQ(launcher.queries.program_arguments(2),
              (Texts{"--with", "korv3=/orig/kv3", "--with", "korv3-qm=/orig/qm"}));
    launcher.installs.kv3_install.found = false;
    EXPECT_EQ(launcher.queries.program_arguments(2), (Texts{"--with", "korv3-qm=/orig/qm"}));
}

TEST_F(WriteFolders, AppImageNames)
{
    const std::pair<const char*, bool> cases[] = {
        {"/games/Korvath3.AppImage", true}, {"/games/k.APPIMAGE", true},  {"k.appimage", true},
        {"/games/k.appimage.old", false},   {"/games/appimage", false},   {"/a.appimage/kv3", false},
        {"", false},
    };
    for (const auto& [path, is] : cases) {
        EXPECT_EQ(sdlfe::is_appimage(path), is) << path;
    }
}

TEST_F(WriteFolders, WhoMayBeAsked)
{
    const fs::path stamped = temp.path() / "stamped" / "kv3";
    const fs::path plain = temp.path() / "plain" / "kv3";
    const fs::path appimage = temp.path() / "Korvath3.AppImage";
    kv3test::make_test_game(stamped, "", "v1.0.3");
    kv3test::make_test_game(plain, "");
    kv3test::make_test_game(appimage, "");
    struct Case {
        int game;
        fs::path program;
        bool linked;
        std::string linked_version;
        bool may;
    };
    const Case cases[] = {
        {0, stamped, false, "", true},   {0, plain, false, "", false},   {1, plain, true, "qm-v2.0.0", false},
        {0, appimage, false, "", false}, {0, appimage, true, "", false}, {2, appimage, true, "kv1-v1.0.0", true},
        {3, plain, false, "", true},     {5, "", false, "", true},
    };
    for (const Case& c : cases) {
        const auto i = static_cast<std::size_t>(c.game);
        launcher.games[i].program = c.program.string();
        launcher.games[i].linked_program = c.linked ? c.program.string() : "";
        launcher.games[i].linked_version = c.linked_version;
        EXPECT_EQ(launcher.queries.may_ask_status(c.game), c.may) << c.game << " " << c.program;
    }
}

TEST_F(WriteFolders, StampsAreReadAgainOnlyWhenTheFileChanged)
{
    const fs::path program = temp.path() / "kv3";
    kv3test::make_test_game(program, "", "v1.0.3");
    launcher.games[0].program = program.string();
    EXPECT_EQ(launcher.games.program_version(0), "v1.0.3");
    EXPECT_EQ(launcher.games.testing_kept_stamp_count(), 1u);
    // Another program under the same name: size and change time differ.
    kv3test::make_test_game(program, "", "v1.0.40");
    EXPECT_EQ(launcher.games.program_version(0), "v1.0.40");
    fs::remove(program);
    EXPECT_EQ(launcher.games.program_version(0), "");
    EXPECT_TRUE(launcher.games.testing_kept_stamp_count() == 0);
}

TEST_F(WriteFolders, StatusCoversAFolderThroughALink)
{
    fs::create_directories(temp.path() / "orig");
    fs::create_directory_symlink(temp.path() / "orig", temp.path() / "link");
    launcher.checks.set_status_answered(0, true);
    launcher.games[0].status.setup = 1;
    launcher.games[0].status.files_where = (temp.path() / "orig").string();
    EXPECT_TRUE(launcher.queries.status_covers(0, ""));
    EXPECT_TRUE(launcher.queries.status_covers(0, (temp.path() / "link").string()));
    EXPECT_FALSE(launcher.queries.status_covers(0, (temp.path() / "missing").string()));
    EXPECT_FALSE(launcher.queries.status_covers(1, ""));
    EXPECT_FALSE(launcher.queries.status_covers(2, ""));
    launcher.games[0].status.setup = 0;
    EXPECT_FALSE(launcher.queries.status_covers(0, ""));
    launcher.games[0].status.setup = 1;
    launcher.games[0].status.files_where.clear();
    EXPECT_FALSE(launcher.queries.status_covers(0, (temp.path() / "orig").string()));
    launcher.checks.set_status_answered(0, false);
    EXPECT_FALSE(launcher.queries.status_covers(0, ""));
}

} // namespace
