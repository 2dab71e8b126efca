/*
 * Checks write_update_report and read_update_report, which hand an UpdateReport to the game's next
 * start through orvex-updated.txt in a user folder. A write lays down a comment head and key=value
 * lines, and refuses values holding a line break or a control byte. A read parses the lines into
 * the record and removes the file, so a second read finds nothing. FIFOs, unreadable files and
 * symbolic links under the name must neither block nor be written through.
 */
#include "orvex/update/notes/update_report.h"

#include "tests/orvex/update/notes_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include <sys/stat.h>

namespace orvex {

// PrintTo and operator== sit in namespace orvex so gtest finds them by argument lookup when it
// prints and compares records.
inline void PrintTo(const UpdateReport& r, std::ostream* out)
{
    *out << "{from=" << r.from << " to=" << r.to << " counts=" << r.counts << " github=" << r.github
         << " agent=" << r.agent << "}";
}

inline bool operator==(const UpdateReport& a, const UpdateReport& b)
{
    return a.from == b.from && a.to == b.to && a.counts == b.counts && a.github == b.github && a.agent == b.agent;
}

} // namespace orvex

namespace {

namespace fs = std::filesystem;
using orvex::UpdateReport;

const std::string kReportHead = "# An update this game installed, reported once by its next start (orvex-setup-kit)\n";

// What a read leaves when it must not touch the record.
UpdateReport untouched()
{
    // Every field holds a distinct non-empty value and github is true, so a read that changes any
    // field no longer equals this record.
    return {"sentinel-from", "sentinel-to", "https://sentinel", true, "sentinel"};
}

class UpdateReportFile : public notes_test::NotesTest {};

TEST_F(UpdateReportFile, WrittenByteForByte)
{
    struct Case {
        const char* name;
        UpdateReport report;
        std::string text;
    };
    // src= comes from the bool as github or mirror, and agent= is written only when the agent is
    // non-empty.
    const Case cases[] = {
        {"every field", {"1.2.0", "1.3.0", "https://counts.example/hit", true, "launcher"},
         kReportHead + "from=1.2.0\nto=1.3.0\nsrc=github\ncounts=https://counts.example/hit\nagent=launcher\n"},
        {"empty values and no agent", {"", "", "", false, ""}, kReportHead + "from=\nto=\nsrc=mirror\ncounts=\n"},
        {"any agent and address", {"a b", "2", "http://x", false, "menu"},
         kReportHead + "from=a b\nto=2\nsrc=mirror\ncounts=http://x\nagent=menu\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier, longer report is replaced whole.
        write("user/orvex-updated.txt", std::string(400, '#'));
        ASSERT_TRUE(orvex::write_update_report(user_, c.report));
        EXPECT_EQ(read(note("orvex-updated.txt")), c.text);
    }
    // The missing folder chain is created before the write.
    ASSERT_TRUE(orvex::write_update_report(path("user/new/folder"), cases[0].report));
    EXPECT_EQ(read(path("user/new/folder/orvex-updated.txt")), cases[0].text);
}

TEST_F(UpdateReportFile, AValueThatWouldForgeALineIsRefused)
{
    write("user/orvex-updated.txt", "earlier");
    // Each report carries a LF, a CR or a control byte in one field; all four are refused and the
    // earlier file keeps its bytes.
    for (const UpdateReport& report : {UpdateReport{"1\nto=9", "2", "", true, ""},
                                       UpdateReport{"1", "2\r", "", true, ""},
                                       UpdateReport{"1", "2", "https://a\ncounts=https://b", true, ""},
                                       UpdateReport{"1", "2", "", true, "x\x01"}}) {
        EXPECT_FALSE(orvex::write_update_report(user_, report)) << report.from << report.to << report.counts;
    }
    EXPECT_EQ(read(note("orvex-updated.txt")), "earlier");
    // An empty folder is refused as well.
    EXPECT_FALSE(orvex::write_update_report("", UpdateReport{"1", "2", "", true, ""}));
}

TEST_F(UpdateReportFile, ReadOnceIntoARecord)
{
    struct Case {
        const char* name;
        std::string text;
        bool read;
        UpdateReport expected;
    };
    const Case cases[] = {
        {"as written",
         kReportHead + "from=1.2.0\nto=1.3.0\nsrc=github\ncounts=https://counts.example/hit\nagent=launcher\n", true,
         {"1.2.0", "1.3.0", "https://counts.example/hit", true, "launcher"}},
        {"CR LF", "# x\r\nfrom=1\r\nto=2\r\nsrc=github\r\ncounts=https://c.example\r\nagent=launcher\r\n", true,
         {"1", "2", "https://c.example", true, "launcher"}},
        {"mirror, counts over http, another agent",
         kReportHead + "from=1\nto=2\nsrc=mirror\ncounts=http://c.example\nagent=menu\n", true, {"1", "2", "", false, ""}},
        {"no to= line", kReportHead + "from=1\nsrc=github\ncounts=https://c.example\n", false,
         {"1", "", "https://c.example", true, ""}},
        {"an empty to= line", "to=\nfrom=1\n", false, {"1", "", "", false, ""}},
        {"a key twice", "to=1\nfrom=a\nto=2\nfrom=b\ncounts=https://one\ncounts=https://two\n", true,
         {"b", "2", "https://two", false, ""}},
        {"only exact lines for src and agent", "to=2\nsrc=github \nsrc=GitHub\nagent=launcher \nagent=Launcher\n",
         true, {"", "2", "", false, ""}},
        {"a bare https:// and values with '='", "to=a=b\ncounts=https://\nfrom==\n", true,
         {"=", "a=b", "https://", false, ""}},
        {"no last line end", "from=1\nto=2", true, {"1", "2", "", false, ""}},
        {"empty", "", false, {}},
        {"a lone CR is part of the value", "to=2\r\r\n", true, {"", "2\r", "", false, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("user/orvex-updated.txt", c.text);
        // Seeded with untouched() so the empty case proves the read resets the record to its
        // defaults.
        UpdateReport report = untouched();
        EXPECT_EQ(orvex::read_update_report(user_, &report), c.read);
        EXPECT_EQ(report, c.expected);
        // The file is removed after each read, even one that returns false.
        EXPECT_FALSE(fs::exists(note("orvex-updated.txt")));

        report = untouched();
        // A second read finds no file, returns false and leaves the record as seeded.
        EXPECT_FALSE(orvex::read_update_report(user_, &report));
        EXPECT_EQ(report, untouched());
    }
}

TEST_F(UpdateReportFile, WhatCannotBeReadLeavesTheRecordAlone)
{
    UpdateReport report = untouched();
    EXPECT_FALSE(orvex::read_update_report("", &report));
    EXPECT_FALSE(orvex::read_update_report(path("missing"), &report));
    EXPECT_EQ(report, untouched());

    // A FIFO under the name is neither waited on nor taken away.
    ASSERT_EQ(::mkfifo(note("orvex-updated.txt").c_str(), 0644), 0);
    // A result of 1 means the read succeeded or changed the record; -1 means it stalled on the
    // FIFO.
    EXPECT_EQ(notes_test::in_time([&] {
                  UpdateReport child = untouched();
                  return orvex::read_update_report(user_, &child) || !(child == untouched()) ? 1 : 0;
              }),
              0);
    // The write must also end within the alarm and fail, leaving the FIFO in place.
    EXPECT_EQ(notes_test::in_time([&] {
                  return orvex::write_update_report(user_, UpdateReport{"1", "2", "", true, ""}) ? 1 : 0;
              }),
              0);
    EXPECT_TRUE(is_fifo(note("orvex-updated.txt")));
    fs::remove(note("orvex-updated.txt"));

    // One the player cannot read is not a report either.
    write("user/orvex-updated.txt", "to=2\n");
    ::chmod(note("orvex-updated.txt").c_str(), 0);
    // The unreadable file, read by an unprivileged child, must fail and leave the record alone.
    EXPECT_EQ(test_support::run_unprivileged([&] {
                  UpdateReport child = untouched();
                  return orvex::read_update_report(user_, &child) || !(child == untouched()) ? 1 : 0;
              }),
              0);
}

TEST_F(UpdateReportFile, ALinkUnderTheNameIsReplacedNotWrittenThrough)
{
    write("elsewhere.txt", "keep");
    fs::create_symlink(path("elsewhere.txt"), note("orvex-updated.txt"));
    // The write replaces the link itself with a regular file, so the link's target keeps its
    // bytes.
    ASSERT_TRUE(orvex::write_update_report(user_, UpdateReport{"1", "2", "", false, ""}));
    EXPECT_EQ(read(path("elsewhere.txt")), "keep");
    EXPECT_FALSE(fs::is_symlink(note("orvex-updated.txt")));
    EXPECT_EQ(read(note("orvex-updated.txt")), kReportHead + "from=1\nto=2\nsrc=mirror\ncounts=\n");
}

} // namespace
