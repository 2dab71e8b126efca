#include "orvex/update/windows/setup_copy_place.h"

#include "tests/support/env_var.h"
#include "tests/support/folder_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using kv3test::EnvVar;

// The four program-folder variables name folders of the test's own; the
// family folder's default is HOME's "Hexfall", its record in the data home.
class SetupCopyPlace : public test_support::FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        env_.emplace_back("HOME", path("home"));
        env_.emplace_back("XDG_DATA_HOME", path("data"));
        env_.emplace_back("ProgramW6432", path("pf64"));
        env_.emplace_back("ProgramFiles", path("pf"));
        env_.emplace_back("ProgramFiles(x86)", path("pf86"));
        env_.emplace_back("LOCALAPPDATA", path("local"));
        for (const char* folder : {"home", "local/Programs/Korvath 3", "pf86/Hexfall Korvath", "pf/Hexfall Korvath",
                                   "other/Korvath 3", "srv"}) {
            fs::create_directories(path(folder));
        }
        source_.family_folder_name = "kv3";
        source_.setup_folder_names = {"Hexfall Korvath", "Korvath 3"};
    }

    // The place, with what it printed on standard output.
    std::string place(const std::string& copy, bool for_all_users, std::string* printed = nullptr) const
    {
        testing::internal::CaptureStdout();
        const std::string result = orvex::sdl::family_place_of_setup_copy(source_, copy, for_all_users);
        const std::string out = testing::internal::GetCapturedStdout();
        if (printed != nullptr) {
            *printed = out;
        } else {
            EXPECT_EQ(out, "") << copy;
        }
        return result;
    }

    std::list<EnvVar> env_;
    orvex::sdl::UpdateSource source_;
};

TEST_F(SetupCopyPlace, ACopyInASetupFolderBelongsInTheFamilyFolder)
{
    fs::create_directory_symlink(path("local/Programs/Korvath 3"), path("linked"));
    const std::string family = path("home/Hexfall/kv3");
    struct Case {
        std::string copy;
        std::string place;
    };
    const Case cases[] = {
        {path("local/Programs/Korvath 3"), family},
        {path("local/Programs/x/../Korvath 3"), family},
        {path("local/./Programs/Korvath 3/"), family},
        // The file system says it is the same folder.
        {path("linked"), family},
        {path("pf86/Hexfall Korvath"), family},
        {path("pf/Hexfall Korvath"), family},
        // A missing folder matches by its normal path alone.
        {path("pf64/Korvath 3"), family},
        {path("pf64/y/../Korvath 3"), family},
        // The same name elsewhere, and the program folders themselves.
        {path("other/Korvath 3"), ""},
        {path("local/Korvath 3"), ""},
        {path("local/Programs"), ""},
        {path("pf86"), ""},
        {path("pf64/Korvath 3/bin"), ""},
        {path("local/Programs/Korvath"), ""},
        {"Korvath 3", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(place(c.copy, false), c.place) << c.copy;
    }
}

TEST_F(SetupCopyPlace, OnlyTheVariablesThatAreSetAndNotEmptyAreLookedIn)
{
    {
        const EnvVar local("LOCALAPPDATA", "");
        EXPECT_EQ(place(path("local/Programs/Korvath 3"), false), "");
    }
    {
        const EnvVar local("LOCALAPPDATA", std::nullopt);
        const EnvVar x86("ProgramFiles(x86)", std::nullopt);
        EXPECT_EQ(place(path("local/Programs/Korvath 3"), false), "");
        EXPECT_EQ(place(path("pf86/Hexfall Korvath"), false), "");
        EXPECT_EQ(place(path("pf/Hexfall Korvath"), false), path("home/Hexfall/kv3"));
    }
    const EnvVar w64("ProgramW6432", "");
    const EnvVar pf("ProgramFiles", std::nullopt);
    EXPECT_EQ(place(path("pf/Hexfall Korvath"), true), "");
    EXPECT_EQ(place(path("pf86/Hexfall Korvath"), true), path("home/Hexfall/kv3"));
}

TEST_F(SetupCopyPlace, NoNamesNoPlace)
{
    const std::string copy = path("local/Programs/Korvath 3");
    source_.setup_folder_names.clear();
    EXPECT_EQ(place(copy, false), "");
    source_.setup_folder_names = {"Korvath 3"};
    EXPECT_EQ(place(copy, false), path("home/Hexfall/kv3"));
    // The family name is joined to the family folder: it must be one entry.
    for (const std::string name : {"", "..", "a/b", "/srv"}) {
        source_.family_folder_name = name;
        EXPECT_EQ(place(copy, false), "") << name;
    }
}

TEST_F(SetupCopyPlace, TheRecordedFamilyFolderOrTheDefaultWithTheReasonPrinted)
{
    const std::string copy = path("local/Programs/Korvath 3");
    kv3test::write_file(path("data/Hexfall/hexfall-root.txt"), "root=" + path("srv/Hexfall") + "\nscope=user\n");
    EXPECT_EQ(place(copy, false), path("srv/Hexfall/kv3"));

    // One user's family folder is passed over for an install for all.
    std::string printed;
    EXPECT_EQ(place(copy, true, &printed), path("home/Hexfall/kv3"));
    EXPECT_EQ(printed, "orvex: update: the recorded family folder " + path("srv/Hexfall") +
                           " is one user's, and this install is for every user: the default " +
                           path("home/Hexfall") + " is used\n");

    // Without a match the family folder is not asked for: nothing printed.
    EXPECT_EQ(place(path("other/Korvath 3"), true), "");

    // Without a record and a home folder there is no family folder.
    fs::remove(path("data/Hexfall/hexfall-root.txt"));
    const EnvVar home("HOME", std::nullopt);
    EXPECT_EQ(place(copy, false), "");
}

} // namespace
