/*
 * Tests the live settings file. keep_catalog_values takes from a catalog the top-level setup_kit
 * object, and for each game whose key matches it takes the report as a report_url layer and the
 * game's setup_kit. It writes these, after the current read time, to setup-kit-live.json in the
 * user folder, leaving no .part file behind. live_refresh_due decides whether that file is
 * missing, unusable or older than live_every_hours. A write to the user folder that the settings
 * were started with makes them read again, and readers on other threads must always see one whole
 * settings value.
 */
#include "orvex/update/settings/live_settings.h"

#include "tests/orvex/update/settings_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using orvex::KitSettings;
using settings_test::LogLines;

class LiveSettings : public settings_test::SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        user_ = path("user");
        std::filesystem::create_directories(user_);
    }

    std::string live_path() const { return user_ + "/setup-kit-live.json"; }

    // Keeps the catalog's values and checks the "read" time; gives the
    // file's text behind it.
    std::string kept(const std::string& catalog, bool result)
    {
        // The clock is read before and after the call, so the written read time must lie between
        // the two.
        const auto before = static_cast<std::int64_t>(std::time(nullptr));
        EXPECT_EQ(orvex::keep_catalog_values(catalog, "kv1", user_, log_.hook()), result);
        const auto after = static_cast<std::int64_t>(std::time(nullptr));
        const std::string text = read(live_path());
        const std::string head = "{\"read\":";
        // The read time ends at the first comma; the rest of the text is returned so it can be
        // compared byte for byte.
        const std::size_t comma = text.find(',');
        EXPECT_EQ(text.compare(0, head.size(), head), 0) << text;
        if (comma == std::string::npos) {
            ADD_FAILURE() << text;
            return text;
        }
        const std::int64_t read_time = std::stoll(text.substr(head.size(), comma - head.size()));
        EXPECT_GE(read_time, before);
        EXPECT_LE(read_time, after);
        return text.substr(comma);
    }

    std::string user_;
    LogLines log_;
};

TEST_F(LiveSettings, TheCatalogsLayersAreKeptByteForByte)
{
    // Duplicate members, odd number spellings, keys that do not match or are not strings, a game
    // entry that is not an object, and escapes are all mixed into one catalog.
    const std::string catalog = R"( {
      "setup_kit": {"hint_seconds": 1.50e1, "x": [true, null, -0]},
      "setup_kit": {"hint_starts": 1},
      "games": [
        {"key": "kv3", "report": "https://kv3.example/r", "setup_kit": {"hint_starts": 2}},
        {"key": "kv1", "key": "kv3", "report": "https://kv1.example/report", "setup_kit": {"check_listed": +4}},
        {"key": 5, "setup_kit": {"hint_starts": 3}},
        {"setup_kit": {"hint_starts": 3}},
        ["kv1"],
        {"key": "kv1", "report": 7, "setup_kit": {"report_url": "bad", "a\tb": "\u00e9\n"}},
        {"key": "KV1", "setup_kit": {"hint_starts": 3}},
        {"key": "kv1", "report": "second", "setup_kit": "not an object", "setup_kit": {}}
      ],
      "games": []
    } )";
    EXPECT_EQ(kept(catalog, true),
              R"(,"layers":[{"hint_seconds":1.50e1,"x":[true,null,-0]},)"
              R"({"report_url":"https://kv1.example/report"},{"check_listed":+4},)"
              "{\"report_url\":\"bad\",\"a\\u0009b\":\"\xC3\xA9\\u000a\"},"
              R"({"report_url":"second"}]})"
              "\n");
    // No temporary .part file may be left beside the finished file.
    EXPECT_FALSE(std::filesystem::exists(live_path() + ".part"));
    EXPECT_EQ(log_.lines(), std::vector<std::string>{"settings: the catalog's values kept in " + live_path()});
}

TEST_F(LiveSettings, GamesThatIsNoArrayGivesOnlyTheTopLayer)
{
    // When games is an object and not an array, only the top-level layer is kept.
    EXPECT_EQ(kept(R"({"games":{"key":"kv1","setup_kit":{"hint_starts":2}},"setup_kit":{"hint_starts":1}})", true),
              ",\"layers\":[{\"hint_starts\":1}]}\n");
}

TEST_F(LiveSettings, NoLayerStillWritesTheFileAndGivesFalse)
{
    write("user/setup-kit-live.json", "old");
    // Even with no layers the old file is replaced and carries a fresh read time, so no refresh is
    // due right after.
    EXPECT_EQ(kept(R"({"setup_kit":[],"games":[{"key":"kv3","setup_kit":{"hint_starts":2}}]})", false),
              ",\"layers\":[]}\n");
    EXPECT_FALSE(orvex::live_refresh_due(user_, static_cast<std::int64_t>(std::time(nullptr))));
}

TEST_F(LiveSettings, NothingIsWrittenForAnEmptyFolderOrACatalogThatIsNotOneObject)
{
    // None of these catalogs is exactly one JSON object.
    for (const std::string catalog : {"", "[]", "{} {}", "{\"setup_kit\":{}", "{\"setup_kit\":{}} x"}) {
        EXPECT_FALSE(orvex::keep_catalog_values(catalog, "kv1", user_, log_.hook())) << catalog;
    }
    // With an empty folder, nothing is written, even for a valid catalog.
    EXPECT_FALSE(orvex::keep_catalog_values(R"({"setup_kit":{}})", "kv1", "", log_.hook()));
    EXPECT_TRUE(files_under(root_.string()).empty());
    EXPECT_TRUE(log_.lines().empty());
    // With no folder, a refresh is always due.
    EXPECT_TRUE(orvex::live_refresh_due("", 0));
}

TEST_F(LiveSettings, AWriteForTheSettingsOwnUserFolderReadsThemAgain)
{
    const std::string program = path("program");
    write("program/setup-kit-settings.json", R"({"hint_starts":1,"check_listed":2})");
    write("user/setup-kit-settings.json", R"({"check_listed":3})");
    LogLines settings_log;
    orvex::start_kit_settings(program, user_, settings_log.hook());
    EXPECT_EQ(orvex::kit_settings().hint_starts, 1);

    ASSERT_TRUE(orvex::keep_catalog_values(
        R"({"setup_kit":{"hint_starts":4,"check_listed":5},"games":[{"key":"kv1","report":"http://x"}]})", "kv1",
        user_, {}));
    KitSettings expected;
    expected.hint_starts = 4;
    expected.check_listed = 3;
    // hint_starts is 4 from the live layer, over the program file's 1; check_listed is 3 from the
    // user file, over the live layer's 5.
    EXPECT_EQ(orvex::kit_settings(), expected);
    const std::vector<std::string> lines = settings_log.lines();
    // There are five lines: the first start's two reads, then the re-read's program read, its
    // catalog message and its user read.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "settings: the catalog's values: report_url is not an https:// address: the game's kept");

    // Another user folder's file is no layer of these settings.
    const std::string other = path("other");
    std::filesystem::create_directories(other);
    // A file written in another folder makes no re-read, so the settings and the log stay as they
    // were.
    ASSERT_TRUE(orvex::keep_catalog_values(R"({"setup_kit":{"hint_starts":9}})", "kv1", other, {}));
    EXPECT_EQ(orvex::kit_settings(), expected);
    EXPECT_EQ(settings_log.lines().size(), 5u);
    // Nor is a spelling of the same folder that differs as text.
    ASSERT_TRUE(orvex::keep_catalog_values(R"({"setup_kit":{"hint_starts":9}})", "kv1", user_ + "/", {}));
    EXPECT_EQ(orvex::kit_settings(), expected);
}

TEST_F(LiveSettings, AFailedWriteKeepsTheOldFile)
{
    write("user/setup-kit-live.json", "{\"read\":5,\"layers\":[]}\n");
    ::chmod(user_.c_str(), 0755);
    // The call must report failure, so the child's code is 0; the old file must stay byte for
    // byte, with no second file beside it.
    const int code = test_support::run_unprivileged([&] {
        return orvex::keep_catalog_values(R"({"setup_kit":{"hint_starts":1}})", "kv1", user_, {}) ? 1 : 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(read(live_path()), "{\"read\":5,\"layers\":[]}\n");
    EXPECT_EQ(files_under(user_).size(), 1u);
}

TEST_F(LiveSettings, RefreshIsDueWhenTheFileIsMissingUnusableOrOld)
{
    constexpr std::int64_t now = 1'700'000'000;
    const std::string t = std::to_string(now);
    struct Case {
        std::string text;  // of the live file; "-" for none
        bool due;
    };
    // With the default of 4 hours: a read time equal to now is not due; one second ahead is due;
    // exactly 4 hours old is due, and one second younger is not. Only the first read member
    // counts.
    const Case cases[] = {
        {"-", true},
        {"", true},
        {"not json", true},
        {"{\"read\":" + t + "} x", true},
        {"[{\"read\":" + t + "}]", true},
        {"{\"layers\":[]}", true},
        {"{\"read\":\"" + t + "\"}", true},
        {"{\"read\":null}", true},
        {"{\"read\":" + t + "}", false},
        {"{\"read\":" + std::to_string(now + 1) + "}", true},
        {"{\"read\":" + std::to_string(now - 4 * 3600) + "}", true},
        {"{\"read\":" + std::to_string(now - 4 * 3600 + 1) + "}", false},
        {" {\"read\":" + std::to_string(now - 60) + ",\"read\":0,\"layers\":7}\n", false},
        {"{\"read\":\"x\",\"read\":" + t + "}", true},
        // The leading whole number counts: 1.7e9 reads as 1.
        {"{\"read\":1.7e9}", true},
        {"{\"read\":" + t + ".9e9}", false},
        {"{\"read\":+" + t + "}", false},
        {"{\"read\":abc}", true},
        {"{\"read\":-9223372036854775808}", true},
        {"{\"read\":-99999999999999999999999999999}", true},
        {"{\"read\":999999999999999999999999999999}", true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(live_path());
        if (c.text != "-") {
            write("user/setup-kit-live.json", c.text);
        }
        EXPECT_EQ(orvex::live_refresh_due(user_, now), c.due) << c.text;
    }
    // A FIFO is not waited on.
    std::filesystem::remove(live_path());
    // The live path is a FIFO; the check returns due without blocking on it.
    ASSERT_EQ(::mkfifo(live_path().c_str(), 0644), 0);
    EXPECT_TRUE(orvex::live_refresh_due(user_, now));
}

TEST_F(LiveSettings, TheRefreshAgeFollowsTheSettings)
{
    KitSettings hourly;
    hourly.live_every_hours = 1;
    orvex::set_kit_settings(hourly);
    write("user/setup-kit-live.json", "{\"read\":0}");
    // With read at 0 and 1 hour: at 3599 the age is below 3600 and no refresh is due; at 3600 one
    // is.
    EXPECT_FALSE(orvex::live_refresh_due(user_, 3599));
    EXPECT_TRUE(orvex::live_refresh_due(user_, 3600));
    // Times before 1970 are times too.
    write("user/setup-kit-live.json", "{\"read\":-7200}");
    // Negative times work the same way: with read at -7200, a now of -3601 gives an age of 3599,
    // and -3600 gives 3600.
    EXPECT_FALSE(orvex::live_refresh_due(user_, -3601));
    EXPECT_TRUE(orvex::live_refresh_due(user_, -3600));
    // At both 64-bit extremes a refresh is due: one is far past the read time, the other is before
    // it.
    EXPECT_TRUE(orvex::live_refresh_due(user_, INT64_MAX));
    EXPECT_TRUE(orvex::live_refresh_due(user_, INT64_MIN));
}

// Readers never see a mix of two layer sets while the file is rewritten and
// the settings read again.
TEST_F(LiveSettings, ReadersCopyOneLayerSetWholeWhileTheFileIsRewritten)
{
    const KitSettings first = settings_test::distinct_settings(1);
    const KitSettings second = settings_test::distinct_settings(2);
    const std::string catalogs[] = {
        "{\"setup_kit\":" + settings_test::as_json(first) + "}",
        "{\"setup_kit\":" + settings_test::as_json(second) + "}",
    };
    ASSERT_TRUE(orvex::keep_catalog_values(catalogs[0], "kv1", user_, {}));
    // The start comes after the first write, so the live file is already a layer; the program
    // folder holds no settings file.
    orvex::start_kit_settings(path("program"), user_, {});
    ASSERT_EQ(orvex::kit_settings(), first);

    std::atomic<bool> writing{true};
    std::atomic<int> mixed{0};
    std::atomic<int> seen_first{0};
    std::atomic<int> seen_second{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        // Three readers copy the settings in a loop and sort each copy as first, second or a mix
        // of the two.
        readers.emplace_back([&] {
            while (writing.load()) {
                const KitSettings copy = orvex::kit_settings();
                if (copy == first) {
                    ++seen_first;
                } else if (copy == second) {
                    ++seen_second;
                } else {
                    ++mixed;
                }
            }
        });
    }
    for (int round = 0; round < 200; ++round) {
        EXPECT_TRUE(orvex::keep_catalog_values(catalogs[(round + 1) % 2], "kv1", user_, {}));
    }
    writing = false;
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(mixed.load(), 0);
    EXPECT_GT(seen_first.load(), 0);
    EXPECT_GT(seen_second.load(), 0);
    EXPECT_EQ(orvex::kit_settings(), first);
}

} // namespace
