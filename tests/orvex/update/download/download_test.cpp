/*
 * Runs the kit download against the local test server and checks each outcome's success flag,
 * cancel flag, error text, exact curl argument runs, target contents and leftover part file. A
 * table of server behaviours is driven through one loop, each case on its own path with fresh kit
 * settings. Separate tests cover progress fractions, no-cache headers, and cancelling inside a
 * curl run or in the wait before a retry. Others cover a leftover part that is discarded, and the
 * old target surviving a failure or a rename that cannot happen.
 */
#include "tests/orvex/update/download_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using kit_download_test::KitDownloadTest;
using kit_download_test::Outcome;
using kv3test::read_file;
using kv3test::request_field;
using kv3test::write_file;
using testing::StartsWith;

// One server behaviour and what the download makes of it.
struct ServerCase {
    const char* name;
    std::size_t served;          // bytes of the served file
    std::uint64_t expected;      // the expected size handed to the download
    int max_seconds;
    // A JSON value for the server's control; an array gives each request to the path its own
    // behaviour in turn.
    const char* control;         // the behaviours of the served file's path, in turn
    bool ok;
    const char* text;            // the failure text, or how it starts ("" on success)
    bool text_is_start;
    // One entry per curl run, so the length is the number of tries.
    std::vector<bool> runs;      // whether each curl run resumed
    std::size_t kept;            // the bytes of the kept file on success
    bool slow = false;           // the speed rule lowered to 100000 bytes a second for 1 s
    bool closed_port = false;    // the address names a port nothing listens on
};

TEST_F(KitDownloadTest, ServerBehavioursGiveTheirResultTextAndRuns)
{
    // One byte past the size limit that applies without a known size, the 16777216 named in the
    // failure texts.
    const std::size_t big = orvex::sdl::kDownloadLimitWithoutSize + 1;
    // Worked cases: "a drop, resumed" stops at 40000 of 100000, and the second run resumes (true).
    // In "a part that stops growing", 100 bytes arrive, the resumed run adds none, and the failure
    // reports 100000 - 100 = 99900 bytes remaining. A 200 that ignores the range, or a 416 to a
    // resumed ask, adds a third, fresh run.
    const ServerCase cases[] = {
        {"200", 50000, 50000, 0, "{}", true, "", false, {false}, 50000},
        {"200 of unknown size", 50000, 0, 0, "{}", true, "", false, {false}, 50000},
        {"404", 5000, 0, 0, R"({"status": 404})", false, "The requested URL returned error: 404", false, {false}, 0},
        // The empty part is short of the expected size: one retry, which
        // brings nothing more.
        {"404 of a known size", 5000, 5000, 0, R"({"status": 404})", false, "The requested URL returned error: 404",
         false, {false, false}, 0},
        {"a drop, resumed", 100000, 100000, 0, R"([{"drop_after": 40000}])", true, "", false, {false, true}, 100000},
        {"a drop of unknown size, resumed", 100000, 0, 0, R"([{"drop_after": 40000}])", true, "", false,
         {false, true}, 100000},
        {"a 200 that ignores the range: one restart", 100000, 100000, 0,
         R"([{"drop_after": 40000}, {"ignore_range": true}])", true, "", false, {false, true, false}, 100000},
        {"a 416 to a resumed try: one restart", 100000, 100000, 0,
         R"([{"drop_after": 40000}, {"refuse_range": true}])", true, "", false, {false, true, false}, 100000},
        {"a 416 on a fresh try: no retry", 5000, 0, 0, R"({"status": 416})", false,
         "The requested URL returned error: 416", false, {false}, 0},
        {"a stall under a time limit: no retry", 100000, 100000, 1, R"([{"stall_after": 1000}])", false,
         "Operation timed out after", true, {false}, 0},
        {"a trickle under the speed limit, resumed", 200000, 200000, 0, R"([{"trickle": 20000}])", true, "", false,
         {false, true}, 200000, true},
        {"nothing comes twice: the empty part is not resumed", 5000, 5000, 0,
         R"([{"stall_after": 0}, {"stall_after": 0}])", false, "Operation too slow.", true, {false, false}, 0,
         true},
        {"a closed port: tried twice", 0, 0, 0, "{}", false, "Failed to connect to 127.0.0.1 port", true,
         {false, false}, 0, false, true},
        // The resumed ask past the end gets a 416: started over once, the
        // file stays short and did not grow, so it is kept for the caller
        // to judge.
        {"exit 0 short: retried, then kept", 600, 1000, 0, "{}", true, "", false, {false, true, false}, 600},
        {"a part that stops growing", 100000, 100000, 0, R"([{"drop_after": 100}, {"drop_after": 0}])", false,
         "transfer closed with 99900 bytes remaining to read", false, {false, true}, 0},
        {"more than expected", 3000, 1000, 0, "{}", false, "it is larger than the expected 1000 bytes", false,
         {false}, 0},
        {"more than expected without a length", 3000, 1000, 0, R"({"no_length": true})", false,
         "it is larger than the expected 1000 bytes", false, {false}, 0},
        {"more than 16 MiB of unknown size", big, 0, 0, "{}", false,
         "it is larger than 16777216 bytes, the most without a known size", false, {false}, 0},
        {"more than 16 MiB of unknown size without a length", big, 0, 0, R"({"no_length": true})", false,
         "it is larger than 16777216 bytes, the most without a known size", false, {false}, 0},
    };
    // Numbers the cases so that each gets its own path, f1.bin, f2.bin and so on.
    int number = 0;
    for (const ServerCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(args_file());
        std::filesystem::remove(target());
        // The server counts the requests of each path: a path of its own.
        const std::string name = "f" + std::to_string(++number) + ".bin";
        const std::string data = serve(name, c.served);
        server().set_control("{\"/" + name + "\": " + c.control + "}");
        orvex::KitSettings settings;
        if (c.slow) {
            settings.download_slow_bytes_per_second = 100000;
            settings.download_slow_seconds = 1;
        }
        // Set on every case, so a slow case's speed rule does not carry into the next case.
        orvex::set_kit_settings(settings);
        // Only the closed-port case avoids the server, to show a failed connect is tried twice.
        const std::string url = c.closed_port
                                    ? "http://127.0.0.1:" + std::to_string(kv3test::closed_port()) + "/" + name
                                    : server().url("/" + name);

        const Outcome out = fetch(url, c.expected, c.max_seconds);

        EXPECT_EQ(out.ok, c.ok);
        EXPECT_FALSE(out.cancelled);
        if (c.text_is_start) {
            EXPECT_THAT(out.error, StartsWith(c.text));
        } else {
            EXPECT_EQ(out.error, c.text);
        }
        // Whatever curl printed, the error comes back as a single line.
        EXPECT_EQ(out.error.find('\n'), std::string::npos);
        std::string runs;
        for (const bool resume : c.runs) {
            // Each expected run takes the same slow-speed values the case set, so default and
            // lowered rules both show up in the arguments.
            runs += expected_run(url, resume, c.max_seconds, false, "=http", settings.download_slow_bytes_per_second,
                                 settings.download_slow_seconds);
        }
        EXPECT_EQ(args(), runs);
        EXPECT_FALSE(part_left());
        if (c.ok) {
            EXPECT_EQ(read_file(target()), data.substr(0, c.kept));
        } else {
            // Failures leave no target here, since it was removed before the fetch.
            EXPECT_FALSE(std::filesystem::exists(target()));
        }
    }
}

// With an expected size, the fractions rise within 0 to 1 and end above 0. With no expected size,
// the last fraction stays 0, so no fraction is made up without a size.
TEST_F(KitDownloadTest, ProgressIsTheFractionOfTheExpectedSize)
{
    const std::string data = serve("f.bin", 60000);
    server().set_control(R"({"/f.bin": {"trickle": 60000}})");
    for (const std::uint64_t expected : {std::uint64_t{60000}, std::uint64_t{0}}) {
        SCOPED_TRACE(expected);
        std::vector<double> fractions;
        const Outcome out = fetch(server().url("/f.bin"), expected, 0, [&](double fraction) {
            fractions.push_back(fraction);
            return true;
        });
        ASSERT_TRUE(out.ok) << out.error;
        // About 20 calls a second over a transfer of about one second.
        ASSERT_GE(fractions.size(), 5u);
        EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
        EXPECT_GE(fractions.front(), 0.0);
        EXPECT_LE(fractions.back(), 1.0);
        if (expected == 0) {
            EXPECT_EQ(fractions.back(), 0.0);
        } else {
            EXPECT_GT(fractions.back(), 0.0);
            EXPECT_LT(fractions.front(), 1.0);
        }
    }
}

TEST_F(KitDownloadTest, NoCacheHeadersAreSentOnlyWhenAsked)
{
    serve("f.bin", 100);
    const std::string url = server().url("/f.bin");
    ASSERT_TRUE(fetch(url, 0, 0, {}, false, true).ok);
    ASSERT_TRUE(fetch(url, 0, 0, {}, false, false).ok);
    const std::vector<std::string> seen = server().requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(request_field(seen[0], "cache-control"), "no-cache");
    EXPECT_EQ(request_field(seen[0], "pragma"), "no-cache");
    EXPECT_EQ(request_field(seen[1], "cache-control"), "");
    EXPECT_EQ(request_field(seen[1], "user-agent"), "orvex-setup-kit");
    EXPECT_EQ(args(), expected_run(url, false, 0, true) + expected_run(url, false));
}

// The callback returns false on its tenth call (++calls becomes 10), which cancels the run. That
// gives exactly ten calls, the text "canceled", no part file and the old target unchanged.
TEST_F(KitDownloadTest, CancelInARunLeavesNoPartAndTheOldTarget)
{
    serve("f.bin", 100000);
    server().set_control(R"({"/f.bin": {"trickle": 20000}})");
    write_file(target(), "old");
    int calls = 0;
    const Outcome out = fetch(server().url("/f.bin"), 100000, 0, [&](double) { return ++calls < 10; });
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.cancelled);
    EXPECT_EQ(out.error, "canceled");
    EXPECT_EQ(calls, 10);
    EXPECT_FALSE(part_left());
    EXPECT_EQ(read_file(target()), "old");
}

TEST_F(KitDownloadTest, CancelInTheRetryWaitLeavesNoPartAndTheOldTarget)
{
    serve("f.bin", 2000);
    server().set_control(R"({"/f.bin": [{"drop_after": 1000}]})");
    write_file(target(), "old");
    // Raises the number of wait steps so that only a cancel inside the wait keeps the test under
    // the 60 s check.
    orvex::sdl::retry_wait_steps = 100000;
    // The drop ends the first run within moments; a call 300 ms after the
    // half came is in the wait before the next try, here hours long.
    std::optional<std::chrono::steady_clock::time_point> half_since;
    const auto start = std::chrono::steady_clock::now();
    const Outcome out = fetch(server().url("/f.bin"), 2000, 0, [&](double fraction) {
        const auto now = std::chrono::steady_clock::now();
        // 0.5 is the 1000-byte drop point of the 2000 expected, reached at the end of the first
        // run.
        if (fraction == 0.5 && !half_since) {
            half_since = now;
        }
        return !half_since || now - *half_since < std::chrono::milliseconds(300);
    });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << "only the whole wait takes this long";
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.cancelled);
    EXPECT_EQ(out.error, "canceled");
    // A single request shows the cancel landed before the second try began.
    EXPECT_EQ(server().requests().size(), 1u);
    EXPECT_FALSE(part_left());
    EXPECT_EQ(read_file(target()), "old");
}

// A 3000-byte part left from before is not resumed: the one request has no range field, and the
// target equals the served data.
TEST_F(KitDownloadTest, LeftoverPartIsRemovedAndNeverResumed)
{
    const std::string data = serve("f.bin", 5000);
    write_file(part(), std::string(3000, 'x'));
    const Outcome out = fetch(server().url("/f.bin"), 5000);
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(read_file(target()), data);
    const std::vector<std::string> seen = server().requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(request_field(seen[0], "range"), "");
}

TEST_F(KitDownloadTest, FailuresKeepTheOldTarget)
{
    serve("f.bin", 5000);
    server().set_control(R"({"/f.bin": {"status": 404}})");
    write_file(target(), "old");
    std::string error = "before";
    bool cancelled = false;
    // Called directly so the caller's error string, set beforehand, is seen overwritten with the
    // failure text.
    EXPECT_FALSE(orvex::sdl::download(server().url("/f.bin"), target(), 0, 0, false, {}, &error, &cancelled, false));
    EXPECT_EQ(error, "The requested URL returned error: 404");
    EXPECT_EQ(read_file(target()), "old");
    EXPECT_FALSE(part_left());
}

// Success clears the cancelled flag but leaves the error string as it was, so it means something
// only after a failure.
TEST_F(KitDownloadTest, SuccessLeavesTheErrorTextAsItWas)
{
    serve("f.bin", 10);
    std::string error = "from before";
    bool cancelled = true;
    EXPECT_TRUE(orvex::sdl::download(server().url("/f.bin"), target(), 10, 0, false, {}, &error, &cancelled, false));
    EXPECT_EQ(error, "from before");
    EXPECT_FALSE(cancelled);
}

TEST_F(KitDownloadTest, TargetThatCannotBeReplacedIsKept)
{
    serve("f.bin", 100);
    // A folder that is not empty cannot be renamed over.
    write_file(std::filesystem::path(target()) / "inside.txt", "kept");
    const Outcome out = fetch(server().url("/f.bin"), 100);
    EXPECT_FALSE(out.ok);
    EXPECT_THAT(out.error, StartsWith("the download could not be kept: "));
    EXPECT_GT(out.error.size(), std::string("the download could not be kept: ").size());
    EXPECT_EQ(read_file(std::filesystem::path(target()) / "inside.txt"), "kept");
    EXPECT_FALSE(part_left());
}

TEST_F(KitDownloadTest, NoCurlRunWithoutACleanStart)
{
    // Every refusal before the runs leaves the argument file untouched.
    const Outcome out = fetch("ftp://127.0.0.1/x", 0);
    EXPECT_EQ(out.error, "not an https:// address");
    EXPECT_FALSE(std::filesystem::exists(args_file()));
}

} // namespace
