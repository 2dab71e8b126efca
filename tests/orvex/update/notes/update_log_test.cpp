/*
 * Checks the update log at two levels. keep_log_tail trims a list of lines to its last runs within
 * a line bound. append_update_log adds one stamped entry to update.log in a folder and rewrites
 * the file trimmed. The helpers build lines with a 20-byte stamp, mark a run start with "== "
 * right after the stamp, and split the written text back into lines. The fixture tests cover
 * folder creation, flattened line breaks, the 200-line and five-run limits, old CR LF files, logs
 * that cannot be read or written, and a size ceiling.
 */
#include "orvex/update/notes/update_log.h"

#include "tests/orvex/update/notes_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Twenty bytes long, so a run mark sits at byte 20 and substr(20) leaves only the entry's text.
const std::string kStamp = "2024-05-06 07:08:09 ";

std::string plain(int n)
{
    return kStamp + "line " + std::to_string(n);
}

std::string run_start(int n)
{
    return kStamp + "== run " + std::to_string(n);
}

// `runs` runs of `each` lines, each run's first line marked.
Lines runs_of(int runs, int each)
{
    Lines lines;
    for (int r = 0; r < runs; ++r) {
        lines.push_back(run_start(r));
        for (int i = 1; i < each; ++i) {
            lines.push_back(plain(r * 1000 + i));
        }
    }
    return lines;
}

Lines last(const Lines& lines, std::size_t count)
{
    // Expects count to be at most lines.size(); the copy starts count lines before the end.
    return Lines(lines.end() - static_cast<std::ptrdiff_t>(count), lines.end());
}

std::string joined(const Lines& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        // Every line gets its LF, the last one too, the way the log is written.
        text += line + "\n";
    }
    return text;
}

Lines split(const std::string& text)
{
    Lines lines;
    std::size_t at = 0;
    // Only LF-ended pieces become lines; text after the last LF is dropped here and reported by
    // the check below.
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(text.substr(at, end - at));
    }
    EXPECT_EQ(at, text.size()) << "the log does not end with a line feed";
    return lines;
}

TEST(KeepLogTail, KeepsRunsWithinTheLineBound)
{
    Lines plain_300;
    for (int i = 0; i < 300; ++i) {
        plain_300.push_back(plain(i));
    }
    const Lines seven = runs_of(7, 3);
    const Lines seven_long = runs_of(7, 60);
    Lines with_lines_before = {plain(1), plain(2)};
    for (const std::string& line : runs_of(6, 1)) {
        with_lines_before.push_back(line);
    }
    // Only the fourth and the last lines start runs. The mark counts only when its three bytes
    // follow the first 20, and a stamp with a T still counts.
    const Lines marks_elsewhere = {
        "== " + kStamp + "at the start",
        kStamp + "x== misplaced by one",
        "2024-05-06 07:08:09 ==",    // 22 bytes: too short to start a run
        "2024-05-06 07:08:09 == ",   // 23 bytes: the shortest run start
        kStamp + "text == in the text",
        "2024-05-06T07:08:09 == a stamp of another form still counts",
    };
    struct Case {
        const char* name;
        Lines lines;
        std::size_t runs;
        std::size_t most;
        Lines kept;
    };
    // Worked examples: seven three-line runs with five asked keep the last 15 lines. Seven 60-line
    // runs would need 300 and are cut to the 200 bound. Six runs behind two plain lines, with
    // seven asked, keep all eight lines. With no run start at all, the bound alone applies.
    const Case cases[] = {
        {"nothing", {}, 5, 200, {}},
        {"300 lines without a run start", plain_300, 5, 200, last(plain_300, 200)},
        {"fewer lines than the bound", last(plain_300, 7), 5, 200, last(plain_300, 7)},
        {"seven runs", seven, 5, 200, last(seven, 15)},
        {"seven long runs", seven_long, 5, 200, last(seven_long, 200)},
        {"exactly five runs", runs_of(5, 2), 5, 200, runs_of(5, 2)},
        {"lines before the first run", with_lines_before, 5, 200, last(with_lines_before, 5)},
        {"fewer runs than asked behind lines without", with_lines_before, 7, 200, with_lines_before},
        {"marks elsewhere in a line", marks_elsewhere, 2, 200, last(marks_elsewhere, 3)},
        {"marks elsewhere, one run asked", marks_elsewhere, 1, 200, last(marks_elsewhere, 1)},
        {"fewer runs than asked, more lines than the bound", runs_of(2, 10), 5, 7, last(runs_of(2, 10), 7)},
        {"no runs asked: only the bound", seven, 0, 4, last(seven, 4)},
        {"a bound of nothing", seven, 5, 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::keep_log_tail(c.lines, c.runs, c.most), c.kept) << c.name;
    }
}

class UpdateLog : public notes_test::NotesTest {
protected:
    std::string log() const { return note("update.log"); }
};

TEST_F(UpdateLog, EachEntryIsOneStampedLine)
{
    const std::string folder = path("user/made/on/the/way");
    ASSERT_TRUE(orvex::append_update_log(folder, "Checking for an update", true));
    // Each CR LF pair becomes two spaces and each lone CR or LF one space, so the entry stays one
    // line: two  lines and more.
    ASSERT_TRUE(orvex::append_update_log(folder, "two\r\nlines\rand\nmore", false));
    // An empty message still writes the stamp alone.
    ASSERT_TRUE(orvex::append_update_log(folder, "", false));
    const Lines lines = split(read(folder + "/update.log"));
    ASSERT_EQ(lines.size(), 3u);
    const std::string stamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d )";
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(stamp + "== Checking for an update"))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(stamp + "two  lines and more"))) << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(stamp))) << lines[2];
    // The rewrite goes through update.log.new, which must be gone after a success.
    EXPECT_FALSE(fs::exists(folder + "/update.log.new"));

    // An empty folder is refused.
    EXPECT_FALSE(orvex::append_update_log("", "x", true));
}

TEST_F(UpdateLog, KeepsTheLast200LinesOfALogWithoutRuns)
{
    Lines old;
    for (int i = 0; i < 300; ++i) {
        old.push_back(plain(i));
    }
    write("user/update.log", joined(old));
    ASSERT_TRUE(orvex::append_update_log(user_, "the new one", false));
    const Lines lines = split(read(log()));
    ASSERT_EQ(lines.size(), 200u);
    EXPECT_EQ(lines.front(), plain(101));
    EXPECT_EQ(lines[198], plain(299));
    EXPECT_TRUE(lines.back().ends_with(" the new one"));
}

TEST_F(UpdateLog, KeepsTheLastFiveRunsTheNewOneAmongThem)
{
    const Lines seven = runs_of(7, 3);
    write("user/update.log", joined(seven));
    // An unmarked entry joins run 6, so the five last runs hold 3 * 4 + 4 = 16 lines.
    ASSERT_TRUE(orvex::append_update_log(user_, "within the last run", false));
    Lines lines = split(read(log()));
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(Lines(lines.begin(), lines.end() - 1), last(seven, 15));

    // A marked entry opens a run of its own, so run 2 goes: runs 3 to 5 with three lines each, run
    // 6 with four and the new one make 14.
    ASSERT_TRUE(orvex::append_update_log(user_, "a run of its own", true));
    lines = split(read(log()));
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines.front(), run_start(3));
    EXPECT_EQ(lines[12].substr(20), "within the last run");
    EXPECT_EQ(lines.back().substr(20), "== a run of its own");

    // Runs longer than the bound: the last 200 lines.
    write("user/update.log", joined(runs_of(7, 60)));
    // 420 old lines plus one: the bound keeps the last 199 old lines and the entry.
    ASSERT_TRUE(orvex::append_update_log(user_, "x", false));
    lines = split(read(log()));
    ASSERT_EQ(lines.size(), 200u);
    EXPECT_EQ(Lines(lines.begin(), lines.end() - 1), last(runs_of(7, 60), 199));
}

TEST_F(UpdateLog, AnOldLogWithCarriageReturnsOrNoLastLineEnd)
{
    write("user/update.log", run_start(1) + "\r\n" + plain(2) + "\r\n\r\n" + plain(3));
    // The CR before each LF is dropped and the empty line stays. The unended last line gets its LF
    // before the entry follows it.
    ASSERT_TRUE(orvex::append_update_log(user_, "next", false));
    const Lines lines = split(read(log()));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 4), (Lines{run_start(1), plain(2), "", plain(3)}));
}

TEST_F(UpdateLog, ALogThatIsThereButDoesNotReadIsLeftAlone)
{
    // A folder, and a FIFO that is never waited on.
    fs::create_directories(log());
    // A directory under the log's name makes the append fail and is not removed.
    EXPECT_FALSE(orvex::append_update_log(user_, "x", true));
    EXPECT_TRUE(fs::is_directory(log()));
    fs::remove(log());
    ASSERT_EQ(::mkfifo(log().c_str(), 0644), 0);
    // in_time gives -1 when the child stalls, so 0 shows that the append returned false without
    // blocking on the FIFO.
    EXPECT_EQ(notes_test::in_time([&] { return orvex::append_update_log(user_, "x", true) ? 1 : 0; }), 0);
    EXPECT_TRUE(is_fifo(log()));
    fs::remove(log());

    // One the player may not read, in a folder the player may write.
    const std::string before = joined(runs_of(2, 2));
    write("user/update.log", before);
    ::chmod(log().c_str(), 0);
    ::chmod(user_.c_str(), 0777);
    // The unreadable log makes the append fail rather than start a fresh file over it; the old
    // bytes stay and no work file is left.
    EXPECT_EQ(test_support::run_unprivileged([&] { return orvex::append_update_log(user_, "x", true) ? 1 : 0; }), 0);
    EXPECT_EQ(read(log()), before);
    EXPECT_FALSE(fs::exists(log() + ".new"));
}

TEST_F(UpdateLog, AFailedWriteKeepsTheOldLogAndLeavesNoWorkFile)
{
    const std::string before = joined(runs_of(2, 2));
    write("user/update.log", before);
    // Readable by everyone, in a folder only root may write.
    EXPECT_EQ(test_support::run_unprivileged([&] { return orvex::append_update_log(user_, "x", true) ? 1 : 0; }), 0);
    EXPECT_EQ(read(log()), before);
    // The work file is removed after the failed write too.
    EXPECT_FALSE(fs::exists(log() + ".new"));
}

TEST_F(UpdateLog, NeverGrowsPastWhatItReadsBack)
{
    const std::string long_text(400 * 1024, 'a');
    // Three 400 KiB entries do not all stay: after the third only two lines remain, so trimming
    // also weighs the file's size.
    ASSERT_TRUE(orvex::append_update_log(user_, long_text, true));
    ASSERT_TRUE(orvex::append_update_log(user_, long_text, false));
    ASSERT_TRUE(orvex::append_update_log(user_, long_text, false));
    Lines lines = split(read(log()));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(20), long_text);
    EXPECT_EQ(lines[1].substr(20), long_text);
    // The log still reads: the next entry lands after them.
    ASSERT_TRUE(orvex::append_update_log(user_, "short", false));
    lines = split(read(log()));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].substr(20), "short");

    // An entry too long for any log is refused, the log kept.
    const std::string before = read(log());
    EXPECT_FALSE(orvex::append_update_log(user_, std::string(1024 * 1024, 'b'), false));
    EXPECT_EQ(read(log()), before);
    EXPECT_FALSE(fs::exists(log() + ".new"));
}

} // namespace
