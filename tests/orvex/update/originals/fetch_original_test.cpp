/*
 * Checks fetch_original, which tries a catalog's sources for one original game file in order until
 * one downloads and matches its size and SHA-256. Only that file may remain in the work folder.
 * The fixture serves each SourceRow from the download test server under a fresh path and sets that
 * path's server behaviour. It then builds the matching OriginalSource with a true or spoiled
 * digest and a shifted size. The tests cover each list's message, detail and folder, the progress
 * reports and their fractions, and stops from the progress callback at each stage.
 */
#include "orvex/update/originals/fetch_original.h"

#include "orvex/checks/sha256.h"

#include "tests/orvex/update/download_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using kit_download_test::KitDownloadTest;
using kv3test::read_file;
using kv3test::write_file;
using orvex::sdl::InstallResult;
using orvex::sdl::Progress;
using testing::MatchesRegex;

// Titles and messages that the results and progress reports are compared against.
constexpr const char* kGetting = "Getting the original game files";
constexpr const char* kChecking = "Checking the original game files";
constexpr const char* kNoConnection = "it could not be fetched (check the internet connection)";
constexpr const char* kDamaged = "the file arrived damaged";
constexpr const char* kNotPlain = "its file name is not a plain name";
constexpr const char* k404 = "The requested URL returned error: 404";

// One source as a row gives it: what the server holds and how it answers,
// and what the catalog says of it.
struct SourceRow {
    std::string name;             // the file name it is stored under
    std::size_t served = 5000;    // bytes the server holds
    std::int64_t size_off = 0;    // the catalog's size is the served size plus this
    bool good_sha = true;         // the catalog's SHA-256 is the served file's
    std::string control = "{}";   // the server's behaviours for its path
    bool as_file = false;         // a file:/// address instead of the server
};

class FetchOriginal : public KitDownloadTest {
protected:
    void SetUp() override
    {
        KitDownloadTest::SetUp();
        fs::create_directories(work());
    }

    fs::path work() const { return folder() / "work"; }

    // The entries of the work folder.
    std::set<std::string> left() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(work())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // Serves each row under a path of its own (the server counts requests
    // per path) and gives the catalog's sources.
    std::vector<orvex::OriginalSource> sources(const std::vector<SourceRow>& rows)
    {
        std::vector<orvex::OriginalSource> made;
        std::string control = "{";
        for (const SourceRow& row : rows) {
            // served_ is not reset between cases, so each source gets a path no earlier case used
            // and the server's per-path request counts never mix.
            const std::string path = "s" + std::to_string(++served_) + ".bin";
            const std::string data = serve(path, row.served);
            // A separator is added only once the object holds more than its opening brace.
            control += std::string(control.size() > 1 ? ", " : "") + "\"/" + path + "\": " + row.control;
            orvex::OriginalSource source;
            // as_file points the source at the served file on disk instead of the server.
            source.url = row.as_file ? "file://" + (served() / path).string() : server().url("/" + path);
            source.sha256 = row.good_sha ? orvex::sha256_hex(data.data(), data.size()) : std::string(64, '0');
            source.name = row.name;
            // The sum is taken signed so a negative size_off works: 5000 + -1000 gives a catalog
            // size of 4000.
            source.size = static_cast<std::uint64_t>(static_cast<std::int64_t>(row.served) + row.size_off);
            made.push_back(source);
        }
        server().set_control(control + "}");
        return made;
    }

private:
    int served_ = 0;
};

// A list of sources and what the fetch makes of it.
struct FetchCase {
    const char* name;
    std::vector<SourceRow> rows;
    bool ok;
    std::string message;
    std::string detail;  // a regular expression when `detail_pattern`
    std::set<std::string> files_left;
    bool detail_pattern = false;
    std::optional<std::string> divide = std::nullopt;  // ORVEX_SWITCH_DIVIDE
    bool allow_file = false;
};

TEST_F(FetchOriginal, SourceListsGiveTheirResultAndLeaveOnlyTheFetchedFile)
{
    const std::string trickle = R"({"trickle": 20000})";
    // Matched as a regular expression, so the measured rate may be any number.
    const std::string slow_note = "a\\.bin from 127\\.0\\.0\\.1: too slow \\([0-9]+ KB/s over the last 500 ms, "
                                  "under 256 KB/s after 1 s\\): trying b\\.bin from 127\\.0\\.0\\.1";
    // Details of the sources that failed are joined with "; " in list order and stay in the detail
    // even when a later source succeeds.
    const FetchCase cases[] = {
        {"no sources", {}, false, "there is nothing to download", "", {}},
        {"a good source", {{"a.bin"}}, true, "a.bin", "", {"a.bin"}},
        {"a wrong SHA-256", {{"a.bin", 5000, 0, false}}, false, kDamaged, "it does not match its SHA-256", {}},
        {"larger than the catalog says", {{"a.bin", 5000, -1000}}, false, kNoConnection,
         "it is larger than the expected 4000 bytes", {}},
        // curl ends well each time: the download retries, then keeps the
        // short file for the size test.
        {"one byte short with curl ending 0", {{"a.bin", 999, 1}}, false, kDamaged, "it is 999 bytes, not 1000", {}},
        {"two curl failures", {{"a.bin", 5000, 0, true, R"({"status": 404})"}, {"b.bin", 5000, 0, true,
                                                                            R"({"status": 404})"}},
         false, kNoConnection, std::string(k404) + "; " + k404, {}},
        {"a damaged file, then a curl failure",
         {{"a.bin", 5000, 0, false}, {"b.bin", 5000, 0, true, R"({"status": 404})"}}, false, kDamaged,
         std::string("it does not match its SHA-256; ") + k404, {}},
        {"a curl failure, then a good source", {{"a.bin", 5000, 0, true, R"({"status": 404})"}, {"b.bin"}}, true,
         "b.bin", k404, {"b.bin"}},
        {"a name leading up", {{"../x"}}, false, kNoConnection, kNotPlain, {}},
        {"a name with a folder", {{"a/b"}}, false, kNoConnection, kNotPlain, {}},
        {"an empty name", {{""}}, false, kNoConnection, kNotPlain, {}},
        {"a name with a line feed", {{"a\nb"}}, false, kNoConnection, kNotPlain, {}},
        {"a bad name, then a good source", {{"../x"}, {"b.bin"}}, true, "b.bin", kNotPlain, {"b.bin"}},
        {"a trickling first source is left for the second",
         {{"a.bin", 400000, 0, true, trickle}, {"b.bin"}}, true, "b.bin", slow_note, {"b.bin"}, true, "60"},
        {"a first source that sends nothing is left for the second",
         {{"a.bin", 5000, 0, true, R"({"stall_after": 0, "stall_seconds": 30})"}, {"b.bin"}}, true, "b.bin",
         "a\\.bin from 127\\.0\\.0\\.1: nothing came over the last 500 ms: trying b\\.bin from 127\\.0\\.0\\.1",
         {"b.bin"}, true, "60"},
        {"one slow source is never left", {{"a.bin", 40000, 0, true, trickle}}, true, "a.bin", "", {"a.bin"}, false,
         "60"},
        {"a file:/// source, allowed", {{"a.bin", 5000, 0, true, "{}", true}}, true, "a.bin", "", {"a.bin"}, false,
         std::nullopt, true},
        {"a file:/// source, not allowed", {{"a.bin", 5000, 0, true, "{}", true}}, false, kNoConnection,
         "not an https:// address", {}},
    };
    for (const FetchCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(work());
        fs::create_directories(work());
        const kv3test::EnvVar divide("ORVEX_SWITCH_DIVIDE", c.divide);
        const std::vector<orvex::OriginalSource> list = sources(c.rows);
        // Taken before the fetch so a refused name can be shown to have asked the server nothing.
        const std::size_t asked_before = server().requests().size();

        // With no progress callback, nothing can stop the fetch here.
        const InstallResult result = orvex::sdl::fetch_original(list, work().string(), c.allow_file, {});

        EXPECT_EQ(result.ok, c.ok);
        EXPECT_FALSE(result.stopped);
        EXPECT_EQ(result.message, c.message);
        if (c.detail_pattern) {
            EXPECT_THAT(result.detail, MatchesRegex(c.detail));
        } else {
            EXPECT_EQ(result.detail, c.detail);
        }
        // On success the folder is work plus the fetched file's name, which the message holds.
        EXPECT_EQ(result.folder, c.ok ? (work() / c.message).string() : "");
        EXPECT_EQ(left(), c.files_left);
        if (c.ok) {
            // In each successful case the good source is last in the list, so its digest is the
            // one to match.
            EXPECT_EQ(orvex::sha256_file(result.folder), list.back().sha256);
        }
        // A bad name is refused before anything is asked or written.
        if (c.detail == kNotPlain && !c.ok) {
            EXPECT_EQ(server().requests().size(), asked_before);
        }
        // A name like ../x would land here, one level above work.
        EXPECT_FALSE(fs::exists(folder() / "x"));
    }
}

TEST_F(FetchOriginal, ProgressRunsWithinEachSourcesShareAndNamesIt)
{
    std::vector<orvex::OriginalSource> list =
        sources({{"a.bin", 5000, 0, true, R"({"status": 404})"}, {"b.bin", 1'250'000, 0, true, R"({"trickle": 2000000})"}});
    list[1].note = "the maker's mirror";
    std::vector<Progress> heard;
    const InstallResult result = orvex::sdl::fetch_original(list, work().string(), false, [&](const Progress& step) {
        heard.push_back(step);
        return true;
    });
    ASSERT_TRUE(result.ok) << result.message << ": " << result.detail;

    int checks = 0;
    double previous = 0;
    for (const Progress& step : heard) {
        SCOPED_TRACE(step.title + " " + step.line + " " + std::to_string(step.fraction));
        // Each source owns half of the bar. Source i's download reports lie between i/2 and (i +
        // 0.9)/2, and its check sits at (i + 0.95)/2, so b.bin's check is at 0.975.
        const int i = step.line == "a.bin" ? 0 : 1;
        ASSERT_EQ(step.line, i == 0 ? "a.bin" : "b.bin");
        // The detail names where the source comes from, using its note when set, and its size as
        // byte_size_text writes it: 5000 bytes give 5 KB and 1'250'000 give 1.2 MB.
        EXPECT_EQ(step.detail, i == 0 ? "From the game's catalog  \xC2\xB7  5 KB"
                                      : "From the maker's mirror  \xC2\xB7  1.2 MB");
        if (step.title == kChecking) {
            ++checks;
            EXPECT_DOUBLE_EQ(step.fraction, (i + 0.95) / 2);
        } else {
            EXPECT_EQ(step.title, kGetting);
            EXPECT_GE(step.fraction, i / 2.0);
            EXPECT_LE(step.fraction, (i + 0.9) / 2);
        }
        EXPECT_GE(step.fraction, previous);
        previous = step.fraction;
    }
    // Only b.bin reaches a check, since the 404 ends a.bin before one.
    EXPECT_EQ(checks, 1);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front().line, "a.bin");
    EXPECT_EQ(heard.back().title, kChecking);
    // The trickle gave reports on the way, not only the ends.
    int between = 0;
    for (const Progress& step : heard) {
        // Strictly between b.bin's start at 0.5 and its download's end: a report from the middle
        // of its transfer.
        between += step.title == kGetting && step.fraction > 0.5 && step.fraction < 0.95 ? 1 : 0;
    }
    EXPECT_GT(between, 0);
}

// Where the player stops a fetch.
struct CancelCase {
    const char* name;
    std::vector<SourceRow> rows;
    std::string stop_title;  // the first report with this title answers false
    std::string stop_line;   // and this line
};

TEST_F(FetchOriginal, AStopLeavesNeitherTheFileNorItsPart)
{
    const std::string trickle = R"({"trickle": 20000})";
    const CancelCase cases[] = {
        {"while downloading", {{"a.bin", 100000, 0, true, trickle}}, kGetting, "a.bin"},
        {"while checking", {{"a.bin"}}, kChecking, "a.bin"},
        {"while downloading the second source", {{"a.bin", 5000, 0, true, R"({"status": 404})"},
                                                 {"b.bin", 100000, 0, true, trickle}},
         kGetting, "b.bin"},
        {"while checking the second source", {{"a.bin", 5000, 0, false}, {"b.bin"}}, kChecking, "b.bin"},
    };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(work());
        fs::create_directories(work());
        const std::vector<orvex::OriginalSource> list = sources(c.rows);
        // A file of the same name from an earlier fetch goes too.
        write_file(work() / c.stop_line, "an earlier fetch");
        // Counts only download reports with the stop title and line; a matching check report stops
        // at once without counting.
        int reports = 0;
        const InstallResult result =
            orvex::sdl::fetch_original(list, work().string(), false, [&](const Progress& step) {
                // Stopped on the third download report, so curl has begun.
                const bool stop = step.title == c.stop_title && step.line == c.stop_line &&
                                  (step.title == kChecking || ++reports == 3);
                return !stop;
            });
        EXPECT_FALSE(result.ok);
        // stopped tells a player's stop apart from a failure; a stop has its own message and
        // leaves the detail and folder empty.
        EXPECT_TRUE(result.stopped);
        EXPECT_EQ(result.message, "The download was canceled.");
        EXPECT_EQ(result.folder, "");
        EXPECT_EQ(result.detail, "");
        // Neither the partial download nor the earlier file of the same name remains.
        EXPECT_EQ(left(), std::set<std::string>{});
    }
}

}  // namespace
