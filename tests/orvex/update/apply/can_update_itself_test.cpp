#include "orvex/update/apply/can_update_itself.h"

#include "tests/orvex/update/apply_fixture.h"
#include "tests/orvex/update/update_swap_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Refusals with no place in them; the functions below build those that must insert the place or
// the folder.
const std::string kCannot = "This copy can't update itself: get the new version from its release page.";
const std::string kLauncherInstalled = "The launcher installed this copy: update it from the launcher.";
const std::string kNotInApp = "This copy is not inside a Mac app, so it can't update itself.";

std::string at_the_top(const std::string& place)
{
    return "This copy sits at the top of its drive (" + place +
           "), so it can't update itself: move its files into a folder, or get the new version from its release "
           "page.";
}

std::string no_record(const std::string& place)
{
    return "This copy's folder (" + place +
           ") has no record of the game's files, so it can't update itself: get the new version from its release "
           "page.";
}

std::string other_files(const std::string& place, const std::string& names)
{
    return "This copy's folder (" + place + ") also holds other files (" + names +
           "), and an update replaces the whole folder, so it can't update itself: get the new version from its "
           "release page, or move the game into a folder of its own.";
}

std::string not_all_checked(const std::string& place)
{
    return "Not everything in this copy's folder (" + place +
           ") could be checked, and an update replaces the whole folder, so it can't update itself: get the new "
           "version from its release page.";
}

std::string unchangeable(const std::string& folder)
{
    return "This copy's folder (" + folder +
           ") can't be changed by this user, so it can't update itself: get the new version from its release page.";
}

// The source is keyed kv9, and by default it carries saves. With that default, the saves folder
// made by `own_game` is not reported as foreign.
std::string answer_for(int kind, const std::string& place, const Names& carried = {"saves"})
{
    orvex::sdl::UpdateSource source;
    source.key = "kv9";
    source.place = place;
    source.carried = carried;
    return orvex::sdl::can_update_itself(source, kind);
}

// Sorted, because `directory_iterator` gives no order, so the result can be compared with a fixed
// list.
Names names_in(const fs::path& folder)
{
    Names names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class CanUpdateItself : public apply_test::ApplyFixture {
protected:
    // The game's own folder: every file named by its manifest, or the
    // player's (carried saves, the portable mark, the kit's notes).
    void own_game(const std::string& folder) const
    {
        game_folder(folder,
                    {{"kv9", "program"},
                     {"data/a.pak", "a"},
                     {"saves/slot1.sav", "save"},
                     {"portable.txt", ""},
                     {"orvex-updated.txt", "to=1.2.0\n"}},
                    {"kv9", "data/a.pak"});
    }
};

// The test program runs from the build folder, in no app bundle and below
// no install record: the source's place decides.
TEST_F(CanUpdateItself, EachKindAndPlace)
{
    // One folder of each sort the rows point at: a game with its record, a bare program with no
    // record, an AppImage file and an empty app bundle.
    own_game("game");
    write("bare/kv9", "program");
    write("apps/Kv9.AppImage", "image");
    fs::create_directories(root_ / "Kv9.app");
    struct Case {
        int kind;
        std::string place;
        Names carried;
        std::string expected;
    };
    // Kinds 0, 1, -1 and 7 are refused wherever the copy is. Kinds 2 and 3 pass even with an empty
    // or root place. Kinds 4 to 6 at "/" are refused as the top of the drive. A missing folder
    // reports no record, just like a folder without one. A trailing slash changes nothing.
    // Dropping the carried saves makes the save file a foreign one.
    const std::vector<Case> cases = {
        {0, path("game"), {"saves"}, kCannot},
        {1, path("game"), {"saves"}, kCannot},
        {-1, path("game"), {"saves"}, kCannot},
        {7, path("game"), {"saves"}, kCannot},
        {2, "", {}, ""},
        {3, "/", {}, ""},
        {6, "", {}, kNotInApp},
        {4, "/", {}, at_the_top("/")},
        {5, "/", {}, at_the_top("/")},
        {6, "/", {}, at_the_top("/")},
        {4, path("bare"), {}, no_record(path("bare"))},
        {4, path("missing"), {}, no_record(path("missing"))},
        {4, path("game"), {"saves"}, ""},
        {4, path("game") + "/", {"saves"}, ""},
        {4, path("game"), {}, other_files(path("game"), "saves/slot1.sav")},
        {5, path("apps/Kv9.AppImage"), {}, ""},
        {6, path("Kv9.app"), {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " at " + c.place);
        EXPECT_EQ(answer_for(c.kind, c.place, c.carried), c.expected);
    }
    // Asking changes nothing, and no probe file stays.
    EXPECT_EQ(names_in(root_), (Names{"Kv9.app", "apps", "bare", "game"}));
}

// The folder holds four files its record does not name, but the answer lists three of them in an
// order the test does not fix. So the names are cut out of the answer and checked for count and
// membership, and the same list must appear in the printed refusal.
TEST_F(CanUpdateItself, AFolderWithFilesItsRecordDoesNotNameNamesThreeOfThem)
{
    game_folder("modded", {{"kv9", "program"}, {"a.txt", ""}, {"b.txt", ""}, {"mods/c.pak", ""}, {"d.txt", ""}},
                {"kv9"});
    testing::internal::CaptureStdout();
    const std::string answer = answer_for(4, path("modded"));
    const std::string printed = testing::internal::GetCapturedStdout();

    const std::string start = "This copy's folder (" + path("modded") + ") also holds other files (";
    ASSERT_EQ(answer.rfind(start, 0), 0u) << answer;
    // Takes the text between the opening parenthesis and the first ')' after it; none of these
    // file names holds a parenthesis.
    const std::string names = answer.substr(start.size(), answer.find(')', start.size()) - start.size());
    EXPECT_EQ(answer, other_files(path("modded"), names));
    Names listed;
    // Splits on ", ". At the last piece `find` gives npos, so `min` makes the piece run to the
    // end, and `from` becomes size plus two, which ends the loop. Example: "a.txt, d.txt" gives
    // "a.txt", then "d.txt".
    for (std::size_t from = 0; from <= names.size();) {
        const std::size_t comma = std::min(names.find(", ", from), names.size());
        listed.push_back(names.substr(from, comma - from));
        from = comma + 2;
    }
    ASSERT_EQ(listed.size(), 3u) << names;
    const Names added = {"a.txt", "b.txt", "d.txt", "mods/c.pak"};
    for (const std::string& name : listed) {
        EXPECT_NE(std::find(added.begin(), added.end(), name), added.end()) << name;
    }
    EXPECT_EQ(printed,
              "orvex: update: refused: " + path("modded") + " holds files the game's record doesn't name: " + names +
                  "\n");
}

// A read-only file named ".orvex-update-probe" already sits in the game folder's parent. It must
// not change the answer, and it must keep its text and its 0444 mode. No other file may be left
// beside it.
TEST_F(CanUpdateItself, AFileUnderTheOldProbesNameIsLeftAsItWas)
{
    own_game("game");
    write(".orvex-update-probe", "the player's own file");
    fs::permissions(root_ / ".orvex-update-probe", fs::perms(0444));
    EXPECT_EQ(answer_for(4, path("game")), "");
    EXPECT_EQ(read(path(".orvex-update-probe")), "the player's own file");
    EXPECT_EQ(test_support::entry_text(root_ / ".orvex-update-probe"), "file 0444 the player's own file");
    EXPECT_EQ(names_in(root_), (Names{".orvex-update-probe", "game"}));
}

// What the unprivileged user is answered, sent back through a pipe.
std::string answer_as_nobody(int kind, const std::string& place)
{
    // Close-on-exec keeps both pipe ends from being inherited by any program started with exec.
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return "no pipe";
    }
    const int code = test_support::run_unprivileged([&] {
        ::close(ends[0]);
        const std::string answer = answer_for(kind, place);
        // A short write ends the child with 1, so a partial answer is reported as a failure
        // instead of being compared.
        return ::write(ends[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size()) ? 0 : 1;
    });
    ::close(ends[1]);
    std::string answer;
    char buffer[4096];
    for (ssize_t got = 0; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(ends[0]);
    // A failed child yields a text naming its exit code, which no expected answer can match.
    return code == 0 ? answer : "the child ended with " + std::to_string(code);
}

// In "locked", a subfolder with no permissions keeps the whole folder from being listed. In
// "read-only", the 0555 parent lets the folder be read but not replaced. For kind 6, the bundle
// under that parent is never created: the parent's mode alone decides.
TEST_F(CanUpdateItself, AFolderThisUserCannotReadWholeOrWhoseParentItCannotWrite)
{
    own_game("locked/game");
    write("locked/game/data/secret/x.pak", "x");
    fs::permissions(root_ / "locked/game/data/secret", fs::perms::none);
    own_game("read-only/game");
    fs::permissions(root_ / "read-only", fs::perms(0555));

    EXPECT_EQ(answer_as_nobody(4, path("locked/game")), not_all_checked(path("locked/game")));
    EXPECT_EQ(answer_as_nobody(4, path("read-only/game")), unchangeable(path("read-only")));
    EXPECT_EQ(answer_as_nobody(6, path("read-only/Kv9.app")), unchangeable(path("read-only")));

    // Owner permissions are restored so the folders can be listed and removed after the test.
    fs::permissions(root_ / "locked/game/data/secret", fs::perms::owner_all);
    fs::permissions(root_ / "read-only", fs::perms::owner_all);
}

// The copies below are the stand-in game, which the kit takes for the
// running program: its own path decides.
TEST_F(CanUpdateItself, ACopyTheLauncherInstalledIsRefusedWhateverItsKind)
{
    // A record beside the game folder naming game kv9 makes the copy the launcher's. Kinds 2 to 6
    // then all get the launcher refusal, while kind 1 keeps the general one.
    write("Games/rewrought-game.txt", "game=kv9\ntag=v1.2.0\n");
    const fs::path program = copy_stand_in("Games/kv9/kv9");
    game_folder("Games/kv9", {}, {"kv9"});
    for (int kind : {2, 3, 4, 5, 6}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(run_copy(program, {"can", std::to_string(kind)}), "answer=" + kLauncherInstalled + "\n");
    }
    EXPECT_EQ(run_copy(program, {"can", "1"}), "answer=" + kCannot + "\n");
}

TEST_F(CanUpdateItself, TheRunningProgramsPlaceIsFoundByKind)
{
    const std::string real_root = fs::canonical(root_).string();
    const fs::path in_app = copy_stand_in("Kv9.app/Contents/MacOS/kv9");
    EXPECT_EQ(run_copy(in_app, {"can", "6"}), "answer=\n");

    const fs::path in_folder = copy_stand_in("Kv9/kv9");
    EXPECT_EQ(run_copy(in_folder, {"can", "6"}), "answer=" + kNotInApp + "\n");
    EXPECT_EQ(run_copy(in_folder, {"can", "4"}), "answer=" + no_record(real_root + "/Kv9") + "\n");
    // With a record naming the program, the same copy may update. One extra file then brings both
    // the printed refusal line and the answer, in that order.
    game_folder("Kv9", {{"saves/slot1.sav", "save"}}, {"kv9"});
    EXPECT_EQ(run_copy(in_folder, {"can", "4"}), "answer=\n");
    write("Kv9/extra.txt", "a mod's");
    EXPECT_EQ(run_copy(in_folder, {"can", "4"}),
              "orvex: update: refused: " + real_root + "/Kv9 holds files the game's record doesn't name: extra.txt\n" +
                  "answer=" + other_files(real_root + "/Kv9", "extra.txt") + "\n");
    // An AppImage is its program's file.
    EXPECT_EQ(run_copy(in_folder, {"can", "5"}), "answer=\n");
}

}  // namespace
