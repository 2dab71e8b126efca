// What the kit settings' tests share: a folder fixture that leaves the
// process-wide settings not started before and after each test, the
// settings as readable text, and a settings object written as JSON.
#ifndef TESTS_ORVEX_UPDATE_SETTINGS_FIXTURE_H
#define TESTS_ORVEX_UPDATE_SETTINGS_FIXTURE_H

#include "orvex/update/settings/kit_settings.h"
#include "orvex/update/settings/settings_json.h"

#include "tests/support/folder_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace settings_test {

inline std::string number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

inline std::string quoted(const std::string& text)
{
    orvex::JsonValue value;
    value.kind = 3;
    value.text = text;
    std::string out;
    value.write(&out);
    return out;
}

// Every field as "name":value, in field order, without braces.
inline std::string members(const orvex::KitSettings& s)
{
    std::string catalogs;
    for (const std::string& address : s.catalogs) {
        catalogs += (catalogs.empty() ? "" : ",") + quoted(address);
    }
    return "\"hint_starts\":" + number(s.hint_starts) + ",\"hint_seconds\":" + number(s.hint_seconds) +
           ",\"hint_fade_in_seconds\":" + number(s.hint_fade_in_seconds) +
           ",\"hint_fade_out_seconds\":" + number(s.hint_fade_out_seconds) +
           ",\"update_notice_seconds\":" + number(s.update_notice_seconds) + ",\"check_listed\":" +
           number(s.check_listed) + ",\"click_volume\":" + number(s.click_volume) + ",\"hover_volume\":" +
           number(s.hover_volume) + ",\"report_url\":" + quoted(s.report_url) + ",\"catalogs\":[" + catalogs +
           "],\"update_check_hours\":" + number(s.update_check_hours) + ",\"catalog_seconds\":" +
           number(s.catalog_seconds) + ",\"releases_seconds\":" + number(s.releases_seconds) +
           ",\"releases_count\":" + number(s.releases_count) + ",\"sums_seconds\":" + number(s.sums_seconds) +
           ",\"count_seconds\":" + number(s.count_seconds) + ",\"download_connect_seconds\":" +
           number(s.download_connect_seconds) + ",\"download_slow_bytes_per_second\":" +
           number(s.download_slow_bytes_per_second) + ",\"download_slow_seconds\":" +
           number(s.download_slow_seconds) + ",\"download_switch_after_seconds\":" +
           number(s.download_switch_after_seconds) + ",\"download_switch_window_seconds\":" +
           number(s.download_switch_window_seconds) + ",\"download_switch_bytes_per_second\":" +
           number(s.download_switch_bytes_per_second) + ",\"download_switch_max_seconds\":" +
           number(s.download_switch_max_seconds) + ",\"live_every_hours\":" + number(s.live_every_hours);
}

// The settings as a JSON object that sets every field; also a readable
// form for comparing two settings in a test's failure.
inline std::string as_json(const orvex::KitSettings& s)
{
    return "{" + members(s) + "}";
}

// Settings that differ from the defaults and from every other `k` in every
// field, all within the bounds, for k from 1 to 9.
inline orvex::KitSettings distinct_settings(int k)
{
    orvex::KitSettings s;
    s.hint_starts = 10 + k;
    s.hint_seconds = 20 + k;
    s.hint_fade_in_seconds = 0.1 * k;
    s.hint_fade_out_seconds = 0.25 * k;
    s.update_notice_seconds = 30 + k;
    s.check_listed = 20 + k;
    s.click_volume = 0.05 * k;
    s.hover_volume = 0.9 - 0.05 * k;
    s.report_url = "https://r" + std::to_string(k) + ".example/report";
    s.catalogs.assign(static_cast<std::size_t>(k % 5 + 1), "https://c" + std::to_string(k) + ".example/catalog.json");
    s.update_check_hours = 100 + k;
    s.catalog_seconds = 30 + k;
    s.releases_seconds = 40 + k;
    s.releases_count = 30 + k;
    s.sums_seconds = 50 + k;
    s.count_seconds = 10 + k;
    s.download_connect_seconds = 60 + k;
    s.download_slow_bytes_per_second = 2000 + k;
    s.download_slow_seconds = 100 + k;
    s.download_switch_after_seconds = 200 + k;
    s.download_switch_window_seconds = 20 + k;
    s.download_switch_bytes_per_second = 5000 + k;
    s.download_switch_max_seconds = 3000 + k;
    s.live_every_hours = 10 + k;
    return s;
}

// Gathers log lines; safe to call from several threads.
class LogLines {
public:
    orvex::SettingsLogHook hook()
    {
        return [this](const std::string& line) {
            const std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        };
    }
    std::vector<std::string> lines()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    void clear()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A folder per test, with the settings not started on both ends.
class SettingsTest : public test_support::FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        orvex::set_kit_settings(orvex::KitSettings{});
    }
    void TearDown() override
    {
        orvex::set_kit_settings(orvex::KitSettings{});
        FolderTest::TearDown();
    }
};

} // namespace settings_test

namespace orvex {

// Failures show the settings as JSON.
inline void PrintTo(const KitSettings& settings, std::ostream* out)
{
    *out << settings_test::as_json(settings);
}

} // namespace orvex

#endif
