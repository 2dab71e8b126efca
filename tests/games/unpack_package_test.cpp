/*
 * Tests unpack_package and unpack_into, which extract a zip into a staging folder marked with
 * .rewrought-staging. Each test gets its own temporary folder, and tree lists entries without
 * following links, so an escaped file or a kept symlink would show. The cases cover dropping a
 * single top folder, refusing names that leave the folder or are malformed, skipping link entries,
 * the error text for each bad input, and progress that can cancel.
 */
#include "games/unpack_package.h"

#include "tests/support/file_text.h"
#include "tests/support/hostile_archive.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_maker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

using kv3test::make_zip;
using kv3test::read_file;
using kv3test::write_file;

// Every entry below `folder`, relative, links not followed.
std::set<std::string> tree(const fs::path& folder)
{
    std::set<std::string> names;
    std::error_code ec;
    // Directory links are not entered, and the error_code overloads stop quietly on a missing
    // folder.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        names.insert(it->path().lexically_relative(folder).generic_string());
    }
    return names;
}

class UnpackPackage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(temp.path().empty()); }
    fs::path at(const std::string& name) const { return temp.path() / name; }
    std::string staging() const { return (temp.path() / "stage").string(); }

    kv3test::TempFolder temp;
};

TEST_F(UnpackPackage, OneTopFolderIsDroppedAndATopLevelFileKeepsTheLayout)
{
    // The lone top folder kv3-2.5/ is stripped, so its contents land directly in staging beside
    // the marker.
    ASSERT_TRUE(make_zip(at("top.zip"), {{"kv3-2.5/", ""}, {"kv3-2.5/kv3", "program"}, {"kv3-2.5/data/a.dat", "a"}}));
    std::string error;
    ASSERT_TRUE(sdlfe::games::unpack_package(at("top.zip").string(), staging(), &error)) << error;
    EXPECT_EQ(tree(staging()), (std::set<std::string>{".rewrought-staging", "kv3", "data", "data/a.dat"}));
    EXPECT_EQ(read_file(fs::path(staging()) / ".rewrought-staging"), "being installed by the launcher\n");
    EXPECT_EQ(read_file(fs::path(staging()) / "data/a.dat"), "a");

    // A leftover of an earlier try, marked, goes first.
    ASSERT_TRUE(make_zip(at("flat.ZIP"), {{"readme.txt", "r"}, {"bin/kv3", "p"}}));
    ASSERT_TRUE(sdlfe::games::unpack_package(at("flat.ZIP").string(), staging(), &error)) << error;
    // Two top-level entries keep their layout as is, and the earlier try's tree was cleared first.
    EXPECT_EQ(tree(staging()), (std::set<std::string>{".rewrought-staging", "readme.txt", "bin", "bin/kv3"}));
}

TEST_F(UnpackPackage, NamesOutsideTheFolderRefuseThePackage)
{
    const std::string aim = at("aim").string();
    fs::create_directories(aim);
    for (const kv3test::Hostile kind : {kv3test::Hostile::dot_dot, kv3test::Hostile::absolute}) {
        ASSERT_TRUE(kv3test::make_hostile_archive(kind, at("bad.zip"), aim));
        std::string error;
        EXPECT_FALSE(sdlfe::games::unpack_package(at("bad.zip").string(), staging(), &error));
        EXPECT_TRUE(error.starts_with("the zip names a file outside its folder (")) << error;
        EXPECT_TRUE(error.ends_with("): not installed")) << error;
        // Nothing may appear at the escape targets beside the temporary folder or its parent.
        EXPECT_FALSE(fs::exists(at("escaped.txt")));
        EXPECT_FALSE(fs::exists(temp.path().parent_path() / "escaped.txt"));
        EXPECT_TRUE(fs::is_empty(aim));
    }
    // Single-dot parts, empty parts, drive letters and control bytes are
    // refused too.
    for (const char* name : {"a/./b", "a//b", "C:x", "a\tb"}) {
        ASSERT_TRUE(make_zip(at("odd.zip"), {{"ok.txt", "ok"}, {name, "x"}}));
        std::string error;
        EXPECT_FALSE(sdlfe::games::unpack_package(at("odd.zip").string(), staging(), &error)) << name;
        // The refusal names the entry exactly as the zip stores it.
        EXPECT_EQ(error, std::string("the zip names a file outside its folder (") + name + "): not installed");
    }
}

TEST_F(UnpackPackage, ALinkEntryIsSkippedAndNothingIsWrittenThroughIt)
{
    const std::string aim = at("aim").string();
    fs::create_directories(aim);
    // The link entry is skipped, so the later file lands in a real folder named "link" instead of
    // going through it into `aim`.
    ASSERT_TRUE(kv3test::make_hostile_archive(kv3test::Hostile::link_then_file, at("link.zip"), aim));
    std::string error;
    ASSERT_TRUE(sdlfe::games::unpack_package(at("link.zip").string(), staging(), &error)) << error;
    EXPECT_TRUE(fs::is_empty(aim));
    const fs::path link = fs::path(staging()) / "link";
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(read_file(link / "escaped.txt"), "escaped\n");
    EXPECT_EQ(read_file(fs::path(staging()) / "ok.txt"), "ok\n");
}

TEST_F(UnpackPackage, FailuresSayWhy)
{
    ASSERT_TRUE(make_zip(at("empty.zip"), {}));
    write_file(at("broken.zip"), "PK\x03\x04 not a zip at all");
    write_file(at("game.tar"), "tar");
    struct Case {
        const char* file;
        const char* error;
    };
    const Case cases[] = {
        {"empty.zip", "the zip is empty"},
        {"game.tar", "the launcher installs a game's .AppImage on Linux: game.tar"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(sdlfe::games::unpack_package(at(c.file).string(), staging(), &error)) << c.file;
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    EXPECT_FALSE(sdlfe::games::unpack_package(at("broken.zip").string(), staging(), &error));
    // Only the start of the text is fixed; the rest carries the reason the zip could not be read.
    EXPECT_TRUE(error.starts_with("the zip could not be ")) << error;

    // Something that is not the launcher's stands where the staging goes.
    fs::remove_all(staging());
    // An unmarked folder at the staging path stops the unpack and is left exactly as it was.
    write_file(fs::path(staging()) / "mine.txt", "mine");
    EXPECT_FALSE(sdlfe::games::unpack_package(at("empty.zip").string(), staging(), &error));
    EXPECT_EQ(error, staging() + " is in the way and is not the launcher's: move it and try again");
    EXPECT_EQ(read_file(fs::path(staging()) / "mine.txt"), "mine");
}

TEST_F(UnpackPackage, ProgressFollowsThePackedBytesAndCancels)
{
    ASSERT_TRUE(make_zip(at("two.zip"), {{"a.txt", std::string(1000, 'a')}, {"b.txt", "b"}}));
    int calls = 0;
    double last = -1;
    std::string error;
    // Returning false cancels: the second call returns false, so unpack_into stops with
    // "canceled"; fractions never go down and stay within 0 to 1.
    const auto progress = [&](double fraction, const std::string& text) {
        EXPECT_EQ(text, "Unpacking");
        EXPECT_GE(fraction, last);
        last = fraction;
        return ++calls < 2;
    };
    EXPECT_FALSE(sdlfe::games::unpack_into(at("two.zip").string(), staging(), progress, &error));
    EXPECT_EQ(error, "canceled");
    EXPECT_EQ(calls, 2);
    EXPECT_GT(last, 0.0);
    EXPECT_LE(last, 1.0);
}

} // namespace
