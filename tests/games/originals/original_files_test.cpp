/*
 * Tests getting a game's original files. They cover the slow-download rule read from settings, the
 * adapters that put setup and download progress on one 0 to 1 bar, fetch_sources trying listed
 * sources in order against a local test HTTP server, and get_original driving a scripted test game
 * through its shared, search, look and install asks before falling back to a download. The
 * Originals fixture serves random files, calls fetch_sources with sentinel outputs and captures
 * the stdout log. GetOriginal builds on it: it writes the game script, records every progress call
 * and reads back the asks the game received. Both set retry_wait_steps and reset the settings in
 * SetUp, and TearDown restores retry_wait_steps to 50.
 */
#include "games/originals/original_files.h"

#include "games/originals/slow_rule.h"
#include "games/work_folders.h"
#include "net/transfers/download.h"
#include "orvex/checks/sha256.h"
#include "startup/settings.h"
#include "tests/net/net_fixture.h"
#include "tests/support/env_var.h"
#include "tests/support/slow_rule_cases.h"
#include "tests/support/test_game.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kv3test::EnvVar;
using sdlfe::games::Done;
using Original = upgrades::update::CatalogGame::Original;
using Calls = std::vector<std::pair<double, std::string>>;

// ---- the rule from the settings ----

TEST(SlowRule, TimesAreDividedOnlyForTheLocalTestServer)
{
    // Start from the default settings so the shared helper sees the built-in rule, not one an
    // earlier test applied.
    sdlfe::own::reset_settings();
    kv3test::expect_times_divided_only_for_the_local_server(sdlfe::games::slow_rule, "KV3_SWITCH_DIVIDE",
                                                            "KV3_DOWNLOAD_LOCAL_HTTP", "1");
    std::vector<std::string> lines;
    // The settings give seconds and the rule holds milliseconds: 90 becomes 90000, and a max of 0
    // stays 0.
    sdlfe::own::apply_settings_text(R"({"download_switch_after_seconds": 90, "download_switch_max_seconds": 0,
                                        "download_switch_bytes_per_second": 1000})",
                                    "test", lines);
    const orvex::SlowRule rule = sdlfe::games::slow_rule();
    EXPECT_EQ(rule.after_ms, 90000);
    EXPECT_EQ(rule.max_ms, 0);
    EXPECT_EQ(rule.bytes_per_second, 1000);
    // Reset again so this 90 s rule does not reach later tests in the same process.
    sdlfe::own::reset_settings();
}

// ---- the progress adapters ----

TEST(OriginalProgress, AdaptersPlaceTheStepOnTheBarWithin0To1)
{
    // The callback records each call and returns `answer`, so a case can check both what an
    // adapter passed on and whether it hands the job's stop back.
    Calls calls;
    bool answer = true;
    const sdlfe::games::StageProgress progress = [&](double fraction, const std::string& text) {
        calls.emplace_back(fraction, text);
        return answer;
    };
    // Builds a message with only the fraction and the stage set; the adapters under test read just
    // these two.
    const auto message = [](double fraction, const std::string& stage) {
        orvex::SetupMessage made;
        made.fraction = fraction;
        made.stage = stage;
        return made;
    };
    // NaN and out-of-range fractions check the clamping; the expectations show NaN lands at the
    // bottom of each adapter's range.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // `heard` is the one fraction and text the job's callback should receive for `message`.
    struct Case {
        const char* name;
        sdlfe::games::SetupProgress adapter;
        orvex::SetupMessage message;
        std::pair<double, std::string> heard;
    };
    // Worked values: the share adapter puts f at start plus f times width, so 0.6 + 0.5 × 0.1 =
    // 0.65 and 0.7 + 0.5 × 0.3 = 0.85. At 2.5 the expected value is the top, 0.7 + 0.3 = 1. At -1
    // or NaN it is the start, 0.6. Shared and search always report 0, and search puts in its own
    // text when the stage is empty. Own install passes the fraction kept within 0 to 1.
    const Case cases[] = {
        {"shared", sdlfe::games::shared_progress(progress), message(0.5, "Copying"), {0, "Copying"}},
        {"search", sdlfe::games::search_progress(progress), message(0.5, "Drive D:"), {0, "Drive D:"}},
        {"search, no stage", sdlfe::games::search_progress(progress), message(0.5, ""),
         {0, "Looking for your copy of the game"}},
        {"own install", sdlfe::games::own_install_progress(progress), message(0.25, "Copying"), {0.25, "Copying"}},
        {"own install above 1", sdlfe::games::own_install_progress(progress), message(2.5, "a"), {1, "a"}},
        {"own install below 0", sdlfe::games::own_install_progress(progress), message(-1, "a"), {0, "a"}},
        {"own install NaN", sdlfe::games::own_install_progress(progress), message(nan, "a"), {0, "a"}},
        {"look at the download", sdlfe::games::setup_share_progress(progress, 0.6, 0.1), message(0.5, "Looking"),
         {0.65, "Looking"}},
        {"install the download", sdlfe::games::setup_share_progress(progress, 0.7, 0.3), message(0.5, "b"),
         {0.85, "b"}},
        {"share above 1", sdlfe::games::setup_share_progress(progress, 0.7, 0.3), message(2.5, "b"), {1, "b"}},
        {"share below 0", sdlfe::games::setup_share_progress(progress, 0.6, 0.1), message(-1, "b"), {0.6, "b"}},
        {"share NaN", sdlfe::games::setup_share_progress(progress, 0.6, 0.1), message(nan, "b"), {0.6, "b"}},
    };
    // Each case runs twice, first with the callback answering true and then false, so both returns
    // are checked and exactly two calls are recorded.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        answer = true;
        EXPECT_TRUE(c.adapter(c.message));
        answer = false;
        EXPECT_FALSE(c.adapter(c.message)) << "the job's stop is handed back";
        // ASSERT ends the case before calls[0] is read when the adapter did not call through
        // exactly twice.
        ASSERT_EQ(calls.size(), 2u);
        // NEAR rather than EQ, since 0.6 + 0.05 is not exactly 0.65 in binary floating point.
        EXPECT_NEAR(calls[0].first, c.heard.first, 1e-12);
        EXPECT_EQ(calls[0].second, c.heard.second);
    }
    // Without the job's callback every adapter goes on.
    EXPECT_TRUE(sdlfe::games::shared_progress({})(message(0, "")));
    // An empty StageProgress must be checked before it is called; each adapter then answers true.
    EXPECT_TRUE(sdlfe::games::search_progress({})(message(0, "")));
    EXPECT_TRUE(sdlfe::games::own_install_progress({})(message(0, "")));
    EXPECT_TRUE(sdlfe::games::setup_share_progress({}, 0.6, 0.1)(message(0, "")));
}

// The recorded calls show the download takes the bar from 0 to 0.6: 0.5 gives 0.3, 1 gives 0.6, 7
// is capped at 0.6 and NaN gives 0.
TEST(OriginalProgress, TheDownloadFeedsTheMeter)
{
    Calls calls;
    bool answer = true;
    const sdlfe::games::StageProgress progress = [&](double fraction, const std::string& text) {
        calls.emplace_back(fraction, text);
        return answer;
    };
    std::vector<std::uint64_t> sized;
    int unsized = 0;
    sdlfe::games::Meter meter;
    meter.sized = [&](std::uint64_t bytes) { sized.push_back(bytes); };
    meter.unsized = [&]() { ++unsized; };
    const sdlfe::games::FetchProgress adapter = sdlfe::games::download_progress(progress, &meter);
    EXPECT_TRUE(adapter(0.5, 500, "Getting"));
    EXPECT_TRUE(adapter(0, 0, "Getting"));
    EXPECT_TRUE(adapter(7, 900, "Getting"));
    EXPECT_TRUE(adapter(std::numeric_limits<double>::quiet_NaN(), 900, "Getting"));
    answer = false;
    EXPECT_FALSE(adapter(1, 0, "Checking"));
    // A nullopt text reaches neither the job's callback (five calls recorded for six adapter
    // calls) nor its stop, though `answer` is still false.
    EXPECT_TRUE(adapter(0, 0, std::nullopt)) << "the end of a download is never a stop";
    EXPECT_EQ(calls, (Calls{{0.3, "Getting"}, {0, "Getting"}, {0.6, "Getting"}, {0, "Getting"}, {0.6, "Checking"}}));
    // Non-zero byte counts go to meter.sized, repeats included (900 twice). Of the three calls
    // with zero bytes, just one counts as unsized.
    EXPECT_EQ(sized, (std::vector<std::uint64_t>{500, 900, 900}));
    EXPECT_EQ(unsized, 1);

    // No meter, or a meter without hooks, and no callback.
    sdlfe::games::Meter bare;
    // A Meter whose hooks are empty, and a null meter pointer, must both be tolerated with no
    // callback.
    EXPECT_TRUE(sdlfe::games::download_progress({}, &bare)(0.5, 10, "Getting"));
    EXPECT_TRUE(sdlfe::games::download_progress({}, nullptr)(0.5, 10, std::nullopt));
}

// ---- downloads from the test server ----

class Originals : public kv3test::NetTest {
protected:
    void SetUp() override
    {
        kv3test::NetTest::SetUp();
        // Lowered for these tests only; TearDown puts back 50 so tests outside this fixture see
        // that value again.
        sdlfe::retry_wait_steps = 1;
        // Settings are reset so the rule and other options start from their defaults in every
        // test.
        sdlfe::own::reset_settings();
    }

    void TearDown() override
    {
        sdlfe::retry_wait_steps = 50;
        kv3test::NetTest::TearDown();
    }

    fs::path work() const
    {
        // A per-user base named with the effective uid under tmp(), then the downloads folder.
        // TheWorkFolderIsInThePrivateBase checks that this path equals originals_temp_folder().
        return tmp() / ("kv3launcher-" + std::to_string(geteuid())) / sdlfe::games::originals_download_name;
    }

    // The marker file whose presence lets get_original treat a non-empty work folder as the
    // launcher's own.
    fs::path marker() const { return work() / sdlfe::games::originals_marker; }

    // Serves `size` random bytes as /<name> and lists them as a source;
    // the listed size and SHA-256 are the served file's unless given.
    Original source(const std::string& name, std::size_t size, std::optional<std::uint64_t> listed_size = {},
                    std::optional<std::string> listed_sha = {})
    {
        // serve returns the random bytes it serves, so their SHA-256 can be listed. Overriding the
        // listed size or SHA-256 makes a source that fails its check.
        const std::string data = serve(name, size);
        // The empty strings are fields these tests leave unset.
        return Original{server().url("/" + name), listed_sha.value_or(orvex::sha256_hex(data.data(), data.size())),
                        name, "", listed_size.value_or(size), ""};
    }

    // The outputs of fetch_sources plus the captured stdout; `left` gathers the texts of sources
    // given up for slowness.
    struct Fetched {
        std::string error;
        std::string file;
        bool canceled = false;
        std::string left;
        std::string log;
    };

    Fetched fetch(const sdlfe::games::OriginalSources& sources, const orvex::SlowRule& rule,
                  const sdlfe::games::FetchProgress& progress = {}, std::string left = {})
    {
        fs::create_directories(work());
        Fetched out;
        out.left = std::move(left);
        // Sentinels: the tests prove fetch_sources overwrites both, setting file to "" and
        // canceled to false when every source fails.
        out.file = "stale";
        out.canceled = true;
        // Wraps the optional progress so fetch_sources always gets a callable, which goes on when
        // the test gave none.
        const sdlfe::games::FetchProgress always = [&](double f, std::uint64_t b, std::optional<std::string_view> t) {
            return !progress || progress(f, b, t);
        };
        // The "kv3: launcher: original: ..." log lines go to stdout, so it is captured for the log
        // checks.
        testing::internal::CaptureStdout();
        out.error = sdlfe::games::fetch_sources(sources, work().string(), rule, always, out.file, out.canceled,
                                                out.left);
        out.log = testing::internal::GetCapturedStdout();
        return out;
    }

    // The server's address as it appears in the texts of left sources.
    std::string host() const { return "127.0.0.1:" + std::to_string(server().port()); }
};

// No source is ever left for slowness.
const orvex::SlowRule patient{60000, 30000, 0, 0};

TEST_F(Originals, ATricklingSourceIsLeftForTheNextTheLastNever)
{
    // 60 s after, 30 s window and 20 min become 1 s, 500 ms and 20 s.
    const EnvVar divide("KV3_SWITCH_DIVIDE", "60");
    // Both files are throttled by the server's trickle control. The first, 200000 bytes, cannot
    // finish within the 1 s after which slowness counts; the second is the last source, so it is
    // never left.
    server().set_control(R"({"/first.zip": {"trickle": 20000}, "/second.zip": {"trickle": 20000}})");
    const Original first = source("first.zip", 200000);
    const Original second = source("second.zip", 30000);
    const auto start = std::chrono::steady_clock::now();
    // "earlier" stands for a `left` text already there; the new sentence must follow it after ";
    // ".
    const Fetched got = fetch({first, second}, sdlfe::games::slow_rule(), {}, "earlier");
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(got.error, "");
    EXPECT_FALSE(got.canceled);
    EXPECT_EQ(got.file, (work() / "second.zip").string());
    EXPECT_EQ(read_file(got.file), read_file(served() / "second.zip"));
    const std::string sentence_start = "first.zip from " + host() + ": too slow (";
    const std::string sentence_end = " over the last 500 ms, under 256 KB/s after 1 s): trying second.zip from " +
                                     host();
    // rfind with position 0 only matches at the start, so this checks that `left` begins with the
    // prefix.
    ASSERT_EQ(got.left.rfind("earlier; " + sentence_start, 0), 0u) << got.left;
    EXPECT_TRUE(got.left.ends_with(sentence_end)) << got.left;
    // substr(9) drops "earlier; ", which is 9 characters, so the log line is expected to carry
    // only this fetch's sentence.
    EXPECT_NE(got.log.find("kv3: launcher: original: " + got.left.substr(9) + "\n"), std::string::npos) << got.log;
    // The source that was left loses both its file and its .part file.
    EXPECT_FALSE(fs::exists(work() / "first.zip"));
    EXPECT_FALSE(fs::exists(work() / "first.zip.part"));
    // The second took over a second, at the same speed, and was kept.
    EXPECT_GT(seconds, 2.0);
}

TEST_F(Originals, FailedSourcesGiveWayToTheNext)
{
    // Served with 900 bytes but listed as 1000, so it fails on size.
    const Original short_one = source("short.zip", 900, 1000);
    // 64 'a' characters form a well-shaped hex digest that cannot match the served bytes.
    const Original wrong = source("wrong.zip", 1000, std::nullopt, std::string(64, 'a'));
    // Never served, so the server answers 404.
    const Original missing{server().url("/missing.zip"), std::string(64, 'b'), "missing.zip", "", 10, ""};
    // The file named "x" is really served, so `outside` and `control` differ from a good source
    // only by their names.
    const Original sly = source("x", 100);
    Original outside = sly;
    outside.name = "../x";
    Original control = sly;
    control.name = "a\nb";
    const Original good = source("good.zip", 5000);
    std::vector<std::uint64_t> sizes;
    // Records the byte count each time the check is announced, to count how many files reached the
    // check.
    Fetched got = fetch({short_one, wrong, missing, outside, control, good}, patient,
                        [&](double, std::uint64_t bytes, std::optional<std::string_view> text) {
                            if (text && *text == "Checking the original game files") {
                                sizes.push_back(bytes);
                            }
                            return true;
                        });
    EXPECT_EQ(got.error, "");
    EXPECT_EQ(got.file, (work() / "good.zip").string());
    for (const char* gone : {"short.zip", "short.zip.part", "wrong.zip", "wrong.zip.part", "missing.zip",
                             "missing.zip.part"}) {
        EXPECT_FALSE(fs::exists(work() / gone)) << gone;
    }
    // Joined as a path, "../x" would land in the work folder's parent; no file may appear there.
    EXPECT_FALSE(fs::exists(work().parent_path() / "x")) << "a name is never joined as a path";
    EXPECT_NE(got.log.find("kv3: launcher: original: " + short_one.url + ": it is 900 bytes, not 1000\n"),
              std::string::npos)
        << got.log;
    EXPECT_NE(got.log.find("kv3: launcher: original: " + wrong.url + ": it does not match its SHA-256\n"),
              std::string::npos);
    EXPECT_NE(got.log.find("kv3: launcher: original: " + sly.url + ": its file name is not a plain name\n"),
              std::string::npos);
    // Two checks: the wrong SHA-256 and the good file. The short file fails on size first, the
    // missing one on 404, and the two bad names before any download.
    EXPECT_EQ(sizes.size(), 2u) << "the check is announced for whole files only";
    // Removed so the next fetch starts from an empty work folder, which the check below relies on.
    fs::remove(got.file);

    // Every source failing: the failure texts joined, nothing left behind.
    got = fetch({short_one, wrong, outside}, patient);
    EXPECT_EQ(got.error,
              "it is 900 bytes, not 1000; it does not match its SHA-256; its file name is not a plain name");
    EXPECT_EQ(got.file, "");
    EXPECT_FALSE(got.canceled);
    EXPECT_EQ(got.left, "");
    EXPECT_TRUE(fs::is_empty(work()));

    got = fetch({}, patient);
    EXPECT_EQ(got.error, "no source listed");
    EXPECT_EQ(got.file, "");

    // A lone missing source reports the HTTP failure, whose text includes the 404 status.
    got = fetch({missing}, patient);
    EXPECT_NE(got.error.find("404"), std::string::npos) << got.error;
}

// The SHA-256 of what the file holds, "" when it cannot be read.
std::string digest_of(const fs::path& file)
{
    const std::string data = kv3test::read_file(file);
    return data.empty() ? std::string() : orvex::sha256_hex(data.data(), data.size());
}

TEST_F(Originals, AnEarlierFileOfTheSameNameIsReplacedOnlyByOneThatChecks)
{
    // What a download that was not set up left in the work folder: the
    // right file. Every way a new download of the same name can fail leaves
    // it as it was; one that passes takes its place.
    const std::string earlier = serve("earlier.zip", 3000);
    // All the sources below list this SHA-256 and the name game.zip, so each would replace the
    // earlier file if it passed.
    const std::string sha = orvex::sha256_hex(earlier.data(), earlier.size());
    const Original damaged{server().url("/damaged.zip"), sha, "game.zip", "", 3000, ""};
    std::string other = earlier;
    // Flipping the low bit of one byte keeps the size at 3000 but changes the digest, so only the
    // SHA-256 check catches it.
    other[1500] = static_cast<char>(other[1500] ^ 1);
    write_file(served() / "damaged.zip", other);
    const Original shorter{server().url("/shorter.zip"), sha, "game.zip", "", 3000, ""};
    // 2000 of the 3000 bytes, so the size check catches it.
    write_file(served() / "shorter.zip", earlier.substr(0, 2000));
    // A 404; its error text is not compared, only that the earlier file survives.
    const Original missing{server().url("/missing.zip"), sha, "game.zip", "", 3000, ""};
    struct Case {
        const char* what;
        std::vector<Original> sources;
        sdlfe::games::FetchProgress progress;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"another SHA-256", {damaged}, {}, "it does not match its SHA-256"},
        {"a short file", {shorter}, {}, "it is 2000 bytes, not 3000"},
        {"no file", {missing}, {}, ""},
        {"stopped at the check",
         {damaged},
         [](double, std::uint64_t, std::optional<std::string_view> text) {
             // Stops only when the check is announced, so the whole file has arrived and must
             // still not replace the earlier one.
             return !text || *text != "Checking the original game files";
         },
         "canceled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with the right bytes in game.zip, so the digest check below shows
        // nothing touched it.
        write_file(work() / "game.zip", earlier);
        const Fetched got = fetch(c.sources, patient, c.progress);
        EXPECT_EQ(got.file, "");
        if (!c.error.empty()) {
            EXPECT_EQ(got.error, c.error);
        }
        EXPECT_EQ(digest_of(work() / "game.zip"), sha);
        EXPECT_FALSE(fs::exists(work() / "game.zip.part"));
    }

    // A file that fails the listed SHA-256 already holds the name; a passing download must replace
    // it.
    write_file(work() / "game.zip", "an older, other file");
    const Original good{server().url("/earlier.zip"), sha, "game.zip", "", 3000, ""};
    const Fetched got = fetch({good}, patient);
    EXPECT_EQ(got.error, "");
    EXPECT_EQ(got.file, (work() / "game.zip").string());
    EXPECT_EQ(digest_of(work() / "game.zip"), sha);
    EXPECT_FALSE(fs::exists(work() / "game.zip.part"));
}

TEST_F(Originals, AStopDuringTheDownloadOrTheCheckIsACancel)
{
    // 400000 bytes under the trickle take long enough for the callback below to stop the download
    // partway.
    server().set_control(R"({"/big.zip": {"trickle": 50000}})");
    const Original big = source("big.zip", 400000);
    const Original next = source("next.zip", 100);
    Fetched got = fetch({big, next}, patient,
                        [](double, std::uint64_t bytes, std::optional<std::string_view>) { return bytes == 0; });
    EXPECT_EQ(got.error, "canceled");
    EXPECT_TRUE(got.canceled);
    EXPECT_EQ(got.file, "");
    EXPECT_FALSE(fs::exists(work() / "big.zip"));
    EXPECT_FALSE(fs::exists(work() / "big.zip.part"));
    // One request only: a cancel ends the whole fetch instead of moving on to the next source.
    EXPECT_EQ(server().requests().size(), 1u) << "the next source is not tried";

    // The small file downloads whole; the stop comes when the check is announced.
    got = fetch({next}, patient, [](double, std::uint64_t, std::optional<std::string_view> text) {
        return !text || *text != "Checking the original game files";
    });
    EXPECT_EQ(got.error, "canceled");
    EXPECT_TRUE(got.canceled);
    EXPECT_FALSE(fs::exists(work() / "next.zip"));
}

// ---- the whole road, with the test game ----

class GetOriginal : public Originals {
protected:
    void SetUp() override
    {
        Originals::SetUp();
        // Where the test game is built from each script.
        program_ = folder() / "game" / "kv1r";
    }

    Done get(const std::string& script, const sdlfe::games::OriginalSources& sources, const std::string& games,
             bool ask_shared, const sdlfe::games::StageProgress& progress = {})
    {
        kv3test::make_test_game(program_, script);
        std::error_code ignored;
        // Clears the calls file of an earlier get so asks() reads only this run's asks; ignored
        // because it may not exist yet.
        fs::remove(program_.string() + ".script.calls", ignored);
        calls_.clear();
        // Records every progress call in calls_, then passes it on to the test's callback, going
        // on when there is none.
        const sdlfe::games::StageProgress heard = [&](double fraction, const std::string& text) {
            calls_.emplace_back(fraction, text);
            return !progress || progress(fraction, text);
        };
        testing::internal::CaptureStdout();
        // The arguments {"--with", "kv3=/k"} are expected again on look and install asks, as the
        // tests show.
        Done done = sdlfe::games::get_original(program_.string(), sources, {"--with", "kv3=/k"}, games, heard,
                                               &meter_, 10, ask_shared);
        log_ = testing::internal::GetCapturedStdout();
        return done;
    }

    // Each call the game received: its ask and its arguments after the ask's word.
    std::vector<std::vector<std::string>> asks() const
    {
        std::vector<std::vector<std::string>> out;
        for (const kv3test::GameCall& call : kv3test::test_game_calls(program_)) {
            // Skips the first two recorded arguments of each call.
            out.emplace_back(call.args.begin() + 2, call.args.end());
        }
        return out;
    }

    void expect_log(const std::string& line) const
    {
        // Log lines are whole lines with the launcher's prefix, so a partial match in another line
        // does not count.
        EXPECT_NE(log_.find("kv3: launcher: original: " + line + "\n"), std::string::npos) << log_;
    }

    fs::path program_;
    Calls calls_;
    sdlfe::games::Meter meter_;
    std::string log_;
};

using Asks = std::vector<std::vector<std::string>>;

// A search that succeeds without a path; get_original logs it as no copy found and moves on.
constexpr const char* no_search = "ask setup search\nsetup {\"done\": true, \"ok\": true}\n";

TEST_F(GetOriginal, ASharedCopyComesFirst)
{
    // With ask_shared the shared ask comes first, and "--folder" is passed only when the games
    // folder is not empty, as the second call shows.
    Done done = get("ask setup shared\nsetup {\"done\": true, \"ok\": true, \"where\": \"/g/files\"}\n", {}, "/games",
                    true);
    EXPECT_TRUE(done.ok);
    EXPECT_FALSE(done.canceled);
    // With no summary in the answer the default message is used; a summary replaces it, as the
    // next call shows.
    EXPECT_EQ(done.message, "Copied from your other game's files.");
    EXPECT_EQ(done.files, "/g/files");
    EXPECT_EQ(done.program, "");
    EXPECT_EQ(asks(), (Asks{{"--shared", "--folder", "/games"}}));
    EXPECT_EQ(calls_.front(), (std::pair<double, std::string>{0, "Looking for these game files in your other games"}));
    expect_log("copied from another game's install at /g/files, nothing downloaded");

    done = get("ask setup shared\nsetup {\"done\": true, \"ok\": true, \"where\": \"/w\", \"summary\": \"Shared.\"}\n",
               {}, "", true);
    EXPECT_EQ(done.message, "Shared.");
    EXPECT_EQ(asks(), (Asks{{"--shared"}}));

    // A cancel from the game's own answer ends the road after one ask.
    done = get("ask setup shared\nsetup {\"done\": true, \"cancelled\": true}\n", {}, "", true);
    EXPECT_FALSE(done.ok);
    EXPECT_TRUE(done.canceled);
    EXPECT_EQ(done.message, "canceled");
    EXPECT_EQ(asks().size(), 1u);

    // Refused: logged, and the player's copy is looked for next.
    done = get(std::string("ask setup shared\nsetup {\"done\": true, \"summary\": \"Nothing to share.\"}\n") +
                   "ask setup search\nsetup {\"done\": true, \"ok\": true, \"path\": \"/cd\"}\n"
                   "ask setup look\nsetup {\"done\": true, \"ok\": true, \"in_place\": true, \"where\": \"/cd\", "
                   "\"words\": \"Your disc is used.\"}\n",
               {}, "", true);
    EXPECT_TRUE(done.ok);
    EXPECT_EQ(done.message, "Your disc is used.");
    EXPECT_EQ(done.files, "/cd");
    expect_log("not shared: Nothing to share.");
    expect_log("your own copy at /cd, in use: nothing downloaded");
    EXPECT_EQ(asks(), (Asks{{"--shared"}, {"--search"}, {"--look", "/cd", "--with", "kv3=/k"}}));

    // A program that ends without an answer.
    done = get("ask setup shared\nexit 0\n" + std::string(no_search), {}, "", true);
    expect_log("not shared: Its setup stopped unexpectedly; see kv3launcher.log.");
}

TEST_F(GetOriginal, ThePlayersOwnCopy)
{
    // Without the shared ask the search comes first.
    Done done = get("ask setup search\nsetup {\"done\": true, \"ok\": true, \"path\": \"/cd\"}\n"
                    "ask setup look\nsetup {\"done\": true, \"ok\": true}\n"
                    "ask setup install\nsetup {\"done\": false, \"at\": 2500000, \"stage\": \"Copying\"}\nsleep 100\n"
                    "setup {\"done\": false, \"at\": -1000000, \"stage\": \"Copying\"}\nsleep 100\n"
                    "setup {\"done\": true, \"ok\": true, \"where\": \"/games/kv1r\", \"summary\": \"Set up.\"}\n",
                    {}, "/games", false);
    EXPECT_TRUE(done.ok);
    EXPECT_EQ(done.message, "Set up.");
    EXPECT_EQ(done.files, "/games/kv1r");
    // Only the install is given the games folder; search and look are not.
    EXPECT_EQ(asks(), (Asks{{"--search"}, {"--look", "/cd", "--with", "kv3=/k"}, {"--install", "/cd", "--folder",
                                                                                   "/games"}}));
    ASSERT_FALSE(calls_.empty());
    EXPECT_EQ(calls_.front(), (std::pair<double, std::string>{0, "Looking for your copy of the game"}));
    for (const auto& [fraction, text] : calls_) {
        EXPECT_GE(fraction, 0) << text;
        EXPECT_LE(fraction, 1) << text;
    }
    EXPECT_NE(std::find(calls_.begin(), calls_.end(), std::pair<double, std::string>{1, "Copying"}), calls_.end());
    expect_log("your own copy at /cd set up: nothing downloaded");

    // A cancel at any of the three asks.
    for (const char* ask : {"search", "look", "install"}) {
        SCOPED_TRACE(ask);
        std::string script = "ask setup search\nsetup {\"done\": true, \"ok\": true, \"path\": \"/cd\"}\n"
                             "ask setup look\nsetup {\"done\": true, \"ok\": true}\n"
                             "ask setup install\nsetup {\"done\": true, \"ok\": true}\n";
        // The callback refuses only stage "s", which this ask reports before hanging, so the
        // launcher must stop it by sending "cancel" on the game's input.
        script += "ask setup " + std::string(ask) + "\nsetup {\"done\": false, \"stage\": \"s\"}\nhang\non-cancel\n";
        done = get(script, {}, "", false, [](double, const std::string& text) { return text != "s"; });
        EXPECT_TRUE(done.canceled);
        EXPECT_EQ(done.message, "canceled");
        EXPECT_EQ(kv3test::test_game_calls(program_).back().input, std::vector<std::string>{"cancel"});
    }

    // A stop before the first ask asks nothing.
    done = get(no_search, {}, "", true, [](double, const std::string&) { return false; });
    EXPECT_TRUE(done.canceled);
    EXPECT_TRUE(asks().empty());
}

TEST_F(GetOriginal, TheDownloadWhenNoOwnCopyIsTaken)
{
    const Original file = source("Original-Disc.zip", 3000);
    const std::string downloaded = (work() / "Original-Disc.zip").string();
    // The game's look at and install of the download, as its N-th such asks.
    const auto set_up = [](int look, int install) {
        return "ask setup look #" + std::to_string(look) +
               "\nsetup {\"done\": false, \"at\": 2500000, \"stage\": \"Reading\"}\nsleep 100\n"
               "setup {\"done\": true, \"ok\": true}\n"
               "ask setup install #" + std::to_string(install) +
               "\nsetup {\"done\": false, \"at\": 500000, \"stage\": \"Setting up\"}\nsleep 100\n"
               "setup {\"done\": true, \"ok\": true, \"where\": \"/f\", \"summary\": \"Installed.\"}\n";
    };
    int setups = 0;
    std::vector<std::uint64_t> bytes;
    // The meter's setup hook should fire once per way, and its sized hook should end at the file's
    // full size.
    meter_.setup = [&]() { ++setups; };
    meter_.sized = [&](std::uint64_t got) { bytes.push_back(got); };
    struct Way {
        const char* name;
        std::string script;
        const char* log;
        Asks before;
        int look, install;
    };
    // Four ways the player's copy can fall through to the download; `look` and `install` give the
    // N each download ask has in the script.
    const Way ways[] = {
        {"the search finds nothing", no_search, "no copy of yours found", {{"--search"}}, 1, 1},
        {"the search fails", "ask setup search\nsetup {\"done\": true, \"summary\": \"No drive.\"}\n",
         "no copy of yours found (No drive.)", {{"--search"}}, 1, 1},
        {"the found copy is not taken",
         "ask setup search\nsetup {\"done\": true, \"ok\": true, \"path\": \"/cd\"}\n"
         "ask setup look #1\nsetup {\"done\": true, \"summary\": \"Not the game.\"}\n",
         "the copy found at /cd was not taken (Not the game.)",
         {{"--search"}, {"--look", "/cd", "--with", "kv3=/k"}},
         2,
         1},
        {"its own install fails",
         "ask setup search\nsetup {\"done\": true, \"ok\": true, \"path\": \"/cd\"}\n"
         "ask setup look #1\nsetup {\"done\": true, \"ok\": true}\n"
         "ask setup install #1\nsetup {\"done\": true, \"summary\": \"Disc full.\"}\n",
         "your copy at /cd could not be set up (Disc full.): downloaded instead",
         {{"--search"}, {"--look", "/cd", "--with", "kv3=/k"}, {"--install", "/cd"}},
         2,
         2},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        setups = 0;
        bytes.clear();
        const Done done = get(way.script + set_up(way.look, way.install), {file}, "", false);
        EXPECT_TRUE(done.ok) << done.message << log_;
        EXPECT_EQ(done.message, "Installed.");
        EXPECT_EQ(done.files, "/f");
        expect_log(way.log);
        Asks expected = way.before;
        expected.push_back({"--look", downloaded, "--with", "kv3=/k"});
        expected.push_back({"--install", downloaded, "--with", "kv3=/k"});
        EXPECT_EQ(asks(), expected);
        // After a successful setup the work folder goes, marker included.
        EXPECT_FALSE(fs::exists(work())) << "cleared with its marker";
        EXPECT_EQ(setups, 1);
        ASSERT_FALSE(bytes.empty());
        // The last sized report is the whole 3000-byte file.
        EXPECT_EQ(bytes.back(), 3000u);
        // The bar: the download to 0.6, the look to 0.7, the install to 1.
        double highest = 0;
        for (const auto& [fraction, text] : calls_) {
            EXPECT_GE(fraction, 0) << text;
            EXPECT_LE(fraction, 1) << text;
            if (text == "Getting the original game files" || text == "Checking the original game files") {
                EXPECT_LE(fraction, 0.6) << text;
            }
            highest = std::max(highest, fraction);
        }
        EXPECT_NE(std::find(calls_.begin(), calls_.end(), std::pair<double, std::string>{0.7, "Reading"}),
                  calls_.end());
        EXPECT_NE(std::find(calls_.begin(), calls_.end(), std::pair<double, std::string>{0.85, "Setting up"}),
                  calls_.end());
    }

    // With a games folder, only the installs name it.
    Done done = get(std::string(no_search) + set_up(1, 1), {file}, "/games", false);
    EXPECT_TRUE(done.ok);
    EXPECT_EQ(asks(), (Asks{{"--search"},
                            {"--look", downloaded, "--with", "kv3=/k"},
                            {"--install", downloaded, "--folder", "/games", "--with", "kv3=/k"}}));
}

TEST_F(GetOriginal, WhatTheGameSaysOfTheDownload)
{
    const Original file = source("disc.iso", 2000);
    const std::string downloaded = (work() / "disc.iso").string();
    // Used where it is: still cleared.
    Done done = get(std::string(no_search) +
                        "ask setup look\nsetup {\"done\": true, \"ok\": true, \"in_place\": true, \"where\": \"/x\", "
                        "\"words\": \"In use.\"}\n",
                    {file}, "", false);
    EXPECT_TRUE(done.ok);
    EXPECT_EQ(done.message, "In use.");
    EXPECT_EQ(done.files, "/x");
    EXPECT_FALSE(fs::exists(work()));

    // Used where it is, when that is the download itself: the game would
    // point at a file that goes right away, so it installs it instead.
    done = get(std::string(no_search) + "ask setup look\nsetup {\"done\": true, \"ok\": true, \"in_place\": true, "
                   "\"where\": \"" + downloaded + "\", \"words\": \"In use.\"}\n"
                   "ask setup install\nsetup {\"done\": true, \"ok\": true, \"where\": \"/games/kv3/install\", "
                   "\"summary\": \"Installed.\"}\n",
               {file}, "", false);
    EXPECT_TRUE(done.ok) << done.message;
    EXPECT_EQ(done.message, "Installed.");
    EXPECT_EQ(done.files, "/games/kv3/install");
    EXPECT_EQ(asks().size(), 3u);
    EXPECT_FALSE(fs::exists(work()));

    // A look refusal fails with a prefix before the game's summary.
    done = get(std::string(no_search) + "ask setup look\nsetup {\"done\": true, \"summary\": \"Not a disc.\"}\n",
               {file}, "", false);
    EXPECT_FALSE(done.ok);
    EXPECT_FALSE(done.canceled);
    EXPECT_EQ(done.message, "its setup did not take the file: Not a disc.");
    EXPECT_FALSE(fs::exists(work()));

    // An install answer without ok fails with no summary to add.
    done = get(std::string(no_search) + "ask setup look\nsetup {\"done\": true, \"ok\": true}\n"
                                        "ask setup install\nsetup {\"done\": true}\n",
               {file}, "", false);
    EXPECT_EQ(done.message, "its setup did not install the file");
    EXPECT_FALSE(fs::exists(work()));

    // Canceled inside the install: the answer's cancel, the download cleared.
    done = get(std::string(no_search) + "ask setup look\nsetup {\"done\": true, \"ok\": true}\n"
                                        "ask setup install\nsetup {\"done\": false, \"stage\": \"s\"}\nhang\non-cancel\n",
               {file}, "", false, [](double, const std::string& text) { return text != "s"; });
    EXPECT_TRUE(done.canceled);
    EXPECT_EQ(done.message, "its setup did not install the file: Stopped.");
    EXPECT_FALSE(fs::exists(work()));

    // Something else left in the work folder keeps it.
    fs::create_directories(work());
    write_file(work() / "other.bin", "x");
    write_file(marker(), "the launcher's\n");
    done = get(std::string(no_search) + "ask setup look\nsetup {\"done\": true, \"summary\": \"No.\"}\n", {file}, "",
               false);
    EXPECT_FALSE(fs::exists(downloaded));
    EXPECT_TRUE(fs::exists(work() / "other.bin"));
    EXPECT_EQ(read_file(marker()), "the launcher's downloads of original game files, removed after each\n");
}

TEST_F(GetOriginal, FailedSourcesAndCancels)
{
    // Every source failed: the player's words for the joined texts.
    const Original damaged = source("damaged.zip", 100, std::nullopt, std::string(64, 'c'));
    // A SHA-256 mismatch on every source reaches the player as "The file arrived damaged".
    Done done = get(no_search, {damaged}, "", false);
    EXPECT_FALSE(done.ok);
    EXPECT_EQ(done.message, "The file arrived damaged");
    EXPECT_FALSE(fs::exists(work())) << "an empty work folder goes with its marker";
    EXPECT_EQ(asks(), (Asks{{"--search"}}));

    // With no source listed, the message points at the connection.
    done = get(no_search, {}, "", false);
    EXPECT_EQ(done.message, "It can't be downloaded right now (check the internet connection)");

    // A cancel during the download: the download's files go, the folder and
    // its marker stay.
    server().set_control(R"({"/slow.zip": {"trickle": 50000}})");
    const Original slow = source("slow.zip", 400000);
    // Stops at the first download report above 0, while the slow file is still arriving.
    done = get(no_search, {slow}, "", false,
               [](double fraction, const std::string& text) {
                   return !(text == "Getting the original game files" && fraction > 0);
               });
    EXPECT_TRUE(done.canceled);
    EXPECT_EQ(done.message, "canceled");
    EXPECT_FALSE(fs::exists(work() / "slow.zip"));
    EXPECT_FALSE(fs::exists(work() / "slow.zip.part"));
    // The cancel keeps the folder and its marker; only the files of this download are removed.
    EXPECT_EQ(read_file(marker()), "the launcher's downloads of original game files, removed after each\n");
    EXPECT_EQ(asks(), (Asks{{"--search"}}));
}

TEST_F(GetOriginal, AWorkFolderThatIsNotTheLaunchersIsLeftAlone)
{
    const Original file = source("disc.zip", 100);
    const std::string refused = work().string() + " is not the launcher's folder, so nothing was downloaded";
    // Files without the marker.
    fs::create_directories(work());
    write_file(work() / "theirs.txt", "theirs");
    Done done = get(no_search, {file}, "", false);
    EXPECT_FALSE(done.ok);
    EXPECT_EQ(done.message, refused);
    EXPECT_EQ(read_file(work() / "theirs.txt"), "theirs");
    EXPECT_FALSE(fs::exists(marker()));

    // A link in its place.
    fs::remove_all(work());
    fs::create_directories(folder() / "elsewhere");
    // A symbolic link where the work folder should be is refused before any request, and nothing
    // is written through it.
    fs::create_directory_symlink(folder() / "elsewhere", work());
    done = get(no_search, {file}, "", false);
    EXPECT_EQ(done.message, refused);
    EXPECT_TRUE(fs::is_empty(folder() / "elsewhere"));
    EXPECT_TRUE(server().requests().empty());

    // An empty folder, or one with its marker, is used.
    fs::remove(work());
    fs::create_directories(work());
    // An in-place answer without `where` still succeeds once the empty folder is accepted.
    done = get(no_search + std::string("ask setup look\nsetup {\"done\": true, \"ok\": true, \"in_place\": true}\n"),
               {file}, "", false);
    EXPECT_TRUE(done.ok) << done.message;
}

TEST_F(GetOriginal, TheWorkFolderIsInThePrivateBase)
{
    EXPECT_EQ(sdlfe::games::originals_temp_folder(), work().string());
    // The per-user base is kept at owner read, write and execute only.
    EXPECT_EQ(fs::status(work().parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    // Another user's base refuses the download before anything is fetched.
    fs::remove_all(work().parent_path());
    // A plain file where the base folder should be makes get_original refuse before anything is
    // fetched.
    write_file(work().parent_path(), "a file in the base's place");
    const Done done = get(no_search, {source("disc.zip", 100)}, "", false);
    EXPECT_FALSE(done.ok);
    EXPECT_EQ(done.message, "a link or a file stands at " + work().parent_path().string() +
                                ", where this program keeps its downloads, so nothing was downloaded");
    EXPECT_TRUE(server().requests().empty());
}

} // namespace
