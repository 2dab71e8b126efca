/*
 * Tests the launcher's settings table and the reader that lays JSON files over it, using
 * process-wide values that reset_settings returns to the defaults. apply_settings_text parses one
 * text, stores each accepted member and adds log lines to the caller's vector. read_settings
 * starts from the defaults, applies the file in the assets folder and then the one in the write
 * folder, and ends with one line per setting that differs from its default. A text that does not
 * parse changes nothing, while a single bad member is logged and its setting falls back to the
 * default.
 */
#include "startup/settings.h"

#include "tests/support/build_paths.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

using sdlfe::own::SettingId;
using sdlfe::own::apply_settings_text;
using sdlfe::own::read_settings;
using sdlfe::own::reset_settings;
using sdlfe::own::setting;
using sdlfe::own::settings_table;

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

class SettingsFolders : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp.path().empty());
        root = temp.path();
        assets = root / "assets";
        data = root / "data";
        fs::create_directories(assets);
        fs::create_directories(data);
        reset_settings();
    }

    void TearDown() override
    {
        reset_settings();
    }

    // Binary mode keeps the text byte for byte, so the byte offsets in parse errors match the
    // expected strings.
    static void write(const fs::path& folder, const std::string& text)
    {
        std::ofstream(folder / "launcher-settings.json", std::ios::binary) << text;
    }

    // This is the same path string that read_settings puts in its log lines.
    std::string file_in(const fs::path& folder) const { return (folder / "launcher-settings.json").string(); }

    kv3test::TempFolder temp;
    fs::path root;
    fs::path assets;
    fs::path data;
};

TEST(SettingsTable, RowsAreConsistent)
{
    const auto& table = settings_table();
    // A change to the row count also changes the out-of-table id in IdsOutsideTheTableGiveZero and
    // the "38 read" in ShippedFileIsTheDefaultsText.
    ASSERT_EQ(table.size(), 38u);
    std::set<std::string> switches;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& row = table[i];
        SCOPED_TRACE(row.key);
        // Each row's id equals its position, so a SettingId and the table index never drift apart.
        EXPECT_EQ(static_cast<std::size_t>(row.id), i);
        EXPECT_LE(row.min, row.default_value);
        EXPECT_GE(row.max, row.default_value);
        // Exactly one row, the first, has zero_off set.
        EXPECT_EQ(row.zero_off, i == 0);
        EXPECT_EQ(setting(row.id), row.default_value);
        // A switch is a whole-number row running from 0 to 1; exactly three rows qualify, and the
        // apply cases show them taking true and false.
        if (row.min == 0 && row.max == 1 && row.whole) {
            switches.insert(row.key);
        }
    }
    EXPECT_EQ(switches, (std::set<std::string>{"catalog_at_start", "vsync", "send_update_counts"}));
    EXPECT_EQ(table[37].key, std::string("send_update_counts"));
}

TEST(SettingsTable, IdsOutsideTheTableGiveZero)
{
    // One past the last id and a negative id both read as 0 rather than as some row's value.
    EXPECT_EQ(setting(static_cast<SettingId>(38)), 0);
    EXPECT_EQ(setting(static_cast<SettingId>(-1)), 0);
    EXPECT_EQ(setting(SettingId::window_width), 1280);
    EXPECT_EQ(setting(SettingId::bar_setup_share), 0.15);
}

TEST(SettingsTable, NumberText)
{
    using sdlfe::own::number_text;
    EXPECT_EQ(number_text(4), "4");
    EXPECT_EQ(number_text(0.15), "0.15");
    EXPECT_EQ(number_text(0.7), "0.7");
    EXPECT_EQ(number_text(262144), "262144");
    EXPECT_EQ(number_text(10485760), "10485760");
    // Very large values turn to exponent form while 10485760 stays plain, and whole numbers print
    // with no decimal point.
    EXPECT_EQ(number_text(1e10), "1e+10");
    EXPECT_EQ(number_text(-1.5), "-1.5");
}

// The copy that ships in the assets folder is the defaults text, and reading
// it changes nothing.
TEST(SettingsTable, ShippedFileIsTheDefaultsText)
{
    // The assets copy must match the generated defaults text byte for byte, so any change to a
    // row's default, range or description means writing that file again.
    std::ifstream in(kv3test::source_dir() + "/assets/launcher/launcher-settings.json", std::ios::binary);
    const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string text = sdlfe::own::settings_defaults_text();
    EXPECT_EQ(shipped, text);
    EXPECT_TRUE(text.starts_with("{\n  \"version\": 1,\n  \"_read_me\": \"The launcher's settings, each at its"));
    EXPECT_NE(text.find("\n  \"catalog_every_hours\": 4,\n  \"_catalog_every_hours\": \"4 to 168 (or 0, off), "
                        "hours: the games catalog fetched again while the launcher stays open\",\n"),
              std::string::npos);
    EXPECT_NE(text.find("\"_bar_waiting_seconds\": \"3 to 120, seconds: \\\"waiting for the server...\\\" after"),
              std::string::npos);
    EXPECT_NE(text.find("\"_bar_setup_share\": \"0 to 0.5, fraction: "), std::string::npos);
    EXPECT_TRUE(text.ends_with("(counts only, nothing about you)\"\n}\n"));

    Lines lines;
    // The version member and the keys starting with "_" are not counted, so "38 read" means all 38
    // rows and nothing else.
    apply_settings_text(text, "f", lines);
    EXPECT_EQ(lines, Lines{"settings: f: 38 read"});
    for (const auto& row : settings_table()) {
        EXPECT_EQ(setting(row.id), row.default_value) << row.key;
    }
}

struct ApplyCase {
    std::string text;
    Lines lines;
    SettingId id;
    double value;
};

// A failing case prints only its JSON text, which is enough to find it in the list below.
void PrintTo(const ApplyCase& c, std::ostream* out)
{
    *out << testing::PrintToString(c.text);
}

class SettingsApply : public testing::TestWithParam<ApplyCase> {
protected:
    // apply_settings_text writes process-wide values, so each case starts from the defaults and
    // leaves them behind.
    void SetUp() override { reset_settings(); }
    void TearDown() override { reset_settings(); }
};

// Whole-number rows round halves away from zero before the range check, and each member logs only
// one line. For example, 4.4 rounds to 4, which is below the minimum 5, so it is reported as
// outside and 5 is stored. By contrast, 4.6 rounds to 5 and is reported as a whole number. A value
// that overflows, such as 1e999, falls back to the default 15 rather than to a bound.
TEST_P(SettingsApply, LogsAndStores)
{
    Lines lines;
    // "N read" counts clamped and rounded members but not refused ones, "version" or keys starting
    // with "_". A refused member still resets its setting to the default, so 30 followed by null
    // leaves 15 with 1 read.
    apply_settings_text(GetParam().text, "f", lines);
    EXPECT_EQ(lines, GetParam().lines);
    EXPECT_EQ(setting(GetParam().id), GetParam().value);
}

// This prefix is shared by the range lines for the one row whose range ends in "(or 0)".
const std::string outside_hours = "settings: f: catalog_every_hours ";

// A text that does not parse stores none of its members, even those before the error, so vsync
// stays 1 after a leading "vsync": 0. Error offsets count bytes from 0: in {"a" 1} the 1 at byte 5
// is where ':' was expected, and in the empty text the end comes at byte 0. Keys match byte for
// byte, so "Vsync" is unknown and logged, while "_vsync" is a silent comment.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsApply,
    testing::Values(
        ApplyCase{"{}", {"settings: f: 0 read"}, SettingId::catalog_seconds, 15},
        ApplyCase{" { } ", {"settings: f: 0 read"}, SettingId::catalog_seconds, 15},
        // The off flag: 0 below the minimum is accepted, other low values are not.
        ApplyCase{R"({"catalog_every_hours": 0})", {"settings: f: 1 read"}, SettingId::catalog_every_hours, 0},
        ApplyCase{R"({"catalog_every_hours": 0.0})", {"settings: f: 1 read"}, SettingId::catalog_every_hours, 0},
        ApplyCase{R"({"catalog_every_hours": 2})",
                  {outside_hours + "2 is outside 4 to 168 (or 0): 4 used", "settings: f: 1 read"},
                  SettingId::catalog_every_hours, 4},
        ApplyCase{R"({"catalog_every_hours": 0.4})",
                  {outside_hours + "0.4 is outside 4 to 168 (or 0): 4 used", "settings: f: 1 read"},
                  SettingId::catalog_every_hours, 4},
        ApplyCase{R"({"catalog_every_hours": 200})",
                  {outside_hours + "200 is outside 4 to 168 (or 0): 168 used", "settings: f: 1 read"},
                  SettingId::catalog_every_hours, 168},
        ApplyCase{R"({"catalog_every_hours": 7.5})", {"settings: f: 1 read"}, SettingId::catalog_every_hours, 7.5},
        // Whole-number rounding, halves away from zero, before the bounds.
        ApplyCase{R"({"catalog_seconds": 15.5})",
                  {"settings: f: catalog_seconds 15.5 is a whole number: 16 used", "settings: f: 1 read"},
                  SettingId::catalog_seconds, 16},
        ApplyCase{R"({"catalog_seconds": 14.5})",
                  {"settings: f: catalog_seconds 14.5 is a whole number: 15 used", "settings: f: 1 read"},
                  SettingId::catalog_seconds, 15},
        ApplyCase{R"({"catalog_seconds": 4.4})",
                  {"settings: f: catalog_seconds 4.4 is outside 5 to 120: 5 used", "settings: f: 1 read"},
                  SettingId::catalog_seconds, 5},
        ApplyCase{R"({"catalog_seconds": 4.6})",
                  {"settings: f: catalog_seconds 4.6 is a whole number: 5 used", "settings: f: 1 read"},
                  SettingId::catalog_seconds, 5},
        ApplyCase{R"({"catalog_seconds": -1})",
                  {"settings: f: catalog_seconds -1 is outside 5 to 120: 5 used", "settings: f: 1 read"},
                  SettingId::catalog_seconds, 5},
        ApplyCase{R"({"catalog_seconds": 120.4})",
                  {"settings: f: catalog_seconds 120.4 is a whole number: 120 used", "settings: f: 1 read"},
                  SettingId::catalog_seconds, 120},
        ApplyCase{R"({"catalog_seconds": 1.2e1})", {"settings: f: 1 read"}, SettingId::catalog_seconds, 12},
        // A number's text converts by its leading part; none gives 0.
        ApplyCase{R"({"bar_speed_seconds": 1-2})", {"settings: f: 1 read"}, SettingId::bar_speed_seconds, 1},
        ApplyCase{R"({"catalog_seconds": -})",
                  {"settings: f: catalog_seconds - is outside 5 to 120: 5 used", "settings: f: 1 read"},
                  SettingId::catalog_seconds, 5},
        ApplyCase{R"({"catalog_seconds": 1e999})",
                  {"settings: f: catalog_seconds 1e999 is too large: 15 used", "settings: f: 1 read"},
                  SettingId::catalog_seconds, 15},
        ApplyCase{R"({"catalog_seconds": -1e999})",
                  {"settings: f: catalog_seconds -1e999 is too large: 15 used", "settings: f: 1 read"},
                  SettingId::catalog_seconds, 15},
        // Switches take true and false; other rows refuse them.
        ApplyCase{R"({"vsync": false})", {"settings: f: 1 read"}, SettingId::vsync, 0},
        ApplyCase{R"({"send_update_counts": false, "send_update_counts": true})", {"settings: f: 2 read"},
                  SettingId::send_update_counts, 1},
        ApplyCase{R"({"sound_hover_volume": true})",
                  {"settings: f: sound_hover_volume is not a number: 0.7 used", "settings: f: 0 read"},
                  SettingId::sound_hover_volume, 0.7},
        ApplyCase{R"({"catalog_seconds": "30"})",
                  {"settings: f: catalog_seconds is not a number: 15 used", "settings: f: 0 read"},
                  SettingId::catalog_seconds, 15},
        ApplyCase{R"({"catalog_seconds": [30]})",
                  {"settings: f: catalog_seconds is not a number: 15 used", "settings: f: 0 read"},
                  SettingId::catalog_seconds, 15},
        ApplyCase{R"({"catalog_seconds": 30, "catalog_seconds": null})",
                  {"settings: f: catalog_seconds is not a number: 15 used", "settings: f: 1 read"},
                  SettingId::catalog_seconds, 15},
        // The later of two members stands.
        ApplyCase{R"({"catalog_seconds": 30, "catalog_seconds": 40})", {"settings: f: 2 read"},
                  SettingId::catalog_seconds, 40},
        // The version: only a newer or non-number one is reported; keys still apply.
        ApplyCase{R"({"version": 1, "catalog_seconds": 30})", {"settings: f: 1 read"}, SettingId::catalog_seconds, 30},
        ApplyCase{R"({"version": 2, "catalog_seconds": 30})",
                  {"settings: f: version 2 is newer than this launcher's 1: the keys it knows are read",
                   "settings: f: 1 read"},
                  SettingId::catalog_seconds, 30},
        ApplyCase{R"({"catalog_seconds": 30, "version": "1"})",
                  {"settings: f: version 1 is newer than this launcher's 1: the keys it knows are read",
                   "settings: f: 1 read"},
                  SettingId::catalog_seconds, 30},
        ApplyCase{R"({"version": null, "version": 5})",
                  {"settings: f: version  is newer than this launcher's 1: the keys it knows are read",
                   "settings: f: 0 read"},
                  SettingId::catalog_seconds, 15},
        // Comments and unknown keys; keys match byte for byte.
        ApplyCase{R"({"_read_me": "x", "_vsync": 0, "Vsync": 0, "nope": 1})",
                  {"settings: f: Vsync is not a setting: ignored", "settings: f: nope is not a setting: ignored",
                   "settings: f: 0 read"},
                  SettingId::vsync, 1},
        // Texts that do not read change nothing.
        ApplyCase{R"({"vsync": 0 "x": 1})",
                  {"settings: f does not read (',' or '}' expected at byte 12): nothing in it used"}, SettingId::vsync,
                  1},
        ApplyCase{R"({"a" 1})", {"settings: f does not read (':' expected at byte 5): nothing in it used"},
                  SettingId::vsync, 1},
        ApplyCase{R"({"vsync": 0} x)", {"settings: f does not read (text after the value at byte 13): nothing in it used"},
                  SettingId::vsync, 1},
        ApplyCase{"[]", {"settings: f does not read (not an object): nothing in it used"}, SettingId::vsync, 1},
        ApplyCase{"", {"settings: f does not read (ends early at byte 0): nothing in it used"}, SettingId::vsync, 1}));

TEST_F(SettingsFolders, NoFileAnywhereGivesTheDefaults)
{
    Lines lines;
    apply_settings_text(R"({"vsync": 0})", "f", lines);
    ASSERT_EQ(setting(SettingId::vsync), 0);

    // read_settings starts from the defaults, so the 0 stored above is gone, and missing files or
    // empty folder names add no lines.
    EXPECT_EQ(read_settings(assets.string(), data.string()), Lines{});
    EXPECT_EQ(read_settings("", ""), Lines{});
    EXPECT_EQ(setting(SettingId::vsync), 1);
}

TEST_F(SettingsFolders, WriteFolderLaysOverAssets)
{
    write(assets, R"({"window_width": 1920, "vsync": 0, "hidden_wake_ms": 60})");
    write(data, R"({"window_width": 1600, "hidden_wake_ms": "x"})");
    // The trailing slash on the write folder still yields the same file name in the log lines.
    const Lines lines = read_settings(assets.string(), data.string() + "/");
    EXPECT_EQ(lines, (Lines{
                         "settings: " + file_in(assets) + ": 3 read",
                         "settings: " + file_in(data) + ": hidden_wake_ms is not a number: 100 used",
                         "settings: " + file_in(data) + ": 1 read",
                         "settings: window_width 1600 (default 1280)",
                         "settings: vsync 0 (default 1)",
                     }));
    EXPECT_EQ(setting(SettingId::window_width), 1600);
    EXPECT_EQ(setting(SettingId::vsync), 0);
    // The refused "x" in the write folder resets hidden_wake_ms to the default 100 instead of
    // keeping the 60 from assets, and because it equals the default it gets no summary line.
    EXPECT_EQ(setting(SettingId::hidden_wake_ms), 100);
}

TEST_F(SettingsFolders, BrokenWriteFolderFileKeepsTheAssetsValues)
{
    write(assets, R"({"window_height": 1080})");
    write(data, R"({"window_height": 900,)");
    // The write-folder text is 22 bytes long and ends after the comma, so the key is expected at
    // byte 22, the very end. None of its members apply, which leaves 1080 from assets.
    const Lines lines = read_settings(assets.string(), data.string());
    EXPECT_EQ(lines, (Lines{
                         "settings: " + file_in(assets) + ": 1 read",
                         "settings: " + file_in(data) + " does not read (a key expected at byte 22): nothing in it used",
                         "settings: window_height 1080 (default 720)",
                     }));
    EXPECT_EQ(setting(SettingId::window_height), 1080);
}

TEST_F(SettingsFolders, FilesOverOneMegabyteAreNotRead)
{
    const std::string body = R"({"vsync": 0})";
    const std::size_t limit = 1024 * 1024;
    // The assets file is exactly 1048576 bytes and is read, while the write-folder file is 21
    // bytes over the limit and is skipped whole.
    write(assets, body + std::string(limit - body.size(), ' '));
    write(data, R"({"window_width": 700})" + std::string(limit, ' '));
    const Lines lines = read_settings(assets.string(), data.string());
    EXPECT_EQ(lines, (Lines{
                         "settings: " + file_in(assets) + ": 1 read",
                         "settings: " + file_in(data) + " is over 1 MB: not read",
                         "settings: vsync 0 (default 1)",
                     }));
    EXPECT_EQ(setting(SettingId::window_width), 1280);
}

TEST_F(SettingsFolders, UnreadableFilesAreSkippedSilently)
{
    // A folder named like the settings file and a write folder that is a regular file both fail to
    // open, and neither one is logged.
    fs::create_directories(assets / "launcher-settings.json");
    // A regular file where the write folder should be.
    std::ofstream(root / "plain") << "x";
    EXPECT_EQ(read_settings(assets.string(), (root / "plain").string()), Lines{});
}

}  // namespace
