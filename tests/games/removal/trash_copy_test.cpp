/*
 * Checks trash_copy, which moves a removable package of the main game into the trash. The item
 * goes under Trash/files and a .trashinfo record under Trash/info, with a number added to both
 * when the name is taken. The TrashCopy fixture points XDG_DATA_HOME and HOME into the test
 * folder, clears APPIMAGE and APPDIR, and can put a scripted gio first on PATH for packages on
 * another file system. Other tests cover an own trash folder for scripted runs, stopping a hanging
 * gio, and refusals that leave the program in place.
 */
#include "games/removal/trash_copy.h"

#include "net/closing.h"
#include "tests/support/folder_fixture.h"
#include "tests/support/env_var.h"
#include "tests/support/kill_at_step.h"
#include "tests/support/game_rows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using sdlfe::games::Removal;
using kv3test::read_file;

using namespace kv3test::game_rows;

// A home and a data home of the test's own, with AppImages of the main game
// to trash.
class TrashCopy : public test_support::FolderTest {
protected:
    void SetUp() override
    {
        // The variables point inside root_. They are kept in optionals so a test can emplace new
        // values or unset them later.
        FolderTest::SetUp();
        data_.emplace("XDG_DATA_HOME", (root_ / "data").string());
        home_.emplace("HOME", (root_ / "home").string());
    }

    std::string make_appimage(const fs::path& file, const std::string& text = "an AppImage") const
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
        return file.string();
    }

    bool trash(const std::string& program, std::string* error = nullptr) const
    {
        std::string words;
        // The Removal is worked out just before the call, so it matches the program as it is now.
        // own_trash_ stays empty unless a test sets it.
        const bool done =
            sdlfe::games::trash_copy(program, kv3, sdlfe::games::how_to_remove(program, kv3), own_trash_, words);
        if (error != nullptr) {
            *error = words;
        }
        return done;
    }

    // A stand-in for `gio` first on PATH: a shell script with `body`.
    void put_gio(const std::string& body)
    {
        write("bin/gio", "#!/bin/sh\n" + body);
        // The script needs execute rights to be run from PATH.
        fs::permissions(root_ / "bin" / "gio", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                   fs::perms::others_read | fs::perms::others_exec);
        const char* old = std::getenv("PATH");
        // Puts bin first so this gio is found before any other; an unset PATH falls back to
        // /usr/bin:/bin.
        path_.emplace("PATH", (root_ / "bin").string() + ":" + (old != nullptr ? old : "/usr/bin:/bin"));
    }

    fs::path trash_folder() const { return root_ / "data" / "Trash"; }

    kv3test::EnvVar appimage_{"APPIMAGE", std::nullopt};
    kv3test::EnvVar appdir_{"APPDIR", std::nullopt};
    std::optional<std::string> own_trash_;  // a scripted run's folder in place of the trash
    std::optional<kv3test::EnvVar> data_;
    std::optional<kv3test::EnvVar> home_;
    std::optional<kv3test::EnvVar> path_;
};

TEST_F(TrashCopy, SameNameTakesTheNextNumber)
{
    const fs::path program = root_ / "apps" / "Korvath3.AppImage";
    // A record whose item is gone still holds its name.
    write("data/Trash/info/Korvath3.AppImage.2.trashinfo", "[Trash Info]\n");
    // Both passes trash a file of the same name. The first takes the plain name; the second skips
    // .2, whose name the leftover record holds, and takes .3.
    for (const char* text : {"first", "second"}) {
        make_appimage(program, text);
        std::string error;
        ASSERT_TRUE(trash(program.string(), &error)) << error;
    }
    EXPECT_EQ(read_file(trash_folder() / "files" / "Korvath3.AppImage"), "first");
    EXPECT_EQ(read_file(trash_folder() / "files" / "Korvath3.AppImage.3"), "second");
    EXPECT_FALSE(fs::exists(trash_folder() / "files" / "Korvath3.AppImage.2"));
    EXPECT_EQ(read_file(trash_folder() / "info" / "Korvath3.AppImage.2.trashinfo"), "[Trash Info]\n");
    const std::string record = read_file(trash_folder() / "info" / "Korvath3.AppImage.3.trashinfo");
    // A record is exactly three lines: the header, Path=, and a DeletionDate to the second with no
    // zone.
    const std::regex form("\\[Trash Info\\]\nPath=(.*)\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(record, match, form)) << record;
    // Path is absolute; its last 23 characters are "/apps/Korvath3.AppImage".
    EXPECT_EQ(match[1].str().substr(match[1].str().size() - 23), "/apps/Korvath3.AppImage");
}

TEST_F(TrashCopy, PathIsPercentEncoded)
{
    // A space becomes %20, and each UTF-8 byte of the umlaut gets its own %XX in capitals.
    // Letters, digits and -_.~ stay, while %, +, comma, ;, =, #, ?, quotes and backslash are
    // encoded.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a b.AppImage", "a%20b.AppImage"},
        {"\xC3\x84rger.AppImage", "%C3%84rger.AppImage"},
        {"keep-_.~09AZaz.AppImage", "keep-_.~09AZaz.AppImage"},
        {"100%+,;=#?.AppImage", "100%25%2B%2C%3B%3D%23%3F.AppImage"},
        {"quote'\"\\.AppImage", "quote%27%22%5C.AppImage"},
    };
    for (const auto& [name, encoded] : cases) {
        const std::string program = make_appimage(root_ / "apps" / name);
        std::string error;
        ASSERT_TRUE(trash(program, &error)) << name << ": " << error;
        const std::string record = read_file(trash_folder() / "info" / (name + ".trashinfo"));
        const std::string tail = "/apps/" + encoded + "\nDeletionDate=";
        EXPECT_NE(record.find(tail), std::string::npos) << record;
        const std::size_t start = record.find("Path=") + 5;
        const std::string path = record.substr(start, record.find('\n', start) - start);
        // Whatever the name, Path holds only unreserved characters, slashes and %XX escapes.
        EXPECT_TRUE(std::regex_match(path, std::regex("([A-Za-z0-9/_.~-]|%[0-9A-F]{2})*"))) << path;
    }
}

TEST_F(TrashCopy, DataHomeSetButEmptyMeansHomesOwn)
{
    // An empty XDG_DATA_HOME is treated like an unset one, so the trash goes under
    // HOME/.local/share.
    data_.emplace("XDG_DATA_HOME", "");
    const std::string program = make_appimage(root_ / "apps" / "Korvath3.AppImage");
    std::string error;
    ASSERT_TRUE(trash(program, &error)) << error;
    EXPECT_TRUE(fs::exists(root_ / "home" / ".local" / "share" / "Trash" / "files" / "Korvath3.AppImage"));
    EXPECT_TRUE(fs::exists(root_ / "home" / ".local" / "share" / "Trash" / "info" / "Korvath3.AppImage.trashinfo"));

    // With neither variable set, the call fails with "there is no home folder" and leaves the
    // program where it was.
    data_.emplace("XDG_DATA_HOME", std::nullopt);
    home_.emplace("HOME", std::nullopt);
    make_appimage(program);
    EXPECT_FALSE(trash(program, &error));
    EXPECT_EQ(error, "there is no home folder");
    EXPECT_TRUE(fs::exists(program));
}

// Something that comes into the trash while the item is on its way is never
// replaced: the record is made new, the move never overwrites.
TEST_F(TrashCopy, NothingInTheTrashIsReplaced)
{
    const std::string program = make_appimage(root_ / "apps" / "Korvath3.AppImage", "ours");
    for (const bool as_record : {true, false}) {
        bool planted = false;
        // At the first write of each pass the rule plants "theirs". It goes either at the path
        // being written, taking the record's name, or in files under that record's name without
        // its extension, taking the item's name.
        const kv3test::StepRule rule([&](orvex::FileStep step, const fs::path& path) {
            if (step == orvex::FileStep::write && !planted) {
                planted = true;
                const fs::path plant = as_record ? path : trash_folder() / "files" / path.stem();
                std::ofstream(plant) << "theirs";
            }
            return 0;
        });
        make_appimage(program, "ours");
        std::string error;
        ASSERT_TRUE(trash(program, &error)) << error;
    }
    // Tracing it: the first pass loses Korvath3.AppImage.trashinfo to the plant and lands as .2.
    // The second pass writes the .3 record, finds files/Korvath3.AppImage.3 planted, drops that
    // record and lands as .4.
    EXPECT_EQ(read_file(trash_folder() / "info" / "Korvath3.AppImage.trashinfo"), "theirs");
    EXPECT_EQ(read_file(trash_folder() / "files" / "Korvath3.AppImage.2"), "ours");
    EXPECT_TRUE(fs::exists(trash_folder() / "info" / "Korvath3.AppImage.2.trashinfo"));
    EXPECT_EQ(read_file(trash_folder() / "files" / "Korvath3.AppImage.3"), "theirs");
    EXPECT_FALSE(fs::exists(trash_folder() / "info" / "Korvath3.AppImage.3.trashinfo"));
    EXPECT_EQ(read_file(trash_folder() / "files" / "Korvath3.AppImage.4"), "ours");
}

// A package on another file system cannot be renamed into the trash: it is
// handed to `gio trash`, and no record of ours stays.
TEST_F(TrashCopy, OtherFileSystemGoesToGio)
{
    const fs::path elsewhere = other_file_system();
    if (elsewhere.empty()) {
        GTEST_SKIP() << "no second file system: /dev/shm is the test's, and only root mounts one";
    }
    const std::string program = make_appimage(elsewhere / "Korvath3.AppImage");
    // The script writes its arguments one per line and deletes the second one, the program.
    put_gio("printf '%s\\n' \"$@\" > '" + path("gio-args") + "'\nrm -f \"$2\"\n");
    std::string error;
    ASSERT_TRUE(trash(program, &error)) << error;
    EXPECT_EQ(read_file(root_ / "gio-args"), "trash\n" + program + "\n");
    // The trash folders must exist yet hold nothing, so no record of ours is left for an item gio
    // took.
    EXPECT_TRUE(fs::is_empty(trash_folder() / "info"));
    EXPECT_TRUE(fs::is_empty(trash_folder() / "files"));

    make_appimage(program);
    // A gio that fails leaves the program in place, with a general error.
    put_gio("exit 1\n");
    EXPECT_FALSE(trash(program, &error));
    EXPECT_EQ(error, "it could not be moved to the trash");
    EXPECT_TRUE(fs::exists(program));
}

// A `gio` that never ends is stopped when the launcher closes.
TEST_F(TrashCopy, HangingGioStopsWhenTheLauncherCloses)
{
    const fs::path elsewhere = other_file_system();
    if (elsewhere.empty()) {
        GTEST_SKIP() << "no second file system: /dev/shm is the test's, and only root mounts one";
    }
    const std::string program = make_appimage(elsewhere / "Korvath3.AppImage");
    put_gio("exec sleep 3600\n");
    // Closing is cleared before and after, so no other test starts with the launcher closing.
    sdlfe::set_closing(false);
    std::thread closer([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // After 300 ms the launcher is marked closing while gio still sleeps.
        sdlfe::set_closing(true);
    });
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    EXPECT_FALSE(trash(program, &error));
    const auto took = std::chrono::steady_clock::now() - start;
    closer.join();
    sdlfe::set_closing(false);
    EXPECT_EQ(error, "it could not be moved to the trash");
    // gio is given 60 s; ending well before shows the closing ended it.
    EXPECT_LT(took, std::chrono::seconds(30));
    EXPECT_TRUE(fs::exists(program));
}

TEST_F(TrashCopy, OwnTrashFolderOfAScriptedRun)
{
    write("own-trash/.keep", "");
    own_trash_ = path("own-trash");
    const std::string program = make_appimage(root_ / "apps" / "Korvath3.AppImage");
    std::string error;
    ASSERT_TRUE(trash(program, &error)) << error;
    // In the own folder the program keeps its name, and the data home's trash is not even made.
    EXPECT_TRUE(fs::exists(root_ / "own-trash" / "Korvath3.AppImage"));
    EXPECT_FALSE(fs::exists(trash_folder()));

    // A move that fails shows as the program still being there.
    make_appimage(program);
    // A folder that does not exist makes the move fail, which is reported as the program still
    // being there.
    own_trash_ = path("no-such-folder");
    EXPECT_FALSE(trash(program, &error));
    EXPECT_EQ(error, "it is still there: close the game and try again");
}

TEST_F(TrashCopy, RefusesWhatChangedOrIsNotAPackage)
{
    const std::string program = make_appimage(root_ / "apps" / "Korvath3.AppImage");
    std::string error;
    Removal shown = sdlfe::games::how_to_remove(program, kv3);
    // A target that no longer matches the program is refused as having moved.
    shown.target += ".old";
    EXPECT_FALSE(sdlfe::games::trash_copy(program, kv3, shown, std::nullopt, error));
    EXPECT_EQ(error, "it is not where it was");

    write("win/kv3", "program");
    write("win/unins000.exe", "uninstaller");
    write("win/unins000.dat", "its data");
    // Kind 1, an uninstaller, is not trashed, and the words say it is for Windows.
    EXPECT_FALSE(trash(path("win/kv3"), &error));
    EXPECT_EQ(error, "its uninstaller is for Windows");
    // A program that does not exist gets the same words as a changed target, and the real AppImage
    // is left in place throughout.
    EXPECT_FALSE(trash(path("apps/missing.AppImage"), &error));
    EXPECT_EQ(error, "it is not where it was");
    EXPECT_TRUE(fs::exists(program));
}

} // namespace
