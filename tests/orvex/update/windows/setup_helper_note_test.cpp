#include "orvex/update/windows/setup_helper_note.h"

#include "tests/orvex/update/work_folder_cases.h"
#include "tests/support/file_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string kNotAllowed =
    "The update was not allowed to run (the permission prompt was declined, or the Setup could not start).";
const std::string kCanceled = "The update was canceled.";
const std::string kDidNotFinish = "The update did not finish.";
const std::string kNotReplaced = "The update did not finish: the old copy could not be replaced.";
const std::string kMoveSentence =
    "The update was not put in place: the old copy could not be moved aside or replaced.";

TEST(SetupHelperWords, EachNoteWordedForThePlayer)
{
    struct Case {
        std::string note;
        std::string words;
    };
    const Case cases[] = {
        {"setup 1223 user", kNotAllowed},
        {"setup 1223 all", kNotAllowed},
        {"setup 1 all", kNotAllowed},
        {"setup 1 user", kDidNotFinish},
        {"setup 2 user", kCanceled},
        {"setup 5 all", kCanceled},
        {"setup 0 user", kDidNotFinish},
        {"setup -1073741510 user", kDidNotFinish},
        {"setup +2 user", kCanceled},
        {kMoveSentence, kNotReplaced},
        // Read as "setup %d %7s" reads it: blanks of any kind and any number
        // between the parts, none needed before the word, and the word cut
        // at 7 bytes.
        {"setup\t1\r\nall", kNotAllowed},
        {"setup1 all", kNotAllowed},
        {"setup 2user", kCanceled},
        {"setup 1 alluser", kDidNotFinish},
        {"setup 1 all-users", kDidNotFinish},
        {"setup 1 ALL", kDidNotFinish},
        // A long number is no exit code of the setup's. As "%d" it would
        // overflow, and on this system wrap onto 1223 and 2.
        {"setup 99999999999 user", kDidNotFinish},
        {"setup 4294968519 user", kDidNotFinish},
        {"setup 4294967298 all", kDidNotFinish},
        {"setup 2147483648 user", kDidNotFinish},
        {"setup -2147483649 user", kDidNotFinish},
        {"setup 99999999999999999999999999 all", kDidNotFinish},
        {"setup 2147483647 user", kDidNotFinish},
        // Not both read, or no setup note at all.
        {"", kNotReplaced},
        {"setup", kNotReplaced},
        {"setup 2", kNotReplaced},
        {"setup 2 \r\n", kNotReplaced},
        {"setup x user", kNotReplaced},
        {"setup - user", kNotReplaced},
        {"Setup 2 user", kNotReplaced},
        {" setup 2 user", kNotReplaced},
        {"\x89PNG\r\n\x1a\n", kNotReplaced},
        // The script wrote a C string: what follows a NUL byte is not read.
        {std::string("setup 2\0 user", 13), kNotReplaced},
        {std::string("setup 1 all\0ow", 14), kNotAllowed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::sdl::setup_helper_words(c.note), c.words) << c.note;
    }
}

class SetupHelperResult : public work_folder_cases::WorkFolderTest {
protected:
    void SetUp() override
    {
        WorkFolderTest::SetUp();
        source_.key = "kv3";
    }

    // A work base the game names, beside the test's TMPDIR.
    fs::path game_base() const { return tmp().parent_path() / "base"; }

    // Writes the failure note into the update work folder under `base`.
    static fs::path write_note(const fs::path& base, const std::string& text)
    {
        const fs::path note = base / "orvex-update-kv3" / "orvex-update-failed.txt";
        kv3test::write_file(note, text);
        return note;
    }

    orvex::sdl::UpdateSource source_;
};

TEST_F(SetupHelperResult, TheNoteInTheGamesWorkBaseReadWithoutItsLineEnd)
{
    source_.work_base = game_base().string();
    struct Case {
        std::string text;
        std::string raw;
        std::string words;
    };
    const Case cases[] = {
        {"setup 1223 user\r\n", "setup 1223 user", kNotAllowed},
        {"setup 5 all\r\n\r\n \t", "setup 5 all", kCanceled},
        {kMoveSentence + "\r\n", kMoveSentence, kNotReplaced},
        // Blanks inside stay; only the end is cut.
        {"  setup 2 user \r\n", "  setup 2 user", kNotReplaced},
        // Only blanks and line ends: no note.
        {"\r\n \t\n", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const fs::path note = write_note(source_.work_base, c.text);
        std::string raw = "stale";
        EXPECT_EQ(orvex::sdl::read_setup_helper_result(source_, &raw), c.words) << c.text;
        EXPECT_EQ(raw, c.raw) << c.text;
        EXPECT_EQ(orvex::sdl::read_setup_helper_result(source_, nullptr), c.words) << c.text;
        // The finished-update report removes it, not the reader.
        EXPECT_EQ(kv3test::read_file(note), c.text);
    }

    fs::remove(source_.work_base + "/orvex-update-kv3/orvex-update-failed.txt");
    std::string raw = "stale";
    EXPECT_EQ(orvex::sdl::read_setup_helper_result(source_, &raw), "");
    EXPECT_EQ(raw, "");
}

TEST_F(SetupHelperResult, WithoutABaseTheNoteIsReadFromThePrivateBaseNotTheSharedTempFolder)
{
    // Where the update work folder is made, the scripts' notes lie.
    std::string error;
    const std::string folder = orvex::sdl::update_work_folder("", source_, &error);
    ASSERT_EQ(folder, (private_base() / "orvex-update-kv3").string()) << error;
    write_note(private_base(), "setup 2 user\r\n");
    // A note anyone could have left in the shared temporary folder is not
    // the game's.
    write_note(tmp(), "setup 1223 user\r\n");
    std::string raw;
    EXPECT_EQ(orvex::sdl::read_setup_helper_result(source_, &raw), kCanceled);
    EXPECT_EQ(raw, "setup 2 user");
}

TEST_F(SetupHelperResult, NoKeyOrNoPrivateBaseReadsNothing)
{
    write_note(tmp(), "setup 2 user\r\n");
    // No private base yet: no note can be there, and none is made.
    std::string raw = "stale";
    EXPECT_EQ(orvex::sdl::read_setup_helper_result(source_, &raw), "");
    EXPECT_EQ(raw, "stale");
    EXPECT_FALSE(fs::exists(private_base()));

    source_.work_base = game_base().string();
    write_note(source_.work_base, "setup 2 user\r\n");
    kv3test::write_file(game_base() / "orvex-update-" / "orvex-update-failed.txt", "setup 5 all\r\n");
    source_.key.clear();
    EXPECT_EQ(orvex::sdl::read_setup_helper_result(source_, &raw), "");
    EXPECT_EQ(raw, "stale");

    // A key that is no plain name reads nothing outside the base.
    source_.key = "/../kv3";
    EXPECT_EQ(orvex::sdl::read_setup_helper_result(source_, &raw), "");
    EXPECT_EQ(raw, "stale");
}

} // namespace
