/*
 * Checks how_to_remove and program_in against files made in a temporary folder, with make()
 * writing each case's files before the call. The table expects kind 2 with the package as target
 * for an AppImage or app bundle, and kind 1 with an uninstaller. Otherwise it expects kind 0, with
 * words saying why when there are any. Other tests follow a symlink to the real program, refuse a
 * package that holds the launcher itself, and find the game's program inside a picked bundle,
 * folder or file.
 */
#include "games/removal/how_to_remove.h"

#include "tests/support/env_var.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using sdlfe::games::how_to_remove;
using sdlfe::games::Removal;

// The games are the built-in table's: Korvath 3 (program kv3), Quillmoor
// (kv3qm), Korvath 1 Rewoven (kv1) and the rest.
class HowToRemove : public ::testing::Test {
protected:
    // Makes every missing parent folder, writes `text` to the file under the test folder and
    // returns its full path. Files from earlier calls stay, so each case uses a folder of its own.
    std::string make(const std::string& relative, const std::string& text = "x") const
    {
        const fs::path file = temp.path() / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
        return file.string();
    }

    kv3test::TempFolder temp;
    // The test program is no AppImage; these keep it from looking like one.
    kv3test::EnvVar appimage{"APPIMAGE", std::nullopt};
    kv3test::EnvVar appdir{"APPDIR", std::nullopt};
};

TEST_F(HowToRemove, JudgesTheCopyByWhatHoldsIt)
{
    struct Case {
        const char* name;
        std::vector<std::string> files;  // made before the call
        std::string program;             // relative to the test folder
        int game;
        int kind;
        std::string target;              // relative; empty for none
        std::string words;
    };
    // In "newest uninstaller with its data", unins002.exe has no unins002.dat, so the target is
    // unins001.exe, the highest-numbered one with its data. An uninstaller without its data counts
    // as a plain folder. Kind 0 comes with the folder words, with the other game's name when the
    // package also holds it, or with no words, as for the launcher's own install or a missing
    // program.
    const std::vector<Case> cases = {
        {"appimage", {"apps/Korvath3.AppImage"}, "apps/Korvath3.AppImage", 0, 2, "apps/Korvath3.AppImage", ""},
        {"app bundle",
         {"Mac/K3.App/Contents/MacOS/kv3"}, "Mac/K3.App/Contents/MacOS/kv3", 0, 2, "Mac/K3.App", ""},
        {"plain folder", {"plain/kv3"}, "plain/kv3", 0, 0, "", "It is in a folder of its own: delete that yourself"},
        {"newest uninstaller with its data",
         {"win/kv3", "win/unins000.exe", "win/unins000.dat", "win/unins001.exe", "win/unins001.dat",
          "win/unins002.exe"},
         "win/kv3", 0, 1, "win/unins001.exe", ""},
        {"uninstaller without data", {"nodat/kv3", "nodat/unins000.exe"}, "nodat/kv3", 0, 0, "",
         "It is in a folder of its own: delete that yourself"},
        {"bundle shared with the expansion",
         {"Both.app/Contents/MacOS/kv3", "Both.app/Contents/MacOS/kv3qm"}, "Both.app/Contents/MacOS/kv3", 0, 0, "",
         "It is in one package with Quillmoor"},
        {"uninstaller folder shared with the main game",
         {"shared/kv3", "shared/kv3qm", "shared/unins000.exe", "shared/unins000.dat"}, "shared/kv3qm", 1, 0, "",
         "It is in one package with Korvath 3"},
        {"plain folder shared: the folder rule comes first", {"two/kv3", "two/kv1"}, "two/kv1", 2, 0, "",
         "It is in a folder of its own: delete that yourself"},
        {"appimage beside another game's program is a package of its own",
         {"mixed/Korvath3.AppImage", "mixed/kv3qm"}, "mixed/Korvath3.AppImage", 0, 2, "mixed/Korvath3.AppImage", ""},
        {"uninstaller folder shared with a catalog game",
         {"cat/kv3", "cat/vdr", "cat/unins000.exe", "cat/unins000.dat"}, "cat/kv3", 0, 0, "",
         "It is in one package with Vendral Rewrought"},
        {"the launcher's own install", {"games/kv3/rewrought-game.txt", "games/kv3/bin/kv3.AppImage"},
         "games/kv3/bin/kv3.AppImage", 0, 0, "", ""},
        {"no program", {}, "", 0, 0, "", ""},
        {"missing program", {}, "gone/kv3.AppImage", 0, 0, "", ""},
        {"a folder, not a program", {"folder.AppImage/inside"}, "folder.AppImage", 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        for (const std::string& file : c.files) {
            make(file);
        }
        // An empty program stays empty instead of becoming the test folder's path, so the "no
        // program" case really passes nothing.
        const std::string program = c.program.empty() ? "" : (temp.path() / c.program).string();
        const Removal removal = how_to_remove(program, c.game);
        EXPECT_EQ(removal.kind, c.kind) << c.name;
        // Expected targets are relative to the test folder and made absolute here; an empty one
        // means the removal names no target.
        EXPECT_EQ(removal.target, c.target.empty() ? "" : (temp.path() / c.target).string()) << c.name;
        EXPECT_EQ(removal.words, c.words) << c.name;
    }
}

TEST_F(HowToRemove, FollowsALinkToTheRealProgram)
{
    // The link, named like the program, points at an AppImage elsewhere; the removal must name the
    // real file, not the link, as its target.
    const std::string real = make("real/Korvath3.AppImage");
    fs::create_directories(temp.path() / "links");
    fs::create_symlink(real, temp.path() / "links" / "kv3");
    const Removal removal = how_to_remove((temp.path() / "links" / "kv3").string(), 0);
    EXPECT_EQ(removal.kind, 2);
    EXPECT_EQ(removal.target, real);
}

TEST_F(HowToRemove, LeavesAPackageThatHoldsThisLauncher)
{
    // Inside an AppImage the launcher's own file is the AppImage; put that
    // file in the bundle and in the uninstaller's folder.
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    // APPDIR points at the test binary's own folder. APPIMAGE is set on each pass to a file inside
    // the candidate package, so the package counts as holding this launcher.
    kv3test::EnvVar dir{"APPDIR", exe.parent_path().string()};
    // One pass uses an app bundle and one an uninstaller folder with its data. The setup
    // uninstaller files are rewritten on both passes but only matter on the second.
    for (const std::string folder : {"Pack.app/Contents/MacOS", "setup"}) {
        const std::string program = make(folder + "/kv3");
        make("setup/unins000.exe");
        make("setup/unins000.dat");
        kv3test::EnvVar image{"APPIMAGE", make(folder + "/launcher")};
        const Removal removal = how_to_remove(program, 0);
        EXPECT_EQ(removal.kind, 0) << folder;
        EXPECT_EQ(removal.words, "It is in one package with this launcher") << folder;
        EXPECT_EQ(removal.target, "") << folder;
    }
}

// The game's program inside what the player picked.
TEST_F(HowToRemove, FindsTheProgramInWhatWasPicked)
{
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::string picked;  // relative to the test folder; empty for none
        std::string found;   // relative; empty for none
    };
    // The cases show several rules. Bundle extensions match in any case. The program is found
    // directly in a folder, under usr/bin, or in a subfolder named after it. An AppImage of any
    // name and capitalisation is taken as is, and a picked file stands for the program beside it.
    const std::vector<Case> cases = {
        {"nothing picked", {}, "", ""},
        {"app bundle", {"K3.APP/Contents/MacOS/kv3"}, "K3.APP", "K3.APP/Contents/MacOS/kv3"},
        {"app bundle without the program", {"Other.app/Contents/MacOS/qm"}, "Other.app", ""},
        {"folder", {"plain/kv3"}, "plain", "plain/kv3"},
        {"folder's extracted AppImage", {"tree/usr/bin/kv3"}, "tree", "tree/usr/bin/kv3"},
        {"folder holding the game's folder", {"games/kv3/kv3"}, "games", "games/kv3/kv3"},
        {"the program itself, in capitals", {"loose/KV3"}, "loose/KV3", "loose/KV3"},
        {"an AppImage of any name", {"apps/Korvath-3.appimage"}, "apps/Korvath-3.appimage",
         "apps/Korvath-3.appimage"},
        {"a file beside the program", {"beside/kv3", "beside/readme.txt"}, "beside/readme.txt", "beside/kv3"},
        {"a file with nothing beside it", {"alone/readme.txt"}, "alone/readme.txt", ""},
        {"missing", {}, "missing/kv3", ""},
    };
    for (const Case& c : cases) {
        for (const std::string& file : c.files) {
            make(file);
        }
        const std::string picked = c.picked.empty() ? "" : (temp.path() / c.picked).string();
        // Game 0 is the main game, whose program is kv3; a result of "" means nothing was found.
        EXPECT_EQ(sdlfe::games::program_in(picked, 0), c.found.empty() ? "" : (temp.path() / c.found).string())
            << c.name;
    }
}

} // namespace
