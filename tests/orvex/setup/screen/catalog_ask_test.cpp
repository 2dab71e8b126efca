// The setup window's catalog ask: which games ask at all, what a test run
// may ask, a work folder that is not the kit's, a catalog signed by a key
// made for the test and served over real HTTP, and a stop while the server
// stalls.
#include "orvex/setup/screen/screen.h"

#include "orvex/update/settings/kit_settings.h"
#include "orvex/update/originals/original_work_folder.h"
#include "tests/orvex/setup/screen_fixture.h"
#include "tests/orvex/update/download_fixture.h"
#include "tests/support/file_text.h"
#include "tests/support/kit_sample_game.h"
#include "tests/support/test_key.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using orvex::sdl::Screen;
using setup_screen_test::wait_until;

std::string source_json(const std::string& name, char digit)
{
    return R"({"url":"https://files.example.org/)" + name + R"(","sha256":")" + std::string(64, digit) +
           R"(","size":1234,"name":")" + name + R"(","note":"the test's archive"})";
}

// The sample game's entry with two sources of its original files.
const std::string kCatalogText = R"({"revision":3,"games":[{"key":"sample","original":[)" + source_json("disc.zip", 'a') +
                             "," + source_json("disc.7z", 'b') + "]}]}";

class CatalogAsk : public kit_download_test::KitDownloadTest {
protected:
    void SetUp() override
    {
        KitDownloadTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        kv3test::write_file(served() / "good/catalog.json", kCatalogText);
        kv3test::write_file(served() / "good/catalog.json.sig", key.sign(kCatalogText));
        kv3test::write_file(served() / "stall/catalog.json", kCatalogText);
        server().set_control(R"({"/stall/catalog.json": [{"stall_after": 0, "stall_seconds": 3600}]})");
    }

    // "/x" the test server's path, "file:/x" the served file as a
    // "file:///" address, "https" an address of the network.
    std::string address(const std::string& token) const
    {
        if (token.starts_with("/")) {
            return server().url(token);
        }
        if (token.starts_with("file:/")) {
            return "file://" + (served() / token.substr(6)).string();
        }
        return "https://catalog.example.org/catalog.json";
    }

    kv3test::TestKey key;
};

// One game's catalog fields, the run, and what the ask did.
struct AskCase {
    const char* name;
    std::vector<std::string> addresses;  // tokens, see address()
    const char* catalog_key;
    bool keys;
    bool test_run;
    bool allow_file;
    bool folder_taken;     // the work folder's name holds files of someone else
    bool stop_once_asked;  // the window ends while the server is asked
    bool asked;
    bool asking;
    bool thread;  // a thread asks; without one, done is set at once or never
    bool done;
    std::vector<std::string> log;  // "{N}" stands for address N
    std::vector<std::string> names;  // the sources in the answer
    std::string reason_start;        // "{N}" as in log
};

std::string filled(std::string text, const std::vector<std::string>& addresses)
{
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const std::string mark = "{" + std::to_string(i) + "}";
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
            text.replace(at, mark.size(), addresses[i]);
        }
    }
    return text;
}

TEST_F(CatalogAsk, TheCatalogIsAskedOnceOnAThreadOfItsOwnWhenTheGameNamesOne)
{
    const AskCase cases[] = {
        {"no addresses", {}, "sample", true, false, false, false, false, false, false, false, false, {}, {}, ""},
        {"no catalog key", {"/good/catalog.json"}, "", true, false, false, false, false, false, false, false, false, {},
         {}, ""},
        {"no keys", {"/good/catalog.json"}, "sample", false, false, false, false, false, false, false, false, false, {},
         {}, ""},
        {"a test run without ORVEX_SETUP_ALLOW_FILE", {"https", "file:/good/catalog.json"}, "sample", true, true, false,
         false, false, true, false, false, false, {"original: not asked (HEXFALL_KIT_TEST: no network)"}, {}, ""},
        {"a test run with ORVEX_SETUP_ALLOW_FILE asks only the file", {"https", "file:/good/catalog.json"}, "sample",
         true, true, true, false, false, true, true, true, true, {"original: asking {1} for sample"},
         {"disc.zip", "disc.7z"}, ""},
        {"a test run with ORVEX_SETUP_ALLOW_FILE and a missing file", {"https", "file:/missing/catalog.json"},
         "sample", true, true, true, false, false, true, true, true, true, {"original: asking {1} for sample"}, {},
         "{1}: "},
        {"the work folder's name held by other files", {"/good/catalog.json"}, "sample", true, false, false, true,
         false, true, true, false, true, {}, {}, ""},
        {"a signed catalog offering two sources", {"/good/catalog.json"}, "sample", true, false, false, false, false,
         true, true, true, true, {"original: asking {0} for sample"}, {"disc.zip", "disc.7z"}, ""},
        {"a stop while the server stalls", {"/stall/catalog.json"}, "sample", true, false, false, false, true, true,
         true, true, true, {"original: asking {0} for sample"}, {}, "{0}: canceled"},
    };
    int number = 0;
    for (const AskCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path downloads = folder() / ("downloads" + std::to_string(number++));
        const fs::path work_folder = downloads / "orvex-original-sample";
        if (c.folder_taken) {
            kv3test::write_file(work_folder / "letter.txt", "not the kit's\n");
        }
        std::optional<kv3test::EnvVar> test_run;
        if (c.test_run) {
            test_run.emplace("HEXFALL_KIT_TEST", "1");
        }
        if (c.stop_once_asked) {
            // The ask may take two minutes and the server stalls for an
            // hour: only the stop ends it early.
            orvex::KitSettings settings;
            settings.catalog_seconds = 120;
            orvex::set_kit_settings(settings);
        }
        std::vector<std::string> addresses;
        for (const std::string& token : c.addresses) {
            addresses.push_back(address(token));
        }
        orvex::sdl::Game game = kv3test::sample_game();
        game.catalog_addresses = addresses;
        game.catalog_key = c.catalog_key;
        if (c.keys) {
            game.catalog_keys = {key.public_hex()};
        }
        const orvex::sdl::Theme theme;
        orvex::sdl::SetupOptions options;
        options.headless = true;
        options.download_folder = downloads.string();
        std::vector<std::string> lines;
        options.log_hook = [&lines](const std::string& line) { lines.push_back(line); };
        auto screen = std::make_unique<Screen>(game, theme, options);
        screen->allow_file = c.allow_file;

        screen->ask_catalog();
        EXPECT_EQ(screen->catalog_asked, c.asked);
        EXPECT_EQ(screen->catalog_asking, c.asking);
        EXPECT_EQ(screen->catalog_thread.joinable(), c.thread);
        if (!c.thread) {
            EXPECT_EQ(screen->catalog_done.load(), c.done);
        }
        if (c.stop_once_asked) {
            ASSERT_TRUE(wait_until([this] { return server().requested("/stall/catalog.json", ""); }));
            const auto stopped_at = std::chrono::steady_clock::now();
            screen->stop.exchange(true);
            screen->catalog_thread.join();
            EXPECT_LT(std::chrono::steady_clock::now() - stopped_at, std::chrono::seconds(60))
                << "only an ask that ran out takes this long";
        }
        if (c.thread) {
            ASSERT_TRUE(wait_until([&screen] { return screen->catalog_done.load(); }, 20));
            if (screen->catalog_thread.joinable()) {
                screen->catalog_thread.join();
            }
            EXPECT_TRUE(fs::exists(work_folder / orvex::sdl::kOriginalMarkerName));
        }
        std::vector<std::string> names;
        for (const orvex::OriginalSource& source : screen->catalog_answer) {
            names.push_back(source.name);
        }
        EXPECT_EQ(names, c.names);
        if (c.folder_taken) {
            EXPECT_EQ(screen->catalog_reason, work_folder.string() + " is not the kit's folder, so nothing was written to it");
        } else if (c.reason_start.empty()) {
            EXPECT_EQ(screen->catalog_reason, "");
        } else {
            EXPECT_TRUE(screen->catalog_reason.starts_with(filled(c.reason_start, addresses))) << screen->catalog_reason;
            // A test run never asks the network address.
            EXPECT_EQ(screen->catalog_reason.find("example.org"), std::string::npos);
        }
        std::vector<std::string> expected_log;
        for (const std::string& line : c.log) {
            expected_log.push_back(filled(line, addresses));
        }
        EXPECT_EQ(lines, expected_log);

        // Asked once per window.
        screen->ask_catalog();
        EXPECT_EQ(lines, expected_log);

        // The window's end takes the kit's work folder away, and leaves a
        // folder of someone else's alone.
        screen.reset();
        EXPECT_FALSE(fs::exists(work_folder / orvex::sdl::kOriginalMarkerName));
        EXPECT_EQ(fs::exists(work_folder / "letter.txt"), c.folder_taken);
    }
}

} // namespace
