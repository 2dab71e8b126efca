#include "orvex/finder/private/find_in_folder.h"

#include "tests/support/folder_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A disc's files as a folder spells them, in mixed case.
class FindInFolder : public test_support::FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        write("disc/DATA/INTRO.DAT", "intro");
        write("disc/Setup.exe", "one");
        write("disc/setup.exe", "two");
        write("disc/README.TXT", "read me");
        write("disc/\xc3\x89t\xc3\xa9.dat", "summer");
        write("elsewhere/Movies/Open.bik", "movie");
        fs::create_symlink(path("elsewhere/Movies"), path("disc/Movies"));
        fs::create_symlink(path("nowhere"), path("disc/Broken"));
    }
};

TEST_F(FindInFolder, EachPartIsFoundByItsExactNameOrItsFoldedOne)
{
    const std::string disc = path("disc");
    struct Case {
        std::string relative;
        std::string found;  // after the folder; "-" for none
    };
    const std::vector<Case> cases = {
        {"data/intro.dat", "/DATA/INTRO.DAT"},
        {"DATA/INTRO.DAT", "/DATA/INTRO.DAT"},
        {"Data/Intro.Dat", "/DATA/INTRO.DAT"},
        {"data", "/DATA"},
        {"data//intro.dat", "/DATA/INTRO.DAT"},
        {"/data/intro.dat/", "/DATA/INTRO.DAT"},
        {"", ""},
        {"/", ""},
        {"setup.exe", "/setup.exe"},
        {"Setup.exe", "/Setup.exe"},
        // Through a link to a folder, found by its folded name too.
        {"movies/open.bik", "/Movies/Open.bik"},
        {"Movies/Open.bik", "/Movies/Open.bik"},
        // Dots are names like any other.
        {"data/../readme.txt", "/DATA/../README.TXT"},
        {"./data/intro.dat", "/./DATA/INTRO.DAT"},
        // Only ASCII letters fold.
        {"\xc3\x89t\xc3\xa9.DAT", "/\xc3\x89t\xc3\xa9.dat"},
        {"\xc3\xa9t\xc3\xa9.dat", "-"},
        {"missing.dat", "-"},
        {"data/missing.dat", "-"},
        {"readme.txt/anything", "-"},
        {"data/intro.dat/x", "-"},
        {"broken", "-"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::find_in_folder(disc, c.relative), c.found == "-" ? "" : disc + c.found) << c.relative;
    }
    // Which of the two is met first is the listing's business.
    const std::string either = orvex::find_in_folder(disc, "SETUP.EXE");
    EXPECT_TRUE(either == disc + "/Setup.exe" || either == disc + "/setup.exe") << either;

    EXPECT_EQ(orvex::find_in_folder(path("missing"), "data/intro.dat"), "");
    EXPECT_EQ(orvex::find_in_folder(path("missing"), ""), "");
    EXPECT_EQ(orvex::find_in_folder(path("disc/README.TXT"), "x"), "");
    EXPECT_EQ(orvex::find_in_folder(disc + "/", "data/intro.dat"), disc + "/DATA/INTRO.DAT");
}

// A folder that can be passed through but not listed: exact names are
// still found, folded ones are not.
TEST_F(FindInFolder, AFolderThatCannotBeListedYieldsOnlyExactNames)
{
    ::chmod(path("disc/DATA").c_str(), 0111);
    const std::string disc = path("disc");
    EXPECT_EQ(test_support::run_unprivileged([&] {
                  return orvex::find_in_folder(disc, "DATA/INTRO.DAT") == disc + "/DATA/INTRO.DAT" &&
                                 orvex::find_in_folder(disc, "data/INTRO.DAT") == disc + "/DATA/INTRO.DAT" &&
                                 orvex::find_in_folder(disc, "data/intro.dat").empty()
                             ? 0
                             : 1;
              }),
              0);
}

} // namespace
