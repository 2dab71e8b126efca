// Every prefix and a changed byte at every place of a sample settings file
// and live file: each reads without a fault (the sanitizer build shows a
// read past the text), and what is read stays within the bounds.
#include "orvex/update/settings/live_settings.h"

#include "tests/support/byte_variants.h"
#include "tests/orvex/update/settings_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

using orvex::KitSettings;

// Holds every known member, plus a duplicate hint_seconds that is a string, an unknown member, and
// escaped characters, so the variants pass through each parsing path.
const char* const kSampleSettings = R"({
  "hint_starts": 2, "hint_seconds": 12.5, "hint_fade_in_seconds": 0.3e0,
  "hint_fade_out_seconds": 1, "update_notice_seconds": 20, "check_listed": 9.5,
  "click_volume": 0.5, "hover_volume": 1, "update_check_hours": 48,
  "catalog_seconds": 30, "releases_seconds": 25, "releases_count": 30,
  "sums_seconds": 40, "count_seconds": 5, "download_connect_seconds": 10,
  "download_slow_bytes_per_second": 4096, "download_slow_seconds": 90,
  "download_switch_after_seconds": 120, "download_switch_window_seconds": 20,
  "download_switch_bytes_per_second": 100000, "download_switch_max_seconds": 600,
  "live_every_hours": 8, "hint_seconds": "again", "unknown": [1, {"a": null}],
  "catalogs": ["https://a.example/catalog.json", "https://b.example/c\u00e9"],
  "report_url": "https://r.example/report?x=\"1\""
}
)";

// A live file with a read time and three layers, one of them with an unknown member, ending in a
// line feed.
const char* const kSampleLive =
    R"({"read":1700000000,"layers":[{"hint_starts":4,"catalogs":["https://c.example/x"]},)"
    R"({"report_url":"https://kv1.example/report"},{"check_listed":12,"live_every_hours":2,"x":[true,-0]}]})"
    "\n";

// Both bounds are inclusive.
bool within(double value, double minimum, double maximum)
{
    return value >= minimum && value <= maximum;
}

// Read from defaults, every value lies within its bounds.
void expect_bounded(const KitSettings& s, const std::string& text)
{
    // Each bound is the range the settings are held to; a variant may change any value, but never
    // push it out of these ranges.
    EXPECT_TRUE(within(s.hint_starts, 0, 20) && within(s.hint_seconds, 3, 60) &&
                within(s.hint_fade_in_seconds, 0, 2) && within(s.hint_fade_out_seconds, 0, 3) &&
                within(s.update_notice_seconds, 3, 60) && within(s.check_listed, 1, 50) &&
                within(s.click_volume, 0, 1) && within(s.hover_volume, 0, 1) &&
                within(s.update_check_hours, 12, 720) && within(s.catalog_seconds, 5, 120) &&
                within(s.releases_seconds, 5, 120) && within(s.releases_count, 10, 40) &&
                within(s.sums_seconds, 10, 300) && within(s.count_seconds, 3, 60) &&
                within(s.download_connect_seconds, 5, 120) &&
                within(s.download_slow_bytes_per_second, 1, 65536) && within(s.download_slow_seconds, 15, 600) &&
                within(s.download_switch_after_seconds, 15, 1800) &&
                within(s.download_switch_window_seconds, 10, 300) &&
                within(s.download_switch_bytes_per_second, 0, 10485760) &&
                within(s.download_switch_max_seconds, 0, 7200) && within(s.live_every_hours, 1, 168))
        << text;
    // report_url is either empty or a valid settings address.
    EXPECT_TRUE(s.report_url.empty() || orvex::is_settings_address(s.report_url)) << text;
    EXPECT_LE(s.catalogs.size(), 5u) << text;
    for (const std::string& address : s.catalogs) {
        EXPECT_TRUE(orvex::is_settings_address(address)) << text;
    }
}

// Each prefix, then the sample with one byte changed at each place.
void every_variant(const std::string& sample, const std::function<void(const std::string&)>& read)
{
    fuzz_test::every_prefix_and_byte(sample, 20240917u, read);
}

class SettingsFuzz : public settings_test::SettingsTest {};

TEST_F(SettingsFuzz, EveryPrefixAndByteChangeOfASettingsFile)
{
    every_variant(kSampleSettings, [](const std::string& text) {
        // Messages are counted but not checked; only the bounds of the result are tested.
        int messages = 0;
        const KitSettings read =
            orvex::apply_settings_json(KitSettings{}, text, [&](const std::string&) { ++messages; });
        expect_bounded(read, text);
    });
}

TEST_F(SettingsFuzz, EveryPrefixAndByteChangeOfALiveFile)
{
    const std::string program = path("program");
    const std::string user = path("user");
    std::filesystem::create_directories(user);
    write("program/setup-kit-settings.json", R"({"hint_starts":1})");
    // Each variant replaces the live file, then a reset and a new start read the layers again from
    // the defaults.
    every_variant(kSampleLive, [&](const std::string& text) {
        write("user/setup-kit-live.json", text);
        orvex::set_kit_settings(KitSettings{});
        orvex::start_kit_settings(program, user, [](const std::string&) {});
        expect_bounded(orvex::kit_settings(), text);
        // The result is ignored; reading any variant of the file must simply finish without a
        // fault.
        orvex::live_refresh_due(user, 1'700'000'000);
    });
}

} // namespace
