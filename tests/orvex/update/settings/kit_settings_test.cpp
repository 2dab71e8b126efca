/*
 * Tests how the kit settings are built up in layers. start_kit_settings reads the program folder's
 * settings file, then the live file's layers from the user folder, then the user folder's settings
 * file, each layer overriding the one before. Values are held to bounds, and each problem goes
 * through the hook with the prefix of its layer. kit_settings returns the current settings.
 * set_kit_settings replaces them until a later start recomputes them, and that start begins again
 * from the defaults.
 */
#include "orvex/update/settings/kit_settings.h"

#include "tests/orvex/update/settings_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using orvex::KitSettings;
using settings_test::LogLines;

// Gives each test a program folder and a user folder under the fixture's root, together with a log
// that collects the hook's lines.
class KitSettingsLayers : public settings_test::SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        program_ = path("program");
        user_ = path("user");
        std::filesystem::create_directories(program_);
        std::filesystem::create_directories(user_);
    }

    void program_file(const std::string& text) { write("program/setup-kit-settings.json", text); }
    void user_file(const std::string& text) { write("user/setup-kit-settings.json", text); }
    void live_file(const std::string& text) { write("user/setup-kit-live.json", text); }
    std::string program_path() const { return program_ + "/setup-kit-settings.json"; }
    std::string user_path() const { return user_ + "/setup-kit-settings.json"; }

    std::string program_;
    std::string user_;
    LogLines log_;
};

TEST(KitSettingsDefaults, BeforeAnyStartTheTablesDefaults)
{
    orvex::set_kit_settings(KitSettings{});
    // as_json prints doubles at full precision, so the default 0.4 shows as 0.40000000000000002.
    EXPECT_EQ(settings_test::as_json(orvex::kit_settings()),
              "{\"hint_starts\":3,\"hint_seconds\":10,\"hint_fade_in_seconds\":0.40000000000000002,"
              "\"hint_fade_out_seconds\":0.80000000000000004,\"update_notice_seconds\":15,\"check_listed\":6,"
              "\"click_volume\":1,\"hover_volume\":0.69999999999999996,\"report_url\":\"\",\"catalogs\":[],"
              "\"update_check_hours\":24,\"catalog_seconds\":20,\"releases_seconds\":20,\"releases_count\":20,"
              "\"sums_seconds\":20,\"count_seconds\":3,\"download_connect_seconds\":20,"
              "\"download_slow_bytes_per_second\":1024,\"download_slow_seconds\":60,"
              "\"download_switch_after_seconds\":60,\"download_switch_window_seconds\":30,"
              "\"download_switch_bytes_per_second\":262144,\"download_switch_max_seconds\":1200,"
              "\"live_every_hours\":4}");
    // The defaults lie within the bounds: applying them changes nothing and
    // says nothing.
    std::vector<std::string> messages;
    // Applying the defaults' own JSON on top of the defaults must round-trip exactly and raise no
    // message.
    const KitSettings again = orvex::apply_settings_json(KitSettings{}, settings_test::as_json(KitSettings{}),
                                                         [&](const std::string& m) { messages.push_back(m); });
    EXPECT_EQ(again, KitSettings{});
    EXPECT_TRUE(messages.empty());
}

TEST_F(KitSettingsLayers, EachLayerOverridesTheOneBefore)
{
    // Traced through the layers: hint_starts goes 1, then 2, then 4, then 5; hint_seconds ends at
    // the first live layer's 30; releases_count goes 12, then 13; check_listed 7 comes only from
    // the program file.
    program_file(R"({"hint_starts":1,"hint_seconds":20,"check_listed":7,"hint_seconds":50})");
    live_file(R"({"read":1,"layers":[{"hint_starts":2,"hint_seconds":30,"releases_count":12},)"
              R"({"hint_starts":4,"report_url":"https://live.example/r"}]})"
              "\n");
    user_file(R"( {"hint_starts":5,"releases_count":13} )");
    orvex::start_kit_settings(program_, user_, log_.hook());

    KitSettings expected;
    expected.hint_starts = 5;
    expected.hint_seconds = 30;
    expected.check_listed = 7;
    expected.releases_count = 13;
    expected.report_url = "https://live.example/r";
    EXPECT_EQ(orvex::kit_settings(), expected);
    // Only the two settings files get a "read" line; the live file is read silently.
    EXPECT_EQ(log_.lines(), (std::vector<std::string>{"settings: read " + program_path(), "settings: read " + user_path()}));
}

TEST_F(KitSettingsLayers, ProblemsAreLoggedWithTheirLayersPrefix)
{
    // A hint_seconds of 2 is below its bound of 3 and is raised to 3; a catalogs value that is not
    // a list leaves the default list in place.
    program_file(R"({"hint_seconds":2,"catalogs":"x"})");
    // The layer 7 is not an object and is skipped with a message, and check_listed 99 is lowered
    // to 50; lines from the live file use the prefix "the catalog's values".
    live_file(R"({"layers":[{"report_url":"http://r.example/"},7,{"check_listed":99}]})");
    // A blank file is still read and logged, but it is reported as not a JSON object.
    user_file("   ");
    orvex::start_kit_settings(program_, user_, log_.hook());

    EXPECT_EQ(log_.lines(),
              (std::vector<std::string>{
                  "settings: read " + program_path(),
                  "settings: " + program_path() + ": hint_seconds 2 is below 3: 3 used",
                  "settings: " + program_path() +
                      ": catalogs is not a list of up to 5 https:// addresses: the list kept",
                  "settings: the catalog's values: report_url is not an https:// address: the game's kept",
                  "settings: the catalog's values: not a JSON object: every value kept",
                  "settings: the catalog's values: check_listed 99 is above 50: 50 used",
                  "settings: read " + user_path(),
                  "settings: " + user_path() + ": not a JSON object: every value kept",
              }));
    KitSettings expected;
    expected.hint_seconds = 3;
    expected.check_listed = 50;
    EXPECT_EQ(orvex::kit_settings(), expected);
}

TEST_F(KitSettingsLayers, OneFolderAsProgramAndUserFolderIsReadOnce)
{
    user_file(R"({"hint_starts":7})");
    live_file(R"({"layers":[{"hint_starts":8,"check_listed":9}]})");
    // With one folder given for both roles, the file is read once, as the program layer, so the
    // live layer's 8 wins over its 7.
    orvex::start_kit_settings(user_, user_, log_.hook());
    // The file is the program folder's layer, below the live layers.
    KitSettings expected;
    expected.hint_starts = 8;
    expected.check_listed = 9;
    EXPECT_EQ(orvex::kit_settings(), expected);
    EXPECT_EQ(log_.lines(), std::vector<std::string>{"settings: read " + user_path()});
}

TEST_F(KitSettingsLayers, TwoSpellingsOfOneFolderAreReadTwiceWithTheSameResult)
{
    user_file(R"({"hint_starts":7,"hint_seconds":2})");
    // "/." spells the same folder differently as text, so the file is read and clamped twice, with
    // the same outcome.
    orvex::start_kit_settings(user_ + "/.", user_, log_.hook());
    KitSettings expected;
    expected.hint_starts = 7;
    expected.hint_seconds = 3;
    EXPECT_EQ(orvex::kit_settings(), expected);
    const std::string spelled = user_ + "/./setup-kit-settings.json";
    EXPECT_EQ(log_.lines(), (std::vector<std::string>{
                                "settings: read " + spelled,
                                "settings: " + spelled + ": hint_seconds 2 is below 3: 3 used",
                                "settings: read " + user_path(),
                                "settings: " + user_path() + ": hint_seconds 2 is below 3: 3 used",
                            }));
}

TEST_F(KitSettingsLayers, OnlyTheFirstStartWithAProgramFolderCounts)
{
    program_file(R"({"hint_starts":1})");
    user_file(R"({"hint_starts":2})");
    // Without a program folder nothing is read at all, not even the user file, and the defaults
    // stay.
    orvex::start_kit_settings("", user_, log_.hook());
    EXPECT_EQ(orvex::kit_settings(), KitSettings{});
    EXPECT_TRUE(log_.lines().empty());

    orvex::start_kit_settings(program_, "", log_.hook());
    EXPECT_EQ(orvex::kit_settings().hint_starts, 1);
    EXPECT_EQ(log_.lines(), std::vector<std::string>{"settings: read " + program_path()});

    LogLines second;
    // A later start, even with a new hook, neither reads nor logs, and hint_starts stays 1.
    orvex::start_kit_settings(user_, user_, second.hook());
    EXPECT_EQ(orvex::kit_settings().hint_starts, 1);
    EXPECT_TRUE(second.lines().empty());
}

TEST_F(KitSettingsLayers, SetSettingsThenAStartRecomputesFromTheLayers)
{
    program_file(R"({"hint_starts":1})");
    orvex::start_kit_settings(program_, user_, log_.hook());
    const KitSettings odd = settings_test::distinct_settings(3);
    orvex::set_kit_settings(odd);
    EXPECT_EQ(orvex::kit_settings(), odd);

    // The set settings are no layer: the start begins at the defaults.
    orvex::start_kit_settings(program_, user_, log_.hook());
    KitSettings expected;
    expected.hint_starts = 1;
    EXPECT_EQ(orvex::kit_settings(), expected);
    // One read line comes from each start, so the start after set_kit_settings did read the
    // program file again.
    EXPECT_EQ(log_.lines().size(), 2u);
}

TEST_F(KitSettingsLayers, UnusableFilesArePassedOverWithoutALine)
{
    // Each live text is unusable in its own way: empty, not JSON, a top-level array, layers that
    // are no array, trailing text, or a misspelled member.
    const std::vector<std::string> lives = {
        "",
        "not json",
        R"([{"layers":[{"hint_starts":1}]}])",
        R"({"layers":{"hint_starts":1}})",
        R"({"layers":[{"hint_starts":1}]} x)",
        R"({"layer":[{"hint_starts":1}]})",
    };
    for (const std::string& live : lives) {
        // Resetting before each start lets that start run again from the defaults.
        orvex::set_kit_settings(KitSettings{});
        live_file(live);
        orvex::start_kit_settings(program_, user_, log_.hook());
        EXPECT_EQ(orvex::kit_settings(), KitSettings{}) << live;
    }
    // A FIFO would stall a blocking read, and a file over 1 MiB is no
    // settings file: both read as empty.
    ASSERT_EQ(::mkfifo(program_path().c_str(), 0644), 0);
    user_file("{\"hint_starts\":1," + std::string(1024 * 1024, ' ') + "}");
    orvex::set_kit_settings(KitSettings{});
    orvex::start_kit_settings(program_, user_, log_.hook());
    EXPECT_EQ(orvex::kit_settings(), KitSettings{});
    // Neither file gets a "read" line, because both count as empty.
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(KitSettingsLayers, TheFirstLayersMemberCountsAndTheLiveFilesReadTimeDoesNot)
{
    // Only the first layers member is used, and a read member that is not a number does not affect
    // the settings.
    live_file(R"({"read":"never","layers":[{"hint_starts":1}],"layers":[{"hint_starts":2}]})");
    orvex::start_kit_settings(program_, user_, log_.hook());
    EXPECT_EQ(orvex::kit_settings().hint_starts, 1);
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(KitSettingsLayers, AnEmptyHookLogsNothingAndStillStarts)
{
    program_file(R"({"hint_seconds":2})");
    // An empty hook must not stop the start: the clamp from 2 up to 3 still happens.
    orvex::start_kit_settings(program_, user_, {});
    EXPECT_EQ(orvex::kit_settings().hint_seconds, 3);
}

} // namespace
