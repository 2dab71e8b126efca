/*
 * Tests where the update work folder of a game's update source is made and found. With a game's
 * base the folder goes straight under it and missing parents are made. With an empty base it goes
 * under a private base that must be a real folder owned by this user, mode 0700. The fixture
 * WorkFolderTest supplies tmp(), private_base() and elsewhere(), and the shared case
 * expect_taken_only_when_kits is given the folder name, marker name and marker text.
 * update_work_folder_place finds the same path without creating anything, and started_by_launcher
 * is checked against set, empty and unset values of its variable.
 */
#include "orvex/update/update_source.h"

#include "tests/orvex/update/work_folder_cases.h"
#include "tests/support/env_var.h"
#include "tests/support/file_text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

using kv3test::read_file;
using kv3test::write_file;

// The name of the marker file expected inside the work folder; the game-base test reads it back
// and compares it with kMarkerText.
const std::string kMarker = "orvex-update-download.txt";
// The marker's whole content, byte for byte: one line and its line feed.
const std::string kMarkerText = "orvex-setup-kit: a game's update while it downloads and installs.\n";

class UpdateWorkFolder : public work_folder_cases::WorkFolderTest {
protected:
    void SetUp() override
    {
        WorkFolderTest::SetUp();
        // Every expected folder name below is "orvex-update-" plus this key, so changing the key
        // means changing each expected path.
        source_.key = "kv1";
    }

    const orvex::sdl::UpdateSource& source() const { return source_; }

private:
    orvex::sdl::UpdateSource source_;
};

TEST_F(UpdateWorkFolder, WhatStandsAtTheNameIsTakenOnlyWhenItIsTheKits)
{
    expect_taken_only_when_kits(
        [this](const std::string& base, std::string* error) {
            // Lets the shared case call the update folder maker with this fixture's source,
            // passing through the base and error pointer it chooses.
            return orvex::sdl::update_work_folder(base, source(), error);
        },
        "orvex-update-kv1", kMarker, kMarkerText);
}

TEST_F(UpdateWorkFolder, WithoutABaseTheFolderIsMadeInThePrivateBaseForThisUserOnly)
{
    std::string error;
    // An empty base selects the private base instead of a game's folder.
    const std::string made = orvex::sdl::update_work_folder("", source(), &error);
    ASSERT_EQ(made, (private_base() / "orvex-update-kv1").string()) << error;
    struct stat info = {};
    ASSERT_EQ(::lstat(private_base().c_str(), &info), 0);
    // Both the private base and the folder made in it must be 0700 and owned by the effective
    // user.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    ASSERT_EQ(::lstat(made.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(info.st_uid, geteuid());
    // Nothing of the kit's lies loose in the shared temporary folder.
    EXPECT_FALSE(fs::exists(tmp() / "orvex-update-kv1"));
    // A second call takes its own marked folder again.
    EXPECT_EQ(orvex::sdl::update_work_folder("", source(), &error), made);
}

TEST_F(UpdateWorkFolder, APrivateBaseThatIsALinkOrAnotherUsersIsRefused)
{
    fs::create_directories(elsewhere());
    // A link at the private base must be refused, and nothing may be written through it: elsewhere
    // stays empty.
    fs::create_directory_symlink(elsewhere(), private_base());
    std::string error;
    EXPECT_EQ(orvex::sdl::update_work_folder("", source(), &error), "");
    EXPECT_EQ(error, "a link or a file stands at " + private_base().string() + ", where this program keeps its downloads");
    EXPECT_TRUE(fs::is_empty(elsewhere()));

    // Handing the private base to another uid needs root, so without root only the link case runs.
    if (geteuid() != 0) {
        GTEST_SKIP() << "handing a folder to another user needs root";
    }
    fs::remove(private_base());
    fs::create_directory(private_base());
    ASSERT_EQ(::chown(private_base().c_str(), 65534, 65534), 0);
    EXPECT_EQ(orvex::sdl::update_work_folder("", source(), &error), "");
    EXPECT_EQ(error, "the folder " + private_base().string() + ", where this program keeps its downloads, belongs to another user");
    EXPECT_TRUE(fs::is_empty(private_base()));
}

TEST_F(UpdateWorkFolder, TheGamesBaseIsUsedAsItIsWithItsMissingParentsMade)
{
    const fs::path base = tmp() / "game" / "work";
    std::string error;
    EXPECT_EQ(orvex::sdl::update_work_folder(base.string(), source(), &error), (base / "orvex-update-kv1").string())
        << error;
    EXPECT_EQ(read_file(base / "orvex-update-kv1" / kMarker), kMarkerText);
    EXPECT_FALSE(fs::exists(private_base()));

    // A base that cannot be a folder: the folder cannot be made.
    write_file(tmp() / "plain", "a file");
    // A path under a regular file cannot become a folder, so the call returns empty and the error
    // names the full folder path.
    const fs::path blocked = tmp() / "plain" / "work";
    EXPECT_EQ(orvex::sdl::update_work_folder(blocked.string(), source(), &error), "");
    EXPECT_EQ(error, (blocked / "orvex-update-kv1").string() + " could not be made");
}

TEST_F(UpdateWorkFolder, ItsPlaceIsFoundByTheSameRuleWithoutMakingAnything)
{
    // No private base yet: no place, and looking makes none.
    EXPECT_EQ(orvex::sdl::update_work_folder_place("", source()), "");
    EXPECT_FALSE(fs::exists(private_base()));
    const fs::path base = tmp() / "game" / "work";
    EXPECT_EQ(orvex::sdl::update_work_folder_place(base.string(), source()), (base / "orvex-update-kv1").string());
    // Looking up the place under a game's base creates neither the base nor its parents.
    EXPECT_FALSE(fs::exists(tmp() / "game"));

    // Once made, the place is where the folder is.
    std::string error;
    const std::string made = orvex::sdl::update_work_folder("", source(), &error);
    ASSERT_FALSE(made.empty()) << error;
    EXPECT_EQ(orvex::sdl::update_work_folder_place("", source()), made);
    EXPECT_EQ(orvex::sdl::update_work_folder_place(base.string(), source()),
              orvex::sdl::update_work_folder(base.string(), source(), &error));

    // A key that would lead out of the base has no place there.
    orvex::sdl::UpdateSource outside = source();
    // With slashes and dot-dot in the key, both a game base and the private base give an empty
    // place.
    outside.key = "/../../etc";
    EXPECT_EQ(orvex::sdl::update_work_folder_place(base.string(), outside), "");
    EXPECT_EQ(orvex::sdl::update_work_folder_place("", outside), "");
}

TEST(StartedByLauncher, OnlyASetAndNonEmptyVariableCounts)
{
    // Each pair is a value of HEXFALL_LAUNCHER, nullopt meaning unset, and the expected answer; "
    // " and "0" count because only an unset or empty value is rejected.
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {std::nullopt, false}, {"", false}, {"v2.4.1", true}, {" ", true}, {"0", true}};
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value.value_or("(unset)"));
        kv3test::EnvVar launcher("HEXFALL_LAUNCHER", value);
        EXPECT_EQ(orvex::sdl::started_by_launcher(), expected);
    }
}

}  // namespace
