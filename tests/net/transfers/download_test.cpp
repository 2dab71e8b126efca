/*
 * Drives sdlfe::download_to against the fixture's HTTP server, whose JSON control per path makes
 * it drop, trickle, stall, refuse ranges or answer with a status. Each test checks the result, the
 * canceled flag, the error text and the stdout log. It reads the server's recorded requests to see
 * which Range headers were sent, so resuming and restarting show as a list like {"",
 * "bytes=40000-"}. The fixture shortens the retry wait and puts back both module globals it or a
 * test changes. The failing cases check that no .part file is left behind and that an earlier
 * target survives.
 */
#include "net/transfers/download.h"

#include "net/closing.h"
#include "net/process/player_words.h"
#include "startup/settings.h"
#include "tests/net/net_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using kv3test::request_field;
using testing::HasSubstr;
using testing::StartsWith;

class DownloadTest : public kv3test::NetTest {
protected:
    // Base setup runs first. Every download here writes to out.bin in the test folder.
    void SetUp() override
    {
        NetTest::SetUp();
        // Retries wait one 100 ms step here instead of five seconds.
        sdlfe::retry_wait_steps = 1;
        target_ = (folder() / "out.bin").string();
    }
    // Puts back the launcher's values. 50 steps of 100 ms is the five-second wait, and 4 << 30 is
    // 4294967296 bytes (4 GiB), the ceiling that WithoutAListedSizeTheCeilingHolds lowers to 1000.
    void TearDown() override
    {
        sdlfe::retry_wait_steps = 50;
        sdlfe::unlisted_size_ceiling = std::uint64_t{4} << 30;
        NetTest::TearDown();
    }

    // Everything one download_to call reports, plus what it printed to stdout, which is where the
    // retry and restart lines appear.
    struct Outcome {
        bool ok = false;
        bool canceled = false;
        std::string error;
        std::string log;
    };

    Outcome download(std::string const& path, std::uint64_t expected, sdlfe::DownloadProgress const& progress = {},
                     bool allow_file = false)
    {
        Outcome outcome;
        // Stdout is captured around this call only, so the log holds just this download's lines.
        testing::internal::CaptureStdout();
        outcome.ok = sdlfe::download_to(path.rfind("file://", 0) == 0 ? path : server().url(path), target_, expected,
                                        progress, outcome.error, outcome.canceled, allow_file);
        outcome.log = testing::internal::GetCapturedStdout();
        return outcome;
    }

    // Gives the Range header of each request the server has seen, in order. A request without one
    // shows as "", as the full first request does.
    std::vector<std::string> ranges() const
    {
        std::vector<std::string> seen;
        for (std::string const& line : server().requests()) seen.push_back(request_field(line, "range"));
        return seen;
    }

    // The partial file is target_ with .part appended; finding it after a call means it was left
    // behind.
    bool part_left() const { return std::filesystem::exists(target_ + ".part"); }

    std::string target_;
};

// One request without Range fetches all 200000 bytes. The callback must be called at least once
// with a fraction in 0..1, and its final flag is never true in these calls.
TEST_F(DownloadTest, WholeFileArrivesWithProgress)
{
    std::string const data = serve("pkg.zip", 200000);
    std::vector<std::uint64_t> bytes;
    bool final_seen = false;
    Outcome const out = download("/pkg.zip", data.size(), [&](double fraction, std::uint64_t got, bool final) {
        EXPECT_GE(fraction, 0.0);
        EXPECT_LE(fraction, 1.0);
        bytes.push_back(got);
        final_seen = final_seen || final;
        return true;
    });
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_FALSE(out.canceled);
    EXPECT_EQ(read_file(target_), data);
    EXPECT_FALSE(part_left());
    EXPECT_FALSE(bytes.empty());
    EXPECT_FALSE(final_seen);
    EXPECT_EQ(ranges(), std::vector<std::string>{""});
    EXPECT_EQ(request_field(server().requests()[0], "user-agent"), "KV3-Rewrought-launcher");
}

TEST_F(DownloadTest, TrickleReportsGrowingSizes)
{
    std::string const data = serve("slow.bin", 30000);
    // The trickle control slows the server's sending, so a 30000-byte file must bring at least
    // three progress reports with sizes that never shrink.
    server().set_control(R"({"/slow.bin": {"trickle": 40000}})");
    std::vector<std::uint64_t> bytes;
    std::vector<double> fractions;
    Outcome const out = download("/slow.bin", data.size(), [&](double fraction, std::uint64_t got, bool) {
        bytes.push_back(got);
        fractions.push_back(fraction);
        return true;
    });
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(read_file(target_), data);
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_TRUE(std::is_sorted(bytes.begin(), bytes.end()));
    EXPECT_LT(bytes.front(), data.size());
    EXPECT_GT(bytes.back(), 0u);
    // The fraction is got divided by the listed size: a last report of 15000 of 30000 bytes would
    // give 0.5.
    EXPECT_DOUBLE_EQ(fractions.back(), static_cast<double>(bytes.back()) / data.size());
}

TEST_F(DownloadTest, UnknownSizeReportsNoFraction)
{
    std::string const data = serve("slow.bin", 20000);
    server().set_control(R"({"/slow.bin": {"trickle": 40000}})");
    bool any_bytes = false;
    // With expected 0 no fraction can be formed, so every call passes 0.0 while got still rises.
    Outcome const out = download("/slow.bin", 0, [&](double fraction, std::uint64_t got, bool) {
        EXPECT_EQ(fraction, 0.0);
        any_bytes = any_bytes || got > 0;
        return true;
    });
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_TRUE(any_bytes);
}

TEST_F(DownloadTest, DropIsResumedFromWhatArrived)
{
    std::string const data = serve("pkg.zip", 100000);
    // A list of controls is used one element per request. The first response is cut at 40000
    // bytes, and the second, past the list's end, is served in full.
    server().set_control(R"({"/pkg.zip": [{"drop_after": 40000}]})");
    Outcome const out = download("/pkg.zip", data.size());
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(read_file(target_), data);
    EXPECT_EQ(ranges(), (std::vector<std::string>{"", "bytes=40000-"}));
    // Exit code 18 is curl's partial-transfer code. The line says 5 s even though SetUp shortened
    // the real wait.
    EXPECT_EQ(out.log, "kv3: launcher: download: " + server().url("/pkg.zip") +
                           " stopped at 40000 bytes (curl 18); trying again in 5 s\n");
}

// The first run drops at 40000 bytes and the resumed run brings nothing, so the file did not grow.
// The download stops after two requests instead of five. The error is curl's own text: 100000 -
// 40000 = 60000 bytes remaining. Neither the partial file nor a target is left.
TEST_F(DownloadTest, RetriesOnlyWhileTheFileGrows)
{
    serve("pkg.zip", 100000);
    // Second run: resumed, but nothing more arrives.
    server().set_control(R"({"/pkg.zip": [{"drop_after": 40000}, {"drop_after": 0}, {}]})");
    Outcome const out = download("/pkg.zip", 100000);
    EXPECT_FALSE(out.ok);
    EXPECT_FALSE(out.canceled);
    EXPECT_EQ(out.error, "transfer closed with 60000 bytes remaining to read");
    EXPECT_EQ(ranges().size(), 2u);
    EXPECT_FALSE(part_left());
    EXPECT_FALSE(std::filesystem::exists(target_));
}

TEST_F(DownloadTest, AtMostFiveRuns)
{
    serve("pkg.zip", 100000);
    // A single object rather than a list applies to every request, so each run adds exactly 1000
    // bytes.
    server().set_control(R"({"/pkg.zip": {"drop_after": 1000}})");
    Outcome const out = download("/pkg.zip", 100000);
    EXPECT_FALSE(out.ok);
    // The file grows on every run, so only the count ends the retries: five requests, each
    // resuming where the last stopped.
    EXPECT_EQ(ranges(), (std::vector<std::string>{"", "bytes=1000-", "bytes=2000-", "bytes=3000-", "bytes=4000-"}));
    EXPECT_THAT(out.error, StartsWith("transfer closed with"));
    EXPECT_FALSE(part_left());
}

// Holds the trace name, the server control, the expected result, the Range headers expected in
// order, and the error expected when ok is false.
struct RestartCase {
    char const* name;
    char const* control;
    bool ok;
    std::vector<std::string> ranges;
    char const* error;
};

// A 416 reply, or a server ignoring Range (curl exit 33), makes download_to drop what it has and
// ask once more from byte 0. A second refusal after that restart fails instead of restarting
// again. A 404 fails on its first request with no retry.
TEST_F(DownloadTest, ServerThatWillNotResumeIsAskedOnceFromTheStart)
{
    std::string const data = serve("pkg.zip", 50000);
    RestartCase const cases[] = {
        {"416 restarts", R"({"/pkg.zip": [{"drop_after": 1000}, {"refuse_range": true}]})", true,
         {"", "bytes=1000-", ""}, ""},
        {"range ignored (curl 33) restarts", R"({"/pkg.zip": [{"drop_after": 1000}, {"ignore_range": true}]})", true,
         {"", "bytes=1000-", ""}, ""},
        {"a second 416 fails",
         R"({"/pkg.zip": [{"drop_after": 1000}, {"refuse_range": true}, {"drop_after": 2000}, {"refuse_range": true}]})",
         false, {"", "bytes=1000-", "", "bytes=2000-"}, "The requested URL returned error: 416"},
        {"404 is never retried", R"({"/pkg.zip": {"status": 404}})", false, {""},
         "The requested URL returned error: 404"},
    };
    for (RestartCase const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server per case, serving the fixture's files, starts with an empty request list
        // and a fresh control list.
        kv3test::HttpServer fresh(served());
        ASSERT_TRUE(fresh.running());
        fresh.set_control(c.control);
        std::string error;
        bool canceled = false;
        testing::internal::CaptureStdout();
        bool const ok = sdlfe::download_to(fresh.url("/pkg.zip"), target_, data.size(), {}, error, canceled, false);
        std::string const log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(ok, c.ok) << error;
        EXPECT_FALSE(canceled);
        std::vector<std::string> seen;
        for (std::string const& line : fresh.requests()) seen.push_back(request_field(line, "range"));
        EXPECT_EQ(seen, c.ranges);
        if (c.ok) {
            EXPECT_EQ(read_file(target_), data);
            EXPECT_THAT(log, HasSubstr("kv3: launcher: download: " + fresh.url("/pkg.zip") +
                                       " will not resume; starting it over\n"));
        } else {
            EXPECT_EQ(error, c.error);
        }
        EXPECT_FALSE(part_left());
        // Removes the target so the next case starts without an earlier copy.
        std::filesystem::remove(target_);
    }
}

// A refused connection is curl exit 7. It gets a retry line at 0 bytes, and the error keeps curl's
// own text, including the port.
TEST_F(DownloadTest, ClosedPortIsTriedTwice)
{
    int const port = kv3test::closed_port();
    std::string error;
    bool canceled = false;
    testing::internal::CaptureStdout();
    bool const ok = sdlfe::download_to("http://127.0.0.1:" + std::to_string(port) + "/x", target_, 10, {}, error,
                                       canceled, false);
    std::string const log = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    EXPECT_THAT(error, StartsWith("Failed to connect to 127.0.0.1 port " + std::to_string(port)));
    EXPECT_THAT(log, HasSubstr("stopped at 0 bytes (curl 7); trying again in 5 s"));
    EXPECT_FALSE(part_left());
}

TEST_F(DownloadTest, ShortFileIsRetriedThenKept)
{
    // curl ends well, but the file is shorter than the release said. The
    // resume asks past the end (416), which starts it over once; then it
    // no longer grows and what came is kept for the caller's hash check.
    std::string const data = serve("pkg.zip", 1000);
    Outcome const out = download("/pkg.zip", 2000);
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(read_file(target_), data);
    // The list shows the full request, the resume at byte 1000 that the server refuses, and the
    // one fresh request.
    EXPECT_EQ(ranges(), (std::vector<std::string>{"", "bytes=1000-", ""}));
    EXPECT_THAT(out.log, HasSubstr("stopped at 1000 bytes (curl 18)"));
}

// The target holds "the old copy" before each call. Over HTTP, a file passing its listed 1000
// bytes is asked for once more from the start, then refused, and the old copy stays. A local file
// is refused without any request.
TEST_F(DownloadTest, FileLargerThanListedIsNeverKept)
{
    serve("pkg.zip", 100000);
    write_file(folder() / "local.zip", std::string(5000, 'l'));
    struct Case {
        char const* name;
        std::string address;
        char const* control;
        std::size_t requests;  // asked once more from the start
    };
    Case const cases[] = {
        {"its length says so", "/pkg.zip", "{}", 2},
        {"no length", "/pkg.zip", R"({"/pkg.zip": {"no_length": true}})", 2},
        {"no length, and it never ends", "/pkg.zip",
         R"({"/pkg.zip": {"no_length": true, "stall_after": 50000, "stall_seconds": 120}})", 2},
        {"a local file", "file://" + (folder() / "local.zip").string(), "{}", 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        server().set_control(c.control);
        std::size_t const asked_before = server().requests().size();
        write_file(target_, "the old copy");
        Outcome const out = download(c.address, 1000, {}, true);
        EXPECT_FALSE(out.ok);
        EXPECT_FALSE(out.canceled);
        EXPECT_EQ(out.error, "it arrived damaged: larger than its listed 1000 bytes");
        EXPECT_EQ(server().requests().size() - asked_before, c.requests);
        // Only the HTTP cases restart, so only they print the restart line.
        if (c.requests > 1) {
            EXPECT_THAT(out.log, HasSubstr("kv3: launcher: download: " + server().url(c.address) +
                                           " is larger than its listed 1000 bytes; starting it over\n"));
        }
        EXPECT_EQ(read_file(target_), "the old copy");
        EXPECT_FALSE(part_left());
    }
}

// With no listed size (expected 0), a file may have at most unlisted_size_ceiling bytes. Exactly
// 1000 is kept. Anything larger is refused with the ceiling error and is not asked for again,
// unlike a file over its listed size.
TEST_F(DownloadTest, WithoutAListedSizeTheCeilingHolds)
{
    sdlfe::unlisted_size_ceiling = 1000;  // 4 GiB in the launcher
    write_file(folder() / "local.zip", std::string(5000, 'l'));
    struct Case {
        char const* name;
        std::string address;
        std::size_t size;
        char const* control;
        bool kept;
    };
    Case const cases[] = {
        {"up to the ceiling", "/pkg.zip", 1000, "{}", true},
        {"its length says more", "/pkg.zip", 5000, "{}", false},
        {"no length", "/pkg.zip", 5000, R"({"/pkg.zip": {"no_length": true}})", false},
        {"no length, and it never ends", "/pkg.zip", 100000,
         R"({"/pkg.zip": {"no_length": true, "stall_after": 20000, "stall_seconds": 120}})", false},
        {"a local file", "file://" + (folder() / "local.zip").string(), 0, "{}", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Serving pkg.zip again for each case sets its size. The local case serves nothing and
        // reads the 5000-byte local.zip instead.
        std::string const data = c.size > 0 ? serve("pkg.zip", c.size) : "";
        server().set_control(c.control);
        std::size_t const asked_before = server().requests().size();
        write_file(target_, "the old copy");
        Outcome const out = download(c.address, 0, {}, true);
        EXPECT_EQ(out.ok, c.kept) << out.error;
        EXPECT_FALSE(out.canceled);
        EXPECT_FALSE(part_left());
        if (c.kept) {
            EXPECT_EQ(read_file(target_), data);
            continue;
        }
        EXPECT_EQ(out.error, "it arrived damaged: larger than the 1000 bytes a file without a listed size may have");
        // failure_words turns this size error into the shorter sentence checked here.
        EXPECT_EQ(sdlfe::failure_words(out.error), "The file arrived damaged");
        // At most one request per case; the local-file case makes none.
        EXPECT_LE(server().requests().size() - asked_before, 1u) << "not asked again";
        EXPECT_EQ(read_file(target_), "the old copy");
    }
}

// A listed size above largest_listed_size, up to UINT64_MAX, fails before any request with the
// disk-space error. Exactly largest_listed_size is sent, and since only 1000 bytes are served the
// result is kept.
TEST_F(DownloadTest, AListedSizeCurlCannotTakeIsRefusedAtOnce)
{
    serve("pkg.zip", 1000);
    struct Case {
        std::uint64_t listed;
        bool asked;
    };
    for (Case const c : {Case{sdlfe::largest_listed_size + 1, false}, Case{UINT64_MAX, false},
                         Case{sdlfe::largest_listed_size, true}}) {
        SCOPED_TRACE(c.listed);
        std::size_t const asked_before = server().requests().size();
        write_file(target_, "the old copy");
        Outcome const out = download("/pkg.zip", c.listed);
        EXPECT_EQ(server().requests().size() > asked_before, c.asked);
        if (c.asked) {
            // curl takes the bound; what came is kept for the caller's hash check.
            EXPECT_TRUE(out.ok) << out.error;
            continue;
        }
        EXPECT_FALSE(out.ok);
        EXPECT_FALSE(out.canceled);
        EXPECT_EQ(out.error, "its listed size, " + std::to_string(c.listed) +
                                 " bytes, is more than any disk has space for");
        EXPECT_EQ(sdlfe::failure_words(out.error), "There is no room for it on the disk");
        EXPECT_EQ(read_file(target_), "the old copy");
        EXPECT_FALSE(part_left());
    }
}

TEST_F(DownloadTest, CallbackCancels)
{
    serve("slow.bin", 100000);
    server().set_control(R"({"/slow.bin": {"trickle": 20000}})");
    write_file(target_, "the old copy");
    // The callback returns true only while got is 0, so the first report with bytes cancels. The
    // error reads "canceled", the partial file is removed and the old copy stays.
    Outcome const out = download("/slow.bin", 100000, [](double, std::uint64_t got, bool) { return got == 0; });
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.canceled);
    EXPECT_EQ(out.error, "canceled");
    EXPECT_FALSE(part_left());
    EXPECT_EQ(read_file(target_), "the old copy");
}

TEST_F(DownloadTest, CallbackCancelsDuringTheRetryWait)
{
    serve("pkg.zip", 100000);
    server().set_control(R"({"/pkg.zip": [{"drop_after": 1000}]})");
    // 100000 steps of 100 ms is 10000 s, so the call can only end through the callback. The
    // callback must therefore still be called during the wait.
    sdlfe::retry_wait_steps = 100000;  // the wait would never end by itself
    int calls_after_drop = 0;
    Outcome const out = download("/pkg.zip", 100000, [&](double, std::uint64_t got, bool) {
        // Counts only reports made after the first request stopped at 1000 bytes, and the fifth
        // one cancels.
        if (server().requests().size() == 1 && got == 1000) ++calls_after_drop;
        return calls_after_drop < 5;
    });
    // The retry line comes only once the run has ended and the wait begun.
    EXPECT_THAT(out.log, HasSubstr("stopped at 1000 bytes (curl 18); trying again"));
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.canceled);
    EXPECT_EQ(out.error, "canceled");
    // No second request: the cancel came before the retry.
    EXPECT_EQ(server().requests().size(), 1u);
    EXPECT_FALSE(part_left());
}

TEST_F(DownloadTest, ClosingTheLauncherCancels)
{
    serve("slow.bin", 100000);
    server().set_control(R"({"/slow.bin": {"trickle": 20000}})");
    Outcome const out = download("/slow.bin", 100000, [](double, std::uint64_t got, bool) {
        // set_closing(true) stops the download even though this callback keeps returning true.
        if (got > 0) sdlfe::set_closing(true);
        return true;
    });
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.canceled);
    EXPECT_EQ(out.error, "canceled");
    EXPECT_FALSE(part_left());
}

// A 404 on the first call leaves the old copy in place. The second call is past the one-element
// control list, so it succeeds and replaces the copy.
TEST_F(DownloadTest, TargetIsReplacedOnlyByACompleteDownload)
{
    std::string const data = serve("pkg.zip", 5000);
    write_file(target_, "the old copy");
    server().set_control(R"({"/pkg.zip": [{"status": 404}]})");
    EXPECT_FALSE(download("/pkg.zip", data.size()).ok);
    EXPECT_EQ(read_file(target_), "the old copy");

    Outcome const out = download("/pkg.zip", data.size());
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(read_file(target_), data);
}

TEST_F(DownloadTest, TargetThatCannotBeReplacedIsLeftAlone)
{
    serve("pkg.zip", 5000);
    // A folder stands where the finished file must go. The call fails with the "could not be kept"
    // prefix, the .part file is cleared, and the folder's content stays untouched.
    std::filesystem::create_directories(target_);
    write_file(std::filesystem::path(target_) / "keep.txt", "mine");
    Outcome const out = download("/pkg.zip", 5000);
    EXPECT_FALSE(out.ok);
    EXPECT_FALSE(out.canceled);
    EXPECT_THAT(out.error, StartsWith("the download could not be kept: "));
    EXPECT_FALSE(part_left());
    EXPECT_EQ(read_file(std::filesystem::path(target_) / "keep.txt"), "mine");
}

TEST_F(DownloadTest, FileAddresses)
{
    write_file(folder() / "local.zip", "local bytes");
    std::string const url = "file://" + (folder() / "local.zip").string();
    Outcome refused = download(url, 0);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "not an https address");

    Outcome const copied = download(url, 0, {}, true);
    ASSERT_TRUE(copied.ok) << copied.error;
    EXPECT_EQ(read_file(target_), "local bytes");

    // Never retried: a missing file fails at once, without a retry line.
    Outcome const missing = download("file://" + (folder() / "missing.zip").string(), 0, {}, true);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.log, "");
    EXPECT_FALSE(part_left());
}

TEST_F(DownloadTest, AnAddressIsNeverReadAsAnOption)
{
    std::string error;
    bool canceled = false;
    // An address shaped like a curl flag is not taken as an option; the call fails and no target
    // appears.
    EXPECT_FALSE(sdlfe::download_to("--version", target_, 0, {}, error, canceled, false));
    EXPECT_FALSE(std::filesystem::exists(target_));
}

// The one test that waits for real: curl's own stall rule, whose shortest
// setting is 15 seconds. The stalled run is given up and resumed. Few bytes
// come before the stall, so curl's speed (its average over the last five
// seconds) is below the limit from the start and the wait is no longer.
TEST_F(DownloadTest, SlowStalledTransferIsGivenUpAndResumed)
{
    std::string const data = serve("pkg.zip", 100000);
    server().set_control(R"({"/pkg.zip": [{"stall_after": 100, "stall_seconds": 60}]})");
    // The lowest stall rule: under 1000 bytes per second for 15 s.
    std::string const lowest = R"({"download_slow_seconds": 15, "download_slow_bytes_per_second": 1000})";
    std::vector<std::string> lines;
    sdlfe::own::apply_settings_text(lowest, "test settings", lines);
    Outcome const out = download("/pkg.zip", data.size());
    // Reset comes before the ASSERT, so a failed download still leaves the default settings for
    // later tests.
    sdlfe::own::reset_settings();
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(read_file(target_), data);
    // Exit code 28 is curl's timeout code. The resume starts at byte 100, where the stall began.
    EXPECT_EQ(ranges(), (std::vector<std::string>{"", "bytes=100-"}));
    EXPECT_THAT(out.log, HasSubstr("stopped at 100 bytes (curl 28)"));
}

}  // namespace
