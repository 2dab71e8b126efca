/*
 * Checks the update choices file orvex-updates.txt. write_update_choices writes a comment head and
 * key=value lines, and read_update_choices reads them back leniently. check_due uses ask_at_start,
 * last_check and the current kit settings to decide whether a start-up check is due. Row tables
 * fix the exact written bytes, how each value is parsed, what an unreadable or odd file gives,
 * that a failed write keeps the old file, and the due test's results at the int64 limits.
 */
#include "orvex/update/notes/update_choices.h"

#include "orvex/update/settings/kit_settings.h"
#include "tests/orvex/update/notes_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <ostream>
#include <string>

#include <sys/stat.h>

namespace orvex {

// Lets gtest print choices in failure messages. It and operator== sit in namespace orvex so lookup
// by argument finds them for EXPECT_EQ.
inline void PrintTo(const UpdateChoices& c, std::ostream* out)
{
    *out << "{ask_at_start=" << c.ask_at_start << " last_check=" << c.last_check << " last_version=" << c.last_version
         << "}";
}

inline bool operator==(const UpdateChoices& a, const UpdateChoices& b)
{
    return a.ask_at_start == b.ask_at_start && a.last_check == b.last_check && a.last_version == b.last_version;
}

} // namespace orvex

namespace {

namespace fs = std::filesystem;
using orvex::UpdateChoices;

// The int64 limits, used for times written, parsed and compared at the edges.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

const std::string kHead = "# Update choices (orvex-setup-kit): the start-up check, and when it last asked.\n";

class UpdateChoicesFile : public notes_test::NotesTest {};

TEST_F(UpdateChoicesFile, WrittenByteForByteAndReadBack)
{
    struct Case {
        const char* name;
        UpdateChoices choices;
        std::string text;
    };
    // The defaults write ask_at_start=1 and last_check=0 and leave out an empty last_version. The
    // int64 extremes are written in full, and a version with a blank and "=" is written as it is.
    const Case cases[] = {
        {"the defaults", {}, kHead + "ask_at_start=1\nlast_check=0\n"},
        {"every field", {false, 1700000000, "1.3.0"}, kHead + "ask_at_start=0\nlast_check=1700000000\nlast_version=1.3.0\n"},
        {"the lowest time", {true, kMin, ""}, kHead + "ask_at_start=1\nlast_check=-9223372036854775808\n"},
        {"the highest time", {true, kMax, "a b=c"},
         kHead + "ask_at_start=1\nlast_check=9223372036854775807\nlast_version=a b=c\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(orvex::write_update_choices(user_, c.choices));
        EXPECT_EQ(read(note("orvex-updates.txt")), c.text);
        // No .part file may stay after a successful write.
        EXPECT_FALSE(fs::exists(note("orvex-updates.txt.part")));
        EXPECT_EQ(orvex::read_update_choices(user_), c.choices);
    }
    // Missing folders are made for the write.
    ASSERT_TRUE(orvex::write_update_choices(path("user/new/folder"), cases[1].choices));
    EXPECT_EQ(read(path("user/new/folder/orvex-updates.txt")), cases[1].text);
}

TEST_F(UpdateChoicesFile, ReadFromTheirLines)
{
    struct Case {
        const char* name;
        std::string text;
        UpdateChoices expected;
    };
    // Only exactly "0" turns asking off. A time takes leading blanks and one sign, stops at the
    // first non-digit and clamps to the int64 range; no digits read as 0. For a repeated key the
    // later line wins even when unreadable, so "last_check=x" after 9 gives 0. Keys must match
    // exactly at a line's start.
    const Case cases[] = {
        {"empty", "", {}},
        {"LF", "ask_at_start=0\nlast_check=77\nlast_version=1.2\n", {false, 77, "1.2"}},
        {"CR LF", "# x\r\nask_at_start=0\r\nlast_check=77\r\nlast_version=1.2\r\n", {false, 77, "1.2"}},
        {"a blank behind the 0", "ask_at_start=0 \n", {}},
        {"other values of ask_at_start", "ask_at_start=\nask_at_start=no\nask_at_start=00\n", {}},
        {"letters for a time", "last_check=abc\n", {}},
        {"a sign and blanks", "last_check= \t+5\n", {true, 5, ""}},
        {"a negative time", "last_check=-42\n", {true, -42, ""}},
        {"digits then letters", "last_check=42abc\n", {true, 42, ""}},
        {"a sign without digits", "last_check=- 5\n", {}},
        {"below the range", "last_check=-99999999999999999999\n", {true, kMin, ""}},
        {"above the range", "last_check=99999999999999999999\n", {true, kMax, ""}},
        {"the later line wins", "ask_at_start=0\nlast_check=1\nlast_version=a\nask_at_start=1\nlast_check=2\nlast_version=\n",
         {true, 2, ""}},
        {"turned off by the later line", "ask_at_start=1\nlast_check=9\nask_at_start=0\nlast_check=x\n", {false, 0, ""}},
        {"unknown, empty and near lines", "\n\nAsk_at_start=0\n ask_at_start=0\nlast_check 5\nlastcheck=5\n# last_check=5\n",
         {}},
        {"no last line end", "last_version=2.0\nask_at_start=0", {false, 0, "2.0"}},
        {"a version keeps what follows", "last_version= 1.0 \n", {true, 0, " 1.0 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("user/orvex-updates.txt", c.text);
        EXPECT_EQ(orvex::read_update_choices(user_), c.expected);
        // Reading leaves the file's bytes unchanged.
        EXPECT_EQ(read(note("orvex-updates.txt")), c.text);
    }
}

TEST_F(UpdateChoicesFile, WhatCannotBeReadGivesTheDefaults)
{
    // An empty folder name and a missing file both read as the defaults; an empty folder name
    // cannot be written.
    EXPECT_EQ(orvex::read_update_choices(""), UpdateChoices{});
    EXPECT_EQ(orvex::read_update_choices(path("missing")), UpdateChoices{});
    EXPECT_FALSE(orvex::write_update_choices("", UpdateChoices{}));

    // A FIFO under the name must read as the defaults within in_time rather than wait for a
    // writer.
    ASSERT_EQ(::mkfifo(note("orvex-updates.txt").c_str(), 0644), 0);
    EXPECT_EQ(notes_test::in_time([&] { return orvex::read_update_choices(user_) == UpdateChoices{} ? 0 : 1; }), 0);
    // A write puts a file in the FIFO's place.
    const UpdateChoices off{false, 5, ""};
    EXPECT_EQ(notes_test::in_time([&] { return orvex::write_update_choices(user_, off) ? 0 : 1; }), 0);
    EXPECT_EQ(orvex::read_update_choices(user_), off);

    ::chmod(note("orvex-updates.txt").c_str(), 0);
    EXPECT_EQ(test_support::run_unprivileged(
                  [&] { return orvex::read_update_choices(user_) == UpdateChoices{} ? 0 : 1; }),
              0);
}

// What cannot be read under the file's name is told from no file at all,
// so that nobody writes the defaults over a choice the player made.
TEST_F(UpdateChoicesFile, AnUnreadableFileIsToldFromAMissingOne)
{
    // The flag starts true, so the false below shows the reader clears it.
    bool unreadable = true;
    orvex::read_update_choices(user_, &unreadable);
    EXPECT_FALSE(unreadable) << "no file";

    ASSERT_TRUE(orvex::write_update_choices(user_, UpdateChoices{false, 7, ""}));
    orvex::read_update_choices(user_, &unreadable);
    EXPECT_FALSE(unreadable) << "a file that reads";

    ::chmod(note("orvex-updates.txt").c_str(), 0);
    // Only the unprivileged call meets the unreadable file, and it must set the flag.
    EXPECT_EQ(test_support::run_unprivileged([&] {
                  bool flag = false;
                  orvex::read_update_choices(user_, &flag);
                  return flag ? 0 : 1;
              }),
              0)
        << "a file this user may not read";

    fs::remove(note("orvex-updates.txt"));
    // A folder under the name counts as unreadable, not as missing.
    fs::create_directory(note("orvex-updates.txt"));
    orvex::read_update_choices(user_, &unreadable);
    EXPECT_TRUE(unreadable) << "a folder under the name";
}

TEST_F(UpdateChoicesFile, AFailedWriteKeepsTheOldFileAndLeavesNoWorkFile)
{
    const UpdateChoices old{false, 100, "1.0"};
    ASSERT_TRUE(orvex::write_update_choices(user_, old));
    const std::string before = read(note("orvex-updates.txt"));

    // The user folder belongs to root: nobody may put a file into it.
    EXPECT_EQ(test_support::run_unprivileged(
                  [&] { return orvex::write_update_choices(user_, UpdateChoices{true, 200, ""}) ? 1 : 0; }),
              0);
    EXPECT_EQ(read(note("orvex-updates.txt")), before);
    EXPECT_FALSE(fs::exists(note("orvex-updates.txt.part")));

    // A version that would forge a line is refused before anything is written.
    EXPECT_FALSE(orvex::write_update_choices(user_, UpdateChoices{true, 1, "1.0\nask_at_start=0"}));
    EXPECT_FALSE(orvex::write_update_choices(user_, UpdateChoices{true, 1, "1.0\r"}));
    // Both refused writes leave the old bytes and no .part file.
    EXPECT_EQ(read(note("orvex-updates.txt")), before);
    EXPECT_FALSE(fs::exists(note("orvex-updates.txt.part")));
}

class CheckDue : public notes_test::NotesTest {};

TEST_F(CheckDue, AgainstTheClockAndTheHours)
{
    // With the settings the fixture leaves, the check interval is one day, as the rows at t + day
    // show.
    constexpr std::int64_t day = 24 * 3600;
    constexpr std::int64_t t = 1700000000;
    struct Case {
        const char* name;
        UpdateChoices choices;
        std::int64_t now;
        bool due;
    };
    // A check is due when now is at least the interval past last_check, or earlier than last_check
    // when the clock was set back; it is not due when asking is off. The limit rows show the
    // difference is taken without overflow: kMin to kMax is due, kMax to kMax and kMin to kMin are
    // not, and kMin plus a day less one second is not yet.
    const Case cases[] = {
        {"never checked", {true, 0, ""}, t, true},
        {"checked just now", {true, t, ""}, t, false},
        {"exactly the hours later", {true, t, ""}, t + day, true},
        {"one second less", {true, t, ""}, t + day - 1, false},
        {"the clock set back", {true, t, ""}, t - 1, true},
        {"the clock set far back", {true, t, ""}, kMin, true},
        {"asking off", {false, 0, ""}, t, false},
        {"asking off, the clock set back", {false, t, ""}, 0, false},
        {"a last check at the lowest time", {true, kMin, ""}, 0, true},
        {"the lowest time and now at the highest", {true, kMin, ""}, kMax, true},
        {"a last check just before the epoch and now at the highest", {true, -1, ""}, kMax, true},
        {"now at the highest", {true, 0, ""}, kMax, true},
        {"both at the highest", {true, kMax, ""}, kMax, false},
        {"both at the lowest", {true, kMin, ""}, kMin, false},
        {"the lowest time and now one day after it", {true, kMin, ""}, kMin + day, true},
        {"the lowest time and now a second short of a day after it", {true, kMin, ""}, kMin + day - 1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.choices.check_due(c.now), c.due) << c.name;
    }
}

TEST_F(CheckDue, TheHoursComeFromAFreshCopyOfTheSettings)
{
    constexpr std::int64_t t = 1700000000;
    const UpdateChoices choices{true, t, ""};
    // start_kit_settings reads update_check_hours from the program folder's settings file.
    write("program/setup-kit-settings.json", R"({"update_check_hours":48})");
    orvex::start_kit_settings(path("program"), user_, {});
    ASSERT_EQ(orvex::kit_settings().update_check_hours, 48);
    EXPECT_FALSE(choices.check_due(t + 48 * 3600 - 1));
    EXPECT_TRUE(choices.check_due(t + 48 * 3600));

    orvex::KitSettings settings;
    settings.update_check_hours = 720;
    // set_kit_settings replaces the 48 hours; the same choices now wait 720, so check_due reads
    // the settings at each call.
    orvex::set_kit_settings(settings);
    EXPECT_FALSE(choices.check_due(t + 48 * 3600));
    EXPECT_FALSE(choices.check_due(t + 720 * 3600 - 1));
    EXPECT_TRUE(choices.check_due(t + 720 * 3600));
}

TEST_F(CheckDue, ALastCheckWithLettersIsDue)
{
    // Letters read as 0 and a huge negative clamps to kMin, so both files make a check due.
    write("user/orvex-updates.txt", "ask_at_start=1\nlast_check=abc\n");
    EXPECT_TRUE(orvex::read_update_choices(user_).check_due(1700000000));
    write("user/orvex-updates.txt", "last_check=-99999999999999999999\n");
    EXPECT_TRUE(orvex::read_update_choices(user_).check_due(1700000000));
}

} // namespace
