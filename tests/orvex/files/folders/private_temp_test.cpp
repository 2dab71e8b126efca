/*
 * Checks two calls that make folders only this user can use. make_private_folder accepts a missing
 * place or an existing real folder. It refuses a file or any link, dangling or not, and makes
 * nothing through a link; a folder it makes gets mode 0700. make_fresh_private_folder makes a new
 * empty 0700 folder on each call, named by the prefix plus six characters, inside a base under
 * TMPDIR named for the effective user id. It refuses prefixes that are not plain names, and a base
 * that is a link.
 */
#include "orvex/files/folders/private_temp.h"

#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// One row of the table: make builds whatever stands at the folder's place before the call, and ok
// and error_end give the expected answer.
struct PrivateFolderCase {
    const char* name;
    std::function<void(const fs::path& folder, const fs::path& elsewhere)> make;
    bool ok;
    const char* error_end;  // after the folder's path
};

TEST(MakePrivateFolder, MakesAFolderForThisUserAloneAndNeverFollowsALink)
{
    kv3test::TempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    // Declared before the table, which keeps pointers into it through c_str.
    const std::string not_a_folder = " is not a folder (a link or a file stands there): it is not used";
    const PrivateFolderCase cases[] = {
        {"nothing", [](const fs::path&, const fs::path&) {}, true, ""},
        {"a folder", [](const fs::path& folder, const fs::path&) { fs::create_directory(folder); }, true, ""},
        {"a file", [](const fs::path& folder, const fs::path&) { kv3test::write_file(folder, "x"); }, false,
         not_a_folder.c_str()},
        {"a link to a folder",
         [](const fs::path& folder, const fs::path& elsewhere) { fs::create_directory_symlink(elsewhere, folder); },
         false, not_a_folder.c_str()},
        {"a dangling link",
         [](const fs::path& folder, const fs::path& elsewhere) {
             fs::create_directory_symlink(elsewhere / "gone", folder);
         },
         false, not_a_folder.c_str()},
        {"below a file",
         [](const fs::path& folder, const fs::path&) { kv3test::write_file(folder.parent_path(), "x"); }, false,
         " could not be made (Not a directory)"},
    };
    int number = 0;
    for (const PrivateFolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path row = temp.path() / std::to_string(number++);
        const fs::path elsewhere = row / "elsewhere";
        fs::create_directories(elsewhere);
        // The "below a file" case needs one more level, so that its make can put a file where the
        // folder's parent should be.
        const fs::path folder = std::string(c.name) == "below a file" ? row / "file" / "work" : row / "work";
        c.make(folder, elsewhere);
        // The error text is set in advance to show that it is overwritten only on failure.
        std::string error = "left from before";
        EXPECT_EQ(orvex::make_private_folder(folder.string(), &error), c.ok);
        EXPECT_EQ(error, c.ok ? std::string("left from before") : folder.string() + c.error_end);
        // Whatever a link pointed to stays empty, so nothing was made through a link.
        EXPECT_TRUE(fs::is_empty(elsewhere));
        if (c.ok) {
            struct stat info = {};
            // lstat does not follow links, so S_ISDIR here means a real folder stands at the path.
            ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
            EXPECT_TRUE(S_ISDIR(info.st_mode));
        }
    }
    // A folder it makes has no rights for anyone else.
    struct stat info = {};
    // Row 0, "nothing", is a folder the call itself made, so its mode shows the rights the call
    // gives.
    ASSERT_EQ(::lstat((temp.path() / "0" / "work").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

TEST(MakeFreshPrivateFolder, MakesANewFolderOfItsOwnInsideThePrivateBaseEachTime)
{
    kv3test::TempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    // TMPDIR is pointed at the temporary folder, so the base is looked for there.
    kv3test::EnvVar tmpdir("TMPDIR", temp.path().string());
    const fs::path base = temp.path() / ("kv3launcher-" + std::to_string(::geteuid()));
    // A folder and a link of the prefix's bare name are someone else's.
    fs::create_directory(base);
    // The base is made in advance with owner-only rights, so the calls below reuse an existing
    // base.
    fs::permissions(base, fs::perms::owner_all, fs::perm_options::replace);
    // A folder named exactly the prefix and a link named prefix + "link" already sit in the base;
    // each call must still return a new folder.
    fs::create_directory(base / "orvex-live-kv3-");
    fs::create_directory_symlink(temp.path(), base / "orvex-live-kv3-link");

    std::string error = "left from before";
    const std::string first = orvex::make_fresh_private_folder("orvex-live-kv3-", &error);
    // On success the error is cleared to "".
    EXPECT_EQ(error, "");
    const std::string second = orvex::make_fresh_private_folder("orvex-live-kv3-", &error);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    for (const std::string& made : {first, second}) {
        EXPECT_EQ(fs::path(made).parent_path(), base);
        EXPECT_TRUE(fs::path(made).filename().string().starts_with("orvex-live-kv3-"));
        // The name is the prefix followed by exactly six more characters.
        EXPECT_EQ(fs::path(made).filename().string().size(), std::string("orvex-live-kv3-").size() + 6);
        struct stat info = {};
        ASSERT_EQ(::lstat(made.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        EXPECT_TRUE(fs::is_empty(made));
    }

    // A prefix with "..", a slash or a newline is refused with "" and a message that quotes it.
    for (const char* prefix : {"../orvex-live-", "orvex/live-", "orvex-live-\n"}) {
        SCOPED_TRACE(prefix);
        EXPECT_EQ(orvex::make_fresh_private_folder(prefix, &error), "");
        EXPECT_EQ(error, std::string("the work folder's name \"") + prefix + "\" is not a plain name");
    }

    // A base that is not this user's own is not used.
    fs::remove_all(base);
    // With the base replaced by a link to the temporary folder, the call returns "" and some error
    // text.
    fs::create_directory_symlink(temp.path(), base);
    EXPECT_EQ(orvex::make_fresh_private_folder("orvex-live-kv3-", &error), "");
    EXPECT_NE(error, "");
}

}  // namespace
