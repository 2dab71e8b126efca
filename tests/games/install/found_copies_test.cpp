/*
 * Tests how copies of a game that are already on disk are found and judged. read_family_records
 * collects copies named by the program record in the write folder and, when searching, from game
 * folders under the family folders, newest version first. copy_version reads a program's version
 * stamp or, when allowed, asks the program for its status. add_found_copy drops copies that are
 * not releases of the game or that sit inside a launcher install, and lists each program once. The
 * FoundCopies fixture points HOME and XDG_DATA_HOME into a temporary folder, so the default family
 * folder and the recorded root resolve there.
 */
#include "games/install/found_copies.h"

#include "games/games_folder.h"
#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_game.h"
#include "tests/support/game_rows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using sdlfe::games::FoundCopy;
using kv3test::write_file;

using namespace kv3test::game_rows;

// Script text for make_test_game: the status request the program expects, then its JSON reply with
// game and version. An empty version is how the test builds a status with no version.
std::string status_of(const std::string& game, const std::string& version)
{
    return "ask status\nstatus {\"kit\": 1, \"game\": \"" + game + "\", \"version\": \"" + version +
           "\", \"files\": {\"state\": \"ready\"}}\n";
}

// A home with the family folder in it, and a write folder for the record.
class FoundCopies : public ::testing::Test {
protected:
    // Fails the test early if the temporary folder could not be made, since every path below is
    // built on it.
    void SetUp() override { ASSERT_FALSE(temp.path().empty()); }

    fs::path family(const std::string& name) const { return temp.path() / "home" / "Hexfall" / name; }

    // A game's folder in the default family folder, naming the game.
    void make_family_folder(const std::string& name, const std::string& key) const
    {
        write_file(family(name) / "rewrought-game-folder.txt", "# a game's folder\ngame=" + key + "\n");
    }

    // The program record in the write folder names the key and the program's full path.
    void write_record(const std::string& key, const fs::path& program) const
    {
        write_file(temp.path() / "write" / "rewrought-program.txt",
                   "# the game's program\ngame=" + key + "\nprogram=" + program.string() + "\nversion=1\n");
    }

    // search defaults to true; with false only the record is read and family folders are skipped.
    std::vector<FoundCopy> read(int game, bool search = true) const
    {
        return sdlfe::games::read_family_records(game, (temp.path() / "write").string(), search);
    }

    // temp is declared before home and data, so its path already exists when their initialisers
    // read it; members are initialised in declaration order.
    kv3test::TempFolder temp;
    kv3test::EnvVar home{"HOME", (temp.path() / "home").string()};
    kv3test::EnvVar data{"XDG_DATA_HOME", (temp.path() / "data").string()};
};

TEST_F(FoundCopies, RecordAndFamilyFolderNewestFirst)
{
    // The recorded program carries v1.2.0 and the family folder's program v1.3.0, so the family
    // copy must come first.
    const fs::path recorded = temp.path() / "apps" / "Korvath3.AppImage";
    kv3test::make_test_game(recorded, "", "v1.2.0");
    make_family_folder("Korvath 3", "kv3");
    kv3test::make_test_game(family("Korvath 3") / "kv3", "", "v1.3.0");
    write_record("kv3", recorded);
    const std::vector<FoundCopy> found = read(kv3);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].program, (family("Korvath 3") / "kv3").string());
    EXPECT_EQ(found[0].version, "v1.3.0");
    EXPECT_EQ(found[0].where, "the family folder");
    EXPECT_EQ(found[1].program, recorded.string());
    EXPECT_EQ(found[1].version, "v1.2.0");
    EXPECT_EQ(found[1].where, "its record");
    // A stamped program is judged by its stamp alone, so the test program logs no calls.
    EXPECT_TRUE(kv3test::test_game_calls(recorded).empty()) << "a stamped program is not started";

    EXPECT_EQ(read(kv3, false).size(), 1u) << "no family folders without the search";
}

// Found through its record and again in the family folder: once, as found
// first.
TEST_F(FoundCopies, SameProgramListedOnce)
{
    make_family_folder("Korvath 3", "kv3");
    kv3test::make_test_game(family("Korvath 3") / "kv3", "", "v1.3.0");
    // The record names the same program the family folder holds, so the copy is listed once under
    // the source read first.
    write_record("kv3", family("Korvath 3") / "kv3");
    const std::vector<FoundCopy> found = read(kv3);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].where, "its record");
}

TEST_F(FoundCopies, VersionsJudgedByStampOrStatus)
{
    // stamp and script make the test program; may_ask allows a status request; version is what
    // copy_version should return.
    struct Case {
        const char* name;
        std::string stamp;
        std::string script;
        bool may_ask;
        std::string version;
    };
    // Rows, top to bottom: the game's own stamp wins over its status; another game's stamp gives
    // ""; with no stamp, the status version is used only when asking is allowed; a status without
    // a version gives "unknown"; another game's status or no answer gives "".
    const std::vector<Case> cases = {
        {"the game's stamp", "v2.0.1", status_of("korv3", "9.9.9"), true, "v2.0.1"},
        {"another game's stamp", "qm-v1.0.0", status_of("korv3", "1.0.0"), true, ""},
        {"no stamp, asked", "", status_of("korv3", "1.4.0"), true, "1.4.0"},
        {"no stamp, not asked", "", status_of("korv3", "1.4.0"), false, ""},
        {"no stamp, status without a version", "", status_of("korv3", ""), true, "unknown"},
        {"no stamp, another game's status", "", status_of("korv3-qm", "1.4.0"), true, ""},
        {"no stamp, no status", "", "", true, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path program = temp.path() / ("p" + std::to_string(n++)) / "kv3";
        kv3test::make_test_game(program, c.script, c.stamp);
        EXPECT_EQ(sdlfe::games::copy_version(program.string(), kv3, c.may_ask), c.version) << c.name;
    }
    // A missing path or a folder has no version.
    EXPECT_EQ(sdlfe::games::copy_version((temp.path() / "missing").string(), kv3, true), "");
    EXPECT_EQ(sdlfe::games::copy_version(temp.path().string(), kv3, true), "") << "a folder";
}

TEST_F(FoundCopies, OnlyCopiesOfTheGamesReleasesAreAdded)
{
    std::vector<FoundCopy> list;
    const auto add = [&](const std::string& name, const std::string& stamp, const std::string& script = "") {
        const fs::path program = temp.path() / name;
        kv3test::make_test_game(program, script, stamp);
        sdlfe::games::add_found_copy(list, kv3, program.string(), "its record", true);
    };
    // Each of the first four is dropped. A stamp needs three numbers, a pre-release suffix is
    // refused, and a status version that is not a release is refused. A program under a folder
    // holding the launcher's record is dropped too.
    add("a/kv3", "v1.0");             // not three numbers
    add("b/kv3", "v1.0.0-rc1");       // not a release
    add("c/kv3", "", status_of("korv3", "unknown-build"));
    write_file(temp.path() / "d" / "rewrought-game.txt", "game=kv3\n");
    add("d/bin/kv3", "v1.0.0");       // the launcher's own install
    EXPECT_TRUE(list.empty());
    // The same program added twice is listed once, with the version its status gave.
    add("e/kv3", "", status_of("korv3", "1.0.0"));
    add("e/kv3", "", status_of("korv3", "1.0.0"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].version, "1.0.0");
}

// A catalog game's folder whose program answers as the main game is not
// taken for the catalog game; one answering as itself is.
TEST_F(FoundCopies, CatalogGameAnsweringAsTheMainGameIsSkipped)
{
    const std::string name = upgrades::update::game_row(vdr).name;
    // The catalog game's folder is marked vdr, and its program first answers with the main game's
    // status, which finds nothing.
    make_family_folder(name, "vdr");
    kv3test::make_test_game(family(name) / "vdr", status_of("korv3", "1.0.0"));
    EXPECT_TRUE(read(vdr).empty());
    kv3test::make_test_game(family(name) / "vdr", status_of("vendral", "1.0.0"));
    const std::vector<FoundCopy> found = read(vdr);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].version, "1.0.0");
    EXPECT_EQ(found[0].where, "the family folder");
}

// The family root record names a second family folder, looked in before the
// default one.
TEST_F(FoundCopies, RecordedFamilyRootIsSearched)
{
    const fs::path root = temp.path() / "elsewhere" / "Hexfall";
    // The root record in the data folder names a second family root, which is read before the
    // default family folder under HOME.
    write_file(temp.path() / "data" / "Hexfall" / "hexfall-root.txt", "root=" + root.string() + "\n");
    write_file(root / "Korvath 3" / "rewrought-game-folder.txt", "game=kv3\n");
    kv3test::make_test_game(root / "Korvath 3" / "kv3", "", "v1.1.0");
    make_family_folder("Korvath 3", "kv3");
    kv3test::make_test_game(family("Korvath 3") / "kv3", "", "v1.1.0");
    const std::vector<FoundCopy> found = read(kv3);
    ASSERT_EQ(found.size(), 2u);
    // Both copies have v1.1.0, so the recorded root's copy stays first.
    EXPECT_EQ(found[0].program, (root / "Korvath 3" / "kv3").string()) << "equal versions keep their order";
    EXPECT_EQ(found[1].program, (family("Korvath 3") / "kv3").string());
}

} // namespace
