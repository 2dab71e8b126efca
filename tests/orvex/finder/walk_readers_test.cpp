// The walk's stream adapters over scripted readers and a real zip, and its
// small name and file helpers.
#include "orvex/finder/private/prefixed.h"
#include "orvex/finder/private/walk.h"
#include "orvex/finder/private/walk_file.h"
#include "orvex/finder/private/walk_names.h"

#include "tests/orvex/finder/disc_test_support.h"
#include "tests/orvex/finder/stream_test_support.h"
#include "tests/support/folder_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using test_support::Scripted;

// Byte i is first + i, wrapping past 255, so counting_bytes(4, 100) is 100..103; with first 0 it
// matches the running sequence a Scripted reader places.
std::vector<unsigned char> counting_bytes(std::size_t size, unsigned char first)
{
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<unsigned char>(first + i);
    }
    return bytes;
}

// One call of `reader` with `room`: its answer and the bytes it placed.
struct Got {
    long answer = 0;
    std::vector<unsigned char> bytes;
};

// The buffer is filled with 0xEE first, and only the first `answer` bytes are kept, so an answer
// of 0 or -1 gives no bytes and a reader that claims fewer bytes than it wrote is caught.
Got call(const orvex::ByteReader& reader, unsigned long room)
{
    std::vector<unsigned char> buffer(room, 0xEE);
    Got got;
    got.answer = reader(buffer.data(), room);
    if (got.answer > 0) {
        got.bytes.assign(buffer.begin(), buffer.begin() + got.answer);
    }
    return got;
}

// Ten kept bytes 100..109 with room 4 come as 100..103, 104..107, then only 108..109; the wrapped
// reader is first reached on the fourth call, with the full room 4, and its script of 3 gives 0,
// 1, 2.
TEST(Prefixed, GivesTheKeptBytesThenTheReaderNeverJoiningThem)
{
    Scripted wrapped({3, 5});
    const orvex::ByteReader reader = orvex::prefixed(counting_bytes(10, 100), wrapped.reader());
    EXPECT_EQ(call(reader, 4).bytes, counting_bytes(4, 100));
    EXPECT_EQ(call(reader, 4).bytes, counting_bytes(4, 104));
    // The seam: only the last kept bytes, though there was room for more.
    const Got seam = call(reader, 4);
    EXPECT_EQ(seam.answer, 2);
    EXPECT_EQ(seam.bytes, counting_bytes(2, 108));
    EXPECT_EQ(wrapped.calls(), 0u);
    const Got fresh = call(reader, 4);
    EXPECT_EQ(fresh.bytes, counting_bytes(3, 0));
    EXPECT_EQ(wrapped.state->rooms, (std::vector<unsigned long>{4}));
}

// In the last case, rooms of 2 take kept bytes 2 and then 1, after which the reader's -1 and then
// its 2 come through as they are.
TEST(Prefixed, PassesTheReadersAnswersUnchanged)
{
    struct Case {
        const char* what;
        std::size_t kept;
        std::vector<long> script;
        std::vector<unsigned long> rooms;
        std::vector<long> answers;
    };
    // Scripted clamps an answer to the room, so the 65536 pieces come back as 1 and 7.
    const std::vector<Case> cases = {
        {"no kept bytes: short reads and the end", 0, {7, 1, 0}, {10, 10, 10}, {7, 1, 0}},
        {"no kept bytes: a failure", 0, {-1, 4}, {10, 10}, {-1, 4}},
        {"no kept bytes: pieces larger than the room", 0, {65536, 65536}, {1, 7}, {1, 7}},
        {"after kept bytes: the end at once", 3, {0}, {8, 8}, {3, 0}},
        {"after kept bytes: a failure, then bytes", 3, {-1, 2}, {2, 2, 2, 2}, {2, 1, -1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scripted wrapped(c.script);
        const orvex::ByteReader reader = orvex::prefixed(counting_bytes(c.kept, 200), wrapped.reader());
        std::vector<long> answers;
        for (const unsigned long room : c.rooms) {
            answers.push_back(call(reader, room).answer);
        }
        EXPECT_EQ(answers, c.answers);
        // Every call past the kept bytes reached the reader with its room.
        std::vector<unsigned long> reached;
        // Rebuilds the rooms the reader should have seen: calls are served from the kept bytes,
        // each using up to its room, until none are left, and only later calls reach the reader.
        std::size_t kept_left = c.kept;
        for (const unsigned long room : c.rooms) {
            if (kept_left == 0) {
                reached.push_back(room);
            } else {
                kept_left -= std::min<std::size_t>(kept_left, room);
            }
        }
        EXPECT_EQ(wrapped.state->rooms, reached);
    }
}

// The two copies alternate with room 4 and share one position: 4, 4 and 2 kept bytes, then one
// byte from the reader, which is called only once.
TEST(Prefixed, CopiesGoOnFromEachOthersPosition)
{
    Scripted wrapped({1});
    const orvex::ByteReader first = orvex::prefixed(counting_bytes(10, 0), wrapped.reader());
    const orvex::ByteReader second = first;
    std::vector<unsigned char> all;
    for (const orvex::ByteReader* reader : {&first, &second, &first, &second}) {
        const Got got = call(*reader, 4);
        all.insert(all.end(), got.bytes.begin(), got.bytes.end());
    }
    // The ten kept bytes once, then the reader's first byte.
    std::vector<unsigned char> expected = counting_bytes(10, 0);
    expected.push_back(0);
    EXPECT_EQ(all, expected);
    EXPECT_EQ(wrapped.calls(), 1u);
}

// A default ByteReader has no target, so past the two kept bytes the adapter answers -1 instead of
// calling it.
TEST(Prefixed, AnEmptyReaderFailsAfterTheKeptBytes)
{
    const orvex::ByteReader reader = orvex::prefixed(counting_bytes(2, 0), orvex::ByteReader{});
    EXPECT_EQ(call(reader, 5).answer, 2);
    EXPECT_EQ(call(reader, 5).answer, -1);
}

// A Walk whose progress calls are noted with the number of the read call
// they came in.
struct WatchedWalk {
    // `call` is the 1-based number of the read call during which progress ran, because read()
    // counts a call before making it.
    struct Report {
        int call = 0;
        double fraction = -1;
        std::string name;
    };
    orvex::Walk walk;
    std::vector<Report> reports;
    int calls = 0;
    bool answer = true;

    WatchedWalk()
    {
        // The lambda holds `this`, so a WatchedWalk must stay where it was built; a copy would
        // note reports in the original.
        walk.progress = [this](double fraction, const std::string& name) {
            reports.push_back({calls, fraction, name});
            return answer;
        };
    }

    // Calls `reader` `times` times with `room`; the answers.
    std::vector<long> read(const orvex::ByteReader& reader, int times, unsigned long room)
    {
        std::vector<unsigned char> buffer(room);
        std::vector<long> answers;
        for (int i = 0; i < times; ++i) {
            ++calls;
            answers.push_back(reader(buffer.data(), room));
        }
        return answers;
    }

    std::vector<int> report_calls() const
    {
        std::vector<int> at;
        for (const Report& report : reports) {
            at.push_back(report.call);
        }
        return at;
    }
};

// Reports fall due after every 64 calls of room 65536, that is every 4 MiB asked for; with the
// walk's archive and total left as a new Walk has them, each report carries the fraction 0.
TEST(WatchedReader, ReportsOnThe64thCallOf64KiBAndEvery64thAfter)
{
    // The room asked for counts, not what came: a reader that gives one byte
    // a call reports as often.
    for (const long piece : {65536L, 1L}) {
        SCOPED_TRACE(piece);
        WatchedWalk watched;
        Scripted wrapped(std::vector<long>(256, piece));
        const std::vector<long> answers = watched.read(watched.walk.watched(wrapped.reader(), "disc.iso"), 256, 65536);
        EXPECT_EQ(watched.report_calls(), (std::vector<int>{64, 128, 192, 256}));
        for (const WatchedWalk::Report& report : watched.reports) {
            EXPECT_EQ(report.fraction, 0.0);
            EXPECT_EQ(report.name, "disc.iso");
        }
        EXPECT_EQ(answers, std::vector<long>(256, piece));
        EXPECT_EQ(wrapped.calls(), 256u);
        EXPECT_FALSE(watched.walk.cancelled);
    }
}

// 32 calls through each copy add up to the 64 that make one report, so the count lives in state
// both copies share.
TEST(WatchedReader, CopiesShareOneCounter)
{
    WatchedWalk watched;
    Scripted wrapped(std::vector<long>(64, 1));
    const orvex::ByteReader first = watched.walk.watched(wrapped.reader(), "a");
    const orvex::ByteReader second = first;
    watched.read(first, 32, 65536);
    watched.read(second, 32, 65536);
    EXPECT_EQ(watched.report_calls(), (std::vector<int>{64}));
}

// ULONG_MAX reports at once; 4,194,303 is one short of 64 × 65,536, and the single byte of the
// third call brings it to 4,194,304, so the report comes on call 3. The calls are numbered by hand
// because read() is not used here.
TEST(WatchedReader, HugeRoomReportsAtOnceWithoutWrapping)
{
    WatchedWalk watched;
    Scripted wrapped({1, 1, 1});
    const orvex::ByteReader reader = watched.walk.watched(wrapped.reader(), "a");
    std::vector<unsigned char> buffer(1);
    // The counter is never added past its bound: ULONG_MAX reports, and so
    // does the call after a near-full count.
    watched.calls = 1;
    EXPECT_EQ(reader(buffer.data(), ULONG_MAX), 1);
    watched.calls = 2;
    EXPECT_EQ(reader(buffer.data(), 4'194'303), 1);
    watched.calls = 3;
    EXPECT_EQ(reader(buffer.data(), 1), 1);
    EXPECT_EQ(watched.report_calls(), (std::vector<int>{1, 3}));
}

// Four calls are far from the 64 a report needs, so answers of 5, 0, -1 and 3 pass unchanged and
// nothing is reported.
TEST(WatchedReader, PassesShortReadsTheEndAndFailuresUnchanged)
{
    WatchedWalk watched;
    Scripted wrapped({5, 0, -1, 3});
    const std::vector<long> answers = watched.read(watched.walk.watched(wrapped.reader(), "a"), 4, 100);
    EXPECT_EQ(answers, (std::vector<long>{5, 0, -1, 3}));
    EXPECT_TRUE(watched.reports.empty());
}

// 200 full-room calls pass the report points at calls 64, 128 and 192 with no progress set, and
// none of them fails or cancels.
TEST(WatchedReader, WithoutProgressNothingIsReportedAndReadsGoOn)
{
    orvex::Walk walk;
    Scripted wrapped(std::vector<long>(200, 65536));
    const orvex::ByteReader reader = walk.watched(wrapped.reader(), "a");
    std::vector<unsigned char> buffer(65536);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(reader(buffer.data(), buffer.size()), 65536) << i;
    }
    EXPECT_FALSE(walk.cancelled);
}

// In every case the first 63 reads pass through; the 64th, where a report falls due, answers -1
// without calling the reader and leaves the walk cancelled.
TEST(WatchedReader, ACancelFailsTheReportingReadWithoutTheReader)
{
    struct Case {
        const char* what;
        bool cancelled_before;
        bool answer;
        bool cancel_in_callback;
        std::size_t reports;
    };
    const std::vector<Case> cases = {
        {"progress answers false", false, false, false, 1},
        {"progress answers true but cancels", false, true, true, 1},
        // Looked at only when a report falls due, and then progress is not
        // asked.
        {"the walk was cancelled before", true, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WatchedWalk watched;
        watched.walk.cancelled = c.cancelled_before;
        watched.answer = c.answer;
        if (c.cancel_in_callback) {
            // Replaces the constructor's progress: it notes the report, sets the walk's cancelled
            // flag itself, and still answers true.
            watched.walk.progress = [&watched](double, const std::string&) {
                watched.reports.push_back({watched.calls, 0, ""});
                watched.walk.cancelled = true;
                return true;
            };
        }
        Scripted wrapped(std::vector<long>(100, 65536));
        const std::vector<long> answers = watched.read(watched.walk.watched(wrapped.reader(), "a"), 64, 65536);
        std::vector<long> expected(63, 65536);
        expected.push_back(-1);
        EXPECT_EQ(answers, expected);
        EXPECT_EQ(wrapped.calls(), 63u);
        EXPECT_EQ(watched.reports.size(), c.reports);
        EXPECT_TRUE(watched.walk.cancelled);
    }
}

class WatchedArchive : public test_support::FolderTest {};

// 6 MiB stored without compression is read in rooms of 64 KiB, 96 reads and a final end, so
// exactly one report falls due, at call 64.
TEST_F(WatchedArchive, TheFractionIsThePackedBytesOverTheTotalAtMostOne)
{
    write("in/noise.bin", test_support::pattern_bytes(6 << 20, 7));
    test_support::run_tool({"zip", "-q0", path("noise.zip"), "noise.bin"}, path("in"));
    const auto zip_size = static_cast<std::uint64_t>(std::filesystem::file_size(path("noise.zip")));

    // A total of 100 is far below the bytes packed so far, so the fraction is held at 1.0; against
    // the zip's own size about 4 of its 6 MiB are through.
    for (const std::uint64_t total : {std::uint64_t{100}, zip_size}) {
        SCOPED_TRACE(total);
        orvex::ArchiveReader archive;
        ASSERT_TRUE(archive.open_file(path("noise.zip"))) << archive.error;
        orvex::ArchiveReader::Entry entry;
        ASSERT_TRUE(archive.next(entry));
        WatchedWalk watched;
        // The walk takes the fraction from this archive's progress over `total`.
        watched.walk.archive = &archive;
        watched.walk.total = total;
        const orvex::ByteReader reader = watched.walk.watched(archive.entry_stream(), entry.name);
        std::vector<unsigned char> buffer(65536);
        std::uint64_t read = 0;
        // n starts at 1 only to enter the loop; each answer is added after the body, and a -1 is
        // made 0 so a failure ends the loop like the end does.
        for (long n = 1; n > 0; read += static_cast<std::uint64_t>(n)) {
            ++watched.calls;
            n = std::max(reader(buffer.data(), buffer.size()), 0L);
        }
        EXPECT_EQ(read, 6u << 20);
        ASSERT_EQ(watched.reports.size(), 1u);
        const double fraction = watched.reports[0].fraction;
        if (total == 100) {
            EXPECT_EQ(fraction, 1.0);
        } else {
            // 4 MiB and a block of the 6 MiB member are through.
            EXPECT_GT(fraction, 0.6);
            EXPECT_LT(fraction, 0.8);
        }
        EXPECT_EQ(watched.reports[0].name, "noise.bin");
    }
}

// Matching is byte-wise and case-sensitive; an empty suffix always matches, and the six-byte text
// with a NUL inside still ends in .iso.
TEST(WalkNames, EndsWith)
{
    struct Case {
        std::string text;
        std::string suffix;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"a.iso", ".iso", true},  {"iso", ".iso", false},     {".iso", ".iso", true}, {"a.ISO", ".iso", false},
        {"a.iso", "", true},      {"", "", true},             {"", "a", false},       {"game.bin", ".img", false},
        {std::string("a\0.iso", 6), ".iso", true},            {"x.cue", "x.cue", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::ends_with(c.text, c.suffix), c.expected) << c.text << " / " << c.suffix;
    }
}

// Only A to Z change: '@' and '[' sit just outside the capitals, '`' and '{' just outside a to z,
// and the embedded NUL passes through.
TEST(WalkNames, LowerCopyFoldsOnlyAsciiCapitals)
{
    EXPECT_EQ(orvex::lower_copy("DISC1.ISO"), "disc1.iso");
    EXPECT_EQ(orvex::lower_copy("Game/Data/Intro.DAT"), "game/data/intro.dat");
    // Bytes from 0x80 up (UTF-8 of Ä and É here, and a lone 0xC9) stay.
    EXPECT_EQ(orvex::lower_copy("\xC3\x84PFEL \xC3\x89T\xC9"), "\xC3\x84pfel \xC3\x89t\xC9");
    EXPECT_EQ(orvex::lower_copy(std::string("A\0B@[`{", 7)), std::string("a\0b@[`{", 7));
}

class WalkFile : public test_support::FolderTest {
protected:
    // `out` starts as `before`, so appending and a limit already passed can be checked.
    std::vector<unsigned char> read_into(const std::string& name, unsigned long limit, std::string before = "")
    {
        std::vector<unsigned char> out(before.begin(), before.end());
        orvex::read_whole_file(path(name).c_str(), limit, out);
        return out;
    }
};

// Going by the cases, a piece of up to 64 KiB is read while `out` holds no more than the limit:
// limit 100 on 1 MiB gives one piece of 65,536, limit 65,536 gives a second one, 131,072, and
// limit 0 still reads one piece.
TEST_F(WalkFile, ReadsWholeUpToTheLimitAndCutOnePieceAfterIt)
{
    const std::string mib = test_support::pattern_bytes(1 << 20, 3);
    write("100.bin", mib.substr(0, 100));
    write("101.bin", mib.substr(0, 101));
    write("1mib.bin", mib);
    write("empty.bin", "");
    struct Case {
        const char* file;
        unsigned long limit;
        std::size_t expected;
    };
    const std::vector<Case> cases = {
        {"100.bin", 100, 100},        {"101.bin", 100, 101},       {"1mib.bin", 100, 65536},
        {"1mib.bin", 65536, 131072},  {"1mib.bin", 0, 65536},      {"1mib.bin", ULONG_MAX, 1 << 20},
        {"empty.bin", 100, 0},        {"missing.bin", 100, 0},
    };
    for (const Case& c : cases) {
        const std::vector<unsigned char> out = read_into(c.file, c.limit);
        EXPECT_EQ(out.size(), c.expected) << c.file << " limit " << c.limit;
        // Whatever size comes back, it must be the file's own leading bytes.
        EXPECT_EQ(std::string(out.begin(), out.end()), mib.substr(0, out.size())) << c.file;
    }
}

TEST_F(WalkFile, AppendsAndLeavesOutAsItWasWhenNothingCanBeRead)
{
    write("abc.txt", "abc");
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0644), 0);
    std::filesystem::create_directory(path("folder"));
    const auto as_text = [](const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); };
    EXPECT_EQ(as_text(read_into("abc.txt", 100, "xy")), "xyabc");
    // The limit counts what `out` holds: past it already, nothing comes.
    EXPECT_EQ(as_text(read_into("abc.txt", 1, "xy")), "xy");
    // Never waits on a FIFO that no one writes to.
    EXPECT_EQ(as_text(read_into("fifo", 100, "xy")), "xy");
    // A folder and a missing file leave `out` as it was.
    EXPECT_EQ(as_text(read_into("folder", 100, "xy")), "xy");
    EXPECT_EQ(as_text(read_into("missing", 100, "xy")), "xy");
}

} // namespace
