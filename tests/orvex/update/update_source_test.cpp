#include "orvex/update/update_source.h"

#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

using kv3test::read_file;
using kv3test::write_file;

const std::string kMarker = "orvex-update-download.txt";
// The marker's whole content, byte for byte: one line and its line feed.
const std::string kMarkerText = "orvex-setup-kit: a game's update while it downloads and installs.\n";

// Every entry below a folder, links not followed: name -> its content
// ("<folder>" or "-> target" for a link).
std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(folder, ec))) {
        return entries;
    }
    if (!fs::is_directory(fs::symlink_status(folder, ec))) {
        entries[""] = fs::is_symlink(fs::symlink_status(folder, ec)) ? "-> " + fs::read_symlink(folder).string()
                                                                      : read_file(folder);
        return entries;
    }
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), folder).string();
        if (it->is_symlink()) {
            entries[name] = "-> " + fs::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            entries[name] = "<folder>";
        } else {
            entries[name] = read_file(it->path());
        }
    }
    return entries;
}

class UpdateWorkFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp_.path().empty());
        fs::create_directories(tmp());
        tmpdir_.emplace("TMPDIR", tmp().string());
        source_.key = "kv1";
    }

    fs::path tmp() const { return temp_.path() / "tmp"; }
    fs::path private_base() const { return tmp() / ("kv3launcher-" + std::to_string(geteuid())); }
    fs::path elsewhere() const { return temp_.path() / "elsewhere"; }
    const orvex::sdl::UpdateSource& source() const { return source_; }

private:
    kv3test::TempFolder temp_;
    std::optional<kv3test::EnvVar> tmpdir_;
    orvex::sdl::UpdateSource source_;
};

// What stands at the folder's name before the call.
struct StandingCase {
    const char* name;
    std::function<void(const fs::path& folder, const fs::path& elsewhere)> make;
    bool taken;
    bool as_root_only = false;  // the row hands a folder to another user
};

TEST_F(UpdateWorkFolder, WhatStandsAtTheNameIsTakenOnlyWhenItIsTheKits)
{
    const StandingCase cases[] = {
        {"nothing", [](const fs::path&, const fs::path&) {}, true},
        {"an empty folder", [](const fs::path& folder, const fs::path&) { fs::create_directories(folder); }, true},
        {"a marked folder with work files",
         [](const fs::path& folder, const fs::path&) {
             write_file(folder / kMarker, "an older marker\n");
             write_file(folder / "catalog.json", "{}");
             write_file(folder / "unpacked/game", "bytes");
         },
         true},
        {"files without the marker",
         [](const fs::path& folder, const fs::path&) {
             write_file(folder / "notes.txt", "mine");
             fs::create_directories(folder / "saves");
         },
         false},
        {"a file", [](const fs::path& folder, const fs::path&) { write_file(folder, "a file"); }, false},
        {"a link to an empty folder elsewhere",
         [](const fs::path& folder, const fs::path& elsewhere) {
             fs::create_directories(elsewhere);
             fs::create_directories(folder.parent_path());
             fs::create_directory_symlink(elsewhere, folder);
         },
         false},
        {"a link to a marked folder elsewhere",
         [](const fs::path& folder, const fs::path& elsewhere) {
             write_file(elsewhere / kMarker, kMarkerText);
             fs::create_directories(folder.parent_path());
             fs::create_directory_symlink(elsewhere, folder);
         },
         false},
        {"a marker that is a link to a file elsewhere",
         [](const fs::path& folder, const fs::path& elsewhere) {
             write_file(elsewhere / "victim.txt", "not the kit's");
             fs::create_directories(folder);
             fs::create_symlink(elsewhere / "victim.txt", folder / kMarker);
         },
         false},
        {"another user's empty folder",
         [](const fs::path& folder, const fs::path&) {
             fs::create_directories(folder);
             ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
         },
         false, true},
    };
    for (const bool private_base_used : {true, false}) {
        for (const StandingCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (private_base_used ? " in the private base" : " in the game's base"));
            if (c.as_root_only && geteuid() != 0) {
                continue;
            }
            const fs::path base = private_base_used ? private_base() : tmp() / c.name;
            if (private_base_used) {
                ASSERT_EQ(::mkdir(base.c_str(), 0700) == 0 || errno == EEXIST, true);
            }
            const fs::path folder = base / "orvex-update-kv1";
            const fs::path away = elsewhere() / c.name;
            c.make(folder, away);
            const auto before = snapshot(folder);
            const auto away_before = snapshot(away);

            std::string error = "left from before";
            const std::string made =
                orvex::sdl::update_work_folder(private_base_used ? "" : base.string(), source(), &error);
            EXPECT_EQ(snapshot(away), away_before);
            if (c.taken) {
                EXPECT_EQ(made, folder.string());
                EXPECT_EQ(error, "left from before");
                EXPECT_EQ(read_file(folder / kMarker), kMarkerText);
                // Everything else in it is as it was.
                auto after = snapshot(folder);
                after.erase(kMarker);
                auto expected = before;
                expected.erase(kMarker);
                EXPECT_EQ(after, expected);
            } else {
                EXPECT_EQ(made, "");
                EXPECT_EQ(error, folder.string() + " is not the kit's folder, so nothing was written to it");
                EXPECT_EQ(snapshot(folder), before);
            }
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    }
}

TEST_F(UpdateWorkFolder, WithoutABaseTheFolderIsMadeInThePrivateBaseForThisUserOnly)
{
    std::string error;
    const std::string made = orvex::sdl::update_work_folder("", source(), &error);
    ASSERT_EQ(made, (private_base() / "orvex-update-kv1").string()) << error;
    struct stat info = {};
    ASSERT_EQ(::lstat(private_base().c_str(), &info), 0);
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
    fs::create_directory_symlink(elsewhere(), private_base());
    std::string error;
    EXPECT_EQ(orvex::sdl::update_work_folder("", source(), &error), "");
    EXPECT_EQ(error, private_base().string() + " is not a folder (a link or a file stands there): it is not used");
    EXPECT_TRUE(fs::is_empty(elsewhere()));

    if (geteuid() != 0) {
        GTEST_SKIP() << "handing a folder to another user needs root";
    }
    fs::remove(private_base());
    fs::create_directory(private_base());
    ASSERT_EQ(::chown(private_base().c_str(), 65534, 65534), 0);
    EXPECT_EQ(orvex::sdl::update_work_folder("", source(), &error), "");
    EXPECT_EQ(error, private_base().string() + " belongs to another user: it is not used");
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
    const fs::path blocked = tmp() / "plain" / "work";
    EXPECT_EQ(orvex::sdl::update_work_folder(blocked.string(), source(), &error), "");
    EXPECT_EQ(error, (blocked / "orvex-update-kv1").string() + " could not be made");
}

TEST(StartedByLauncher, OnlyASetAndNonEmptyVariableCounts)
{
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {std::nullopt, false}, {"", false}, {"v2.4.1", true}, {" ", true}, {"0", true}};
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value.value_or("(unset)"));
        kv3test::EnvVar launcher("HEXFALL_LAUNCHER", value);
        EXPECT_EQ(orvex::sdl::started_by_launcher(), expected);
    }
}

}  // namespace
